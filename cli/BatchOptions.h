// The command line of magest-batch: its options, their checks, and where each data file's
// report and picture go.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommonOptions.h"

namespace Batch {

// The arithmetic paths of the analysis (--arithmetic), for benchmarks: the fast arithmetic, the
// plain one, or the fast one without one of its paths. Every choice writes the same reports,
// messages and figures, bit for bit; only the time differs, and the JSON's ObjectiveEvaluations,
// which counts the sums the chosen arithmetic really forms.
enum class TArithmetic { Fast, Plain, NoSide, NoRecent, NoScreening };

// The options of magest-batch: the common ones (Cli::TCommonOptions, the pictures' format of
// --graph-dir and size, the tables' encoding and delimiter, the files analysed at once) and its own.
struct TOptions : Cli::TCommonOptions {
    std::vector<std::string> DataFiles;
    std::string Report;     // --report FILE (one data file)
    std::string ReportDir;  // --report-dir DIR
    std::string Graph;      // --graph FILE (one data file), .png or .svg
    std::string GraphDir;   // --graph-dir DIR
    // Tables: the columns chosen (header name or 1-based number).
    std::string StimulusColumn, RatingColumn;  // --stimulus COL, --rating COL
    // The arithmetic paths (--arithmetic).
    TArithmetic Arithmetic = TArithmetic::Fast;

    // Whether the data files are read as tables (--stimulus and --rating).
    bool Tables() const { return !StimulusColumn.empty(); }
};

// Reads the arguments (the program's name not included). False with a message in `error`
// when they are not a valid command line; with --help the other checks are skipped.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error);

// The analysis the options choose: the common options' (Cli::AnalysisOptions) and the arithmetic
// paths of --arithmetic.
UAnalysis::TOptions AnalysisOptions(const TOptions& options);

// Where the report of a data file goes.
struct TReportTarget {
    enum TKind { None, File, StandardOutput } Kind = None;
    std::string Path;  // for File
};
TReportTarget ReportTarget(const TOptions& options, std::size_t index);
// The picture of data file `index`, or empty for none.
std::string GraphTarget(const TOptions& options, std::size_t index);

// The text of --help.
std::string HelpText();

}  // namespace Batch
