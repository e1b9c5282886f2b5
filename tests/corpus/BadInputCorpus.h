// The corpus of bad data files and report paths, one table shared by the grid model's tests
// (tests/ui/UMainCorpusTest.cpp: the load and calculate commands of the main window) and the
// batch analyser's tests (tests/cli/BatchCorpusTest.cpp: magest-batch as a program). Each case
// names the outcome both must give and why. Large files are made when a test runs, in its own
// temporary folder; none is kept in the repository.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace BadInputCorpus {

// Where the road from the file to the report stops.
enum class TStop {
    None,        // nowhere: the whole report is written
    Load,        // the load fails: "Invalid data in input file", nothing calculated
    Conversion,  // a cell does not convert, or the grid has too many rows: no report file
    Analysis,    // the analysis raises the message after the report's header and listing
};

struct TCase {
    std::string name;                    // a test name: letters and digits
    std::function<std::string()> bytes;  // makes the data file
    TStop stop;
    int rows;              // the data rows that the load leaves in the grid
    std::string stimulus;  // the last row's cells after the load
    std::string rating;
    std::string message;  // the message that ends the road ("" for none)
    bool sixPointReport;  // the report is the six-point example's, byte for byte
    std::string why;      // where the expected outcome comes from
};

// Test output names a case, not its bytes.
inline void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

inline const std::string kHeader = "Data-No,Stimulus,Rating\r\n";
inline const std::string kInvalidData = "Invalid data in input file";
inline constexpr std::size_t kMiB = 1u << 20;

// The six-point example's data lines; `end` follows each rating.
inline std::string SixPointLines(const std::string& end = "") {
    const char* rows[][2] = {{"10", "2.0"}, {"20", "2.6"},  {"40", "4.1"},
                             {"80", "6.3"}, {"160", "9.8"}, {"320", "15.2"}};
    std::string text;
    for (int i = 0; i < 6; ++i) text += std::to_string(i + 1) + "," + rows[i][0] + "," + rows[i][1] + end + "\r\n";
    return text;
}

// One data line per (stimulus, rating) text pair.
inline std::string Lines(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text;
    int i = 0;
    for (const auto& [s, r] : rows) text += std::to_string(++i) + "," + s + "," + r + "\r\n";
    return text;
}

// A real written with six decimals.
inline std::string Fixed6(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return std::string(buffer, r.ptr);
}

// Row i (from 1) of a threshold power law with ±5 % noise from a fixed linear congruential
// sequence: S = 10 + i/20, R = 2·(S − 6)^0.6·(1 + 0.05·u), u in [−1, 1); the texts of S and R.
inline std::pair<std::string, std::string> NoisyRow(int i) {
    std::uint32_t state = 12345;
    for (int k = 1; k <= i; ++k) state = state * 1664525u + 1013904223u;
    const double u = static_cast<double>(state) / 2147483648.0 - 1.0;
    const double s = 10.0 + i / 20.0;
    return {Fixed6(s), Fixed6(2.0 * std::pow(s - 6.0, 0.6) * (1.0 + 0.05 * u))};
}

inline std::string NoisyRows(int n) {
    std::string text = kHeader;
    std::uint32_t state = 12345;
    for (int i = 1; i <= n; ++i) {
        state = state * 1664525u + 1013904223u;
        const double u = static_cast<double>(state) / 2147483648.0 - 1.0;
        const double s = 10.0 + i / 20.0;
        text += std::to_string(i) + "," + Fixed6(s) + "," + Fixed6(2.0 * std::pow(s - 6.0, 0.6) * (1.0 + 0.05 * u)) +
                "\r\n";
    }
    return text;
}

// A string literal's bytes, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// Four points on R = 100·(S − 0.5), exact in decimal.
inline const std::vector<std::pair<std::string, std::string>> kExactLinearLaw = {
    {"32.96948732470651322", "3246.948732470651322"},
    {"34.344967012197827216", "3384.4967012197827216"},
    {"36.831828877049360926", "3633.1828877049360926"},
    {"37.48708824855708599", "3698.708824855708599"},
};

// The rows repeated in turn to n data lines.
inline std::string RepeatedRows(const std::vector<std::pair<std::string, std::string>>& rows, int n) {
    std::vector<std::pair<std::string, std::string>> all;
    for (int i = 0; i < n; ++i) all.push_back(rows[i % rows.size()]);
    return Lines(all);
}

