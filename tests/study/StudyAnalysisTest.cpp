// The analysis of a whole study against references computed apart from magest (numpy and R,
// tests/study/study_reference.py): each observer's model 1 with its confidence interval, the
// modulus normalisation, the pooled geometric means and standard deviations, the group summary
// with its t interval; and each observer's results bit for bit those of UAnalysis::Analyse on
// the observer's rows in table order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "analysis/UAnalysis.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "study/StudyFixture.h"
#include "study/StudyText.h"
#include "support/TempDir.h"
#include "tables/Table.h"

namespace {

using namespace Study;

// The references are doubles from a different order of operations: agreement to a few units
// in the double's last places.
constexpr long double kRelative = 1e-12L;
// The normalised exponent against the plain one: the same least squares on ln R shifted by a
// constant, in extended precision.
constexpr long double kExponentShift = 1e-15L;

void ExpectClose(long double actual, long double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, kRelative * std::fabs(expected)) << what;
}

// Read once and kept: the results refer to the study's points.
const TStudyData& FixtureStudy() {
    static const TStudyData study =
        StudyFromTable(TableBytes(StudyFixture::kStudyTable, "study.csv", {}), {}, TNonPositive::Exclude);
    return study;
}

TStudyResults Analysed(TNormalize normalize, TFit fit = TFit::Points, int jobs = 2) {
    TAnalysisOptions options;
    options.Normalize = normalize;
    options.Fit = fit;
    options.Jobs = jobs;
    return AnalyseStudy(FixtureStudy(), options);
}

const TObserverResult& Find(const TStudyResults& results, const std::string& observer, const std::string& condition) {
    for (const TObserverResult& o : results.Observers)
        if (o.Observer == observer && o.Condition == condition) return o;
    throw std::runtime_error("no observer " + observer + " in " + condition);
}

TEST(StudyAnalysis, EachObserversPowerFunctionAndIntervalMatchNumpy) {
    struct Case {
        TNormalize Normalize;
        const StudyFixture::ObserverRef* Refs;
    };
    for (const Case& c : {Case{TNormalize::None, StudyFixture::kObservers},
                          Case{TNormalize::Modulus, StudyFixture::kObserversNormalised}}) {
        const TStudyResults results = Analysed(c.Normalize);
        ASSERT_EQ(results.Observers.size(), std::size(StudyFixture::kObservers));
        for (std::size_t i = 0; i < std::size(StudyFixture::kObservers); ++i) {
            const StudyFixture::ObserverRef& ref = c.Refs[i];
            const TObserverResult& o = Find(results, ref.Observer, ref.Condition);
            const std::string what = std::string(ref.Observer) + "/" + ref.Condition;
            ASSERT_TRUE(o.Analysed()) << what << ": " << o.Status();
            EXPECT_EQ(o.Status(), "ok");
            ExpectClose(o.Results.EstK, ref.EstK, what + " EstK");
            ExpectClose(o.Results.EstBeta, ref.EstBeta, what + " EstBeta");
            ExpectClose(*o.Statistics.StdErrBeta, ref.StdErrBeta, what + " StdErrBeta");
            ExpectClose(*o.BetaLow95, ref.BetaLow95, what + " BetaLow95");
            ExpectClose(*o.BetaHigh95, ref.BetaHigh95, what + " BetaHigh95");
            ExpectClose(*o.Statistics.RSquared0, ref.RSquared0, what + " RSquared0");
            ExpectClose(o.Factor, ref.Factor, what + " Factor");
        }
    }
}

