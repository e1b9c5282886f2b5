// The command line of magest-study: its options and their checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "study/StudyText.h"

namespace StudyCli {

struct TOptions {
    std::vector<std::string> Inputs;       // the long table, or with --per-file the data files
    bool PerFile = false;                  // --per-file
    Study::TColumnChoice Columns;          // --observer, --stimulus, --rating, --condition
    std::string Encoding;                  // --encoding: "" to detect, "utf-8" or "cp932"
    char Delimiter = 0;                    // --delimiter: 0 to detect, ',', ';' or '\t'
    std::optional<char> DecimalSeparator;  // --decimal-separator
    Study::TNonPositive NonPositive = Study::TNonPositive::Exclude;  // --nonpositive
    Study::TFit Fit = Study::TFit::Points;                           // --fit
    Study::TNormalize Normalize = Study::TNormalize::None;           // --normalize
    std::string Out;                                                 // --out DIR
    bool Reports = false;                                            // --reports
    std::string GraphFormat = "png";                                 // --graph-format
    int Width = 1200, Height = 800;                                  // --size WxH
    Study::TCsvEncoding CsvEncoding = Study::TCsvEncoding::Utf8Bom;  // --csv-encoding
    bool Json = false;                                               // --json
    int Jobs = 1;                                                    // --jobs N (default: the cores)
    bool Help = false;                                               // --help
};

// Reads the arguments (the program's name not included). False with a message in `error`
// when they are not a valid command line; with --help the other checks are skipped.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error);

// The text of --help.
std::string HelpText();

// A name made safe as a file name: every character that a file name on Windows or Linux cannot
// hold (/ \ : * ? " < > | and control characters) becomes _, and an empty name or one of only
// full stops becomes _.
std::string SafeFileName(const std::string& name);

}  // namespace StudyCli
