// The options both command-line programs take, read by one piece of code: one set of accepted
// values and one message for each mistake. --json, --help (-h) and --version; the tables'
// --encoding and --delimiter; --decimal-separator; the pictures' --graph-format and --size;
// --jobs; the fit of the threshold model, --threshold-fit. Each program's options derive from TCommonOptions and add
// their own.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "analysis/UAnalysis.h"
#include "platform/CommandLine.h"
#include "results/OptionWords.h"
#include "tables/Table.h"

namespace Cli {

struct TCommonOptions {
    bool Json = false;                     // --json
    bool Help = false;                     // --help
    bool Version = false;                  // --version
    std::string Encoding;                  // --encoding: "" to detect, "utf-8" or "cp932"
    char Delimiter = 0;                    // --delimiter: 0 to detect, ',', ';' or '\t'
    std::optional<char> DecimalSeparator;  // --decimal-separator: '.' or ','
    std::string GraphFormat = "png";       // --graph-format
    int Width = 1200, Height = 800;        // --size WxH
    int Jobs = Results::DefaultJobs();     // --jobs N
    UAnalysis::TThresholdFit ThresholdFit = UAnalysis::TThresholdFit::Specified;  // --threshold-fit
};

// The names of a program's command line: the common options and the program's own.
Platform::TOptionNames CommandLineNames(const std::set<std::string>& flags, const std::set<std::string>& valued);

// Whether `name` is one of the common options.
bool IsCommonOption(const std::string& name);

// Reads a common option into `o`; false with a message in `error` for a value it does not take.
bool ReadCommonOption(const std::string& name, const std::string& value, TCommonOptions& o, std::string& error);

// The answer to --version: the program's name and version ("magest-batch 1.0.0 (commit
// 0123abc)") and a line end.
std::string VersionLine(std::string_view program);

// The analysis the options choose (the fit of the threshold model).
UAnalysis::TOptions AnalysisOptions(const TCommonOptions& o);

// The reading of a table by the options (encoding, delimiter, decimal separator; the point when
// none is given).
Tables::TTableOptions TableReading(const TCommonOptions& o);

}  // namespace Cli