TEST(StudyAnalysis, ModulusNormalisationMovesKByTheFactorAndKeepsTheExponent) {
    const TStudyResults plain = Analysed(TNormalize::None), normalised = Analysed(TNormalize::Modulus);
    ASSERT_EQ(plain.Observers.size(), normalised.Observers.size());
    for (std::size_t i = 0; i < plain.Observers.size(); ++i) {
        const TObserverResult &p = plain.Observers[i], &n = normalised.Observers[i];
        EXPECT_EQ(p.Factor, 1.0L);
        EXPECT_NE(n.Factor, 1.0L);
        EXPECT_NEAR(n.Results.EstBeta, p.Results.EstBeta, kExponentShift) << p.Observer << "/" << p.Condition;
        EXPECT_NEAR(n.Results.EstK, p.Results.EstK * n.Factor, kExponentShift * n.Results.EstK)
            << p.Observer << "/" << p.Condition;
    }
    // Within a condition, Σ n_o ln(G / g_o) = N ln G − Σ ln R = 0: the factors weighted by the
    // observers' numbers of ratings cancel.
    for (const std::string condition : {"x", "y"}) {
        long double logSum = 0.0L;
        for (const TObserverResult& o : normalised.Observers)
            if (o.Condition == condition) logSum += o.Results.NumData * std::log(o.Factor);
        EXPECT_NEAR(logSum, 0.0L, 1e-15L) << condition;
    }
}

TEST(StudyAnalysis, PooledGeometricMeansAndDeviationsMatchNumpy) {
    struct Case {
        TNormalize Normalize;
        const StudyFixture::PooledRef* Refs;
        std::size_t Count;
    };
    for (const Case& c :
         {Case{TNormalize::None, StudyFixture::kPooled, std::size(StudyFixture::kPooled)},
          Case{TNormalize::Modulus, StudyFixture::kPooledNormalised, std::size(StudyFixture::kPooledNormalised)}}) {
        const TStudyResults results = Analysed(c.Normalize);
        std::size_t checked = 0;
        for (const TConditionResult& condition : results.Conditions)
            for (const TPooledPoint& p : condition.Pooled) {
                ASSERT_LT(checked, c.Count);
                const StudyFixture::PooledRef& ref = c.Refs[checked++];
                const std::string what = condition.Condition + " S=" + std::to_string(static_cast<double>(p.Stimulus));
                EXPECT_EQ(condition.Condition, ref.Condition);
                EXPECT_EQ(p.Stimulus, ref.Stimulus) << what;
                EXPECT_EQ(p.N, ref.N) << what;
                ExpectClose(p.GeoMean, ref.GeoMean, what + " GeoMean");
                ASSERT_TRUE(p.GeoSD.has_value()) << what;
                ExpectClose(*p.GeoSD, ref.GeoSD, what + " GeoSD");
            }
        EXPECT_EQ(checked, c.Count);
    }
}

// Bit for bit, so that sharing or copying the points can change no figure.
void ExpectSamePoints(const UAnalysis::TDataSet& got, const UAnalysis::TDataSet& expected, const std::string& what) {
    ASSERT_EQ(got.Stimulus.size(), expected.Stimulus.size()) << what;
    ASSERT_EQ(got.Rating.size(), expected.Rating.size()) << what;
    for (std::size_t i = 0; i < got.Stimulus.size(); ++i) {
        EXPECT_EQ(std::memcmp(&got.Stimulus[i], &expected.Stimulus[i], 10), 0) << what << " point " << i;
        EXPECT_EQ(std::memcmp(&got.Rating[i], &expected.Rating[i], 10), 0) << what << " point " << i;
    }
}

