// The calculate command: the grid's rows become the data set, the report is written to the file
// the user names, both models are fitted and a graph window shows the results.
#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "platform/TextToFloat.h"
#include "ui/UDrawResults.h"
#include "ui/UMain.h"

int GridToDataSet(const Platform::TStringGrid& grid) {
    auto& s = UAnalysis::AnalysisState;
    // The data set holds at most MaxData points: a longer grid is refused before anything
    // is stored.
    const int rows = grid.RowCount() - 1;
    if (rows > UAnalysis::MaxData) return GridTooManyRows;
    s.NumData = rows;
    for (int i = 1; i <= s.NumData; ++i) {
        if (!Platform::TextToFloat(grid.Cells(1, i), s.Stimulus[i]) ||
            !Platform::TextToFloat(grid.Cells(2, i), s.Rating[i]))
            return i;
    }
    return 0;
}

std::string GridToDataSetMessage(const Platform::TStringGrid& grid, int result) {
    if (result == GridTooManyRows)
        return "Too many data rows: " + IntToStr(grid.RowCount() - 1) + " (at most " + IntToStr(UAnalysis::MaxData) +
               " can be calculated)";
    return "Invalid Value at i = " + IntToStr(result);
}

void TForm1::CalcButtonClick() {
    Memo1.Clear();
    Memo1.Add("計算中です");

    const int converted = GridToDataSet(StringGrid1);
    if (converted != 0) {
        Platform::ShowMessage(GridToDataSetMessage(StringGrid1, converted));
        return;
    }

    OpenDialog1.SetTitle("出力用テキストファイル名");
    OpenDialog1.SetFileName("*.txt");
    if (!OpenDialog1.Execute()) return;
    const std::string reportName = OpenDialog1.FileName();

    // From here on an error ends the command; the report is closed and keeps what was written.
    try {
        UReport::OpenReport(reportName);
        UReport::WriteHeaderAndListing();
        CalcEstimates();
        Memo1.Add("計算終了");
        Memo1.Add("出力ファイル..." + reportName);
        UReport::CloseReport();
    } catch (...) {
        UReport::AbandonReport();
        throw;
    }
    CreateAndShowGraphWindow();
}

void TForm1::CalcEstimates() { UAnalysis::CalcEstimates(); }
