/*
 * Keeps one process-wide separator and an optional override per thread, which reads prefer. Both
 * setters change only the process value, so a thread with an override sees the change once that
 * override ends.
 */
#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstring>

namespace Platform {

namespace {
char gDecimalSeparator = '.';
thread_local std::optional<char> tThreadSeparator;
}  // namespace

char DecimalSeparator() { return tThreadSeparator.value_or(gDecimalSeparator); }

// Saving the old override first lets objects nest; they must end in reverse order, on the thread
// that made them.
TThreadSeparator::TThreadSeparator(std::optional<char> separator) : previous_(tThreadSeparator) {
    if (separator) tThreadSeparator = separator;
}

TThreadSeparator::~TThreadSeparator() { tThreadSeparator = previous_; }

void SetDecimalSeparator(char separator) { gDecimalSeparator = separator; }

void ReadDecimalSeparatorFromSystem() {
    char separator = '.';
    // A private locale object: the process-wide C locale is never changed here.
    if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
        if (radix != nullptr && std::strlen(radix) == 1) separator = radix[0];
        // The radix text belongs to the locale object, so its byte is copied out before this.
        freelocale(numeric);
    }
    gDecimalSeparator = separator;
}

}  // namespace Platform