TEST(StudyAnalysis, TheFittedPointsAreTheStudysOwnWithoutCopyOrTheNormalisedOrTheMeans) {
    const TStudyData& study = FixtureStudy();
    for (const TFit fit : {TFit::Points, TFit::Means})
        for (const TNormalize normalize : {TNormalize::None, TNormalize::Modulus}) {
            const TStudyResults results = Analysed(normalize, fit);
            const TStudyResults copied = results;  // a copy holds the same points
            for (std::size_t o = 0; o < study.Observers.size(); ++o) {
                const std::string what = "observer " + std::to_string(o) + (fit == TFit::Means ? " means" : "") +
                                         (normalize == TNormalize::Modulus ? " modulus" : "");
                UAnalysis::TDataSet expected = study.Observers[o].Data;
                for (long double& r : expected.Rating) r *= results.Observers[o].Factor;
                if (fit == TFit::Means) expected = MeansByStimulus(expected);
                ExpectSamePoints(*results.Observers[o].Fitted, expected, what);
                ExpectSamePoints(*copied.Observers[o].Fitted, expected, what + " copied");
                const bool shared = fit == TFit::Points && normalize == TNormalize::None;
                EXPECT_EQ(&*results.Observers[o].Fitted == &study.Observers[o].Data, shared) << what;
            }
        }
}

TEST(StudyAnalysis, PoolingSeveralSetsIsPoolingThemJoined) {
    const TStudyData& study = FixtureStudy();
    std::vector<const UAnalysis::TDataSet*> sets;
    std::vector<long double> stimulus, rating;
    for (const TObserverData& o : study.Observers) {
        sets.push_back(&o.Data);
        stimulus.insert(stimulus.end(), o.Data.Stimulus.begin(), o.Data.Stimulus.end());
        rating.insert(rating.end(), o.Data.Rating.begin(), o.Data.Rating.end());
    }
    const std::vector<TPooledPoint> joined = PoolByStimulus(stimulus, rating), pooled = PoolByStimulus(sets);
    ASSERT_EQ(pooled.size(), joined.size());
    for (std::size_t i = 0; i < pooled.size(); ++i) {
        EXPECT_EQ(pooled[i].Stimulus, joined[i].Stimulus) << i;
        EXPECT_EQ(pooled[i].N, joined[i].N) << i;
        EXPECT_EQ(std::memcmp(&pooled[i].GeoMean, &joined[i].GeoMean, 10), 0) << i;
        ASSERT_EQ(pooled[i].GeoSD.has_value(), joined[i].GeoSD.has_value()) << i;
        if (pooled[i].GeoSD) EXPECT_EQ(std::memcmp(&*pooled[i].GeoSD, &*joined[i].GeoSD, 10), 0) << i;
    }
}

TEST(StudyAnalysis, PooledFitMatchesNumpyOnTheGeometricMeans) {
    const TStudyResults results = Analysed(TNormalize::None);
    ASSERT_EQ(results.Conditions.size(), std::size(StudyFixture::kPooledFits));
    for (std::size_t i = 0; i < results.Conditions.size(); ++i) {
        const TConditionResult& c = results.Conditions[i];
        ASSERT_TRUE(c.PooledAnalysed) << c.PooledStatus;
        EXPECT_EQ(c.Condition, StudyFixture::kPooledFits[i].Condition);
        ExpectClose(c.PooledResults.EstK, StudyFixture::kPooledFits[i].EstK, c.Condition + " pooled EstK");
        ExpectClose(c.PooledResults.EstBeta, StudyFixture::kPooledFits[i].EstBeta, c.Condition + " pooled EstBeta");
        EXPECT_EQ(c.PooledResults.NumData, static_cast<int>(c.Pooled.size()));
    }
}

TEST(StudyAnalysis, GroupSummaryAndItsTIntervalMatchNumpy) {
    struct Case {
        TNormalize Normalize;
        const StudyFixture::GroupRef* Refs;
    };
    for (const Case& c :
         {Case{TNormalize::None, StudyFixture::kGroups}, Case{TNormalize::Modulus, StudyFixture::kGroupsNormalised}}) {
        const TStudyResults results = Analysed(c.Normalize);
        ASSERT_EQ(results.Conditions.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const TConditionResult& r = results.Conditions[i];
            const StudyFixture::GroupRef& ref = c.Refs[i];
            const std::string what = r.Condition;
            EXPECT_EQ(r.Condition, ref.Condition);
            EXPECT_EQ(r.Analysed, ref.N);
            EXPECT_EQ(r.Failed, 0);
            EXPECT_EQ(r.Beta.N, ref.N);
            ExpectClose(*r.Beta.Mean, ref.Mean, what + " mean");
            ExpectClose(*r.Beta.SD, ref.SD, what + " SD");
            ExpectClose(*r.Beta.Median, ref.Median, what + " median");
            ExpectClose(*r.Beta.Min, ref.Min, what + " min");
            ExpectClose(*r.Beta.Max, ref.Max, what + " max");
            ExpectClose(*r.Beta.Low95, ref.Low95, what + " low95");
            ExpectClose(*r.Beta.High95, ref.High95, what + " high95");
            ExpectClose(*r.GeoMeanK, ref.GeoMeanK, what + " geometric mean of k");
        }
    }
}

