#include "cli/Study.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "cli/Json.h"
#include "cli/Pictures.h"
#include "cli/ProgramScopes.h"
#include "cli/ResultFields.h"
#include "cli/StandardOutput.h"
#include "cli/StudyOptions.h"
#include "graph/StudyGraph.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "platform/Locale.h"
#include "platform/OrderedWork.h"
#include "platform/Quote.h"
#include "platform/TextFile.h"
#include "platform/Version.h"
#include "tables/Table.h"

namespace StudyCli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "magest-study";

// Reads the study by the options. Raises what the reading raises.
Study::TStudyData ReadStudy(const TOptions& o) {
    if (o.PerFile) return Study::StudyFromDataFiles(o.Inputs, o.NonPositive);
    const Tables::TTable table = Tables::ReadTable(o.Inputs[0], Cli::TableReading(o));
    return Study::StudyFromTable(table, Study::ChooseColumns(table, o.Columns), o.NonPositive);
}

// Distinct file names in `folder` for the names given: each made safe, a second of the same
// name getting "~2", a third "~3".
std::vector<std::string> FilePaths(const fs::path& folder, const std::vector<std::string>& names,
                                   const std::string& suffix) {
    std::map<std::string, int> used;
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        std::string file = SafeFileName(name);
        const int count = ++used[file];
        if (count > 1) file += "~" + std::to_string(count);
        paths.push_back((folder / (file + suffix)).string());
    }
    return paths;
}

std::vector<std::string> ObserverReportPaths(const TOptions& o, const Study::TStudyData& study) {
    std::vector<std::string> names;
    for (const auto& observer : study.Observers)
        names.push_back(study.HasCondition ? observer.Observer + "-" + observer.Condition : observer.Observer);
    return FilePaths(fs::path(o.Out) / "reports", names, ".txt");
}

std::vector<std::string> PooledReportPaths(const TOptions& o, const Study::TStudyData& study) {
    if (!study.HasCondition) return {(fs::path(o.Out) / "pooled-report.txt").string()};
    std::vector<std::string> names;
    for (const auto& condition : study.Conditions) names.push_back("pooled-report-" + condition);
    return FilePaths(fs::path(o.Out), names, ".txt");
}

// The observer and condition names that code page 932 cannot hold (for --csv-encoding cp932).
std::string NamesWithoutCp932(const Study::TStudyData& study) {
    std::string bytes;
    for (const auto& observer : study.Observers)
        for (const std::string* name : {&observer.Observer, &observer.Condition})
            if (!Platform::Utf8ToCp932(*name, bytes)) return *name;
    return {};
}

// The files of an earlier study in `dir` that follow this program's names and that the set
// about to be committed does not write: the picture of the other format, pooled reports of
// other conditions, observers' reports of others (or all of them without --reports).
std::vector<std::string> EarlierFiles(const fs::path& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const char* picture : {"study.png", "study.svg"})
        if (fs::is_regular_file(dir / picture, ec)) files.push_back((dir / picture).string());
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pooled-report", 0) == 0 && entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator(dir / "reports", ec))
        if (entry.path().extension() == ".txt" && entry.path().filename().string().front() != '.')
            files.push_back(entry.path().string());
    return files;
}

// The text with its LF line ends made CR LF.
std::string WithCrLf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

// The files of --out, added to `outputs` (which may hold the reports written by the analysis)
// and written under their temporary names; then the earlier study's files that this set does
// not write are added to be removed, and the whole set goes into place. Raises the first error
// of writing, before any file is in place, or of the renames.
void WriteOutputs(const TOptions& o, const Study::TStudyResults& results, const std::string& summary,
                  Platform::TAtomicSet& outputs) {
    const fs::path dir(o.Out);
    std::string bytes;
    if (!Study::EncodeCsv(ObserversCsv(results, o.RawTextCells), o.CsvEncoding, bytes))
        throw Platform::Exception("observers.csv: a text has no code page 932 form");
    outputs.Write((dir / "observers.csv").string(), bytes);
    if (!Study::EncodeCsv(Study::PooledCsv(results, o.RawTextCells), o.CsvEncoding, bytes))
        throw Platform::Exception("pooled.csv: a text has no code page 932 form");
    outputs.Write((dir / "pooled.csv").string(), bytes);
    outputs.Write((dir / "summary.txt").string(), WithCrLf(summary));
    const Cli::TPictures pictures(kProgram);
    if (!pictures.Problem().empty()) throw Platform::Exception(pictures.Problem());
    const TStudyGraphData graph = TStudyGraphData::From(results);
    const std::string picture = (dir / ("study." + o.GraphFormat)).string();
    // A study with nothing to draw (every observer failed) is written without its picture.
    const bool drawn = StudyHasPointsToDraw(graph);
    if (drawn)
        pictures.Save(outputs.Add(picture), picture, o.Width, o.Height,
                      [&](Platform::TCanvas& canvas) { DrawStudy(canvas, o.Width, o.Height, graph); });
    for (const std::string& earlier : EarlierFiles(dir))
        if (!outputs.Holds(earlier)) outputs.Remove(earlier);
    outputs.Commit();
    if (!drawn) throw Platform::Exception(kNoPointsToDraw);
}

