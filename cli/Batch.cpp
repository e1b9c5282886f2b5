#include "cli/Batch.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "analysis/UStatistics.h"
#include "cli/BatchOptions.h"
#include "cli/ProgramScopes.h"
#include "cli/StandardOutput.h"
#include "cli/StopSignals.h"
#include "graph/DrawResults.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "platform/Locale.h"
#include "platform/OrderedWork.h"
#include "platform/Version.h"
#include "results/Json.h"
#include "results/Pictures.h"
#include "results/ResultFields.h"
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
    const Tables::TTable table = Tables::ReadTable(path, Cli::TableReading(options));
    const int columns[2] = {Tables::ColumnByChoice(table, options.StimulusColumn, "--stimulus"),
                            Tables::ColumnByChoice(table, options.RatingColumn, "--rating")};
    UAnalysis::TDataSet data;
    std::vector<int> skipped;
    for (std::size_t row = 0; row < table.Rows.size(); ++row) {
        long double stimulus = 0.0L, rating = 0.0L;
        if (!Tables::ReadPoint(table, row, columns[0], columns[1], stimulus, rating)) {
            skipped.push_back(table.RowLines[row]);
            continue;
        }
        data.Stimulus.push_back(stimulus);
        data.Rating.push_back(rating);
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

// Analyses `data` as `analysis` says with its report going to `target` (none: nothing is formatted). Raises the
// error that ends the analysis or the report, after which the report keeps the lines written
// before it. With `whole` (--report-dir) the report is written under a temporary name and put
// in place when it ends, normally or at a fault of the analysis; one that cannot be written
// never reaches its name.
UAnalysis::TResults AnalyseWithReport(const UAnalysis::TDataSet& data, const TReportTarget& target, bool whole,
                                      const UAnalysis::TOptions& analysis) {
    UAnalysis::TResults results;
    if (target.Kind == TReportTarget::None) {
        UReport::AnalyseWithReport(data, results, nullptr, analysis);
        return results;
    }
    std::optional<Platform::TAtomicFile> file;
    if (whole && target.Kind == TReportTarget::File) file.emplace(target.Path);
    UReport::TFileReportSink report;
    if (target.Kind == TReportTarget::File)
        report.Open(file ? file->TemporaryPath() : target.Path);
    else
        report.OpenStandardOutput();
    try {
        UReport::AnalyseWithReport(data, results, &report, analysis);
    } catch (const Platform::EInOutError&) {
        throw;
    } catch (...) {
        if (file) {
            report.Close();
            file->Commit();
        }
        throw;
    }
    report.Close();
    if (file) file->Commit();
    return results;
}

// The graph window's drawing of the results at W × H, into a PNG or SVG file under a temporary
// name, renamed to `path` when complete.
void DrawGraph(const Results::TPictures& pictures, const std::string& path, int W, int H, const TGraphData& graph) {
    Platform::TAtomicFile file(path);
    pictures.Save(file.TemporaryPath(), path, W, H,
                  [&](Platform::TCanvas& canvas) { DrawResults(canvas, W, H, graph); });
    file.Commit();
}

// The JSON object of an analysed file: its results and the statistics, then the version of the
// program.
std::string ResultsJson(const std::string& file, const UAnalysis::TResults& s, const UStatistics::TStatistics& t) {
    Results::TJsonObject json;
    json.AddString("file", file);
    const Results::TFieldSource source{s, t};
    for (const std::string_view name : Results::BatchJsonFields())
        Results::AddJsonField(json, name, Results::ResultField(name).Value(source));
    json.AddString("Version", Platform::VersionText());
    return json.Text();
}

std::string FailureJson(const std::string& file, const std::string& message) {
    Results::TJsonObject json;
    json.AddString("file", file);
    json.AddString("error", message);
    json.AddString("Version", Platform::VersionText());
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
        const UAnalysis::TOptions analysis = Batch::AnalysisOptions(options);
        UAnalysis::TResults results;
        UStatistics::ExplainingFailures(data, [&] {
            results = AnalyseWithReport(data, ReportTarget(options, index), !options.ReportDir.empty(), analysis);
        });
        const UStatistics::TStatistics statistics = UStatistics::CalcStatistics(data, results, analysis);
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
void DrawPicture(const Results::TPictures& pictures, const TOptions& options, std::size_t index, TFileOutcome& o) {
    try {
        DrawGraph(pictures, GraphTarget(options, index), options.Width, options.Height, *o.Graph);
    } catch (const std::exception& e) {
        const std::string& file = options.DataFiles[index];
        o.Analysed = false;
        o.Messages += file + ": " + e.what() + "\n";
        o.Json = FailureJson(file, e.what());
    }
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const Cli::TStopRequest& stop) {
    TOptions options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        err << kProgram << ": " << error << "\nTry '" << kProgram << " --help' for more information.\n";
        err.flush();
        return ExitUsage;
    }
    Cli::TCheckedOutput standardOutput(out, kProgram);
    if (options.Help || options.Version) {
        standardOutput.Write(options.Help ? HelpText() : Cli::VersionLine(kProgram));
        return standardOutput.Finish(err) ? ExitAllAnalysed : ExitSomeFailed;
    }

    // The window sets the precision control at start-up (FormCreate); so does the batch.
    Platform::SetExtendedPrecision();
    const Cli::TSeparatorScope separator(options.DecimalSeparator);
    const bool pictures = !options.Graph.empty() || !options.GraphDir.empty();
    std::unique_ptr<Results::TPictures> drawing;
    if (pictures) {
        drawing = std::make_unique<Results::TPictures>(kProgram);
        if (!drawing->Problem().empty()) {
            err << kProgram << ": " << drawing->Problem() << "\n";
            err.flush();
            return ExitSomeFailed;
        }
    }

    const std::size_t files = options.DataFiles.size();
    const bool progress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    // No file is started once a stop is requested.
    Platform::TOrderedWork<TFileOutcome> queue(files, options.Jobs, [&](std::size_t i) {
        return stop.Requested() ? TFileOutcome{} : AnalyseFile(options, i);
    });
    bool allAnalysed = true, stopped = false;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < files; ++i) {
        TFileOutcome outcome = queue.Take(i);
        // A stop between files: the file in hand may not have been analysed, and is neither drawn
        // nor written; the files analysed before it keep their lines and files.
        if (stop.Requested()) {
            stopped = true;
            break;
        }
        if (outcome.Graph) DrawPicture(*drawing, options, i, outcome);
        if (progress) err << "\r\033[K";  // the progress line gives way to the messages
        err << outcome.Messages;
        if (!outcome.Analysed) {
            allAnalysed = false;
            ++failed;
        }
        if (progress && i + 1 < files)
            err << kProgram << ": " << i + 1 << "/" << files << " files, " << failed << " failed" << std::flush;
        // A JSON line that cannot be written ends the run: the lines after it would be lost too.
        if (options.Json && !standardOutput.Write(outcome.Json + "\n")) break;
    }
    const bool written = standardOutput.Finish(err);
    if (stopped) {
        if (progress) err << "\r\033[K";
        err << kProgram << ": " << stop.Message() << "\n";
    }
    err.flush();
    if (stopped) return stop.ExitStatus();
    if (!written) return ExitSomeFailed;
    return allAnalysed ? ExitAllAnalysed : ExitSomeFailed;
}

}  // namespace Batch