TEST(StudyAnalysis, SpreadOfSmallSamples) {
    // Closed forms: one value has no SD or interval; two values 1 and 3 have mean 2, SD √2,
    // median 2 and half-width t(0.975, 1) · √2 / √2 = 12.706204736174707 (R: qt(0.975, 1)).
    const TSpread one = SpreadOf({0.7L});
    EXPECT_EQ(one.N, 1);
    EXPECT_EQ(*one.Mean, 0.7L);
    EXPECT_EQ(*one.Median, 0.7L);
    EXPECT_FALSE(one.SD.has_value());
    EXPECT_FALSE(one.Low95.has_value());
    const TSpread two = SpreadOf({3.0L, 1.0L});
    EXPECT_EQ(*two.Mean, 2.0L);
    EXPECT_NEAR(*two.SD, std::sqrt(2.0L), 1e-18L);
    EXPECT_EQ(*two.Median, 2.0L);
    EXPECT_NEAR(*two.High95 - 2.0L, 12.706204736174707L, 1e-13L);
    const TSpread none = SpreadOf({});
    EXPECT_EQ(none.N, 0);
    EXPECT_FALSE(none.Mean.has_value());
}

TEST(StudyAnalysis, EveryObserverIsBitIdenticalToAnalyseOnItsRowsInTableOrder) {
    const Tables::TTable table = Tables::ParseTable(StudyFixture::kStudyTable, "study.csv", {});
    for (int jobs : {1, 2, 7}) {
        const TStudyResults results = Analysed(TNormalize::None, TFit::Points, jobs);
        for (const TObserverResult& o : results.Observers) {
            // The observer's rows picked from the table here, apart from the study's grouping.
            UAnalysis::TDataSet rows;
            for (const auto& row : table.Rows)
                if (row[0] == o.Observer && row[1] == o.Condition) {
                    long double s = 0, r = 0;
                    Tables::ParseCell(row[2], '.', s);
                    Tables::ParseCell(row[3], '.', r);
                    rows.Stimulus.push_back(s);
                    rows.Rating.push_back(r);
                }
            const UAnalysis::TResults expected = UAnalysis::Analyse(rows);
            const UAnalysis::TResults& got = o.Results;
            const std::string what = o.Observer + "/" + o.Condition + " jobs " + std::to_string(jobs);
            EXPECT_EQ(got.NumData, expected.NumData) << what;
            const long double UAnalysis::TResults::*fields[] = {
                &UAnalysis::TResults::EstK,     &UAnalysis::TResults::EstBeta,   &UAnalysis::TResults::SSE0,
                &UAnalysis::TResults::LogLik0,  &UAnalysis::TResults::AIC0,      &UAnalysis::TResults::EstK1,
                &UAnalysis::TResults::EstBeta1, &UAnalysis::TResults::EstTheta1, &UAnalysis::TResults::SSE1,
                &UAnalysis::TResults::LogLik1,  &UAnalysis::TResults::AIC1,      &UAnalysis::TResults::ChiSquare,
                &UAnalysis::TResults::PValue};
            for (auto field : fields) EXPECT_EQ(std::memcmp(&(got.*field), &(expected.*field), 10), 0) << what;
            EXPECT_EQ(got.ObjectiveCalls, expected.ObjectiveCalls) << what;
        }
    }
}