// ---- JSON ----------------------------------------------------------------------------------

// The members of an observer: its fields in the order of the table of result fields, those of
// an analysis left out when it failed.
std::string ObserverJson(const Study::TObserverResult& o, bool hasCondition) {
    Cli::TJsonObject json;
    const Cli::TFieldSource source{o.Results, o.Statistics, &o};
    for (const std::string_view name : Cli::ObserverJsonFields()) {
        const Cli::TResultField& field = Cli::ResultField(name);
        if ((name == "Condition" && !hasCondition) || (field.NeedsAnalysis && !o.Analysed)) continue;
        Cli::AddJsonField(json, name, field.Value(source));
    }
    return json.Text();
}

std::string SpreadJson(const Study::TSpread& s) {
    Cli::TJsonObject m;
    m.AddInteger("N", s.N);
    for (const auto& [key, value] : {std::pair<const char*, const Study::TOptional&>{"Mean", s.Mean},
                                     {"SD", s.SD},
                                     {"Median", s.Median},
                                     {"Min", s.Min},
                                     {"Max", s.Max},
                                     {"Low95", s.Low95},
                                     {"High95", s.High95}})
        m.AddNumber(key, value);
    return m.Text();
}

// The pooled fit of a condition: its status, and the fields of its analysis when it ended normally.
std::string PooledFitJson(const Study::TConditionResult& c) {
    Cli::TJsonObject json;
    json.AddString("Status", c.PooledStatus);
    if (!c.PooledAnalysed) return json.Text();
    const Cli::TFieldSource source{c.PooledResults, c.PooledStatistics};
    for (const std::string_view name : Cli::PooledFitJsonFields())
        Cli::AddJsonField(json, name, Cli::ResultField(name).Value(source));
    return json.Text();
}

std::string PooledPointJson(const Study::TPooledPoint& p) {
    Cli::TJsonObject json;
    json.AddNumber("Stimulus", p.Stimulus);
    json.AddInteger("N", p.N);
    json.AddNumber("GeoMean", p.GeoMean);
    json.AddNumber("GeoSD", p.GeoSD);
    return json.Text();
}

std::string ConditionJson(const Study::TConditionResult& c, bool hasCondition) {
    Cli::TJsonObject json;
    if (hasCondition) json.AddString("Condition", c.Condition);
    json.AddInteger("Analysed", c.Analysed);
    json.AddInteger("Failed", c.Failed);
    json.AddInteger("SkippedRows", c.SkippedRows);
    json.AddRaw("Beta", SpreadJson(c.Beta));
    json.AddRaw("Beta1", SpreadJson(c.Beta1));
    json.AddNumber("GeoMeanK", c.GeoMeanK);
    json.AddInteger("Compared", c.Compared);
    json.AddInteger("ThresholdBetter", c.ThresholdBetter);
    std::vector<std::string> pooled;
    for (const Study::TPooledPoint& p : c.Pooled) pooled.push_back(PooledPointJson(p));
    json.AddRaw("Pooled", Cli::JsonArray(pooled));
    json.AddRaw("PooledFit", PooledFitJson(c));
    return json.Text();
}

// The progress line on standard error, when it is a terminal.
class TProgress {
public:
    explicit TProgress(std::ostream& err) : err_(err), shown_(&err == &std::cerr && ::isatty(STDERR_FILENO) == 1) {}
    // Shown at every hundredth of the observers and at the last.
    void Show(std::size_t done, std::size_t total) {
        if (!shown_ || (done % std::max<std::size_t>(1, total / 100) != 0 && done != total)) return;
        err_ << "\r\033[K" << kProgram << ": " << done << "/" << total << " observers" << std::flush;
    }
    void Clear() {
        if (shown_) err_ << "\r\033[K" << std::flush;
    }

private:
    std::ostream& err_;
    bool shown_;
};

