// The profile-likelihood intervals of the threshold power function on the fit's domain against
// intervals computed straight from their definition with mpmath
// (tests/data/globalfit/domain_intervals_reference.py): every end of k1's, Beta1's and theta1's
// intervals, whether each exists, and the ends named as lying on a bound of the domain, for
// typical observers, exponential-like ones (k1 on its bound), thresholds just below the smallest
// stimulus (theta1's interval up to the domain's end, the estimate on it), a power law with
// little noise, and nearly flat ratings (theta1 without a lower end, k1's and Beta1's lower ends
// on their bounds, and Beta1's upper end where k1's bound closes the way towards theta1 → −∞).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ProfileIntervals.h"
#include "analysis/UAnalysis.h"

namespace {

constexpr std::nullopt_t kNone = std::nullopt;

struct TReference {
    const char* name;
    std::vector<long double> stimulus, rating;
    long double sse1, theta1, k1, Beta1;  // the least-squares minimum over the domain
    // K1Low95, K1High95, Beta1Low95, Beta1High95, Theta1Low95, Theta1High95.
    std::optional<long double> ends[6];
    const char* atBound;  // IntervalEndsAtBound
};
const TReference kReferences[] = {
#include "../data/globalfit/domain_intervals_reference.inc"
};

// The reference's ends are bisected to 1e-24 of their size on profiles minimised to about 1e-40
// and read here rounded to long double (5e-20): its own error is far below the tolerance. The
// program narrows theta1's ends to a relative width of 1e-14 in u = ln(MinStimulus − theta1),
// which moves MinStimulus − theta1 by up to 1e-14 · |u| of itself (|u| below 50 over the range it
// searches); its SSE1 lies within 1e-15 of the minimum (GlobalFitTest), which shifts a crossing by
// that over the slope of ln SSE there. k1's and Beta1's ends are closed forms at the theta1 where
// they are extreme, found to 1e-9 in u where the extreme is flat: rounding and SSE1's error alone.
// So theta1's ends agree to a few parts in 1e13 at worst, k1's and Beta1's to about 1e-15; an end
// from another crossing, another SSE1 or a search that misses the extreme is off by far more.
// theta1's ends are compared relative to MinStimulus − theta1, the distance the search narrows,
// k1's and Beta1's relative to their values.
constexpr long double kEndRelative = 1e-12L;
// The SSE at the minimum is flat in the parameters: it agrees with mpmath's to rounding, the
// parameters to about the square root of that (GlobalFitTest).
constexpr long double kSSERelative = 1e-15L;
constexpr long double kParameterRelative = 1e-6L;

const char* const kEndNames[6] = {"K1Low95", "K1High95", "Beta1Low95", "Beta1High95", "Theta1Low95", "Theta1High95"};

std::optional<long double> End(const Profile::TProfileIntervals& p, int which) {
    const std::optional<long double> ends[6] = {p.K1Low95,     p.K1High95,    p.Beta1Low95,
                                                p.Beta1High95, p.Theta1Low95, p.Theta1High95};
    return ends[which];
}

// Whether an end agrees with the reference's (both absent, or both present and within
// kEndRelative of `scale`).
::testing::AssertionResult SameEnd(const std::optional<long double>& actual, const std::optional<long double>& expected,
                                   long double scale) {
    if (!expected) {
        if (!actual) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected no end, got " << static_cast<double>(*actual);
    }
    if (!actual) return ::testing::AssertionFailure() << "expected " << static_cast<double>(*expected) << ", got none";
    const long double difference = std::fabs(*actual - *expected) / scale;
    if (difference <= kEndRelative) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << static_cast<double>(*actual) << ", expected "
                                         << static_cast<double>(*expected) << ": " << static_cast<double>(difference)
                                         << " of the scale apart";
}

}  // namespace

TEST(DomainIntervals, EveryEndIsTheOneTheDefinitionGives) {
    UAnalysis::TOptions global;
    global.ThresholdFit = UAnalysis::TThresholdFit::Global;
    for (const TReference& c : kReferences) {
        SCOPED_TRACE(c.name);
        const UAnalysis::TDataSet data{c.stimulus, c.rating};
        UAnalysis::TResults results;
        UAnalysis::Analyse(data, results, nullptr, global);
        // The intervals are those of the reference's minimum.
        EXPECT_LE(std::fabs(results.EstTheta1 - c.theta1),
                  kParameterRelative * (std::fabs(c.theta1) + results.MinStimulus));
        EXPECT_LE(std::fabs(results.EstK1 - c.k1), kParameterRelative * c.k1);
        EXPECT_LE(std::fabs(results.EstBeta1 - c.Beta1), kParameterRelative * c.Beta1);
        // ProfileIntervals takes the intervals with k1 and Beta1 free of their bounds where they
        // lie inside the domain and the bounded ones otherwise; BoundedProfileIntervals gives the
        // same intervals on the domain for every data set.
        for (const bool bounded : {false, true}) {
            SCOPED_TRACE(bounded ? "BoundedProfileIntervals" : "ProfileIntervals");
            const Profile::TProfileIntervals p = bounded ? Profile::BoundedProfileIntervals(data, results)
                                                         : Profile::ProfileIntervals(data, results, global);
            EXPECT_LE(std::fabs(p.SSE1 - c.sse1), kSSERelative * c.sse1) << static_cast<double>(p.SSE1);
            EXPECT_FALSE(p.ImprovedSSE1);
            for (int which = 0; which < 6; ++which) {
                const std::optional<long double>& expected = c.ends[which];
                const long double scale = !expected    ? 1.0L
                                          : which >= 4 ? results.MinStimulus - *expected
                                                       : std::fabs(*expected);
                EXPECT_TRUE(SameEnd(End(p, which), expected, scale)) << kEndNames[which];
            }
            EXPECT_EQ(p.IntervalEndsAtBound, c.atBound);
        }
    }
}
