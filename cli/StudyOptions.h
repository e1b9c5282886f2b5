// The command line of magest-study: its options and their checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results/StudyFiles.h"
#include "results/StudyRequest.h"

namespace StudyCli {

// The options of magest-study: what to read and how to analyse it (the request the study window
// and the language packages make too), the files of --out, and the program's own.
struct TOptions {
    bool Json = false;     // --json
    bool Help = false;     // --help
    bool Version = false;  // --version
    Results::TStudyRequest Request;
    Results::TStudyFiles Files;  // Files.Out empty: no files
};

// Reads the arguments (the program's name not included). False with a message in `error`
// when they are not a valid command line; with --help the other checks are skipped.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error);

// The text of --help.
std::string HelpText();

}  // namespace StudyCli
