// The project's side of the peer comparison: for each data file (header line, then
// "i,stimulus,rating" lines), the median time of the whole analysis (UAnalysis::Analyse) over
// repeated runs, the calls of the objective and the gradient, and the fitted model 2, printed as
// one JSON object per file.
//
// Usage: peer_calc [--runs N] FILE...
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "platform/CommaText.h"
#include "platform/TextFile.h"
#include "platform/TextToFloat.h"

namespace {

std::string Number(long double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool Load(const char* path, UAnalysis::TDataSet& data) {
    Platform::TextFileReader file;
    file.Reset(path);
    file.ReadLn();
    data = {};
    while (!file.Eof()) {
        const auto items = Platform::SplitCommaText(file.ReadLn());
        long double s = 0, r = 0;
        if (items.size() < 3 || data.Stimulus.size() >= UAnalysis::MaxData) return false;
        if (!Platform::TextToFloat(items[1], '.', s) || !Platform::TextToFloat(items[2], '.', r)) return false;
        data.Stimulus.push_back(s);
        data.Rating.push_back(r);
    }
    return !data.Stimulus.empty();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) {
        runs = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    for (int a = first; a < argc; ++a) {
        UAnalysis::TDataSet data;
        if (!Load(argv[a], data)) {
            std::printf("{\"file\": \"%s\", \"error\": \"cannot read\"}\n", argv[a]);
            continue;
        }
        std::vector<double> times;
        UAnalysis::TResults s;
        try {
            for (int r = 0; r < runs; ++r) {
                const auto t0 = std::chrono::steady_clock::now();
                s = UAnalysis::Analyse(data);
                times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            }
        } catch (const std::exception& e) {
            std::printf("{\"file\": \"%s\", \"error\": \"%s\"}\n", argv[a], e.what());
            continue;
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "{\"file\": \"%s\", \"N\": %d, \"seconds\": %.9g, \"objective_calls\": %lld, \"gradient_calls\": %lld, "
            "\"sse1\": %s, \"k1\": %s, \"beta1\": %s, \"theta1\": %s}\n",
            argv[a], s.NumData, times[times.size() / 2], s.ObjectiveCalls, s.GradientCalls, Number(s.SSE1).c_str(),
            Number(s.EstK1).c_str(), Number(s.EstBeta1).c_str(), Number(s.EstTheta1).c_str());
        std::fflush(stdout);
    }
    return 0;
}
