// magest-study, the analyser of a whole study: the observers' analyses, the group summary and
// the pooled fit, written as tables, text, reports, a picture and JSON. The program's main
// only hands its arguments and standard streams to RunStudy.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/StudyOptions.h"

namespace StudyCli {

// Exit statuses.
inline constexpr int ExitAllAnalysed = 0;
inline constexpr int ExitSomeFailed = 1;
inline constexpr int ExitUsage = 2;

// Runs the study on `args` (the program's name not included): the summary or the JSON document
// and the help text go to `out`, messages to `err`. The picture module (results/Pictures) makes a
// QGuiApplication for the call only when the picture is drawn and none exists (offscreen unless QT_QPA_PLATFORM names a
// platform). Returns the exit status.
int RunStudy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace StudyCli