// The 100 MiB file: valid rows, each the same 41 bytes with 17-digit numbers, as many as fill
// 100 MiB after the header.
inline const std::string kBigLine = "1,31.622776601683793,5.6234132519034908\r\n";
inline constexpr int kBigRows = static_cast<int>((100 * kMiB) / 41);

inline std::string BigFile() {
    std::string text = kHeader;
    text.reserve(kHeader.size() + kBigRows * kBigLine.size());
    for (int i = 0; i < kBigRows; ++i) text += kBigLine;
    return text;
}

inline std::string TooMany(int rows) {
    return "Too many data rows: " + std::to_string(rows) + " (at most 10000 can be calculated)";
}

inline const std::vector<TCase>& Cases() {
    using S = TStop;
    const std::string mb1(kMiB, '1');  // the cells that the 1 MiB lines leave
    const std::string mbx(kMiB, 'x');
    static const std::vector<TCase> cases = {
        // --- Files that are not data files -------------------------------------------------
        {"Empty", [] { return std::string(); }, S::Load, 1, "", "", kInvalidData, false,
         "the header read gives the empty line; the first data line is the empty line past the end: no items"},
        {"HeaderOnly", [] { return kHeader; }, S::Load, 1, "", "", kInvalidData, false,
         "the only data line is the empty line past the end"},
        {"AllByteValues",
         [] {
             std::string b;
             for (int c = 0; c < 256; ++c) b += static_cast<char>(c);
             return b;
         },
         S::Load, 1, "", "", kInvalidData, false,
         "bytes 0..9 are the header line; the data line is bytes 11..25 without the CR, all blanks (no items); "
         "byte 26 (Ctrl-Z) ends the input"},
        {"NulBytesOnly", [] { return std::string(4096, '\0'); }, S::Load, 1, "", "", kInvalidData, false,
         "4096 NULs are one header line without a line end; then the empty line past the end"},
        {"NulInsideACell", [] { return kHeader + Bytes("1,10\0,2.5\r\n2,20,4\r\n"); }, S::Load, 1, "10", "",
         kInvalidData, false,
         "a NUL ends the line's text for the splitting: items 1 and 10 only, so the stimulus is written"},
        {"NulAfterEachRating", [] { return kHeader + SixPointLines(Bytes("\0 junk,\"")); }, S::None, 6, "320", "15.2",
         "", true, "a NUL ends the line's text: what follows is never seen"},
        {"BinaryAfterAHeader", [] { return kHeader + Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"); }, S::Load, 1, "", "",
         kInvalidData, false, "the first data line, \\x89PNG, has one item"},

        // --- Sizes -------------------------------------------------------------------------
        {"HundredMiBOfValidRows", [] { return BigFile(); }, S::Conversion, kBigRows, "31.622776601683793",
         "5.6234132519034908", TooMany(kBigRows), false,
         "every row loads (the file format has no limit); the data set holds at most 10000 points and a longer "
         "grid is refused before anything is stored"},
        {"TenThousandAndOneRows", [] { return NoisyRows(10001); }, S::Conversion, 10001, NoisyRow(10001).first,
         NoisyRow(10001).second, TooMany(10001), false, "one row more than the data set holds"},
        {"TenThousandRows", [] { return NoisyRows(10000); }, S::None, 10000, NoisyRow(10000).first,
         NoisyRow(10000).second, "", false,
         "the largest data set: the whole analysis, the minimiser's loops included, ends"},
        {"OneMiBOfDigits", [] { return kHeader + "1," + std::string(kMiB, '1') + ",2\r\n"; }, S::Conversion, 1, mb1,
         "2", "Invalid Value at i = 1", false,
         "a line has no length limit; 1 MiB of digits is about 1.1e1048575, beyond the extended range"},
        {"OneMiBOfBlanksBeforeARow", [] { return kHeader + std::string(kMiB, ' ') + SixPointLines(); }, S::None, 6,
         "320", "15.2", "", true, "blanks before the first item are skipped"},
        {"OneMiBOfCommas", [] { return kHeader + std::string(kMiB, ','); }, S::Conversion, 1, "", "",
         "Invalid Value at i = 1", false,
         "the line has more than three items, all empty; an empty cell does not convert"},
        {"OneMiBQuotedItemNeverClosed", [] { return kHeader + "1,\"" + std::string(kMiB, 'x'); }, S::Load, 1, mbx, "",
         kInvalidData, false,
         "a quoted item whose closing quote is missing runs to the end of the line: two items, the stimulus "
         "is written"},

        // --- Texts ---------------------------------------------------------------------------
        {"InvalidCp932LeadByteThenBlank", [] { return kHeader + "1,10,2\r\n2,\x81 ,3\r\n"; }, S::Load, 2, "", "",
         kInvalidData, false, "0x81 is a lead byte; the blank after it is no trail byte: item 1 does not decode"},
        {"InvalidCp932UnassignedByte", [] { return kHeader + "1,10,\xFF\r\n"; }, S::Load, 1, "10", "", kInvalidData,
         false, "0xFF is no character of code page 932: item 2 does not decode, item 1 was written"},
        {"InvalidCp932UnassignedRow", [] { return kHeader + "1,\x85\x40,2\r\n"; }, S::Load, 1, "", "", kInvalidData,
         false, "0x85 0x40 lies in a row that code page 932 leaves empty"},
        {"FullWidthDigits", [] { return kHeader + "1,\x82\x50\x82\x4F,2\r\n"; }, S::Conversion, 1,
         "\xEF\xBC\x91\xEF\xBC\x90", "2", "Invalid Value at i = 1", false,
         "code page 932 text loads; full-width digits are not digits to the conversion"},
        {"QuoteNeverClosedInTheStimulus", [] { return kHeader + "1,\"10,2.5\r\n"; }, S::Load, 1, "10,2.5", "",
         kInvalidData, false, "the unclosed quoted item takes the rest of the line: two items"},
        {"QuoteNeverClosedInTheRating",
         [] { return kHeader + SixPointLines().substr(0, SixPointLines().size() - 6) + "\"15.2\r\n"; }, S::None, 6,
         "320", "15.2", "", true, "the last item runs to the end of the line and holds the rating"},

        // --- Values --------------------------------------------------------------------------
        {"RatingZero",
         [] {
             return kHeader + Lines({{"10", "0"}, {"20", "3"}, {"40", "5"}});
         },
         S::Analysis, 3, "40", "5", "Floating point division by zero", false, "model 1 takes ln 0"},
        {"RatingNegative",
         [] {
             return kHeader + Lines({{"10", "-2"}, {"20", "3"}, {"40", "5"}});
         },
         S::Analysis, 3, "40", "5", "Invalid floating point operation", false,
         "model 1 takes the logarithm of a negative number"},
        {"StimulusZero",
         [] {
             return kHeader + Lines({{"0", "2"}, {"20", "3"}, {"40", "5"}});
         },
         S::Analysis, 3, "40", "5", "Floating point division by zero", false, "model 1 takes ln 0"},
        {"StimulusNegative",
         [] {
             return kHeader + Lines({{"-10", "2"}, {"20", "3"}, {"40", "5"}});
         },
         S::Analysis, 3, "40", "5", "Invalid floating point operation", false,
         "model 1 takes the logarithm of a negative number"},
        {"StimulusTenToThe4932",
         [] {
             return kHeader + Lines({{"1e4932", "2"}, {"20", "3"}, {"40", "5"}});
         },
         S::Analysis, 3, "40", "5", "Invalid floating point operation", false,
         "1e4932 converts (the range ends at 1.19e4932); ln 1e4932 = 11355 flattens the fit to Beta < 1e-5, and "
         "model 2 starts from the square root of Beta − 1e-5"},
        {"RatingTenToThe4933",
         [] {
             return kHeader + Lines({{"10", "1e4933"}});
         },
         S::Conversion, 1, "10", "1e4933", "Invalid Value at i = 1", false, "beyond the extended range"},
        {"RatingTenToTheMinus4951",
         [] {
             return kHeader + Lines({{"10", "1e-4951"}, {"20", "3"}, {"40", "5"}});
         },
         S::Analysis, 3, "40", "5", "Floating point division by zero", false,
         "1e-4951 lies below half the smallest denormal (3.6e-4951) and converts to 0; model 1 takes ln 0"},
        {"StimulusDenormal",
         [] {
             return kHeader + Lines({{"1e-4950", "2"}, {"20", "3"}, {"40", "5"}});
         },
         S::Analysis, 3, "40", "5", "Invalid floating point operation", false,
         "1e-4950 converts to a denormal; ln of it is −11398 and flattens the fit to Beta < 1e-5"},
        {"IdenticalStimuli",
         [] {
             return kHeader + Lines({{"10", "2"}, {"10", "3"}, {"10", "5"}});
         },
         S::Analysis, 3, "10", "5", "Mat-Inverse Error", false, "the normal equations of model 1 are singular"},
        {"OneRow",
         [] {
             return kHeader + Lines({{"10", "2"}});
         },
         S::Analysis, 1, "10", "2", "Mat-Inverse Error", false,
         "one point: the normal equations of model 1 are singular"},
        {"ExactPowerLaw",
         [] {
             return kHeader +
                    Lines({{"4", "2"}, {"16", "4"}, {"64", "8"}, {"256", "16"}, {"1024", "32"}, {"4096", "64"}});
         },
         S::None, 6, "4096", "64", "", false,
         "R = S^0.5 exactly: the residuals are rounding errors only, and both fits end"},
        {"RatingsFallingWithTheStimulus",
         [] {
             return kHeader + Lines({{"10", "8"}, {"20", "4"}, {"40", "2"}, {"80", "1"}});
         },
         S::Analysis, 4, "80", "1", "Invalid floating point operation", false,
         "Beta = −1: model 2 starts from the square root of Beta − 1e-5"},
        // The minimiser's main loop has no bound on its iterations: data that model 2 fits
        // exactly keep it longest. These end, with the whole report.
        {"ThreePointsFoundByFuzzing",
         [] {
             return kHeader + Lines({{"21", "5.59"}, {"26", "6.64"}, {"33", "8.32"}});
         },
         S::None, 3, "33", "8.32", "", false,
         "three points, three parameters: k1 runs to its bound 1e-5 and the minimiser crawls along it for "
         "about 1.15 million objective calls"},
        {"ExactThresholdLawRepeatedToAThousandRows", [] { return kHeader + RepeatedRows(kExactLinearLaw, 1000); },
         S::None, 1000, kExactLinearLaw[3].first, kExactLinearLaw[3].second, "", false,
         "R = 100·(S − 0.5) exactly at four stimuli, repeated: model 2 fits exactly and the minimiser needs about "
         "140 000 objective calls of 1000 points each"},
        {"EqualRatings",
         [] {
             return kHeader + Lines({{"10", "2"}, {"20", "2"}, {"40", "2"}});
         },
         S::Analysis, 3, "40", "2", "Invalid floating point operation", false,
         "Beta = 0: model 2 starts from the square root of −1e-5"},
    };
    return cases;
}

// Report paths that cannot be written, each with the six-point data.
struct TPathCase {
    std::string name;
    std::string (*path)(const std::string& folder);  // the report path, given a fresh folder
    std::string (*message)(const std::string& path);
    std::string why;
};

inline void PrintTo(const TPathCase& c, std::ostream* os) { *os << c.name; }

inline const std::vector<TPathCase>& PathCases() {
    static const std::vector<TPathCase> cases = {
        {"FullDisk", [](const std::string&) { return std::string("/dev/full"); },
         [](const std::string& p) { return "Cannot write to file \"" + p + "\": No space left on device"; },
         "/dev/full takes the open and fails the first line's write (ENOSPC)"},
        {"MissingFolder", [](const std::string& f) { return f + "/missing/report.txt"; },
         [](const std::string& p) { return "Cannot create file \"" + p + "\": No such file or directory"; },
         "the folder does not exist (ENOENT)"},
        {"Directory", [](const std::string& f) { return f; },
         [](const std::string& p) { return "Cannot create file \"" + p + "\": Is a directory"; },
         "the path names a folder (EISDIR)"},
    };
    return cases;
}

// A report is complete when its last line is the p-value line, ended by CR LF.
inline bool LooksComplete(const std::string& report) {
    if (report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n") != 0) return false;
    const std::string body = report.substr(0, report.size() - 2);
    const std::size_t end = body.rfind("\r\n");
    return body.compare(end == std::string::npos ? 0 : end + 2, 10, "p-value = ") == 0;
}

// The report's header line and listing of the data set, as written before the analysis.
inline bool StartsWithHeaderAndListing(const std::string& report, int rows) {
    if (report.rfind("\x83\x66\x81\x5B\x83\x5E...\r\n", 0) != 0) return false;  // "データ..."
    std::size_t lines = 0;
    for (std::size_t p = report.find("\r\n"); p != std::string::npos; p = report.find("\r\n", p + 2)) ++lines;
    return lines >= static_cast<std::size_t>(rows) + 1;
}

// Time limits that catch a hang, not a slow machine: a file takes a few seconds at most alone,
// more on a machine busy with other builds; the sanitizers make the programs several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSecondsPerFile = 90.0;
#else
inline constexpr double kSecondsPerFile = 30.0;
#endif

}  // namespace BadInputCorpus
