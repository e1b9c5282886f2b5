// The decimal separator of the user's regional settings, read once at start-up and kept here;
// the general and fixed-decimals notations and the cell conversion read it from this one place.
#pragma once

namespace Platform {

// The separator in force ('.' until something sets it).
char DecimalSeparator();

// Sets the separator (start-up, the batch analyser's option, tests).
void SetDecimalSeparator(char separator);

// Reads the separator of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG) and stores it;
// the full stop when the settings give none or give one that is not a single byte.
void ReadDecimalSeparatorFromSystem();

}  // namespace Platform
