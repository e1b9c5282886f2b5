// The command line of magest-batch: its options, their checks, and where each data file's
// report and picture go.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Batch {

// The files analysed at once by default: one per core.
int DefaultJobs();
// The most --jobs accepts.
inline constexpr int MaxJobs = 256;

struct TOptions {
    std::vector<std::string> DataFiles;
    std::string Report;                    // --report FILE (one data file)
    std::string ReportDir;                 // --report-dir DIR
    std::string Graph;                     // --graph FILE (one data file), .png or .svg
    std::string GraphDir;                  // --graph-dir DIR
    std::string GraphFormat = "png";       // --graph-format, the pictures of --graph-dir
    int Width = 1200, Height = 800;        // --size WxH
    bool Json = false;                     // --json
    std::optional<char> DecimalSeparator;  // --decimal-separator C
    // Tables: the columns chosen (header name or 1-based number), the encoding ("" to detect,
    // "utf-8" or "cp932") and the delimiter (0 to detect, ',', ';' or '\t').
    std::string StimulusColumn, RatingColumn;  // --stimulus COL, --rating COL
    std::string Encoding;                      // --encoding
    char Delimiter = 0;                        // --delimiter
    int Jobs = DefaultJobs();                  // --jobs N
    bool Help = false;                         // --help

    // Whether the data files are read as tables (--stimulus and --rating).
    bool Tables() const { return !StimulusColumn.empty(); }
};

// The largest width and height --size accepts.
inline constexpr int MaxPictureSide = 10000;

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
