#include "cli/ProgramScopes.h"

#include "platform/Locale.h"

namespace Cli {

TSeparatorScope::TSeparatorScope(std::optional<char> separator) : previous_(Platform::DecimalSeparator()) {
    if (separator) Platform::SetDecimalSeparator(*separator);
}

TSeparatorScope::~TSeparatorScope() { Platform::SetDecimalSeparator(previous_); }

}  // namespace Cli
