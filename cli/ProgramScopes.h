// What the command-line programs hold for the length of one run: the decimal separator of
// --decimal-separator. (Pictures are cli/Pictures.)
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

}  // namespace Cli