int Usage(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << message << "\nTry '" << kProgram << " --help' for more information.\n";
    err.flush();
    return ExitUsage;
}

}  // namespace

std::string StudyJson(const Study::TStudyResults& results, const Study::TReadingCounts& counts) {
    Cli::TJsonObject skipped;
    skipped.AddInteger("Missing", counts.SkippedMissing);
    skipped.AddInteger("NonPositive", counts.SkippedNonPositive);
    skipped.AddInteger("Unassigned", counts.SkippedUnassigned);
    std::vector<std::string> observers, conditions;
    for (const auto& o : results.Observers) observers.push_back(ObserverJson(o, results.HasCondition));
    for (const auto& c : results.Conditions) conditions.push_back(ConditionJson(c, results.HasCondition));
    Cli::TJsonObject json;
    json.AddString("Version", Platform::VersionText());
    json.AddInteger("Observers", counts.Observers);
    json.AddInteger("Failed", results.Failed());
    json.AddString("ThresholdFit", Cli::ThresholdFitName(results.ThresholdFit));
    json.AddRaw("Skipped", skipped.Text());
    json.AddRaw("observers", Cli::JsonArray(observers));
    json.AddRaw("conditions", Cli::JsonArray(conditions));
    return json.Text() + "\n";
}

std::vector<std::vector<std::string>> ObserverFieldRows(const Study::TStudyResults& results, bool rawText) {
    std::vector<std::string_view> names;
    // Condition with a condition column; Factor with normalised moduli (EstK / Factor is then the
    // observer's own k).
    const bool modulus = results.Normalize == Study::TNormalize::Modulus;
    for (const std::string_view name : Cli::ObserverCsvFields())
        if ((name != "Condition" || results.HasCondition) && (name != "Factor" || modulus)) names.push_back(name);
    std::vector<std::vector<std::string>> rows = {std::vector<std::string>(names.begin(), names.end())};
    for (const Study::TObserverResult& o : results.Observers) {
        const Cli::TFieldSource source{o.Results, o.Statistics, &o};
        std::vector<std::string>& row = rows.emplace_back();
        for (const std::string_view name : names) {
            const Cli::TResultField& field = Cli::ResultField(name);
            const Cli::TFieldValue value = field.Value(source);
            const bool safe = !rawText && value.Kind == Cli::TFieldValue::Text;
            std::string text = field.NeedsAnalysis && !o.Analysed ? std::string() : Cli::FieldCsvText(value);
            row.push_back(safe ? Study::SpreadsheetCell(text) : std::move(text));
        }
    }
    return rows;
}

std::string ObserversCsv(const Study::TStudyResults& results, bool rawText) {
    std::string text;
    for (const std::vector<std::string>& row : ObserverFieldRows(results, rawText)) text += Study::CsvRow(row);
    return text;
}

void SaveStudy(const TOptions& o, const Study::TStudyData& study, const Study::TStudyResults& results,
               const std::atomic<bool>& cancel, const std::function<void(std::size_t, std::size_t)>& progress) {
    std::error_code ec;
    fs::create_directories(fs::path(o.Out) / (o.Reports ? "reports" : ""), ec);
    if (ec || !fs::is_directory(o.Out))
        throw Platform::Exception("--out: cannot make the folder \"" + o.Out + "\": " + ec.message());
    const UAnalysis::TOptions fit{results.ThresholdFit};
    const Platform::TThreadSeparator separator(o.DecimalSeparator);
    // As magest-study writes them: every file under a temporary name until the set is complete.
    Platform::TAtomicSet outputs;
    const std::vector<std::string> pooled = PooledReportPaths(o, study);
    for (std::size_t c = 0; c < results.Conditions.size(); ++c)
        Study::WritePooledReport(results.Conditions[c], outputs.Add(pooled[c]), fit);
    if (o.Reports) {
        // An observer analysed (its points fitted) has a report; one refused before has none.
        std::vector<std::string> paths;
        for (const std::string& path : ObserverReportPaths(o, study)) paths.push_back(outputs.Add(path));
        const std::size_t count = results.Observers.size();
        Platform::TOrderedWork<bool> work(count, o.Jobs, [&](std::size_t i) {
            const Study::TObserverResult& r = results.Observers[i];
            if (cancel.load() || r.Fitted.Stimulus.empty()) return false;
            const Platform::TThreadSeparator own(o.DecimalSeparator);
            Study::AnalyseObserver(r.Fitted, paths[i], fit);
            return true;
        });
        for (std::size_t i = 0; i < count && !cancel.load(); ++i) {
            work.Take(i);
            progress(i + 1, count);
        }
    }
    if (!cancel.load()) WriteOutputs(o, results, Study::SummaryText(results, Study::CountsOf(study)), outputs);
}

