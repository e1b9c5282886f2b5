/*
 * Changes process-wide settings: the decimal separator until its scope ends, the allocator's
 * thresholds for good.
 */
#include "cli/ProgramScopes.h"

#include "platform/Locale.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Cli {

TSeparatorScope::TSeparatorScope(std::optional<char> separator) : previous_(Platform::DecimalSeparator()) {
    if (separator) Platform::SetDecimalSeparator(*separator);
}

TSeparatorScope::~TSeparatorScope() { Platform::SetDecimalSeparator(previous_); }

void KeepFreedMemory() {
#if defined(__GLIBC__)
    // Setting either threshold also turns off glibc's own adjustment of them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace Cli
