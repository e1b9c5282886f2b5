#include "ui/StudyRun.h"

#include "analysis/UReport.h"
#include "cli/CommonOptions.h"
#include "cli/Study.h"
#include "platform/Errors.h"
#include "study/StudyText.h"

namespace StudyUi {

namespace {

// The options of magest-study that write files or read several: not the window's to take.
constexpr const char* kRefused[] = {"--per-file",     "--out",  "--reports",     "--json",
                                    "--graph-format", "--size", "--csv-encoding"};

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
    for (const std::string& arg : args)
        for (const char* refused : kRefused)
            if (arg == refused) {
                error = arg + " is an option of magest-study; the study window saves its files by 結果を保存";
                return false;
            }
    settings = TSettings{};
    if (!StudyCli::ParseOptions(args, settings.Options, error)) return false;
    if (settings.Options.Help) {
        error = "--help: see magest-study --help for the options";
        return false;
    }
    return true;
}

TSettings SettingsFor(const std::string& path) {
    TSettings settings;
    settings.Options.Inputs = {path};
    return settings;
}

Tables::TTable ReadTable(const TSettings& settings) {
    return Tables::ReadTable(settings.Table(), Cli::TableReading(settings.Options));
}

Study::TColumns ChooseColumns(const Tables::TTable& table, const TSettings& settings) {
    return Study::ChooseColumns(table, settings.Options.Columns);
}

Study::TStudyData StudyOf(const Tables::TTable& table, const Study::TColumns& columns, const TSettings& settings) {
    return Study::StudyFromTable(table, columns, settings.Options.NonPositive);
}

Study::TStudyResults Analyse(const Study::TStudyData& study, const TSettings& settings, const std::atomic<bool>& cancel,
                             const std::function<void(std::size_t, std::size_t)>& progress) {
    Study::TAnalysisOptions analysis;
    analysis.Fit = settings.Options.Fit;
    analysis.ThresholdFit = settings.ThresholdFit;
    analysis.Normalize = settings.Options.Normalize;
    analysis.ThresholdFit = settings.ThresholdFit;
    analysis.Jobs = settings.Options.Jobs;
    analysis.Cancel = &cancel;
    analysis.Progress = progress;
    return Study::AnalyseStudy(study, analysis);
}

std::vector<std::vector<std::string>> ObserverRows(const Study::TStudyResults& results) {
    return StudyCli::ObserverFieldRows(results, true);
}

std::string TabText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) text += (i == 0 ? "" : "\t") + Study::SpreadsheetCell(row[i]);
        text += "\r\n";
    }
    return text;
}

std::string ObserverReport(const Study::TObserverResult& observer, const UAnalysis::TOptions& options) {
    if (!observer.Analysed) return observer.Status + "\n";
    TTextSink sink;
    UAnalysis::TResults results;
    try {
        UReport::AnalyseWithReport(observer.Fitted, results, &sink, options);
    } catch (const std::exception& e) {
        sink.WriteLine(e.what());
    }
    return sink.text;
}

void SaveFiles(const TSettings& settings, const Study::TStudyData& study, const Study::TStudyResults& results,
               const std::string& folder, bool reports, const std::atomic<bool>& cancel,
               const std::function<void(std::size_t, std::size_t)>& progress) {
    StudyCli::TOptions options = settings.Options;
    options.Out = folder;
    options.Reports = reports;
    StudyCli::SaveStudy(options, study, results, cancel, progress);
}

}  // namespace StudyUi
