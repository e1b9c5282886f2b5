// Fuzz target: the whole batch analysis (Batch::RunBatch: load, conversion, analysis, report,
// statistics, JSON) of a small data file given as the fuzzer's bytes.
//
// Properties, besides the absence of crashes, leaks and hangs (libFuzzer's -timeout); the
// run also looks for the data sets that keep the minimiser longest (see gObjectiveCallsLog2):
// - the exit status is 0 (analysed) or 1 (this file failed), never anything else; standard
//   error holds only lines "FILE: ...": warnings, then at most one error and its hint;
// - analysed: the JSON line has no error, every result of the analysis (run again on the
//   file's points) is finite, the p-value lies in [0, 1], and the report is complete: its
//   last line is the p-value line, ended by CR LF;
// - failed: the message names the file and is one of the messages the program gives for data
//   (the load's, the conversion's, "Mat-Inverse Error" or a floating-point error, the last two
//   perhaps after the data's reason for them in words), never an unknown one; the JSON line
//   carries it; and the report, if there is one, does not end with the p-value line, so it
//   never looks complete.
#include "cli/Batch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "fuzz/FuzzSupport.h"
#include "tables/DataFile.h"

// libFuzzer's extra counters: one per power of two of the objective calls that model 2's
// minimiser needed, so that an input reaching a new order of magnitude counts as new coverage
// and the fuzzer looks for the slowest data sets.
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t gObjectiveCallsLog2[40];

namespace {

using FuzzSupport::Escaped;

// The most objective calls seen so far, written out when the run ends.
struct TSlowest {
    long long calls = 0;
    std::string input;
    ~TSlowest() {
        if (calls > 0)
            std::fprintf(stderr, "slowest analysis: %lld objective calls for %s\n", calls, Escaped(input).c_str());
    }
} gSlowest;

std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// The results of the file's points, as the batch analysed them (the analysis is a function of
// its data set, so a second run gives the same bits).
UAnalysis::TResults Reanalysed(const std::string& path) {
    const Tables::TDataFileContents contents = Tables::ReadDataFile(path);
    UAnalysis::TDataSet data;
    Tables::ConvertDataRows(contents.Rows, UAnalysis::MaxData, data.Stimulus, data.Rating);
    return UAnalysis::Analyse(data);
}

// The lines the batch wrote to standard error for the file, each "FILE: ...": warnings (a header
// that suggests other columns), at most one error and after it at most one hint.
struct TMessages {
    bool wellFormed = true;
    std::string error, hint;
};

TMessages Messages(const std::string& err, const std::string& prefix) {
    TMessages m;
    std::size_t start = 0;
    while (start < err.size()) {
        const std::size_t end = err.find('\n', start);
        if (end == std::string::npos || err.compare(start, prefix.size(), prefix) != 0) {
            m.wellFormed = false;
            break;
        }
        const std::string line = err.substr(start + prefix.size(), end - start - prefix.size());
        if (line.rfind("warning: ", 0) == 0) {
            m.wellFormed = m.wellFormed && m.error.empty();
        } else if (line.rfind("hint: ", 0) == 0) {
            m.wellFormed = m.wellFormed && !m.error.empty() && m.hint.empty();
            m.hint = line;
        } else {
            m.wellFormed = m.wellFormed && m.error.empty();
            m.error = line;
        }
        start = end + 1;
    }
    return m;
}

bool KnownMessage(const std::string& m) {
    static const char* const kExact[] = {"Invalid data in input file", "Mat-Inverse Error",
                                         "Invalid floating point operation", "Floating point division by zero",
                                         "Floating point overflow"};
    // The analysis's faults may come after the reason the data give for them, in words:
    // "too few points (Mat-Inverse Error)".
    static const char* const kReasons[] = {"too few points", "a rating not positive", "a stimulus not positive",
                                           "fewer than two distinct stimuli", "the ratings are all equal"};
    for (const char* k : kExact) {
        if (m == k) return true;
        for (const char* reason : kReasons)
            if (m == std::string(reason) + " (" + k + ")") return true;
    }
    return m.rfind("Invalid Value at i = ", 0) == 0 || m.rfind("Too many data rows: ", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzSupport::WriteTempFile("data.csv", data, size);
    const std::string report = (FuzzSupport::TempFolder::Path() / "report.txt").string();
    std::filesystem::remove(report);

    std::ostringstream out, err;
    const int status = Batch::RunBatch({"--json", "--report", report, path}, out, err);
    const std::string where = "file " + Escaped(bytes) + " gave status " + std::to_string(status) + ", output " +
                              Escaped(out.str()) + ", messages " + Escaped(err.str());
    const std::string text = ReadAll(report);
    bool complete = false;  // the last line is the p-value line, ended by CR LF
    if (text.ends_with("\r\n")) {
        const std::string body = text.substr(0, text.size() - 2);
        const std::size_t end = body.rfind("\r\n");
        complete = body.compare(end == std::string::npos ? 0 : end + 2, 10, "p-value = ") == 0;
    }

    FUZZ_CHECK(status == Batch::ExitAllAnalysed || status == Batch::ExitSomeFailed, where);
    const TMessages messages = Messages(err.str(), path + ": ");
    if (status == Batch::ExitAllAnalysed) {
        const UAnalysis::TResults s = Reanalysed(path);
        int log2 = 0;
        while (log2 + 1 < 40 && (1LL << (log2 + 1)) <= s.ObjectiveCalls) ++log2;
        gObjectiveCallsLog2[log2] = 1;
        if (s.ObjectiveCalls > gSlowest.calls) {
            gSlowest.calls = s.ObjectiveCalls;
            gSlowest.input = bytes;
        }
        FUZZ_CHECK(messages.error.empty() && messages.hint.empty() && messages.wellFormed, where);
        FUZZ_CHECK(out.str().find("\"error\"") == std::string::npos, where);
        for (const long double v : {s.EstK, s.EstBeta, s.EstK1, s.EstBeta1, s.EstTheta1, s.AIC0, s.AIC1, s.LogLik0,
                                    s.LogLik1, s.PValue, s.SSE0, s.Sigma0, s.SSE1, s.Sigma1, s.ChiSquare})
            FUZZ_CHECK(std::isfinite(v), where + " left a result that is not finite");
        FUZZ_CHECK(s.PValue >= 0.0L && s.PValue <= 1.0L, where + " gave a p-value outside [0, 1]");
        FUZZ_CHECK(complete, where + " wrote an incomplete report " + Escaped(text));
    } else {
        FUZZ_CHECK(messages.wellFormed && !messages.error.empty(), where);
        FUZZ_CHECK(KnownMessage(messages.error), where + " gave an unexpected message");
        // A failed load, and only a failed load, comes with its hint.
        FUZZ_CHECK(messages.hint.empty() == (messages.error != "Invalid data in input file"), where);
        FUZZ_CHECK(out.str().find("\"error\"") != std::string::npos, where + " has no error in its JSON line");
        FUZZ_CHECK(!complete, where + " left a report that looks complete " + Escaped(text));
    }
    return 0;
}
