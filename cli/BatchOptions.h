// The command line of magest-batch: its options, their checks, and where each data file's
// report and picture go.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommonOptions.h"

namespace Batch {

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

    // Whether the data files are read as tables (--stimulus and --rating).
    bool Tables() const { return !StimulusColumn.empty(); }
};

// Reads the arguments (the program's name not included). False with a message in `error`
// when they are not a valid command line; with --help the other checks are skipped.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error);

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
