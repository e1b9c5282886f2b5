// The calculate command: the grid's rows become the data set, the report is written to the file
// the user names, both models are fitted and a graph window shows the results.
#include <algorithm>
#include <vector>

#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "ui/UDrawResults.h"
#include "ui/UMain.h"

int GridToDataSet(const Platform::TStringGrid& grid) {
    std::vector<Tables::TDataRow> rows;
    for (int i = 1; i <= grid.RowCount() - 1; ++i) rows.push_back({grid.Cells(1, i), grid.Cells(2, i)});
    std::vector<long double> stimulus, rating;
    const int result = Tables::ConvertDataRows(rows, UAnalysis::MaxData, stimulus, rating);
    if (result == Tables::TooManyRows) return result;
    // One point per row: the points converted, and the stimulus of a row whose rating failed;
    // the values not converted stay as the data set held them (0 beyond its earlier length).
    auto& data = UAnalysis::AnalysisState.Data;
    data.Stimulus.resize(rows.size());
    data.Rating.resize(rows.size());
    std::copy(stimulus.begin(), stimulus.end(), data.Stimulus.begin());
    std::copy(rating.begin(), rating.end(), data.Rating.begin());
    return result;
}

std::string GridToDataSetMessage(const Platform::TStringGrid& grid, int result) {
    return Tables::ConversionMessage(result, grid.RowCount() - 1, UAnalysis::MaxData);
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
    CreateAndShowGraphWindow(*this);
}

void TForm1::CalcEstimates() { UAnalysis::CalcEstimates(); }