TEST(StudyAnalysis, FitOfMeansUsesTheGeometricMeanAtEachStimulusAscending) {
    // Closed form: ratings 2 and 8 at S = 4 have geometric mean 4; 1 and 9 at S = 1 have 3;
    // 5 alone at S = 2 is 5.
    UAnalysis::TDataSet data;
    data.Stimulus = {4.0L, 1.0L, 2.0L, 4.0L, 1.0L};
    data.Rating = {2.0L, 1.0L, 5.0L, 8.0L, 9.0L};
    const UAnalysis::TDataSet means = MeansByStimulus(data);
    ASSERT_EQ(means.Stimulus.size(), 3u);
    EXPECT_EQ(means.Stimulus, (std::vector<long double>{1.0L, 2.0L, 4.0L}));
    EXPECT_NEAR(means.Rating[0], 3.0L, 1e-18L);
    EXPECT_EQ(means.Rating[1], 5.0L);
    EXPECT_NEAR(means.Rating[2], 4.0L, 1e-18L);

    // The study's observers fitted to their means: the same as Analyse on MeansByStimulus.
    const TStudyResults results = Analysed(TNormalize::None, TFit::Means);
    const TStudyData study = FixtureStudy();
    for (std::size_t i = 0; i < study.Observers.size(); ++i) {
        const UAnalysis::TResults expected = UAnalysis::Analyse(MeansByStimulus(study.Observers[i].Data));
        EXPECT_EQ(results.Observers[i].Results.NumData, 5);
        EXPECT_EQ(results.Observers[i].Results.EstBeta, expected.EstBeta);
        EXPECT_EQ(results.Observers[i].Results.EstBeta1, expected.EstBeta1);
    }
}

