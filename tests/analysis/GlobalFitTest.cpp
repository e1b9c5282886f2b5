// The global fit of the threshold power function: against global minima and profiles computed
// independently with mpmath (tests/data/globalfit/global_reference.py), never above the specified
// fit's SSE1, the faults of the specified path, tiny data sets, and many fits at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/GlobalFit.h"
#include "analysis/ThresholdModel.h"
#include "analysis/UAnalysis.h"
#include "platform/CheckedMath.h"
#include "platform/Errors.h"

namespace {

using UAnalysis::TDataSet;
using UAnalysis::TResults;

// The SSE at the minimum is flat in the parameters: it agrees with mpmath's to rounding, the
// parameters to about the square root of that. Where the minimum is 0 (exact laws, three points)
// the SSE is what the search's tolerance on u (1e-12 of |u| + 1) and the rounding leave.
constexpr long double kSSERelative = 1e-15L;
constexpr long double kSSEFloor = 1e-19L;
constexpr long double kParameterRelative = 1e-6L;
// A profile point is a closed form: it agrees to rounding.
constexpr long double kProfileRelative = 1e-14L;
// Two fits at the same minimum may differ by the rounding of their sums.
constexpr long double kSameMinimum = 1e-16L;

struct TProbe {
    long double theta1, lnK1, Beta1, sse;
};
struct TReference {
    const char* name;
    std::vector<long double> stimulus, rating;
    long double theta1, k1, Beta1, sse;
    int minima;  // local minima of the profile on mpmath's grid
    TProbe probes[3];
};
const TReference kReferences[] = {
#include "../data/globalfit/global_reference.inc"
};

const UAnalysis::TOptions kGlobal{UAnalysis::TThresholdFit::Global};

TResults Global(const TDataSet& data) {
    TResults r;
    UAnalysis::Analyse(data, r, nullptr, kGlobal);
    return r;
}

bool Near(long double actual, long double expected, long double relative, long double floor = 0.0L) {
    return std::fabs(actual - expected) <= relative * std::fabs(expected) + floor;
}

class VectorSink : public UAnalysis::TReportSink {
public:
    void WriteLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

}  // namespace

TEST(GlobalFit, FindsTheGlobalMinimumMpmathFinds) {
    for (const TReference& c : kReferences) {
        SCOPED_TRACE(c.name);
        const TResults r = Global({c.stimulus, c.rating});
        EXPECT_TRUE(Near(r.SSE1, c.sse, kSSERelative, kSSEFloor)) << static_cast<double>(r.SSE1);
        const long double scale = std::fabs(c.theta1) + r.MinStimulus;
        EXPECT_TRUE(Near(r.EstTheta1, c.theta1, 0.0L, kParameterRelative * scale)) << static_cast<double>(r.EstTheta1);
        EXPECT_TRUE(Near(r.EstK1, c.k1, kParameterRelative)) << static_cast<double>(r.EstK1);
        EXPECT_TRUE(Near(r.EstBeta1, c.Beta1, kParameterRelative)) << static_cast<double>(r.EstBeta1);
        if (c.k1 == UAnalysis::kModel2Bound) {
            EXPECT_EQ(r.EstK1, UAnalysis::kModel2Bound);
        }
        EXPECT_GT(r.ObjectiveEvaluations, 0);
        EXPECT_EQ(r.GradientCalls, 0);
    }
}

TEST(GlobalFit, ProfilePointsAreMpmathsBoundedLines) {
    for (const TReference& c : kReferences) {
        SCOPED_TRACE(c.name);
        std::vector<long double> logRating(c.rating.size());
        Platform::LnArray(c.rating.data(), logRating.data(), c.rating.size());
        long double minS = c.stimulus[0];
        for (const long double s : c.stimulus) minS = std::min(minS, s);
        UAnalysis::TThresholdProfile profile(c.stimulus.data(), logRating.data(), static_cast<int>(c.stimulus.size()),
                                             minS);
        for (const TProbe& p : c.probes) {
            const UAnalysis::TProfilePoint at = profile.At(p.theta1);
            ASSERT_TRUE(at.Defined);
            // theta1 as an extended real is within half an ulp of mpmath's; near the smallest
            // stimulus that moves ln(S − theta1) by up to ulp / (MinS − theta1).
            const long double moved = std::fabs(p.theta1) * 0x1p-63L / (minS - p.theta1);
            const long double tolerance = kProfileRelative + 10.0L * moved;
            EXPECT_TRUE(Near(at.SSE, p.sse, tolerance)) << static_cast<double>(p.theta1);
            EXPECT_TRUE(Near(at.LnK1, p.lnK1, tolerance)) << static_cast<double>(p.theta1);
            EXPECT_TRUE(Near(at.Beta1, p.Beta1, tolerance)) << static_cast<double>(p.theta1);
        }
    }
}

TEST(GlobalFit, TakesTheLowerOfTwoLocalMinima) {
    const TReference& c = kReferences[std::size(kReferences) - 1];
    ASSERT_EQ(c.minima, 2);
    const TResults specified = UAnalysis::Analyse({c.stimulus, c.rating}), global = Global({c.stimulus, c.rating});
    EXPECT_TRUE(Near(global.SSE1, c.sse, kSSERelative));
    EXPECT_LE(global.SSE1, specified.SSE1);
}

TEST(GlobalFit, IsNeverAboveTheSpecifiedFit) {
    // Observers of 4 to 24 points: power, threshold, exponential and falling laws with log-normal
    // noise, stimuli from 0.5 to 1000, a fixed seed. A set the specified fit cannot start on
    // (model 1's k or Beta below 1e-5: steep exponential or falling laws) is fitted globally all
    // the same.
    std::mt19937_64 random(2929);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0;
    for (int set = 0; set < 300; ++set) {
        const int n = 4 + static_cast<int>(unit(random) * 21);
        const long double top = 2.0L + 1000.0L * unit(random), theta = (unit(random) - 0.3) * 0.5,
                          beta = 0.1L + 1.5L * unit(random), noise = 0.3L * unit(random);
        const int law = set % 4;
        TDataSet d;
        for (int i = 0; i < n; ++i) {
            const long double s = 0.5L + top * unit(random);
            const long double clean = law == 0   ? std::pow(s, beta)
                                      : law == 1 ? std::pow(s - theta * 0.5L, beta)
                                      : law == 2 ? std::exp(s * 5.0L / top)
                                                 : std::pow(s, -beta);
            d.Stimulus.push_back(s);
            d.Rating.push_back(clean * std::exp(noise * (unit(random) - 0.5L)));
        }
        const TResults global = Global(d);
        ASSERT_TRUE(std::isfinite(global.SSE1) && global.EstTheta1 <= global.MinStimulus - UAnalysis::kModel2Bound &&
                    global.EstK1 >= UAnalysis::kModel2Bound && global.EstBeta1 >= UAnalysis::kModel2Bound)
            << set;
        try {
            const TResults specified = UAnalysis::Analyse(d);
            EXPECT_LE(global.SSE1, specified.SSE1 * (1.0L + kSameMinimum)) << set;
            ++compared;
        } catch (const Platform::EMathError&) {
            EXPECT_TRUE(global.EstK < UAnalysis::kModel2Bound || global.EstBeta < UAnalysis::kModel2Bound) << set;
        }
    }
    EXPECT_GT(compared, 200);
}

TEST(GlobalFit, ReportHasOneLineMoreAfterTheta1) {
    const TReference& c = kReferences[0];
    VectorSink specified, global;
    TResults r;
    UAnalysis::Analyse({c.stimulus, c.rating}, r, &specified);
    UAnalysis::Analyse({c.stimulus, c.rating}, r, &global, kGlobal);
    ASSERT_EQ(global.lines.size(), specified.lines.size() + 1);
    std::size_t theta = 0;
    while (theta < specified.lines.size() && specified.lines[theta].rfind("theta1 = ", 0) != 0) ++theta;
    ASSERT_LT(theta, specified.lines.size());
    EXPECT_EQ(global.lines[theta + 1], "(global least-squares fit over theta1)");
    for (std::size_t i = 0; i < specified.lines.size(); ++i) {
        const std::size_t g = i <= theta ? i : i + 1;
        // The layout is the same: the labels up to the '=' match line for line.
        EXPECT_EQ(global.lines[g].substr(0, global.lines[g].find('=')),
                  specified.lines[i].substr(0, specified.lines[i].find('=')));
    }
}

TEST(GlobalFit, RaisesTheSpecifiedPathsFaults) {
    struct Case {
        const char* what;
        TDataSet data;
    };
    const Case kCases[] = {
        {"a rating of zero", {{1, 2, 3, 4}, {1, 0, 2, 3}}},
        {"a negative stimulus", {{1, -2, 3, 4}, {1, 2, 2, 3}}},
        {"one stimulus only", {{2, 2, 2, 2}, {1, 2, 3, 4}}},
        {"one point", {{2}, {1}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string specifiedMessage, globalMessage;
        VectorSink specifiedLines, globalLines;
        TResults r;
        try {
            UAnalysis::Analyse(c.data, r, &specifiedLines);
        } catch (const std::exception& e) {
            specifiedMessage = e.what();
        }
        try {
            UAnalysis::Analyse(c.data, r, &globalLines, kGlobal);
        } catch (const std::exception& e) {
            globalMessage = e.what();
        }
        EXPECT_FALSE(specifiedMessage.empty());
        EXPECT_EQ(globalMessage, specifiedMessage);
        EXPECT_EQ(globalLines.lines, specifiedLines.lines);
    }
}

TEST(GlobalFit, FitsThreeAndTwoPointsExactlyWithoutFailing) {
    // Three points and three parameters (or two points): the threshold model passes through every
    // point, and the profile's minimum is of the size of the rounding. Where the model's SSE1 is
    // then exactly 0, the log-likelihood has no value: the block ends with a line that says so and
    // LogLik1, AIC1, ChiSquare and PValue stay 0. The specified path, on data it fits exactly,
    // still raises at the logarithm (an exact power law, model 1's SSE 0).
    struct Case {
        const char* what;
        TDataSet data;
    };
    const Case kCases[] = {
        {"three points", {{2, 5, 11}, {1.2L, 2.9L, 4.1L}}},
        {"three points, a threshold law", {{3, 4, 6}, {1, 2, 4}}},
        {"three points, no threshold", {{1, 2, 4}, {1, 2, 4}}},
        {"two points", {{2, 7}, {1.5L, 3.5L}}},
    };
    EXPECT_THROW(UAnalysis::Analyse({{1, 2, 32}, {1, 2, 32}}), Platform::EMathError);
    int exact = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<long double> logRating(c.data.Rating.size());
        Platform::LnArray(c.data.Rating.data(), logRating.data(), logRating.size());
        const long double minS = *std::min_element(c.data.Stimulus.begin(), c.data.Stimulus.end());
        UAnalysis::TThresholdProfile profile(c.data.Stimulus.data(), logRating.data(),
                                             static_cast<int>(c.data.Stimulus.size()), minS);
        const UAnalysis::TGlobalFit fit = profile.Fit();
        EXPECT_LT(profile.At(fit.Theta1).SSE, kSSEFloor);
        EXPECT_LE(fit.Theta1, minS - UAnalysis::kModel2Bound);
        TResults r;
        VectorSink lines;
        try {
            UAnalysis::Analyse(c.data, r, &lines, kGlobal);
        } catch (const std::exception& e) {
            // Only model 1 may fail, where its own fit is exact (SSE0 = 0), as on the specified path.
            EXPECT_EQ(r.SSE0, 0.0L) << e.what();
            continue;
        }
        EXPECT_LT(r.SSE1, kSSEFloor);
        if (r.SSE1 == 0.0L) {
            ++exact;
            EXPECT_EQ(lines.lines.back(), "(model 2 fits every point exactly: no log-likelihood, AIC1 or chi-square)");
            EXPECT_EQ(r.LogLik1, 0.0L);
            EXPECT_EQ(r.ChiSquare, 0.0L);
            EXPECT_EQ(r.PValue, 0.0L);
        } else {
            EXPECT_TRUE(std::isfinite(r.LogLik1) && std::isfinite(r.PValue));
        }
    }
    EXPECT_GT(exact, 0) << "no case reached SSE1 = 0: the exact-fit path went untested";
}

TEST(GlobalFit, ManyFitsAtOnceGiveTheSameBits) {
    std::vector<TResults> alone;
    for (const TReference& c : kReferences) alone.push_back(Global({c.stimulus, c.rating}));
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (std::size_t i = 0; i < std::size(kReferences); ++i) {
                    const TResults r = Global({kReferences[i].stimulus, kReferences[i].rating});
                    if (r.SSE1 != alone[i].SSE1 || r.EstTheta1 != alone[i].EstTheta1 || r.EstK1 != alone[i].EstK1 ||
                        r.EstBeta1 != alone[i].EstBeta1)
                        ++mismatches[t];
                }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
