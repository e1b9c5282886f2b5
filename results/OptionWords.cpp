/*
 * Turns the text of command-line options into typed settings, and some settings back into their
 * words. The readers share one contract: on success they set the result and return true; on
 * failure they fill in an error message that names the option and quotes the value, return false
 * and leave the result as it was. Numeric options go through ParseWhole and most word options
 * through Choose, while a few compare their words directly. Matching is exact, so case and
 * surrounding spaces count.
 */
#include "results/OptionWords.h"

#include <algorithm>
#include <charconv>
#include <thread>
#include <utility>

#include "platform/Quote.h"

namespace Results {

namespace {

// A whole number from lo to hi, digits only.
bool ParseWhole(std::string_view text, int lo, int hi, int& value) {
    // from_chars would accept a leading minus and stop quietly at the first non-digit, so "-5" and
    // "12px" are turned away beforehand. Leading zeros pass: "007" reads as 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Digits alone can still be too many for an int: "99999999999" sets ec to an out-of-range
    // error and fails here, before the limits matter.
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    // The result is written only after every test has passed; ReadJobs relies on this when it
    // hands over its caller's variable directly.
    value = v;
    return true;
}

// One of the words allowed for an option, or a message naming them in the order given.
template <typename T, std::size_t N>
bool Choose(const char* option, const std::string& value, const std::pair<const char*, T> (&words)[N], T& result,
            std::string& error) {
    // The first matching word wins, and error is not touched on success.
    for (const auto& [word, meaning] : words)
        if (value == word) {
            result = meaning;
            return true;
        }
    std::string list;
    // The table's order is the order in the message: {"specified", "global"} gives "specified or
    // global".
    for (std::size_t i = 0; i < N; ++i) list += (i == 0 ? "" : " or ") + std::string(words[i].first);
    error = std::string(option) + " must be " + list + ", not " + Platform::Quote(value);
    return false;
}

}  // namespace

// hardware_concurrency may return 0 when the number of threads cannot be told, so the result is
// raised to at least 1.
int DefaultJobs() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// The words must stay the same as those in ReadThresholdFit, so that a written name can be read
// back. Any value other than Global is named "specified".
std::string_view ThresholdFitName(UAnalysis::TThresholdFit fit) {
    return fit == UAnalysis::TThresholdFit::Global ? "global" : "specified";
}

bool ReadEncoding(const std::string& value, std::string& encoding, std::string& error) {
    if (value != "utf-8" && value != "cp932") {
        error = "--encoding must be utf-8 or cp932, not " + Platform::Quote(value);
        return false;
    }
    // The accepted word itself is stored, so later code compares against exactly "utf-8" or
    // "cp932".
    encoding = value;
    return true;
}

bool ReadDelimiter(const std::string& value, char& delimiter, std::string& error) {
    if (value != "," && value != ";" && value != "tab") {
        error = "--delimiter must be , or ; or tab, not " + Platform::Quote(value);
        return false;
    }
    // Only "tab" needs translating; the other accepted values are one character long, so their
    // first character is the delimiter.
    delimiter = value == "tab" ? '\t' : value[0];
    return true;
}

bool ReadDecimalSeparator(const std::string& value, std::optional<char>& separator, std::string& error) {
    // The two separators the cell grammar and the regional settings know.
    if (value != "." && value != ",") {
        error = "--decimal-separator must be . or , not " + Platform::Quote(value);
        return false;
    }
    // The optional gets a value only here, so after a refused word it is still empty if it was
    // empty before.
    separator = value[0];
    return true;
}

bool ReadGraphFormat(const std::string& value, std::string& format, std::string& error) {
    if (value != "png" && value != "svg") {
        error = "--graph-format must be png or svg, not " + Platform::Quote(value);
        return false;
    }
    format = value;
    return true;
}

bool ReadSize(const std::string& value, int& width, int& height, std::string& error) {
    // "WxH" (or "WXH"), each side from 1 to MaxPictureSide.
    const std::size_t x = value.find_first_of("xX");
    int w = 0, h = 0;
    // The search for the x must be tested first, since without one there are no two sides to cut
    // out. "1200x800" splits at index 4 into "1200" and "800". In "1200x800x2" the second side is
    // "800x2", which fails the digits-only test.
    if (x == std::string::npos || !ParseWhole(std::string_view(value).substr(0, x), 1, MaxPictureSide, w) ||
        !ParseWhole(std::string_view(value).substr(x + 1), 1, MaxPictureSide, h)) {
        error = "--size must be WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(MaxPictureSide) +
                " (for example 1200x800), not " + Platform::Quote(value);
        return false;
    }
    // Both sides are parsed into locals first, so a good width with a bad height, as in "1200x0",
    // changes neither output.
    width = w;
    height = h;
    return true;
}

bool ReadJobs(const std::string& value, int& jobs, std::string& error) {
    // The lower limit of 1 means "0" is refused, not taken as a request for an automatic count.
    if (!ParseWhole(value, 1, MaxJobs, jobs)) {
        error = "--jobs must be a whole number from 1 to " + std::to_string(MaxJobs) + ", not " + Platform::Quote(value);
        return false;
    }
    return true;
}

bool ReadThresholdFit(const std::string& value, UAnalysis::TThresholdFit& fit, std::string& error) {
    using UAnalysis::TThresholdFit;
    // A new word added here is accepted and listed in the message at once, but ThresholdFitName
    // needs its own case for it.
    static const std::pair<const char*, TThresholdFit> kWords[] = {{"specified", TThresholdFit::Specified},
                                                                   {"global", TThresholdFit::Global}};
    return Choose("--threshold-fit", value, kWords, fit, error);
}

bool ReadNonPositive(const std::string& value, Study::TNonPositive& rule, std::string& error) {
    // error: that observer is an error (not analysed, its row says why); the others go on.
    static const std::pair<const char*, Study::TNonPositive> kWords[] = {{"drop", Study::TNonPositive::Drop},
                                                                         {"error", Study::TNonPositive::Exclude}};
    // The word "error" selects Exclude, so the option's word and the enumerator's name differ
    // here.
    return Choose("--nonpositive", value, kWords, rule, error);
}

bool ReadFit(const std::string& value, Study::TFit& fit, std::string& error) {
    static const std::pair<const char*, Study::TFit> kWords[] = {{"means", Study::TFit::Means},
                                                                 {"points", Study::TFit::Points}};
    return Choose("--fit", value, kWords, fit, error);
}

bool ReadNormalize(const std::string& value, Study::TNormalize& normalize, std::string& error) {
    static const std::pair<const char*, Study::TNormalize> kWords[] = {{"modulus", Study::TNormalize::Modulus},
                                                                       {"none", Study::TNormalize::None}};
    return Choose("--normalize", value, kWords, normalize, error);
}

bool ReadCsvEncoding(const std::string& value, Study::TCsvEncoding& encoding, std::string& error) {
    // "utf-8" and "utf-8-bom" are separate choices; since whole words are compared, the shorter
    // one never matches the longer.
    static const std::pair<const char*, Study::TCsvEncoding> kWords[] = {{"cp932", Study::TCsvEncoding::Cp932},
                                                                         {"utf-8", Study::TCsvEncoding::Utf8},
                                                                         {"utf-8-bom", Study::TCsvEncoding::Utf8Bom}};
    return Choose("--csv-encoding", value, kWords, encoding, error);
}

bool ReadMixed(const std::string& value, bool& fit, std::string& error) {
    // The two words become a yes or no: "reml" sets fit to true and "none" sets it to false.
    static const std::pair<const char*, bool> kWords[] = {{"reml", true}, {"none", false}};
    return Choose("--mixed", value, kWords, fit, error);
}

bool ReadRandomEffects(const std::string& value, std::optional<Study::TRandomEffects>& effects, std::string& error) {
    static const std::pair<const char*, Study::TRandomEffects> kWords[] = {
        {"slope", Study::TRandomEffects::Slope}, {"maximal", Study::TRandomEffects::Maximal}};
    // Choose writes a plain enumerator, not an optional, so the choice lands in a local first. A
    // refused word then leaves effects as it was, and an empty one stays empty.
    Study::TRandomEffects chosen{};
    if (!Choose("--random-effects", value, kWords, chosen, error)) return false;
    effects = chosen;
    return true;
}

// The reverse of ReadRandomEffects, and its words must match that table. Anything but Maximal is
// named "slope".
std::string_view RandomEffectsName(Study::TRandomEffects effects) {
    return effects == Study::TRandomEffects::Maximal ? "maximal" : "slope";
}

}  // namespace Results
