// The Qt window of the main form: the layout's widgets at their places, in their tab order,
// each bound to its component in TForm1. Closing it ends the program.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/qt/QtForm.h"
#include "platform/qt/QtGrid.h"
#include "ui/UMain.h"

class TMainWindow : public PlatformQt::TFormWindow {
public:
    explicit TMainWindow(TForm1& form);

    QPushButton* CloseButton;
    PlatformQt::TGridView* StringGrid1;
    QPushButton* AddButton;
    QPushButton* DelButton;
    QPushButton* SaveButton;
    QPushButton* LoadButton;
    QPushButton* CalcButton;
    QPlainTextEdit* Memo1;
    // Opens the study window (a window beside the layout's; the form knows nothing of it).
    QPushButton* StudyButton;
};
