// magest-batch, the command-line analyser: each data file goes the window's way (the load
// command's reading, the calculate command's conversion, the analysis, the report writer, the
// graph window's drawing) and its results can also be written as JSON Lines with further
// statistics. The program's main only hands its arguments and standard streams to RunBatch.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/StopSignals.h"

namespace Batch {

// Exit statuses.
inline constexpr int ExitAllAnalysed = 0;
inline constexpr int ExitSomeFailed = 1;
inline constexpr int ExitUsage = 2;
// A stopped run ends with Cli::TStopRequest::ExitStatus: 130 for SIGINT, 143 for SIGTERM.

// Runs the analyser on `args` (the program's name not included). The JSON lines and the help
// text go to `out`, messages to `err`; a report bound for standard output is written to the
// process's standard output (file descriptor 1) by the report writer, as the window's report
// goes to its file. Pictures are drawn by the picture module (cli/Pictures), which makes a
// QGuiApplication for the call when none exists (on the offscreen platform when QT_QPA_PLATFORM is unset). The decimal
// separator of --decimal-separator is in force during the call only. Once `stop` is requested
// no further data file is started and the run ends after the files in hand, which it neither
// draws nor writes, saying so on `err`. Returns the exit status.
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const Cli::TStopRequest& stop = Cli::NoStopRequest());

}  // namespace Batch
