// What the command-line programs hold for the length of one run: the decimal separator of
// --decimal-separator, and how they keep memory. (Pictures are cli/Pictures.)
#pragma once

#include <optional>

namespace Cli {

// The decimal separator given, in force while the object lives.
class TSeparatorScope {
public:
    explicit TSeparatorScope(std::optional<char> separator);
    ~TSeparatorScope();
    TSeparatorScope(const TSeparatorScope&) = delete;
    TSeparatorScope& operator=(const TSeparatorScope&) = delete;

private:
    char previous_;
};

// Large blocks of memory (a large data set's arrays) taken from the heap and kept there once
// freed, so that the statistics after an analysis, and the next file, reuse pages already
// touched instead of mapping fresh ones and faulting each page in (a 10000-point run touched
// 900 pages instead of 640, at about 1.7 µs a fault in a virtual machine). For the programs'
// start; C libraries other than glibc keep their own ways.
void KeepFreedMemory();

}  // namespace Cli
