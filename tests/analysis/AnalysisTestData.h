// Data sets shared by the analysis tests.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "platform/Errors.h"

namespace AnalysisTestData {

struct DataSet {
    std::vector<long double> stimulus, rating;
};

// The six-point example: S = 10 .. 320 doubling, R rising from 2.0 to 15.2.
inline DataSet SixPoints() { return {{10, 20, 40, 80, 160, 320}, {2.0L, 2.6L, 4.1L, 6.3L, 9.8L, 15.2L}}; }

// Threshold power functions 0.8·(S − theta)^0.6 with log-normal noise (σ = 0.1), stimuli spread
// over 1 .. 1000, from a fixed seed.
inline DataSet Generated(int n, unsigned seed, long double theta) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> stimulus(1.0, 1000.0);
    std::normal_distribution<double> noise(0.0, 0.1);
    DataSet d;
    for (int i = 0; i < n; ++i) {
        const long double s = stimulus(random);
        d.stimulus.push_back(s);
        d.rating.push_back(0.8L * std::pow(s - theta, 0.6L) * std::exp(static_cast<long double>(noise(random))));
    }
    return d;
}

inline void Load(const DataSet& d) { UAnalysis::AnalysisState.Data = {d.stimulus, d.rating}; }

// The calculate command's sequence on the state's data set: the report opened at `path`, its
// header and listing, CalcEstimates, the report closed (abandoned after an error, keeping what
// was written). The error's message, empty when the calculation ended normally.
inline std::string CalculateWithReport(const std::string& path) {
    UReport::OpenReport(path);
    try {
        UReport::WriteHeaderAndListing();
        UAnalysis::CalcEstimates();
        UReport::CloseReport();
    } catch (const Platform::Exception& e) {
        UReport::AbandonReport();
        return e.what();
    }
    return {};
}

// The report the six-point example gives, in code page 932 with CR LF line ends.
inline std::string SixPointReport() {
    const char* lines[] = {
        "\x83\x66\x81\x5B\x83\x5E...",
        "    1    10.00     2.00",
        "    2    20.00     2.60",
        "    3    40.00     4.10",
        "    4    80.00     6.30",
        "    5   160.00     9.80",
        "    6   320.00    15.20",
        "",
        "k    =      0.46",
        "Beta =      0.60",
        "Sigma =      0.05",
        "AIC = -26.2800023",
        "",
        "k1     =      0.29",
        "Beta1  =      0.68",
        "theta1 =     -5.97",
        "Sigma1 =      0.02",
        "AIC1 = -32.3953372",
        "",
        "Chi-square = 4.05766748",
        "p-value = 0.043971",
    };
    std::string report;
    for (const char* line : lines) report += std::string(line) + "\r\n";
    return report;
}

}  // namespace AnalysisTestData
