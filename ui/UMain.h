// The main window: the data grid, the row commands, save and load, the calculate command and
// the memo of instructions. TForm1 is the window's logic on the platform models; the Qt window
// that shows it is TMainWindow (ui/UMainWindow.h). The handlers are spread over three files:
// this module (start-up, activation, rows, close), UMainFiles.cpp (save, load) and
// UMainCalc.cpp (calculate).
#pragma once

#include "platform/Forms.h"
#include "platform/GridModel.h"

class TForm1 : public Platform::TForm {
public:
    // Loads the layout (positions, captions, handlers) and runs FormCreate.
    TForm1();

    // Components, in layout order.
    Platform::TButton CloseButton;
    Platform::TStringGrid StringGrid1;
    Platform::TButton AddButton;
    Platform::TButton DelButton;
    Platform::TButton SaveButton;
    Platform::TButton LoadButton;
    Platform::TSaveDialog SaveDialog1;
    Platform::TOpenDialog OpenDialog1;
    Platform::TButton CalcButton;
    Platform::TMemo Memo1;

    // Event handlers (the window and the buttons call them through Platform::Guarded).
    void FormCreate();
    void FormActivate();
    void AddButtonClick();
    void DelButtonClick();
    void SaveButtonClick();   // UMainFiles.cpp
    void LoadButtonClick();   // UMainFiles.cpp
    void CalcButtonClick();   // UMainCalc.cpp
    void CloseButtonClick();

    // Fits both models to the data set and appends the results to the report (UMainCalc.cpp).
    void CalcEstimates();
};

// The main window, created at start-up; its closing ends the program.
extern TForm1* Form1;

// Set to 1 at the first activation of the main window, never reset.
extern int MainActivated;
