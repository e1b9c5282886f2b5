#include "cli/Batch.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "analysis/UStatistics.h"
#include "cli/BatchOptions.h"
#include "cli/Json.h"
#include "cli/Pictures.h"
#include "cli/ProgramScopes.h"
#include "cli/TableOptions.h"
#include "graph/DrawResults.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "platform/Locale.h"
#include "tables/DataFile.h"
#include "tables/Table.h"

namespace Batch {

namespace {

constexpr const char* kProgram = "magest-batch";
// How many lines of skipped rows a note lists.
constexpr std::size_t kListedLines = 10;

// A data file that the load rules could not read to its end, with the line that says why.
class ELoadFailed : public Platform::Exception {
public:
    explicit ELoadFailed(std::string hint) : Exception(Tables::LoadFailedMessage), Hint(std::move(hint)) {}
    std::string Hint;
};

// Reads and converts one data file as the window's load and calculate commands do. Raises the
// load's input/output error, ELoadFailed, or the conversion's message. `notes` gets the warning
// of a header that suggests other columns.
UAnalysis::TDataSet ReadDataSet(const std::string& path, std::vector<std::string>& notes) {
    UAnalysis::TDataSet data;
    const Tables::TConvertedDataFile file =
        Tables::ReadAndConvertDataFile(path, UAnalysis::MaxData, data.Stimulus, data.Rating);
    if (!file.Contents.Complete) throw ELoadFailed(Tables::LoadFailureHint(file.Contents));
    if (std::string warning = Tables::HeaderWarning(file.Contents); !warning.empty())
        notes.push_back("warning: " + std::move(warning));
    if (file.Converted != 0)
        throw Platform::Exception(Tables::ConversionMessage(file.Converted, file.RowCount, UAnalysis::MaxData));
    return data;
}

// Reads one file as a table: the stimuli and the ratings from the columns chosen, rows with a
// missing cell skipped (counted in `notes`), any other cell that is not a number an error that
// names its line and column.
UAnalysis::TDataSet ReadTableDataSet(const std::string& path, const TOptions& options,
                                     std::vector<std::string>& notes) {
    Tables::TTableOptions read;
    read.Encoding = Cli::EncodingOf(options.Encoding);
    read.Delimiter = options.Delimiter;
    read.DecimalSeparator = options.DecimalSeparator.value_or('.');
    const Tables::TTable table = Tables::ReadTable(path, read);
    const int columns[2] = {Tables::ColumnByChoice(table, options.StimulusColumn, "--stimulus"),
                            Tables::ColumnByChoice(table, options.RatingColumn, "--rating")};
    UAnalysis::TDataSet data;
    std::vector<int> skipped;
    for (std::size_t row = 0; row < table.Rows.size(); ++row) {
        long double values[2] = {};
        bool missing = false;
        for (int k = 0; k < 2; ++k) {
            const auto cell = Tables::ParseCell(table.Rows[row][columns[k]], table.DecimalSeparator, values[k]);
            if (cell == Tables::TCell::Invalid)
                throw Platform::Exception(Tables::InvalidCellMessage(table, row, columns[k]));
            missing = missing || cell == Tables::TCell::Missing;
        }
        if (missing) {
            skipped.push_back(table.RowLines[row]);
            continue;
        }
        data.Stimulus.push_back(values[0]);
        data.Rating.push_back(values[1]);
    }
    if (!skipped.empty()) {
        std::string lines;
        for (std::size_t i = 0; i < skipped.size() && i < kListedLines; ++i)
            lines += (i == 0 ? "" : ", ") + std::to_string(skipped[i]);
        if (skipped.size() > kListedLines) lines += ", ...";
        notes.push_back(std::to_string(skipped.size()) + (skipped.size() == 1 ? " row" : " rows") +
                        " skipped for a missing stimulus or rating (line" + (skipped.size() == 1 ? " " : "s ") + lines +
                        ")");
    }
    const int count = static_cast<int>(data.Stimulus.size());
    if (count > UAnalysis::MaxData)
        throw Platform::Exception(Tables::ConversionMessage(Tables::TooManyRows, count, UAnalysis::MaxData));
    return data;
}

// Analyses `data` with its report going to `target` (none: nothing is formatted). Raises the
// error that ends the analysis or the report, after which the report keeps the lines written
// before it.
UAnalysis::TResults AnalyseWithReport(const UAnalysis::TDataSet& data, const TReportTarget& target) {
    UAnalysis::TResults results;
    if (target.Kind == TReportTarget::None) {
        UReport::AnalyseWithReport(data, results, nullptr);
        return results;
    }
    UReport::TFileReportSink report;
    if (target.Kind == TReportTarget::File)
        report.Open(target.Path);
    else
        report.OpenStandardOutput();
    UReport::AnalyseWithReport(data, results, &report);
    report.Close();
    return results;
}

// The graph window's drawing of the results at W × H, into a PNG or SVG file.
void DrawGraph(const Cli::TPictures& pictures, const std::string& path, int W, int H, const TGraphData& graph) {
    pictures.Save(path, W, H, [&](Platform::TCanvas& canvas) { DrawResults(canvas, W, H, graph); });
}

// The JSON object of an analysed file: its results and the statistics.
std::string ResultsJson(const std::string& file, const UAnalysis::TResults& s, const UStatistics::TStatistics& t) {
    TJsonObject json;
    json.AddString("file", file);
    json.AddInteger("NumData", s.NumData);
    json.AddNumber("EstK", s.EstK);
    json.AddNumber("EstBeta", s.EstBeta);
    json.AddNumber("Sigma0", s.Sigma0);
    json.AddNumber("LogLik0", s.LogLik0);
    json.AddNumber("AIC0", s.AIC0);
    json.AddNumber("EstK1", s.EstK1);
    json.AddNumber("EstBeta1", s.EstBeta1);
    json.AddNumber("EstTheta1", s.EstTheta1);
    json.AddNumber("Sigma1", s.Sigma1);
    json.AddNumber("LogLik1", s.LogLik1);
    json.AddNumber("AIC1", s.AIC1);
    json.AddNumber("ChiSquare", s.ChiSquare);
    json.AddNumber("PValue", s.PValue);
    json.AddNumber("LRStatistic", t.LRStatistic);
    json.AddNumber("LRPValue", t.LRPValue);
    json.AddNumber("AICc0", t.AICc0);
    json.AddNumber("AICc1", t.AICc1);
    json.AddNumber("RSquared0", t.RSquared0);
    json.AddNumber("StdErrK", t.StdErrK);
    json.AddNumber("StdErrBeta", t.StdErrBeta);
    json.AddNumber("StdErrK1", t.StdErrK1);
    json.AddNumber("StdErrBeta1", t.StdErrBeta1);
    json.AddNumber("StdErrTheta1", t.StdErrTheta1);
    json.AddNumber("KLow95", t.KLow95);
    json.AddNumber("KHigh95", t.KHigh95);
    json.AddNumber("BetaLow95", t.BetaLow95);
    json.AddNumber("BetaHigh95", t.BetaHigh95);
    json.AddNumber("K1Low95", t.K1Low95);
    json.AddNumber("K1High95", t.K1High95);
    json.AddNumber("Beta1Low95", t.Beta1Low95);
    json.AddNumber("Beta1High95", t.Beta1High95);
    json.AddNumber("Theta1Low95", t.Theta1Low95);
    json.AddNumber("Theta1High95", t.Theta1High95);
    json.AddBool("ProfileImprovedSSE1", t.ProfileImprovedSSE1);
    json.AddNumber("FStatistic", t.FStatistic);
    json.AddNumber("FPValue", t.FPValue);
    json.AddNumber("AkaikeWeight0", t.AkaikeWeight0);
    json.AddNumber("AkaikeWeight1", t.AkaikeWeight1);
    json.AddInteger("ObjectiveCalls", t.ObjectiveCalls);
    json.AddInteger("GradientCalls", t.GradientCalls);
    return json.Text();
}

std::string FailureJson(const std::string& file, const std::string& message) {
    TJsonObject json;
    json.AddString("file", file);
    json.AddString("error", message);
    return json.Text();
}

// What the analysis of one data file gave: its lines for standard error, its JSON line, and
// what its picture shows (drawn in argument order on the calling thread).
struct TFileOutcome {
    bool Analysed = false;
    std::string Messages, Json;
    std::optional<TGraphData> Graph;
};

// Reads, analyses and reports one data file; every error ends up in the outcome.
TFileOutcome AnalyseFile(const TOptions& options, std::size_t index) {
    const std::string& file = options.DataFiles[index];
    TFileOutcome o;
    const auto fail = [&](const std::string& message) {
        o.Messages += file + ": " + message + "\n";
        o.Json = FailureJson(file, message);
    };
    try {
        std::vector<std::string> notes;
        const UAnalysis::TDataSet data =
            options.Tables() ? ReadTableDataSet(file, options, notes) : ReadDataSet(file, notes);
        for (const std::string& note : notes) o.Messages += file + ": " + note + "\n";
        const UAnalysis::TResults results = AnalyseWithReport(data, ReportTarget(options, index));
        const UStatistics::TStatistics statistics = UStatistics::CalcStatistics(data, results);
        if (!GraphTarget(options, index).empty()) o.Graph = TGraphData::From(data, results);
        o.Json = ResultsJson(file, results, statistics);
        o.Analysed = true;
    } catch (const ELoadFailed& e) {
        fail(e.what());
        o.Messages += file + ": hint: " + e.Hint + "\n";
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("Unknown error");
    }
    return o;
}

// Draws the picture of an analysed file; a picture that cannot be drawn fails the file.
void DrawPicture(const Cli::TPictures& pictures, const TOptions& options, std::size_t index, TFileOutcome& o) {
    try {
        DrawGraph(pictures, GraphTarget(options, index), options.Width, options.Height, *o.Graph);
    } catch (const std::exception& e) {
        const std::string& file = options.DataFiles[index];
        o.Analysed = false;
        o.Messages += file + ": " + e.what() + "\n";
        o.Json = FailureJson(file, e.what());
    }
}

// The data files analysed by `jobs` threads at once, one file per thread, the outcomes taken in
// argument order. With one job, or one file, each file is analysed on the calling thread when
// it is taken (and a single analysis may then split its per-point work over the cores).
class TFileQueue {
public:
    TFileQueue(std::size_t files, int jobs, std::function<TFileOutcome(std::size_t)> analyse)
        : analyse_(std::move(analyse)), outcomes_(files) {
        const std::size_t workers = std::min<std::size_t>(files, static_cast<std::size_t>(std::max(jobs, 1)));
        if (workers < 2) return;
        for (std::size_t w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
    }
    ~TFileQueue() {
        next_.store(outcomes_.size());  // nothing more is started
        for (auto& t : threads_) t.join();
    }
    TFileQueue(const TFileQueue&) = delete;
    TFileQueue& operator=(const TFileQueue&) = delete;

    // The outcome of file `index`, waiting for it when it is being analysed.
    TFileOutcome Take(std::size_t index) {
        if (threads_.empty()) return analyse_(index);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return outcomes_[index].has_value(); });
        TFileOutcome o = std::move(*outcomes_[index]);
        outcomes_[index].reset();
        return o;
    }

private:
    void Work() {
        for (std::size_t i; (i = next_.fetch_add(1)) < outcomes_.size();) {
            TFileOutcome o = analyse_(i);
            {
                const std::lock_guard lock(mutex_);
                outcomes_[i] = std::move(o);
            }
            done_.notify_all();
        }
    }

