// The main window: the data grid, the row commands, save and load, the calculate command and
// the memo of instructions. TForm1 is the window's logic on the platform models; the Qt window
// that shows it is TMainWindow (ui/UMainWindow.h). The handlers are spread over four files:
// this module (start-up, activation, rows, close), UMainFiles.cpp (save, load, a dropped
// file), UMainCalc.cpp (calculate) and UMainClipboard.cpp (paste and copy in the grid).
#pragma once

#include <string>

#include "platform/widgets/Forms.h"
#include "platform/widgets/GridModel.h"
#include "tables/DataFile.h"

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
    void SaveButtonClick();  // UMainFiles.cpp
    void LoadButtonClick();  // UMainFiles.cpp
    void CalcButtonClick();  // UMainCalc.cpp
    void CloseButtonClick();
    void FormDropFile(const std::string& fileName);  // UMainFiles.cpp
    void StringGrid1Paste();                         // UMainClipboard.cpp
    void StringGrid1Copy();                          // UMainClipboard.cpp

    // The load command after its dialog: reads the named file into the grid by the load
    // command's rules, with its message and state after a failure (UMainFiles.cpp).
    void LoadFile(const std::string& fileName);

    // Pastes a table text (Platform::SplitTableText) into the grid from the selected cell on,
    // or from the first data row or column when a header cell is selected: row r of the text
    // goes to the grid row below it by r, cell c to the column right of it by c. Data rows are
    // appended as the add command appends them when the text reaches past the last row, and
    // the calculate button is enabled as after that command. A text with more cells in a row
    // than fit right of the starting column is refused with a message, and an empty text does
    // nothing; both change nothing (UMainClipboard.cpp).
    void PasteText(const std::string& text);
    // The selected cells as a table text: tabs between cells, "\n" after every row.
    std::string CopyText() const;

    // Fits both models to the data set and appends the results to the report (UMainCalc.cpp).
    void CalcEstimates();

private:
    // Appends a data row labelled with its number, one blank in each data cell.
    void AppendBlankRow();
};

// i in decimal, without leading zeros or blanks.
std::string IntToStr(long long value);

// The label of data row `row`: " Data " and the row number.
std::string RowLabel(int row);

// The message of a paste refused because the text has `columns` cells in a row and only `fit`
// columns lie right of the starting cell.
std::string PasteTooWideMessage(int columns, int fit);

// The main window, created at start-up; its closing ends the program.
extern TForm1* Form1;

// Set to 1 at the first activation of the main window, never reset.
extern int MainActivated;

// The halves of the load and calculate commands that work on a grid alone, on the data-file
// rules the command-line programs share (tables/DataFile).

// The message of a load that failed inside its protected block.
inline constexpr const char* LoadFailedMessage = Tables::LoadFailedMessage;

// Reads the data file at `path` into the grid by the load command's rules (UMainFiles.cpp).
// A file that cannot be opened or whose first line cannot be read raises EInOutError and leaves
// the grid as it was. A failure after that (a line with fewer than three items, a read error)
// gives false, with the grid left as the load command leaves it (rows read so far, no fixed
// row); true when every line was read.
// When the file loaded but its header suggests other columns than the load took, `warning` (if
// given) receives the line that says so (Tables::HeaderWarning); else it is emptied.
bool LoadGridFromFile(Platform::TStringGrid& grid, const std::string& path, std::string* warning = nullptr);

// GridToDataSet's result when the grid has more data rows than the data set holds.
inline constexpr int GridTooManyRows = Tables::TooManyRows;

// Converts the grid's data rows into the data set (NumData, Stimulus, Rating) by the calculate
// command's rules (UMainCalc.cpp): 0 when every row converted; i when a cell of row i did not
// (points before it stored, and its stimulus when only the rating failed); GridTooManyRows,
// with nothing stored, when the grid has more than MaxData data rows.
int GridToDataSet(const Platform::TStringGrid& grid);

// The message the calculate command shows for a result of GridToDataSet other than 0:
// "Invalid Value at i = N", or the refusal of too many rows.
std::string GridToDataSetMessage(const Platform::TStringGrid& grid, int result);
