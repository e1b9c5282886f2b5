// magest-study: the analyser of a whole study. Reads the regional settings' decimal separator
// as the window does at start-up (the data files of --per-file are converted with it), then
// hands the arguments and the standard streams to RunStudy; SIGINT and SIGTERM stop the run at
// its next safe point (Cli::StopOnSignals).
#include <iostream>
#include <string>
#include <vector>

#include "cli/ProgramScopes.h"
#include "cli/StopSignals.h"
#include "cli/Study.h"
#include "platform/Locale.h"

int main(int argc, char** argv) {
    // Before anything is written: from here a stop signal stops the run instead of the process.
    const Cli::TStopRequest& stop = Cli::StopOnSignals();
    Cli::KeepFreedMemory();
    Platform::ReadDecimalSeparatorFromSystem();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return StudyCli::RunStudy(args, std::cout, std::cerr, stop);
}
