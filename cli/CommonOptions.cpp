/*
 * Reads and checks the shared command-line options and turns them into settings for the analysis
 * and the table reader. A program merges its own option names with the shared ones through
 * CommandLineNames, asks IsCommonOption about each name met, and hands the shared ones to
 * ReadCommonOption, which stores the value or refuses it with a message. Once parsing is over,
 * AnalysisOptions and TableReading convert the stored values.
 */
#include "cli/CommonOptions.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <thread>

#include "platform/Quote.h"
#include "platform/Version.h"

namespace Cli {

namespace {

// A whole number from lo to hi, digits only.
bool ParseWhole(std::string_view text, int lo, int hi, int& value) {
    // The digit test refuses signs and spaces; from_chars alone would take a leading minus.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A number too large for int, such as 99999999999, is reported through `ec`. `value` is
    // written only after every test has passed.
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    value = v;
    return true;
}

// "WxH" (or "WXH"), each side from 1 to MaxPictureSide.
bool ParseSize(std::string_view text, int& width, int& height) {
    // Splits at the first x: "1200x800" gives 1200 and 800, while "1x2x3" leaves "2x3", which
    // fails the digit test.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    // Both sides are read into locals, so "1200x0" leaves the earlier width and height untouched.
    if (!ParseWhole(text.substr(0, x), 1, MaxPictureSide, w) || !ParseWhole(text.substr(x + 1), 1, MaxPictureSide, h))
        return false;
    width = w;
    height = h;
    return true;
}

// Returns false every time, so a caller can set the message and fail in one statement.
bool Refuse(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// Any name other than --encoding is taken as --delimiter, so the caller must pass only these two.
bool ReadTableOption(const std::string& name, const std::string& value, TCommonOptions& o, std::string& error) {
    if (name == "--encoding") {
        if (value != "utf-8" && value != "cp932")
            return Refuse(error, "--encoding must be utf-8 or cp932, not " + Platform::Quote(value));
        o.Encoding = value;
        return true;
    }
    if (value != "," && value != ";" && value != "tab")
        return Refuse(error, "--delimiter must be , or ; or tab, not " + Platform::Quote(value));
    // The tab is given as a word; the other two accepted values are single characters.
    o.Delimiter = value == "tab" ? '\t' : value[0];
    return true;
}

// IsCommonOption answers from this set and the next, so a new shared option needs its name here
// and a branch in ReadCommonOption.
const std::set<std::string> kCommonFlags = {"--json", "--help", "-h", "--version"};
const std::set<std::string> kCommonValued = {"--encoding", "--delimiter", "--decimal-separator", "--graph-format",
                                             "--size",     "--jobs",      "--threshold-fit"};

}  // namespace

// hardware_concurrency may return 0 when the number is unknown, and the maximum turns that into
// one job.
int DefaultJobs() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

TOptionNames CommandLineNames(const std::set<std::string>& flags, const std::set<std::string>& valued) {
    // The program's names go into copies, so the shared sets stay as they are.
    TOptionNames names{kCommonFlags, kCommonValued, {"--decimal-separator"}};
    names.Flags.insert(flags.begin(), flags.end());
    names.Valued.insert(valued.begin(), valued.end());
    return names;
}

bool IsCommonOption(const std::string& name) { return kCommonFlags.count(name) > 0 || kCommonValued.count(name) > 0; }

bool ReadCommonOption(const std::string& name, const std::string& value, TCommonOptions& o, std::string& error) {
    if (name == "--json") {
        o.Json = true;
    } else if (name == "--help") {
        o.Help = true;
    } else if (name == "--version") {
        o.Version = true;
    } else if (name == "--encoding" || name == "--delimiter") {
        return ReadTableOption(name, value, o, error);
    } else if (name == "--decimal-separator") {
        // The two separators the cell grammar and the regional settings know.
        if (value != "." && value != ",")
            return Refuse(error, "--decimal-separator must be . or , not " + Platform::Quote(value));
        o.DecimalSeparator = value[0];
    } else if (name == "--graph-format") {
        if (value != "png" && value != "svg")
            return Refuse(error, "--graph-format must be png or svg, not " + Platform::Quote(value));
        o.GraphFormat = value;
    } else if (name == "--size") {
        if (!ParseSize(value, o.Width, o.Height))
            return Refuse(error, "--size must be WIDTHxHEIGHT in pixels, each from 1 to " +
                                     std::to_string(MaxPictureSide) + " (for example 1200x800), not " +
                                     Platform::Quote(value));
    } else if (name == "--threshold-fit") {
        // The accepted words come from ThresholdFitName, which keeps the parser and that function
        // in step.
        if (value != ThresholdFitName(UAnalysis::TThresholdFit::Specified) &&
            value != ThresholdFitName(UAnalysis::TThresholdFit::Global))
            return Refuse(error, "--threshold-fit must be specified or global, not " + Platform::Quote(value));
        o.ThresholdFit = value == ThresholdFitName(UAnalysis::TThresholdFit::Global)
                             ? UAnalysis::TThresholdFit::Global
                             : UAnalysis::TThresholdFit::Specified;
    } else if (name == "--jobs") {
        // A refused value leaves Jobs as it was.
        if (!ParseWhole(value, 1, MaxJobs, o.Jobs))
            return Refuse(error, "--jobs must be a whole number from 1 to " + std::to_string(MaxJobs) + ", not " +
                                     Platform::Quote(value));
    }
    return true;
}

std::string VersionLine(std::string_view program) {
    return std::string(program) + " " + std::string(Platform::VersionText()) + "\n";
}

// Anything other than Global gives "specified".
std::string_view ThresholdFitName(UAnalysis::TThresholdFit fit) {
    return fit == UAnalysis::TThresholdFit::Global ? "global" : "specified";
}

UAnalysis::TOptions AnalysisOptions(const TCommonOptions& o) {
    UAnalysis::TOptions analysis;
    analysis.ThresholdFit = o.ThresholdFit;
    return analysis;
}

Tables::TTableOptions TableReading(const TCommonOptions& o) {
    Tables::TTableOptions read;
    // An encoding that was not given is empty and falls through to detection.
    read.Encoding = o.Encoding == "utf-8"   ? Tables::TEncoding::Utf8
                    : o.Encoding == "cp932" ? Tables::TEncoding::Cp932
                                            : Tables::TEncoding::Detect;
    read.Delimiter = o.Delimiter;
    // Without the option, tables use the point and not the regional settings.
    read.DecimalSeparator = o.DecimalSeparator.value_or('.');
    return read;
}

}  // namespace Cli
