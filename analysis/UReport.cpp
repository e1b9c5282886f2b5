/*
 * Writes a calculation's report, either in one call to a caller's sink or in steps on the file
 * object ReportFile() returns: open, listing, then close, or abandon after an error.
 */
#include "analysis/UReport.h"

#include "analysis/UNotation.h"

namespace UReport {

void WriteHeaderAndListing(const TDataSet& data, TReportSink& report) {
    report.WriteLine("データ...");
    std::string line;
    for (std::size_t i = 0; i < data.Stimulus.size(); ++i) {
        // Numbering starts at 1; fields are never cut, so 1234567.5 prints as 1234567.50, ten
        // characters, and widens its line.
        line = UNotation::IntegerField(static_cast<long long>(i + 1), 5);
        line += UNotation::FixedField(data.Stimulus[i], 9, 2);
        line += UNotation::FixedField(data.Rating[i], 9, 2);
        report.WriteLine(line);
    }
}

void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report) {
    AnalyseWithReport(data, results, report, UAnalysis::TOptions{});
}

void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report,
                       const UAnalysis::TOptions& options) {
    // Must precede Analyse, which appends its results block to the same sink.
    if (report) WriteHeaderAndListing(data, *report);
    UAnalysis::Analyse(data, results, report, options);
}

void OpenReport(const std::string& path) { ReportFile().Open(path); }

void WriteHeaderAndListing() {
    WriteHeaderAndListing(UAnalysis::AnalysisState.Data, ReportFile());
    ReportFile().Flush();
}

void CloseReport() { ReportFile().Close(); }

void AbandonReport() noexcept { ReportFile().Abandon(); }

}  // namespace UReport
