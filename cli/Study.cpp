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
#include "cli/StudyOptions.h"
#include "cli/TableOptions.h"
#include "graph/StudyGraph.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "platform/Locale.h"
#include "platform/TextFile.h"
#include "tables/Table.h"

namespace StudyCli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "magest-study";

// Reads the study by the options. Raises what the reading raises.
Study::TStudyData ReadStudy(const TOptions& o) {
    if (o.PerFile) return Study::StudyFromDataFiles(o.Inputs, o.NonPositive);
    Tables::TTableOptions read;
    read.Encoding = Cli::EncodingOf(o.Encoding);
    read.Delimiter = o.Delimiter;
    read.DecimalSeparator = o.DecimalSeparator.value_or('.');
    const Tables::TTable table = Tables::ReadTable(o.Inputs[0], read);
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

// Writes bytes to a file, checked.
void WriteFile(const std::string& path, const std::string& bytes) {
    Platform::TextFileWriter file;
    file.Rewrite(path);
    file.WriteCp932(bytes);
    file.Close();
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

// The files of --out. Raises the first error of writing.
void WriteOutputs(const TOptions& o, const Study::TStudyResults& results, const std::string& summary) {
    const fs::path dir(o.Out);
    std::string bytes;
    if (!Study::EncodeCsv(Study::ObserversCsv(results), o.CsvEncoding, bytes))
        throw Platform::Exception("observers.csv: a text has no code page 932 form");
    WriteFile((dir / "observers.csv").string(), bytes);
    if (!Study::EncodeCsv(Study::PooledCsv(results), o.CsvEncoding, bytes))
        throw Platform::Exception("pooled.csv: a text has no code page 932 form");
    WriteFile((dir / "pooled.csv").string(), bytes);
    WriteFile((dir / "summary.txt").string(), WithCrLf(summary));
    const Cli::TPictures pictures(kProgram);
    if (!pictures.Problem().empty()) throw Platform::Exception(pictures.Problem());
    const TStudyGraphData graph = TStudyGraphData::From(results);
    pictures.Save((dir / ("study." + o.GraphFormat)).string(), o.Width, o.Height,
                  [&](Platform::TCanvas& canvas) { DrawStudy(canvas, o.Width, o.Height, graph); });
}

// ---- JSON ----------------------------------------------------------------------------------

// Members of a JSON object whose values are JSON texts already.
class TJsonMembers {
public:
    TJsonMembers& Raw(std::string_view key, const std::string& json) {
        text_ += (text_.empty() ? "" : ", ") + Batch::JsonString(key) + ": " + json;
        return *this;
    }
    TJsonMembers& Number(std::string_view key, long double value) { return Raw(key, Batch::JsonNumber(value)); }
    TJsonMembers& Number(std::string_view key, const Study::TOptional& value) {
        return Raw(key, value ? Batch::JsonNumber(*value) : "null");
    }
    TJsonMembers& Integer(std::string_view key, long long value) { return Raw(key, std::to_string(value)); }
    TJsonMembers& String(std::string_view key, std::string_view value) { return Raw(key, Batch::JsonString(value)); }
    std::string Text() const { return "{" + text_ + "}"; }

private:
    std::string text_;
};

std::string Array(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
    return text + "]";
}

std::string ObserverJson(const Study::TObserverResult& o, bool hasCondition) {
    TJsonMembers m;
    m.String("Observer", o.Observer);
    if (hasCondition) m.String("Condition", o.Condition);
    m.Integer("NumData", o.Results.NumData).Integer("Skipped", o.Skipped).String("Status", o.Status);
    if (!o.Analysed) return m.Text();
    const UAnalysis::TResults& r = o.Results;
    const UStatistics::TStatistics& s = o.Statistics;
    m.Number("Factor", o.Factor).Number("EstK", r.EstK).Number("EstBeta", r.EstBeta).Number("StdErrBeta", s.StdErrBeta);
    m.Number("BetaLow95", o.BetaLow95).Number("BetaHigh95", o.BetaHigh95).Number("RSquared0", s.RSquared0);
    m.Number("EstK1", r.EstK1).Number("EstBeta1", r.EstBeta1).Number("EstTheta1", r.EstTheta1);
    m.Number("StdErrBeta1", s.StdErrBeta1).Number("LogLik0", r.LogLik0).Number("LogLik1", r.LogLik1);
    m.Number("AICc0", s.AICc0).Number("AICc1", s.AICc1).Number("LRStatistic", s.LRStatistic);
    m.Number("LRPValue", s.LRPValue);
    m.Raw("Preferred", o.Preferred == 0 ? "null" : std::to_string(o.Preferred));
    m.Number("KLow95", s.KLow95).Number("KHigh95", s.KHigh95).Number("K1Low95", s.K1Low95);
    m.Number("K1High95", s.K1High95).Number("Beta1Low95", s.Beta1Low95).Number("Beta1High95", s.Beta1High95);
    m.Number("Theta1Low95", s.Theta1Low95).Number("Theta1High95", s.Theta1High95);
    m.Raw("ProfileImprovedSSE1", s.ProfileImprovedSSE1 ? "true" : "false");
    m.Number("FStatistic", s.FStatistic).Number("FPValue", s.FPValue);
    m.Number("AkaikeWeight0", s.AkaikeWeight0).Number("AkaikeWeight1", s.AkaikeWeight1);
    return m.Text();
}

std::string SpreadJson(const Study::TSpread& s) {
    TJsonMembers m;
    m.Integer("N", s.N).Number("Mean", s.Mean).Number("SD", s.SD).Number("Median", s.Median);
    m.Number("Min", s.Min).Number("Max", s.Max).Number("Low95", s.Low95).Number("High95", s.High95);
    return m.Text();
}

std::string PooledFitJson(const Study::TConditionResult& c) {
    TJsonMembers m;
    m.String("Status", c.PooledStatus);
    if (!c.PooledAnalysed) return m.Text();
    const UAnalysis::TResults& r = c.PooledResults;
    const UStatistics::TStatistics& s = c.PooledStatistics;
    m.Integer("NumData", r.NumData).Number("EstK", r.EstK).Number("EstBeta", r.EstBeta);
    m.Number("StdErrBeta", s.StdErrBeta).Number("RSquared0", s.RSquared0);
    m.Number("EstK1", r.EstK1).Number("EstBeta1", r.EstBeta1).Number("EstTheta1", r.EstTheta1);
    m.Number("LogLik0", r.LogLik0).Number("LogLik1", r.LogLik1).Number("AICc0", s.AICc0).Number("AICc1", s.AICc1);
    m.Number("LRStatistic", s.LRStatistic).Number("LRPValue", s.LRPValue);
    return m.Text();
}

std::string ConditionJson(const Study::TConditionResult& c, bool hasCondition) {
    TJsonMembers m;
    if (hasCondition) m.String("Condition", c.Condition);
    m.Integer("Analysed", c.Analysed).Integer("Failed", c.Failed).Integer("SkippedRows", c.SkippedRows);
    m.Raw("Beta", SpreadJson(c.Beta)).Raw("Beta1", SpreadJson(c.Beta1)).Number("GeoMeanK", c.GeoMeanK);
    m.Integer("ThresholdBetter", c.ThresholdBetter);
    std::vector<std::string> pooled;
    for (const Study::TPooledPoint& p : c.Pooled) {
        TJsonMembers point;
        point.Number("Stimulus", p.Stimulus).Integer("N", p.N).Number("GeoMean", p.GeoMean).Number("GeoSD", p.GeoSD);
        pooled.push_back(point.Text());
    }
    m.Raw("Pooled", Array(pooled)).Raw("PooledFit", PooledFitJson(c));
    return m.Text();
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
    TJsonMembers skipped;
    skipped.Integer("Missing", counts.SkippedMissing)
        .Integer("NonPositive", counts.SkippedNonPositive)
        .Integer("Unassigned", counts.SkippedUnassigned);
    std::vector<std::string> observers, conditions;
    for (const auto& o : results.Observers) observers.push_back(ObserverJson(o, results.HasCondition));
    for (const auto& c : results.Conditions) conditions.push_back(ConditionJson(c, results.HasCondition));
    TJsonMembers m;
    m.Integer("Observers", counts.Observers).Integer("Failed", results.Failed()).Raw("Skipped", skipped.Text());
    m.Raw("observers", Array(observers)).Raw("conditions", Array(conditions));
    return m.Text() + "\n";
}

int RunStudy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TOptions o;
    std::string error;
    if (!ParseOptions(args, o, error)) return Usage(err, error);
    if (o.Help) {
        out << HelpText();
        out.flush();
        return ExitAllAnalysed;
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
            return Usage(err, "--csv-encoding cp932: \"" + name + "\" has no code page 932 form");

    Study::TAnalysisOptions analysis;
    analysis.Fit = o.Fit;
    analysis.Normalize = o.Normalize;
    analysis.Jobs = o.Jobs;
    if (!o.Out.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(o.Out) / (o.Reports ? "reports" : ""), ec);
        if (ec || !fs::is_directory(o.Out)) {
            err << kProgram << ": --out: cannot make the folder \"" << o.Out << "\": " << ec.message() << "\n";
            err.flush();
            return ExitUsage;
        }
        if (o.Reports) analysis.ObserverReports = ObserverReportPaths(o, study);
        analysis.PooledReports = PooledReportPaths(o, study);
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
            err << kProgram << ": observer " << r.Observer << (study.HasCondition ? " (" + r.Condition + ")" : "")
                << ": " << r.Status << "\n";
            status = ExitSomeFailed;
        }
    for (const auto& c : results.Conditions)
        if (!c.PooledAnalysed)
            err << kProgram << ": pooled fit" << (study.HasCondition ? " (" + c.Condition + ")" : "") << ": "
                << c.PooledStatus << "\n";

    const std::string summary = Study::SummaryText(results, Study::CountsOf(study));
    if (!o.Out.empty()) {
        try {
            WriteOutputs(o, results, summary);
        } catch (const std::exception& e) {
            err << kProgram << ": " << e.what() << "\n";
            status = ExitSomeFailed;
        }
    }
    if (o.Json)
        out << StudyJson(results, Study::CountsOf(study));
    else if (o.Out.empty())
        out << summary;
    out.flush();
    err.flush();
    return status;
}

}  // namespace StudyCli