TEST(StudyAnalysis, ObserversThatCannotBeAnalysedGetAStatusAndTheOthersGoOn) {
    const char* text =
        "Observer,Stimulus,Rating\n"
        "a,1,2\na,2,3\na,4,5\na,8,9\n"
        "b,1,2\nb,2,0\nb,4,5\nb,8,9\n"  // a zero rating: excluded
        "c,1,2\n"                       // one point
        "d,NA,1\n"                      // no point at all
        "e,1,1\ne,2,2\ne,4,4\ne,8,8.5\n";
    TAnalysisOptions options;
    options.Jobs = 3;
    const TStudyData study = StudyFromTable(TableBytes(text, "t.csv", {}), {}, TNonPositive::Exclude);
    const TStudyResults results = AnalyseStudy(study, options);
    ASSERT_EQ(results.Observers.size(), 5u);
    EXPECT_TRUE(results.Observers[0].Analysed());
    EXPECT_FALSE(results.Observers[1].Analysed());
    EXPECT_EQ(results.Observers[1].Status(), "not analysed: the rating at line 7 is not positive");
    EXPECT_FALSE(results.Observers[2].Analysed());
    EXPECT_EQ(results.Observers[2].Status(), "too few points (Mat-Inverse Error)");
    EXPECT_FALSE(results.Observers[3].Analysed());
    EXPECT_EQ(results.Observers[3].Status(), "no points");
    EXPECT_EQ(results.Observers[3].Skipped, 1);
    EXPECT_TRUE(results.Observers[4].Analysed());
    EXPECT_EQ(results.Failed(), 3);
    // Each observer's outcome is one value: refused before any fit (no report), fitted and
    // failed (a report up to the fault), or analysed.
    const TOutcome outcomes[] = {TOutcome::Analysed, TOutcome::NotFitted, TOutcome::Failed, TOutcome::NotFitted,
                                 TOutcome::Analysed};
    for (std::size_t o = 0; o < 5; ++o) {
        EXPECT_EQ(results.Observers[o].Outcome, outcomes[o]) << results.Observers[o].Observer;
        EXPECT_EQ(results.Observers[o].Status() == StatusOk, outcomes[o] == TOutcome::Analysed);
    }
    ASSERT_EQ(results.Conditions.size(), 1u);
    EXPECT_EQ(results.Conditions[0].Analysed, 2);
    EXPECT_EQ(results.Conditions[0].Failed, 3);
    // Pooled: the ratings of every observer whose data are usable, whether or not its own fit
    // succeeded (a, c, e); b is excluded and d has none.
    const std::vector<int> counts = {3, 2, 2, 2};
    ASSERT_EQ(results.Conditions[0].Pooled.size(), counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(results.Conditions[0].Pooled[i].N, counts[i]) << i;
}

TEST(StudyAnalysis, SummariesTakeOnlyTheFitsWhoseStatisticsHoldAndSayOfHowMany) {
    // Condition x: one observer whose every statistic holds (7 points), one of 3 points (model 2
    // saturated), one of two distinct stimuli (model 2 not identified), one of equal ratings
    // (not fitted). Condition y: one observer of three stimuli, so the pooled fit has 3 points.
    const char* text =
        "Observer,Condition,Stimulus,Rating\n"
        "full,x,2,1.1\nfull,x,4,2.3\nfull,x,8,3.1\nfull,x,16,5.2\nfull,x,32,7.9\nfull,x,64,12.4\nfull,x,128,17.1\n"
        "three,x,10,3\nthree,x,20,4.1\nthree,x,40,6.6\n"
        "two,x,10,3\ntwo,x,10,3.3\ntwo,x,10,2.8\ntwo,x,40,6.5\ntwo,x,40,6.1\ntwo,x,40,7\n"
        "flat,x,1,5\nflat,x,2,5\nflat,x,4,5\nflat,x,8,5\nflat,x,16,5\n"
        "p,y,1,2\np,y,2,3\np,y,4,5\np,y,1,2.2\np,y,2,2.9\np,y,4,5.3\n";
    const TStudyData data = StudyFromTable(TableBytes(text, "t.csv", {}), {}, TNonPositive::Exclude);
    const TStudyResults results = AnalyseStudy(data, TAnalysisOptions{});
    const TObserverResult& full = Find(results, "full", "x");
    EXPECT_TRUE(full.Statistics.Model2Tested);
    EXPECT_EQ(Find(results, "three", "x").Statistics.Note, "no residual degree of freedom for model 2");
    EXPECT_EQ(Find(results, "two", "x").Statistics.Note, "two distinct stimuli: model 2 not identified");
    const TObserverResult& flat = Find(results, "flat", "x");
    EXPECT_FALSE(flat.Analysed());
    EXPECT_EQ(flat.Status().rfind("the ratings are all equal (", 0), 0u) << flat.Status();

    const TConditionResult& x = results.Conditions[0];
    EXPECT_EQ(x.Analysed, 3);
    EXPECT_EQ(x.Beta.N, 3);
    ASSERT_EQ(x.Beta1.N, 1);  // only the full observer's Beta1
    EXPECT_EQ(*x.Beta1.Mean, full.Results.EstBeta1);
    EXPECT_EQ(x.Compared, 1);  // "two" has AICc0 but no AICc1; "three" neither
    EXPECT_EQ(x.ThresholdBetter, *full.Statistics.AICc1 < *full.Statistics.AICc0 ? 1 : 0);

    const TConditionResult& y = results.Conditions[1];
    ASSERT_TRUE(y.PooledAnalysed);
    EXPECT_EQ(y.PooledResults.NumData, 3);
    EXPECT_FALSE(y.PooledStatistics.LRStatistic.has_value());
    EXPECT_FALSE(y.PooledStatistics.AICc1.has_value());
    EXPECT_EQ(y.PooledStatistics.Note, "no residual degree of freedom for model 2");

    const std::string summary = SummaryText(results, CountsOf(data));
    EXPECT_NE(summary.find("Threshold model fitted with a residual degree of freedom: 1 of 3\n"), std::string::npos);
    EXPECT_NE(summary.find(" of 1 with both AICc values\n"), std::string::npos);
    EXPECT_NE(summary.find("    not tested: no residual degree of freedom for model 2\n"), std::string::npos);
}

TEST(StudyAnalysis, AnObserverBeyondTheWindowsCapacityIsNotAnalysed) {
    // UAnalysis::MaxData points are analysed; one more is refused as the window refuses it.
    TStudyData study;
    study.Conditions = {""};
    for (int n : {UAnalysis::MaxData, UAnalysis::MaxData + 1}) {
        TObserverData o;
        o.Observer = "n" + std::to_string(n);
        for (int i = 0; i < n; ++i) {
            o.Data.Stimulus.push_back(1.0L + i % 7);
            o.Data.Rating.push_back(2.0L + i % 5);
        }
        study.Observers.push_back(o);
    }
    const TStudyResults results = AnalyseStudy(study, TAnalysisOptions{});
    EXPECT_TRUE(results.Observers[0].Analysed()) << results.Observers[0].Status();
    EXPECT_FALSE(results.Observers[1].Analysed());
    EXPECT_EQ(results.Observers[1].Status(), "Too many data rows: 10001 (at most 10000 can be calculated)");
    EXPECT_EQ(results.Observers[1].Results.NumData, UAnalysis::MaxData + 1);
    EXPECT_EQ(results.Conditions[0].Pooled[0].N, (UAnalysis::MaxData + 6) / 7);  // only the first observer's
}

}  // namespace

