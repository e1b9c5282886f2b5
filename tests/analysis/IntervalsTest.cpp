// How sure the fits are: model 1's exact intervals, the F test of the threshold and the Akaike
// weights against R, and model 2's profile-likelihood intervals against a brute-force
// computation in numpy and scipy (tests/data/profiles/README.md gives the commands).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "AnalysisTestData.h"
#include "analysis/GlobalFit.h"
#include "analysis/ProfileIntervals.h"
#include "analysis/UAnalysis.h"
#include "analysis/UStatistics.h"
#include "tables/DataFile.h"

namespace {

// R's nls and our minimiser end a few parts in 1e13 apart; the regression is exact to rounding.
constexpr long double kAgainstR = 1e-10L;
// The brute-force profiles in double precision agree to about 1e-12 with the exact ones.
constexpr long double kAgainstProfiles = 1e-9L;

struct TFixture {
    UAnalysis::TDataSet data;
    UAnalysis::TResults results;
};

TFixture Load(const std::string& name) {
    TFixture f;
    const auto contents = Tables::ReadDataFile(std::string(MAGEST_SOURCE_DIR) + "/tests/data/profiles/" + name);
    EXPECT_TRUE(contents.Complete) << name;
    EXPECT_EQ(Tables::ConvertDataRows(contents.Rows, UAnalysis::MaxData, f.data.Stimulus, f.data.Rating), 0);
    f.results = UAnalysis::Analyse(f.data);
    return f;
}

::testing::AssertionResult Close(const std::optional<long double>& actual, std::optional<long double> expected,
                                 long double relative) {
    if (!expected) {
        if (!actual) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected no end, got " << static_cast<double>(*actual);
    }
    if (!actual) return ::testing::AssertionFailure() << "expected " << static_cast<double>(*expected) << ", got none";
    if (std::fabs(*actual - *expected) <= relative * std::fabs(*expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << static_cast<double>(*actual) << ", expected "
                                         << static_cast<double>(*expected);
}

constexpr std::nullopt_t kOpen = std::nullopt;

}  // namespace

TEST(Intervals, Model1AndTheFTestAndTheAkaikeWeightsAreRs) {
    // Rscript --vanilla tests/data/profiles/model1_reference.R (R 4.2.2; its output is
    // model1_reference.out): confint of the log-log regression (k = e^ln k), F = (SSE0 − SSE1) /
    // (SSE1 / (N − 3)) with pf(F, 1, N − 3, upper), AICc = AIC + 2K(K + 1)/(N − K − 1) from R's
    // AIC, which counts sigma (K = 3, 4), and the Akaike weights from them; none where R has NA.
    struct Case {
        const char* file;
        long double kLow, kHigh, betaLow, betaHigh, f, fP;
        std::optional<long double> w0, w1, aicc0, aicc1;
    } cases[] = {
        {"six-points.csv", 0.364348779191619065L, 0.588671113043633398L, 0.542747559109563182L, 0.656825891723882727L,
         8.601891134590591292L, 0.060858015242351508L, 9.9998230715465686e-01L, 1.7692845343142416e-05L,
         -1.2527398819577833L, 2.0631925168039402e+01L},
        {"threshold.csv", 1.0519807319363406e-01L, 3.2979638230465153e-01L, 8.7054093297443624e-01L,
         1.2018232598519301L, 2.8175394139886976e+02L, 1.1811731922160522e-08L, 2.6203700065183281e-09L,
         9.9999999737962997e-01L, 4.4723840884710402L, -3.5047516516853420e+01L},
        {"power-law-8.csv", 2.14676637888805111L, 3.01293130539310949L, 0.41129521889781129L, 0.47924587185596845L,
         1.08308988140008888L, 0.34569093296137360L, 0.979813876764231484L, 0.020186123235768516L,
         -11.992449354205191980L, -4.227714889908765983L},
        // Small N: 5 (AICc1 and the weights undefined: N − K − 1 = 0 for model 2), 7 and 10.
        {"small-5.csv", 0.370074999701682839L, 0.991161001644233486L, 0.627088562293198981L, 0.939639543816055189L,
         64.780498989175242741L, 0.015088259167814796L, kOpen, kOpen, 19.345203049982945487L, kOpen},
        {"small-7.csv", 3.0135814420266566e-01L, 9.6772280543794975e-01L, 6.1562820844018185e-01L,
         9.7937689229762670e-01L, 3.3705824861356490e+02L, 5.1784513587841469e-05L, 1.9155266268229863e-04L,
         9.9980844733731766e-01L, 8.8029532605755954L, -8.3173591697968376L},
        {"small-10.csv", 1.155100626529814267L, 1.299990378101956612L, 0.497985709979231916L, 0.533726060455791629L,
         0.934175246064232856L, 0.365978017903245856L, 0.914796076978321548L, 0.085203923021678452L,
         -34.994231848684933084L, -30.246924456452788377L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TFixture f = Load(c.file);
        const auto t = UStatistics::CalcStatistics(f.data, f.results);
        EXPECT_TRUE(Close(t.KLow95, c.kLow, kAgainstR));
        EXPECT_TRUE(Close(t.KHigh95, c.kHigh, kAgainstR));
        EXPECT_TRUE(Close(t.BetaLow95, c.betaLow, kAgainstR));
        EXPECT_TRUE(Close(t.BetaHigh95, c.betaHigh, kAgainstR));
        EXPECT_TRUE(Close(t.FStatistic, c.f, kAgainstR));
        EXPECT_TRUE(Close(t.FPValue, c.fP, kAgainstR));
        EXPECT_TRUE(Close(t.AkaikeWeight0, c.w0, kAgainstR));
        EXPECT_TRUE(Close(t.AkaikeWeight1, c.w1, kAgainstR));
        EXPECT_TRUE(Close(t.AICc0, c.aicc0, kAgainstR));
        EXPECT_TRUE(Close(t.AICc1, c.aicc1, kAgainstR));
    }
}

TEST(Intervals, ProfileEndsAreTheBruteForceOnesAndOpenWhereTheValleyNeverRises) {
    // /usr/bin/python3 tests/data/profiles/profile_reference.py (numpy 1.24, scipy 1.10); the open
    // ends of flat31.csv decided exactly (README): as theta1 → −∞ the fit tends to ln R linear in
    // S, whose deviance 2.39 stays below the quantile.
    struct Case {
        const char* file;
        std::optional<long double> k1Low, k1High, beta1Low, beta1High, theta1Low, theta1High;
    } cases[] = {
        {"six-points.csv", 0.21008519380695623L, 0.3911132925360088L, 0.6299678041620389L, 0.7464626242138551L,
         -10.773710631662631L, -2.2931206729249265L},
        {"threshold.csv", 0.9351730899094568L, 1.1645241810692852L, 0.6074016768593052L, 0.6678903078817907L,
         7.617887154285284L, 8.14335691937923L},
        {"power-law-8.csv", 1.509935423157358L, 2.889266317761091L, 0.4222611295294036L, 0.5299214144025952L,
         -12.944755210561969L, 1.963314391203614L},
        {"flat31.csv", kOpen, 6.104051046069154L, 0.2834819784691989L, kOpen, kOpen, -3.8969482647722344L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TFixture f = Load(c.file);
        const auto p = Profile::Detail::FreeProfileIntervals(f.data, f.results, {});
        EXPECT_FALSE(p.ImprovedSSE1);
        EXPECT_TRUE(Close(p.K1Low95, c.k1Low, kAgainstProfiles)) << "k1 low";
        EXPECT_TRUE(Close(p.K1High95, c.k1High, kAgainstProfiles)) << "k1 high";
        EXPECT_TRUE(Close(p.Beta1Low95, c.beta1Low, kAgainstProfiles)) << "Beta1 low";
        EXPECT_TRUE(Close(p.Beta1High95, c.beta1High, kAgainstProfiles)) << "Beta1 high";
        EXPECT_TRUE(Close(p.Theta1Low95, c.theta1Low, kAgainstProfiles)) << "theta1 low";
        EXPECT_TRUE(Close(p.Theta1High95, c.theta1High, kAgainstProfiles)) << "theta1 high";
        // The minimiser's point lies inside every interval it has.
        for (const auto& [low, high, value] : {std::tuple{p.K1Low95, p.K1High95, f.results.EstK1},
                                               std::tuple{p.Beta1Low95, p.Beta1High95, f.results.EstBeta1},
                                               std::tuple{p.Theta1Low95, p.Theta1High95, f.results.EstTheta1}}) {
            if (low) {
                EXPECT_LT(*low, value);
            }
            if (high) {
                EXPECT_GT(*high, value);
            }
        }
    }
}

TEST(Intervals, AProfileThatFindsASmallerSseSaysSo) {
    // Ratings near an exponential law: the minimiser stops where k1 meets its lower bound, while
    // the threshold's profile falls on towards −∞, to the SSE of ln R linear in S.
    const TFixture f = Load("exp-law.csv");
    const auto p = Profile::Detail::FreeProfileIntervals(f.data, f.results, {});
    EXPECT_TRUE(p.ImprovedSSE1);
    EXPECT_LT(p.SSE1, f.results.SSE1 / 100.0L);
    EXPECT_FALSE(p.Theta1Low95.has_value());
    EXPECT_FALSE(p.Beta1High95.has_value());
    EXPECT_FALSE(p.K1Low95.has_value());
}

TEST(Intervals, FarBelowTheStimuliTheProfileKeepsItsDigits) {
    // valley-far.csv: the smallest SSE is the limit as theta1 → −∞, and theta1's upper end is
    // set by it. python3 tests/data/profiles/theta_exact.py valley-far.csv 21.17 (mpmath, 40
    // digits). Where theta1 lies far below the stimuli, logarithms of S − theta1 taken one by one
    // share all but a few of their digits; their differences must not lose them.
    const TFixture f = Load("valley-far.csv");
    const auto p = Profile::Detail::FreeProfileIntervals(f.data, f.results, {});
    EXPECT_TRUE(p.ImprovedSSE1);
    EXPECT_TRUE(Close(p.SSE1, 0.86512537913525059948L, 1e-13L));
    EXPECT_TRUE(Close(p.Theta1High95, 21.17101710504224053L, 1e-13L));
    EXPECT_FALSE(p.Theta1Low95.has_value());
}

TEST(Intervals, TheCoarseGridsDoublePrecisionSseIsWithinItsBound) {
    // The search over theta1 first takes its coarse grid from double-precision logarithms and
    // takes again from the extended sums only the points that may be the best within the bound
    // of that value's error; a bound too small could make it start from another point. Swept
    // over the whole range the grid covers, on the fixtures, a large set, one with a threshold
    // far below the stimuli and one fitted almost exactly (the SSE a tiny part of Σ(y − ȳ)²).
    struct TCase {
        std::string name;
        UAnalysis::TDataSet data;
    };
    std::vector<TCase> cases;
    for (const char* name : {"valley-far.csv", "valley-k1.csv", "near-min.csv", "exp-law.csv", "threshold.csv"})
        cases.push_back({name, Load(name).data});
    const auto large = AnalysisTestData::Generated(3000, 17, 0.9L);
    cases.push_back({"3000 points", {large.stimulus, large.rating}});
    const auto far = AnalysisTestData::Generated(500, 5, -5000.0L);
    cases.push_back({"threshold far below", {far.stimulus, far.rating}});
    UAnalysis::TDataSet exact;
    for (int i = 0; i < 400; ++i) {
        const long double s = 1.0L + 2.5L * i;
        exact.Stimulus.push_back(s);
        exact.Rating.push_back(0.8L * std::pow(s - 0.9L, 0.6L) *
                               (1.0L + 1e-9L * std::sin(static_cast<long double>(i))));
    }
    cases.push_back({"almost exact", exact});
    for (const auto& c : cases) {
        const auto [smallest, largest] = std::minmax_element(c.data.Stimulus.begin(), c.data.Stimulus.end());
        const long double from = std::log(*smallest) - 60.0L, to = std::log(*largest) + 30.0L;
        int told = 0;  // points where the bound is tight enough to tell grid points apart
        long double least = std::numeric_limits<long double>::infinity();
        for (int k = 0; k <= 150; ++k) {
            const long double u = from + (to - from) * k / 150;
            const auto at = Profile::Detail::ThetaSSEAt(c.data, *smallest, u);
            least = std::min(least, at.extended);
            if (!std::isfinite(at.extended) || !std::isfinite(at.error)) continue;
            ASSERT_LE(std::fabs(at.quick - at.extended), at.error) << c.name << ", u = " << static_cast<double>(u);
            if (at.error > 0.0L && at.error <= 1e-6L * at.extended) ++told;
        }
        EXPECT_GE(told, 75) << c.name;
        // The ends of Beta1's and ln k1's intervals there, for an SSE at the quantile a little and
        // well above the smallest: −∞ exactly where the SSE exceeds it, else within the bound.
        int envelopesTold = 0;
        for (const long double above : {1.001L, 1.3L}) {
            for (int k = 0; k <= 150; ++k) {
                const long double u = from + (to - from) * k / 150;
                const auto at = Profile::Detail::EnvelopesAt(c.data, *smallest, least * above, u);
                for (const auto& e : at) {
                    if (!std::isfinite(e.error)) continue;
                    const std::string where = c.name + ", u = " + std::to_string(static_cast<double>(u));
                    if (e.quick == -std::numeric_limits<long double>::infinity()) {
                        ASSERT_EQ(e.extended, e.quick) << where;
                        continue;
                    }
                    ASSERT_TRUE(std::isfinite(e.extended)) << where;
                    ASSERT_LE(std::fabs(e.quick - e.extended), e.error) << where;
                    if (e.error > 0.0L && e.error <= 1e-6L * (std::fabs(e.extended) + 1.0L)) ++envelopesTold;
                }
            }
        }
        EXPECT_GE(envelopesTold, 4) << c.name;
    }
}

TEST(Intervals, LookingAtDoublePrecisionFirstChangesNoBit) {
    // The coarse grid over theta1 and the doubling steps towards theta1's ends skip the points
    // that double precision rules out; every point they do compute must be the one, and get the
    // value, that computing all of them gives.
    std::vector<TFixture> sets;
    for (const char* name : {"valley-far.csv", "near-min.csv", "exp-law.csv", "threshold.csv", "six-points.csv",
                             "flat31.csv", "power-law-8.csv"})
        sets.push_back(Load(name));
    for (const auto& [n, seed, theta] :
         {std::tuple{40, 3u, 0.9L}, std::tuple{700, 11u, -30.0L}, std::tuple{24, 7u, 0.5L}}) {
        const auto g = AnalysisTestData::Generated(n, seed, theta);
        const UAnalysis::TDataSet data{g.stimulus, g.rating};
        sets.push_back({data, UAnalysis::Analyse(data)});
    }
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const auto& [data, results] = sets[i];
        UAnalysis::TOptions unscreened;
        unscreened.QuickScreening = false;
        const auto full = Profile::ProfileIntervals(data, results, unscreened);
        const auto screened = Profile::ProfileIntervals(data, results);
        for (const auto end : {&Profile::TProfileIntervals::K1Low95, &Profile::TProfileIntervals::K1High95,
                               &Profile::TProfileIntervals::Beta1Low95, &Profile::TProfileIntervals::Beta1High95,
                               &Profile::TProfileIntervals::Theta1Low95, &Profile::TProfileIntervals::Theta1High95}) {
            ASSERT_EQ((full.*end).has_value(), (screened.*end).has_value()) << "set " << i;
            if ((full.*end).has_value()) {
                EXPECT_EQ(*(full.*end), *(screened.*end)) << "set " << i;
            }
        }
        EXPECT_EQ(full.SSE1, screened.SSE1) << "set " << i;
        EXPECT_EQ(full.ImprovedSSE1, screened.ImprovedSSE1) << "set " << i;
    }
}

TEST(Intervals, TooFewPointsLeaveTheIntervalsAndTheFTestUndefined) {
    // Three points: N − 3 = 0 degrees of freedom for the F test; the model-1 interval has one.
    const UAnalysis::TDataSet data{{10, 20, 40}, {2, 2.7L, 3.9L}};
    const auto results = UAnalysis::Analyse(data);
    const auto t = UStatistics::CalcStatistics(data, results);
    EXPECT_FALSE(t.FStatistic.has_value());
    EXPECT_FALSE(t.FPValue.has_value());
    EXPECT_TRUE(t.BetaLow95.has_value());
}

namespace {

// The profile of Beta1 or ln k1 by its definition: the other of the two fitted in closed form at
// each theta1 = MinStimulus − e^u, and the smallest SSE over theta1 found by a dense grid of u
// (also far towards the smallest stimulus, where ln(S − theta1) = u at its points), refined by
// golden sections.
class TDefinitionProfile {
public:
    explicit TDefinitionProfile(const UAnalysis::TDataSet& d) : s_(d.Stimulus), minS_(d.Stimulus[0]) {
        for (std::size_t i = 0; i < s_.size(); ++i) {
            y_.push_back(std::log(d.Rating[i]));
            minS_ = std::min(minS_, s_[i]);
            maxS_ = std::max(maxS_, s_[i]);
        }
        for (int k = 0; k <= 4000; ++k) grid_.push_back(std::log(minS_) - 60.0L + (std::log(maxS_) + 90.0L) * k / 4000);
        for (long double u = std::log(minS_) - 120.0L; u > -1e9L; u *= 1.25L) grid_.push_back(u);
        std::sort(grid_.begin(), grid_.end());
    }
    // The SSE at u with Beta1 = b and the best ln k1 (isK false), or ln k1 = a and the best Beta1.
    long double SSE(long double u, long double value, bool isK) const {
        const std::size_t n = s_.size();
        std::vector<long double> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = s_[i] == minS_ ? u : std::log((s_[i] - minS_) + std::exp(u));
        long double a = value, b = value;
        if (isK) {  // through the origin: Σ(y − a)x / Σx²
            long double sxy = 0, sxx = 0;
            for (std::size_t i = 0; i < n; ++i) sxy += (y_[i] - a) * x[i], sxx += x[i] * x[i];
            b = sxy / sxx;
        } else {
            a = 0;
            for (std::size_t i = 0; i < n; ++i) a += (y_[i] - b * x[i]) / static_cast<long double>(n);
        }
        long double sse = 0;
        for (std::size_t i = 0; i < n; ++i) sse += (y_[i] - a - b * x[i]) * (y_[i] - a - b * x[i]);
        return sse;
    }
    long double Profile(long double value, bool isK) const {
        std::size_t best = 0;
        std::vector<long double> f;
        for (std::size_t k = 0; k < grid_.size(); ++k) {
            f.push_back(SSE(grid_[k], value, isK));
            if (f[k] < f[best]) best = k;
        }
        if (best == 0 || best + 1 == grid_.size()) return f[best];
        long double lo = grid_[best - 1], hi = grid_[best + 1];
        for (int k = 0; k < 100; ++k) {
            const long double m1 = lo + (hi - lo) * 0.381966L, m2 = hi - (hi - lo) * 0.381966L;
            (SSE(m1, value, isK) < SSE(m2, value, isK) ? hi : lo) =
                (SSE(m1, value, isK) < SSE(m2, value, isK) ? m2 : m1);
        }
        return std::min(f[best], SSE((lo + hi) / 2, value, isK));
    }

private:
    std::vector<long double> s_, y_, grid_;
    long double minS_, maxS_ = 0;
};

}  // namespace

TEST(Intervals, Beta1AndK1EndsAreWhereTheProfileByDefinitionCrossesTheQuantile) {
    // The ends come from the extremes over theta1 of closed-form intervals; here each is checked
    // against the profile computed by its definition, just inside and just outside, and an open
    // end far beyond. valley-k1.csv: theta1's interval open towards −∞ and k1's upper end 0.56
    // where k1 is about 1e-4 at the minimiser's point; near-min.csv: theta1's interval open
    // towards the smallest stimulus, where Beta1 → 0 (no lower end) and k1's upper end is the
    // limit of the fit there (README).
    for (const char* file :
         {"six-points.csv", "threshold.csv", "power-law-8.csv", "flat31.csv", "valley-k1.csv", "near-min.csv"}) {
        SCOPED_TRACE(file);
        const TFixture f = Load(file);
        const auto p = Profile::Detail::FreeProfileIntervals(f.data, f.results, {});
        const TDefinitionProfile d(f.data);
        const long double T = p.SSE1 * std::exp(Profile::kChiSquare1Quantile95 / f.data.Stimulus.size());
        constexpr long double kStep = 1e-6L;
        const auto check = [&](const std::optional<long double>& end, int outward, bool isK, const char* what) {
            SCOPED_TRACE(what);
            if (!end) {  // open: the profile stays below the quantile far out
                const long double far = isK ? (outward > 0 ? 1e4L : -1e4L) : (outward > 0 ? 1e6L : 1e-6L);
                const long double est = isK ? std::log(f.results.EstK1) : f.results.EstBeta1;
                EXPECT_LT(d.Profile(isK ? est + far : est * far, isK), T);
                return;
            }
            const long double v = isK ? std::log(*end) : *end;
            const long double step = kStep * std::max(std::fabs(v), 1.0L) * outward;
            EXPECT_LT(d.Profile(v - step, isK), T) << "inside";
            EXPECT_GT(d.Profile(v + step, isK), T) << "outside";
        };
        check(p.Beta1Low95, -1, false, "Beta1 low");
        check(p.Beta1High95, +1, false, "Beta1 high");
        check(p.K1Low95, -1, true, "k1 low");
        check(p.K1High95, +1, true, "k1 high");
    }
}

namespace {

UAnalysis::TResults GlobalFit(const UAnalysis::TDataSet& data) {
    UAnalysis::TOptions global;
    global.ThresholdFit = UAnalysis::TThresholdFit::Global;
    UAnalysis::TResults r;
    UAnalysis::Analyse(data, r, nullptr, global);
    return r;
}

// Whether each estimate lies inside its own interval (an end on a bound may be the estimate).
::testing::AssertionResult Inside(const Profile::TProfileIntervals& p, const UAnalysis::TResults& r) {
    for (const auto& [name, low, high, value] : {std::tuple{"k1", p.K1Low95, p.K1High95, r.EstK1},
                                                 std::tuple{"Beta1", p.Beta1Low95, p.Beta1High95, r.EstBeta1},
                                                 std::tuple{"theta1", p.Theta1Low95, p.Theta1High95, r.EstTheta1}}) {
        if ((low && *low > value) || (high && *high < value))
            return ::testing::AssertionFailure()
                   << name << " " << static_cast<double>(value) << " outside [" << static_cast<double>(low.value_or(-1))
                   << ", " << static_cast<double>(high.value_or(-1)) << "]";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Intervals, OnTheFitsDomainTheGlobalEstimatesLieInsideTheirIntervals) {
    // exp-law.csv: ratings near an exponential law, k1 on its bound; near-min.csv: theta1's
    // profile within the quantile up to the domain's end below the smallest stimulus (Beta1,
    // which tends to 0 only at the smallest stimulus, keeps a lower end inside the domain);
    // valley-k1.csv: the region with k1 free runs off towards theta1 = −∞, on the domain k1
    // lies on its bound and theta1's interval closes. The intervals on the domain name the
    // ends that lie on its bounds, and theta1's ends that do not are where the profile over the
    // domain (TThresholdProfile) crosses the quantile.
    struct Case {
        const char* file;
        const char* bounds;  // BoundsReached of the global fit
        const char* ends;    // the interval ends on a bound
    } const kCases[] = {
        {"exp-law.csv", "k1", "K1Low95"},
        {"near-min.csv", "", "Theta1High95"},
        {"valley-k1.csv", "k1", "K1Low95"},
        {"six-points.csv", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const TFixture f = Load(c.file);
        const UAnalysis::TResults g = GlobalFit(f.data);
        const auto p = Profile::ProfileIntervals(f.data, g);
        EXPECT_EQ(UAnalysis::BoundsReached(g), c.bounds);
        EXPECT_EQ(p.IntervalEndsAtBound, c.ends);
        EXPECT_FALSE(p.ImprovedSSE1);
        EXPECT_TRUE(Inside(p, g));
        if (p.IntervalEndsAtBound.find("K1Low95") != std::string::npos) {
            EXPECT_EQ(p.K1Low95, UAnalysis::kModel2Bound);
        }
        std::vector<long double> y;
        for (const long double r : f.data.Rating) y.push_back(std::log(r));
        UAnalysis::TThresholdProfile profile(f.data.Stimulus.data(), y.data(), static_cast<int>(y.size()),
                                             g.MinStimulus);
        const long double N = static_cast<long double>(y.size());
        for (const auto& end : {p.Theta1Low95, p.Theta1High95}) {
            if (!end || *end == g.MinStimulus - UAnalysis::kModel2Bound) continue;
            const long double deviance = N * std::log(profile.At(*end).SSE / g.SSE1);
            EXPECT_NEAR(deviance, Profile::kChiSquare1Quantile95, 1e-6L);
        }
        // The specified fit's intervals on the same domain: where it stopped short of the minimum
        // the intervals say so and refer to the global one.
        const auto s = Profile::ProfileIntervals(f.data, f.results);
        EXPECT_EQ(s.ImprovedSSE1, g.SSE1 < f.results.SSE1 * (1.0L - 1e-12L));
    }
}

TEST(Intervals, EveryGlobalEstimateLiesInsideItsOwnIntervals) {
    // A hundred and twenty observers of 5 to 24 points: power, threshold, exponential-like and
    // nearly flat laws with log-normal noise, stimuli from 0.5 to 1000, a fixed seed.
    std::mt19937_64 random(4111);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int set = 0; set < 120; ++set) {
        const int n = 5 + static_cast<int>(unit(random) * 20);
        const long double top = 2.0L + 1000.0L * unit(random), beta = 0.1L + 1.5L * unit(random),
                          noise = 0.3L * unit(random);
        UAnalysis::TDataSet d;
        for (int i = 0; i < n; ++i) {
            const long double s = 0.5L + top * unit(random);
            const int law = set % 4;
            const long double clean = law == 0   ? std::pow(s, beta)
                                      : law == 1 ? std::pow(s - 0.4L, beta)
                                      : law == 2 ? std::exp(s * 3.0L / top)
                                                 : 1.0L + 0.01L * s / top;
            d.Stimulus.push_back(s);
            d.Rating.push_back(clean * std::exp(noise * (unit(random) - 0.5L)));
        }
        const UAnalysis::TResults g = GlobalFit(d);
        const auto p = Profile::ProfileIntervals(d, g);
        EXPECT_FALSE(p.ImprovedSSE1) << set;
        EXPECT_TRUE(Inside(p, g)) << set;
    }
}
