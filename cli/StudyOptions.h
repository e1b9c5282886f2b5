// The command line of magest-study: its options and their checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommonOptions.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "study/StudyText.h"

namespace StudyCli {

// The options of magest-study: the common ones (Cli::TCommonOptions: the table's encoding,
// delimiter and decimal separator, the picture's format and size, the observers analysed at
// once) and its own.
struct TOptions : Cli::TCommonOptions {
    std::vector<std::string> Inputs;  // the long table, or with --per-file the data files
    bool PerFile = false;             // --per-file
    Study::TColumnChoice Columns;     // --observer, --stimulus, --rating, --condition
    Study::TNonPositive NonPositive = Study::TNonPositive::Exclude;  // --nonpositive
    Study::TFit Fit = Study::TFit::Points;                           // --fit
    Study::TNormalize Normalize = Study::TNormalize::None;           // --normalize
    std::string Out;                                                 // --out DIR
    bool Reports = false;                                            // --reports
    Study::TCsvEncoding CsvEncoding = Study::TCsvEncoding::Utf8Bom;  // --csv-encoding
    bool RawTextCells = false;                                       // --raw-text-cells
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