TEST(StudyAnalysis, TheSummarySaysWhichFitItHoldsAndCountsTheFitsThatStopShort) {
    // Observer A: valley-k1.csv of the profiles' fixtures (24 points growing like an exponential
    // law), on which the specified fit stops just short of the least-squares minimum; B: the
    // six-point example, fitted to its minimum. The specified summary counts A and points to the
    // global fit, the global summary names its fit, and the study of B alone has neither line
    // (the summary as it has always been).
    std::string table = "Observer,Stimulus,Rating\n";
    for (const auto& [name, file] : {std::pair{"A", "valley-k1.csv"}, std::pair{"B", "six-points.csv"}}) {
        const std::string text =
            TestSupport::ReadBytes(std::string(MAGEST_SOURCE_DIR) + "/tests/data/profiles/" + file);
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);  // the header
        while (std::getline(lines, line))
            if (line.size() > 2) table += name + line.substr(line.find(',')) + "\n";
    }
    const auto study = [&](const std::string& text, UAnalysis::TThresholdFit fit) {
        const TStudyData data = StudyFromTable(TableBytes(text, "study.csv", {}), {}, TNonPositive::Exclude);
        TAnalysisOptions options;
        options.ThresholdFit = fit;
        return SummaryText(AnalyseStudy(data, options), CountsOf(data));
    };
    const std::string shortLine =
        "Threshold model: the specified fit; 1 observer's fit stops short of the "
        "least-squares minimum (ProfileImprovedSSE1), --threshold-fit global finds it\n";
    const std::string globalLine = "Threshold model: the global least-squares fit over theta1\n";
    const std::string specified = study(table, UAnalysis::TThresholdFit::Specified);
    EXPECT_NE(specified.find(shortLine), std::string::npos) << specified;
    const std::string global = study(table, UAnalysis::TThresholdFit::Global);
    EXPECT_NE(global.find(globalLine), std::string::npos) << global;
    EXPECT_EQ(global.find("stops short"), std::string::npos);
    const std::string onlyB =
        study("Observer,Stimulus,Rating\n" + table.substr(table.find("\nB,") + 1), UAnalysis::TThresholdFit::Specified);
    EXPECT_EQ(onlyB.find("Threshold model: "), std::string::npos) << onlyB;
}
