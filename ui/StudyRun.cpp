#include "ui/StudyRun.h"

#include <sstream>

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

// The record of RFC 4180 text starting at `pos`: its fields, `pos` moved past its CR LF.
std::vector<std::string> CsvRecord(const std::string& text, std::size_t& pos) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quoted) {
            if (c != '"')
                fields.back() += c;
            else if (pos + 1 < text.size() && text[pos + 1] == '"')
                fields.back() += text[++pos];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
            pos += 2;
            break;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The choice of a 0-based column on magest-study's command line: its 1-based number.
std::string ColumnChoice(int column) { return std::to_string(column + 1); }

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
    analysis.Jobs = 1;  // on this thread, so that the cancel below can end the run
    analysis.Progress = [&](std::size_t done, std::size_t total) {
        if (cancel.load()) throw ECancelled();
        progress(done, total);
    };
    return Study::AnalyseStudy(study, analysis);
}

std::vector<std::vector<std::string>> ObserverRows(const Study::TStudyResults& results) {
    const std::string csv = StudyCli::ObserversCsv(results);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t pos = 0; pos < csv.size();) rows.push_back(CsvRecord(csv, pos));
    return rows;
}

std::string TabText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) text += (i == 0 ? "" : "\t") + row[i];
        text += "\r\n";
    }
    return text;
}

std::string ObserverReport(const Study::TObserverResult& observer) {
    if (!observer.Analysed) return observer.Status + "\n";
    TTextSink sink;
    UAnalysis::TResults results;
    try {
        UReport::AnalyseWithReport(observer.Fitted, results, &sink);
    } catch (const std::exception& e) {
        sink.WriteLine(e.what());
    }
    return sink.text;
}

std::vector<std::string> SaveArguments(const TSettings& settings, const Study::TColumns& columns,
                                       const std::string& folder, bool reports) {
    const StudyCli::TOptions& o = settings.Options;
    std::vector<std::string> args = {"--observer", ColumnChoice(columns.Observer),
                                     "--stimulus", ColumnChoice(columns.Stimulus),
                                     "--rating",   ColumnChoice(columns.Rating)};
    if (columns.Condition >= 0) args.insert(args.end(), {"--condition", ColumnChoice(columns.Condition)});
    if (!o.Encoding.empty()) args.insert(args.end(), {"--encoding", o.Encoding});
    if (o.Delimiter != 0)
        args.insert(args.end(), {"--delimiter", o.Delimiter == '\t' ? "tab" : std::string(1, o.Delimiter)});
    if (o.DecimalSeparator) args.insert(args.end(), {"--decimal-separator", std::string(1, *o.DecimalSeparator)});
    args.insert(args.end(), {"--nonpositive", o.NonPositive == Study::TNonPositive::Drop ? "drop" : "error"});
    args.insert(args.end(), {"--fit", o.Fit == Study::TFit::Means ? "means" : "points"});
    args.insert(args.end(), {"--normalize", o.Normalize == Study::TNormalize::Modulus ? "modulus" : "none"});
    args.insert(args.end(), {"--out", folder});
    if (reports) args.push_back("--reports");
    args.insert(args.end(), {"--", settings.Table()});
    return args;
}

bool CanLeaveOutCondition(const Tables::TTable& table) {
    try {
        return Tables::DetectColumn(table, Tables::TRole::Condition, "--condition", Tables::TColumnNeed::Optional) < 0;
    } catch (const std::exception&) {  // several columns name a condition
        return false;
    }
}

bool RunStudyProgram(const std::vector<std::string>& args, std::string& message) {
    std::ostringstream out, err;
    const int status = StudyCli::RunStudy(args, out, err);
    message = err.str();
    return status != StudyCli::ExitUsage;
}

}  // namespace StudyUi