int RunStudy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TOptions o;
    std::string error;
    if (!ParseOptions(args, o, error)) return Usage(err, error);
    Cli::TCheckedOutput standardOutput(out, kProgram);
    if (o.Help || o.Version) {
        standardOutput.Write(o.Help ? HelpText() : Cli::VersionLine(kProgram));
        return standardOutput.Finish(err) ? ExitAllAnalysed : ExitSomeFailed;
    }

    // The window sets the precision control at start-up; so does the study.
    Platform::SetExtendedPrecision();
    const Cli::TSeparatorScope separator(o.DecimalSeparator);
    Study::TStudyData study;
    try {
        study = ReadStudy(o);
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << "\n";
        err.flush();
        return ExitUsage;
    }
    if (study.Observers.empty()) {
        err << kProgram << ": " << o.Inputs[0] << ": no observer has any row\n";
        err.flush();
        return ExitUsage;
    }
    if (o.CsvEncoding == Study::TCsvEncoding::Cp932)
        if (const std::string name = NamesWithoutCp932(study); !name.empty())
            return Usage(err, "--csv-encoding cp932: " + Platform::Quote(name) + " has no code page 932 form");

    Study::TAnalysisOptions analysis;
    analysis.Fit = o.Fit;
    analysis.Normalize = o.Normalize;
    analysis.Jobs = o.Jobs;
    analysis.ThresholdFit = o.ThresholdFit;
    // Every file of --out, the reports the analysis writes included, goes under a temporary
    // name until the set is complete; on any failure before the renames the temporary files go.
    Platform::TAtomicSet outputs;
    if (!o.Out.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(o.Out) / (o.Reports ? "reports" : ""), ec);
        if (ec || !fs::is_directory(o.Out)) {
            err << kProgram << ": --out: cannot make the folder \"" << o.Out << "\": " << ec.message() << "\n";
            err.flush();
            return ExitUsage;
        }
        if (o.Reports)
            for (const std::string& path : ObserverReportPaths(o, study))
                analysis.ObserverReports.push_back(outputs.Add(path));
        for (const std::string& path : PooledReportPaths(o, study)) analysis.PooledReports.push_back(outputs.Add(path));
    }
    TProgress progress(err);
    analysis.Progress = [&](std::size_t done, std::size_t total) { progress.Show(done, total); };
    Study::TStudyResults results;
    try {
        results = Study::AnalyseStudy(study, analysis);
    } catch (const std::exception& e) {
        progress.Clear();
        err << kProgram << ": " << e.what() << "\n";
        err.flush();
        return ExitSomeFailed;
    }
    progress.Clear();

    int status = ExitAllAnalysed;
    for (const auto& r : results.Observers)
        if (!r.Analysed) {
            err << kProgram << ": observer " << Platform::Excerpt(r.Observer)
                << (study.HasCondition ? " (" + Platform::Excerpt(r.Condition) + ")" : "") << ": " << r.Status << "\n";
            status = ExitSomeFailed;
        }
    for (const auto& c : results.Conditions)
        if (!c.PooledAnalysed)
            err << kProgram << ": pooled fit" << (study.HasCondition ? " (" + Platform::Excerpt(c.Condition) + ")" : "")
                << ": " << c.PooledStatus << "\n";

    const std::string summary = Study::SummaryText(results, Study::CountsOf(study));
    if (!o.Out.empty()) {
        try {
            WriteOutputs(o, results, summary, outputs);
        } catch (const std::exception& e) {
            err << kProgram << ": " << e.what() << "\n";
            status = ExitSomeFailed;
        }
    }
    if (o.Json)
        standardOutput.Write(StudyJson(results, Study::CountsOf(study)));
    else if (o.Out.empty())
        standardOutput.Write(summary);
    err.flush();
    return standardOutput.Finish(err) ? status : ExitSomeFailed;
}

}  // namespace StudyCli
