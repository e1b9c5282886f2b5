// The save and load commands of the main window: the grid's data rows to and from a
// comma-separated file in code page 932 (a header line, then "i,stimulus,rating" per row); a
// file dropped on the window is loaded as the load command loads it.
// The grid holds UTF-8; conversion happens here, at the file boundary.
#include <charconv>
#include <string>
#include <vector>

#include "platform/CommaText.h"
#include "platform/Errors.h"
#include "platform/Quote.h"
#include "platform/TextFile.h"
#include "ui/UMain.h"

namespace {

// The cell text as written: trimmed, in code page 932. A character that code page 932 cannot
// hold is refused here, before the file is touched.
std::string CellForFile(const Platform::TStringGrid& grid, int col, int row, const std::string& fileName) {
    const std::string text = Platform::Trim(grid.Cells(col, row));
    std::string bytes;
    if (!Platform::Utf8ToCp932(text, bytes)) {
        const char* what = col == 1 ? "stimulus" : "rating";
        throw Platform::EInOutError("Cannot write to file " + Platform::Quote(fileName) + ": the " + what + " of row " +
                                    IntToStr(row) + " cannot be saved: " + Platform::DescribeNonCp932(text));
    }
    return bytes;
}

}  // namespace

void TForm1::SaveButtonClick() {
    SaveDialog1.SetTitle("ファイル名");
    SaveDialog1.SetFilter("CSV files (*.csv)|*.csv");
    SaveDialog1.SetFileName("");
    if (!SaveDialog1.Execute()) return;
    const std::string name = Platform::AddCsvSuffix(SaveDialog1.FileName());

    // Every line is converted before the file is created, so that a cell which cannot be
    // written leaves an existing file as it was.
    std::vector<std::string> lines{"Data-No,Stimulus,Rating"};
    for (int i = 1; i <= StringGrid1.RowCount() - 1; ++i)
        lines.push_back(IntToStr(i) + "," + CellForFile(StringGrid1, 1, i, name) + "," +
                        CellForFile(StringGrid1, 2, i, name));

    Platform::TextFileWriter file;
    file.Rewrite(name);
    for (const std::string& line : lines) {
        file.WriteBytes(line);
        file.WriteLn();
    }
    file.Close();
    CalcButton.SetEnabled(true);
}

bool LoadGridFromFile(Platform::TStringGrid& grid, const std::string& path, std::string* warning) {
    // Opening and the header line raise their input/output error before the grid is touched.
    const Tables::TDataFileContents contents = Tables::ReadDataFile(path);
    // RowCount 1 removes the data rows; the fixed row goes with them until the end.
    grid.SetColCount(3);
    grid.SetRowCount(1);
    for (const Tables::TDataRow& row : contents.Rows) {
        grid.SetRowCount(grid.RowCount() + 1);
        const int r = grid.RowCount() - 1;
        grid.SetCells(0, r, RowLabel(r));
        grid.SetCells(1, r, row.Stimulus);
        grid.SetCells(2, r, row.Rating);
    }
    if (warning) *warning = Tables::HeaderWarning(contents, false);
    if (!contents.Complete) return false;
    grid.SetFixedRows(1);
    return true;
}

void TForm1::LoadButtonClick() {
    OpenDialog1.SetTitle("ファイル名");
    OpenDialog1.SetFilter("");
    OpenDialog1.SetFileName("*.csv");
    if (!OpenDialog1.Execute()) return;
    LoadFile(OpenDialog1.FileName());
}

void TForm1::LoadFile(const std::string& fileName) {
    std::string warning;
    if (!LoadGridFromFile(StringGrid1, fileName, &warning)) {
        Platform::ShowMessage(LoadFailedMessage);
        return;
    }
    CalcButton.SetEnabled(true);
    // The load stays as it is; a header that suggests other columns is said in the memo.
    if (!warning.empty()) Memo1.Add("Warning: " + warning);
}

// A file dropped on the window is loaded as if chosen in the load command's dialog.
void TForm1::FormDropFile(const std::string& fileName) { LoadFile(fileName); }