    std::function<TFileOutcome(std::size_t)> analyse_;
    std::vector<std::optional<TFileOutcome>> outcomes_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
};

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TOptions options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        err << kProgram << ": " << error << "\nTry '" << kProgram << " --help' for more information.\n";
        err.flush();
        return ExitUsage;
    }
    if (options.Help) {
        out << HelpText();
        out.flush();
        return ExitAllAnalysed;
    }

    // The window sets the precision control at start-up (FormCreate); so does the batch.
    Platform::SetExtendedPrecision();
    const Cli::TSeparatorScope separator(options.DecimalSeparator);
    const bool pictures = !options.Graph.empty() || !options.GraphDir.empty();
    std::unique_ptr<Cli::TPictures> drawing;
    if (pictures) {
        drawing = std::make_unique<Cli::TPictures>(kProgram);
        if (!drawing->Problem().empty()) {
            err << kProgram << ": " << drawing->Problem() << "\n";
            err.flush();
            return ExitSomeFailed;
        }
    }

    const std::size_t files = options.DataFiles.size();
    const bool progress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    TFileQueue queue(files, options.Jobs, [&](std::size_t i) { return AnalyseFile(options, i); });
    bool allAnalysed = true;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < files; ++i) {
        TFileOutcome outcome = queue.Take(i);
        if (outcome.Graph) DrawPicture(*drawing, options, i, outcome);
        if (progress) err << "\r\033[K";  // the progress line gives way to the messages
        err << outcome.Messages;
        if (!outcome.Analysed) {
            allAnalysed = false;
            ++failed;
        }
        if (progress && i + 1 < files)
            err << kProgram << ": " << i + 1 << "/" << files << " files, " << failed << " failed" << std::flush;
        if (options.Json) out << outcome.Json << '\n';
    }
    err.flush();
    out.flush();
    return allAnalysed ? ExitAllAnalysed : ExitSomeFailed;
}

}  // namespace Batch
