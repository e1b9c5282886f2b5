// magest-batch: the command-line analyser. Reads the regional settings' decimal separator as
// the window does at start-up, then hands the arguments and the standard streams to RunBatch.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "platform/Locale.h"

int main(int argc, char** argv) {
    Platform::ReadDecimalSeparatorFromSystem();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Batch::RunBatch(args, std::cout, std::cerr);
}
