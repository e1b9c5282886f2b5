// magest-study: the analyser of a whole study. Reads the regional settings' decimal separator
// as the window does at start-up (the data files of --per-file are converted with it), then
// hands the arguments and the standard streams to RunStudy.
#include <iostream>
#include <string>
#include <vector>

#include "cli/ProgramScopes.h"
#include "cli/Study.h"
#include "platform/Locale.h"

int main(int argc, char** argv) {
    Cli::KeepFreedMemory();
    Platform::ReadDecimalSeparatorFromSystem();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return StudyCli::RunStudy(args, std::cout, std::cerr);
}
