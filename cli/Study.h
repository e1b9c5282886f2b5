// magest-study, the analyser of a whole study: the observers' analyses, the group summary and
// the pooled fit, written as tables, text, reports, a picture and JSON. The program's main
// only hands its arguments and standard streams to RunStudy.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/StopSignals.h"
#include "cli/StudyOptions.h"

namespace StudyCli {

// Exit statuses.
inline constexpr int ExitAllAnalysed = 0;
inline constexpr int ExitSomeFailed = 1;
inline constexpr int ExitUsage = 2;
// A stopped run ends with Cli::TStopRequest::ExitStatus: 130 for SIGINT, 143 for SIGTERM.

// Runs the study on `args` (the program's name not included): the summary or the JSON document
// and the help text go to `out`, messages to `err`. The picture module (results/Pictures) makes a
// QGuiApplication for the call only when the picture is drawn and none exists (offscreen unless QT_QPA_PLATFORM names a
// platform). Once `stop` is requested the run stops at its next safe point (between observers,
// before the renames of --out), leaving no file of its own behind, and says so on `err`.
// Returns the exit status.
int RunStudy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const Cli::TStopRequest& stop = Cli::NoStopRequest());

}  // namespace StudyCli
