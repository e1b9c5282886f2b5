// magest-batch: the command-line analyser. Reads the regional settings' decimal separator as
// the window does at start-up, then hands the arguments and the standard streams to RunBatch
// (large freed blocks kept for reuse: Cli::KeepFreedMemory); SIGINT and SIGTERM stop the run
// between data files (Cli::StopOnSignals).
#include <iostream>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "cli/ProgramScopes.h"
#include "cli/StopSignals.h"
#include "platform/Locale.h"

int main(int argc, char** argv) {
    // Before anything is written: from here a stop signal stops the run instead of the process.
    const Cli::TStopRequest& stop = Cli::StopOnSignals();
    Cli::KeepFreedMemory();
    Platform::ReadDecimalSeparatorFromSystem();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Batch::RunBatch(args, std::cout, std::cerr, stop);
}
