#include "analysis/UReport.h"

#include "analysis/UNotation.h"

namespace UReport {

void TFileReportSink::Open(const std::string& path) {
    file_.Rewrite(path);
    file_.SetBuffered(true);
}

void TFileReportSink::OpenStandardOutput() {
    file_.RewriteStandardOutput();
    file_.SetBuffered(true);
}

void TFileReportSink::WriteLine(std::string_view line) {
    file_.Write(line);
    file_.WriteLn();
}

void TFileReportSink::Abandon() noexcept {
    try {
        if (file_.IsOpen()) file_.Close();
    } catch (...) {
    }
}

void WriteHeaderAndListing(const TDataSet& data, TReportSink& report) {
    report.WriteLine("データ...");
    std::string line;
    for (std::size_t i = 0; i < data.Stimulus.size(); ++i) {
        line = UNotation::IntegerField(static_cast<long long>(i + 1), 5);
        line += UNotation::FixedField(data.Stimulus[i], 9, 2);
        line += UNotation::FixedField(data.Rating[i], 9, 2);
        report.WriteLine(line);
    }
}

void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report) {
    AnalyseWithReport(data, results, report, UAnalysis::TOptions{});
}

void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report, const TOptions& options) {
    if (report) WriteHeaderAndListing(data, *report);
    UAnalysis::Analyse(data, results, report, options);
}

TFileReportSink& ReportFile() {
    static TFileReportSink file;
    return file;
}

void OpenReport(const std::string& path) { ReportFile().Open(path); }

void OpenReportOnStandardOutput() { ReportFile().OpenStandardOutput(); }

void WriteHeaderAndListing() {
    WriteHeaderAndListing(UAnalysis::DataSetOf(UAnalysis::AnalysisState), ReportFile());
    ReportFile().Flush();
}

void CloseReport() { ReportFile().Close(); }

void AbandonReport() noexcept { ReportFile().Abandon(); }

}  // namespace UReport
