#include "analysis/UReport.h"

#include "analysis/UAnalysis.h"
#include "analysis/UNotation.h"

namespace UReport {

Platform::TextFileWriter& ReportFile() {
    static Platform::TextFileWriter file;
    return file;
}

void OpenReport(const std::string& path) { ReportFile().Rewrite(path); }

void OpenReportOnStandardOutput() { ReportFile().RewriteStandardOutput(); }

void WriteHeaderAndListing() {
    auto& f = ReportFile();
    const auto& s = UAnalysis::AnalysisState;
    f.Write("データ...");
    f.WriteLn();
    for (int i = 1; i <= s.NumData; ++i) {
        f.Write(UNotation::IntegerField(i, 5));
        f.Write(UNotation::FixedField(s.Stimulus[i], 9, 2));
        f.Write(UNotation::FixedField(s.Rating[i], 9, 2));
        f.WriteLn();
    }
}

void WriteBlankLine() { ReportFile().WriteLn(); }

void WriteFixedLine(std::string_view label, long double value) {
    auto& f = ReportFile();
    f.Write(label);
    f.Write(UNotation::FixedField(value, 9, 2));
    f.WriteLn();
}

void WriteGeneralLine(std::string_view label, long double value, int precision, int digits) {
    auto& f = ReportFile();
    f.Write(label);
    f.Write(UNotation::General(value, precision, digits));
    f.WriteLn();
}

void CloseReport() { ReportFile().Close(); }

void AbandonReport() noexcept {
    try {
        if (ReportFile().IsOpen()) ReportFile().Close();
    } catch (...) {
    }
}

}  // namespace UReport
