// The decimal separator of the user's regional settings, read once at start-up and kept here;
// the general and fixed-decimals notations and the cell conversion read it from this one place.
#pragma once

#include <optional>

namespace Platform {

// The separator in force: the calling thread's own while a TThreadSeparator on it gives one,
// else the process's ('.' until something sets it).
char DecimalSeparator();

// A separator for the calling thread alone while the object lives (none given: the thread keeps
// what it had), so that a worker can format with a table's separator while the window's thread
// goes on reading the user's.
class TThreadSeparator {
public:
    explicit TThreadSeparator(std::optional<char> separator);
    ~TThreadSeparator();
    TThreadSeparator(const TThreadSeparator&) = delete;
    TThreadSeparator& operator=(const TThreadSeparator&) = delete;

private:
    std::optional<char> previous_;
};

// Sets the separator (start-up, the batch analyser's option, tests).
void SetDecimalSeparator(char separator);

// Reads the separator of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG) and stores it;
// the full stop when the settings give none or give one that is not a single byte.
void ReadDecimalSeparatorFromSystem();

}  // namespace Platform
