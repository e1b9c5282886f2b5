/*
 * Connects the study window to the results and study code without touching a widget. The functions
 * keep no state between calls, and the cancel flag and progress function are handed on from the
 * caller, so they can run on a worker thread.
 */
#include "ui/StudyRun.h"

#include "analysis/UReport.h"
#include "study/StudyText.h"

namespace StudyUi {

namespace {

// The name the window's runs give the picture module.
constexpr const char* kProgram = "magest";

// A report sink that keeps the lines in a text.
class TTextSink : public UAnalysis::TReportSink {
public:
    void WriteLine(std::string_view line) override {
        text += line;
        text += '\n';
    }
    std::string text;
};

}  // namespace

bool ParseArguments(const std::vector<std::string>& args, TSettings& settings, std::string& error) {
    return Results::ParseRequest(args, settings, error);
}

Study::TStudyResults Analyse(const Study::TStudyData& study, const TSettings& settings, const std::atomic<bool>& cancel,
                             const std::function<void(std::size_t, std::size_t)>& progress) {
    Study::TAnalysisOptions analysis = Results::AnalysisOptions(settings);
    // The analysis gets the address of the caller's flag, not its value, so a cancel set during
    // the run is seen. The flag must outlive the call.
    analysis.Cancel = &cancel;
    analysis.Progress = progress;
    return Study::AnalyseStudy(study, analysis);
}

std::string TabText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        // The tab goes before every cell except the first: the cells a and b give "a", a tab, "b"
        // and the line end, with no trailing tab.
        for (std::size_t i = 0; i < row.size(); ++i) text += (i == 0 ? "" : "\t") + Study::SpreadsheetCell(row[i]);
        text += "\r\n";
    }
    return text;
}

std::string ObserverReport(const Study::TObserverResult& observer, const UAnalysis::TOptions& options) {
    // An observer that was not analysed has no fitted points to report, so this return must come
    // before Fitted is dereferenced.
    if (!observer.Analysed()) return observer.Status() + "\n";
    TTextSink sink;
    UAnalysis::TResults results;
    try {
        UReport::AnalyseWithReport(*observer.Fitted, results, &sink, options);
    } catch (const std::exception& e) {
        // Lines written before the failure stay in the sink, and the message follows them.
        sink.WriteLine(e.what());
    }
    return sink.text;
}

void SaveFiles(const TSettings& settings, const Study::TStudyData& study, const Study::TStudyResults& results,
               const std::string& folder, bool reports, const std::atomic<bool>& cancel,
               const std::function<void(std::size_t, std::size_t)>& progress) {
    Results::TStudyFiles files;
    files.Out = folder;
    files.Reports = reports;
    Results::SaveStudy(settings, files, study, results, cancel, progress, kProgram);
}

}  // namespace StudyUi
