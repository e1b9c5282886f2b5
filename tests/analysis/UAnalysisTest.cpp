// The whole analysis: model 1, model 2 and the comparison on the worked example, the faults at
// their steps with the report lines written before them, and the fast arithmetic against the
// plain one, bit for bit, with the sides of a level that it tells from sums in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "AnalysisTestData.h"
#include "analysis/ThresholdModel.h"
#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "support/TempDir.h"

using AnalysisTestData::DataSet;
using UAnalysis::AnalysisState;

namespace {

// Runs CalcEstimates with the report going to a file of the fixture, as the calculate command
// does (header and listing first), and keeps the bytes written and the error raised, if any.
class AnalysisRun : public ::testing::Test {
protected:
    void SetUp() override { Platform::SetDecimalSeparator('.'); }

    void Run(const DataSet& data) {
        AnalysisTestData::Load(data);
        const std::string path = dir.File("report.txt");
        error = AnalysisTestData::CalculateWithReport(path);
        report = TestSupport::ReadBytes(path);
    }

    // The report's lines without their CR LF.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < report.size()) {
            const size_t end = report.find("\r\n", start);
            lines.push_back(report.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    TestSupport::TempDir dir;
    std::string report, error;
};

}  // namespace

TEST_F(AnalysisRun, SixPointExampleGivesTheKnownFiguresOfBothModels) {
    Run(AnalysisTestData::SixPoints());
    ASSERT_EQ(error, "");
    const auto& s = AnalysisState.Results;
    // Each figure is given to its last digit: it must agree to half a unit of that digit.
    struct Figure {
        const char* name;
        long double actual, expected, halfUnit;
    } figures[] = {
        {"EstK", s.EstK, 0.463122L, 5e-7L},           {"EstBeta", s.EstBeta, 0.599787L, 5e-7L},
        {"SSE0", s.SSE0, 0.0141944L, 5e-8L},          {"Sigma0", s.Sigma0, 0.0486388L, 5e-8L},
        {"LogLik0", s.LogLik0, 15.1400011L, 5e-8L},   {"AIC0", s.AIC0, -26.2800023L, 5e-8L},
        {"EstK1", s.EstK1, 0.294097L, 5e-7L},         {"EstBeta1", s.EstBeta1, 0.684175L, 5e-7L},
        {"EstTheta1", s.EstTheta1, -5.97104L, 5e-6L}, {"SSE1", s.SSE1, 0.00367037L, 5e-9L},
        {"Sigma1", s.Sigma1, 0.0247331L, 5e-8L},      {"LogLik1", s.LogLik1, 19.1976686L, 5e-8L},
        {"AIC1", s.AIC1, -32.3953372L, 5e-8L},        {"ChiSquare", s.ChiSquare, 4.05766748L, 5e-9L},
        {"PValue", s.PValue, 0.0439712L, 5e-8L},
    };
    for (const auto& f : figures) EXPECT_NEAR(f.actual, f.expected, f.halfUnit) << f.name;
}

TEST_F(AnalysisRun, SixPointExampleWritesTheKnownReportByteForByte) {
    Run(AnalysisTestData::SixPoints());
    ASSERT_EQ(error, "");
    EXPECT_EQ(report, AnalysisTestData::SixPointReport());
}

TEST_F(AnalysisRun, CommaSeparatorChangesOnlyTheGeneralNotation) {
    Platform::SetDecimalSeparator(',');
    Run(AnalysisTestData::SixPoints());
    Platform::SetDecimalSeparator('.');
    ASSERT_EQ(error, "");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[8], "k    =      0.46");
    EXPECT_EQ(lines[11], "AIC = -26,2800023");
    EXPECT_EQ(lines[19], "Chi-square = 4,05766748");
    EXPECT_EQ(lines[20], "p-value = 0,043971");
}

// Each fault ends the calculation at its step: the message, and the number of report lines
// written before it (header + 6 listing lines = 7 for six points).
TEST_F(AnalysisRun, FaultsEndTheCalculationAtTheirStep) {
    struct Case {
        const char* name;
        DataSet data;
        const char* message;
        size_t linesWritten;
        const char* lastLinePrefix;
    };
    const Case cases[] = {
        {"a rating of 0: ln 0 in model 1's first step",
         {{10, 20, 40}, {2, 0, 4}},
         "Floating point division by zero",
         4,
         "    3"},
        {"a negative stimulus: ln of a negative number",
         {{10, -20, 40}, {2, 3, 4}},
         "Invalid floating point operation",
         4,
         "    3"},
        {"one point: singular normal matrix", {{10}, {2}}, "Mat-Inverse Error", 2, "    1"},
        {"all stimuli equal", {{5, 5, 5}, {1, 2, 3}}, "Mat-Inverse Error", 4, "    3"},
        {"ratings falling with the stimulus: negative Beta, no start point for model 2",
         {{10, 20, 40, 80}, {8, 6, 4, 2}},
         "Invalid floating point operation",
         4 + 1 + 5,
         "AIC = "},
        {"a smallest stimulus of 0.000001: no start point for model 2",
         {{0.000001L, 20, 40, 80}, {1, 3, 4.2L, 6}},
         "Invalid floating point operation",
         4 + 1 + 5,
         "AIC = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.data);
        EXPECT_EQ(error, c.message);
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), c.linesWritten);
        EXPECT_EQ(lines.back().rfind(c.lastLinePrefix, 0), 0u) << lines.back();
    }
}

TEST(Analyse, RaisesTheFirstLogarithmFaultPointByPointRatingFirst) {
    // The analysis of values (as magest-batch runs it) takes model 1's logarithms point by point,
    // each rating's before its stimulus's, whether or not it takes them together.
    struct Case {
        const char* name;
        UAnalysis::TDataSet data;
        bool zeroDivide;  // else an invalid operation
    } cases[] = {
        {"a negative stimulus before a later rating of 0", {{-10, 20, 40}, {2, 3, 0}}, false},
        {"a rating of 0 before its own negative stimulus", {{10, -20, 40}, {2, 0, 4}}, true},
        {"an infinite rating", {{10, 20, 40}, {2, HUGE_VALL, 4}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.zeroDivide)
            EXPECT_THROW(UAnalysis::Analyse(c.data), Platform::EZeroDivide);
        else
            EXPECT_THROW(UAnalysis::Analyse(c.data), Platform::EInvalidOp);
    }
}

TEST_F(AnalysisRun, FailedInversionLeavesTheEarlierResults) {
    Run(AnalysisTestData::SixPoints());
    ASSERT_EQ(error, "");
    const auto before = AnalysisState.Results;
    Run({{10}, {2}});
    ASSERT_EQ(error, "Mat-Inverse Error");
    EXPECT_EQ(AnalysisState.Results.EstK, before.EstK);
    EXPECT_EQ(AnalysisState.Results.EstK1, before.EstK1);
    EXPECT_EQ(AnalysisState.Results.PValue, before.PValue);
}

TEST_F(AnalysisRun, ExactPowerLawFailsAtTheLogarithmOfSigma) {
    // R = S at 1, 2 and 32: the logarithms are 0, ln 2 and 5 ln 2, and the fit through them
    // is exact to the last bit, so the residual sum of squares is exactly 0.
    Run({{1, 2, 32}, {1, 2, 32}});
    ASSERT_EQ(AnalysisState.Results.SSE0, 0.0L) << "the data set must fit exactly for this test";
    EXPECT_EQ(error, "Floating point division by zero");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u + 4u);
    EXPECT_EQ(lines.back(), "Sigma =      0.00");
}

TEST_F(AnalysisRun, ExactThresholdFitFailsAtTheLogarithmOfSigma1) {
    // R = S² at 2, 16 and 44: model 1 leaves a residual of rounding size, and the minimiser
    // reaches a point where every residual of model 2 is exactly 0.
    Run({{2, 16, 44}, {4, 256, 1936}});
    ASSERT_GT(AnalysisState.Results.SSE0, 0.0L) << "model 1 must not fit exactly for this test";
    ASSERT_EQ(AnalysisState.Results.SSE1, 0.0L) << "model 2 must fit exactly for this test";
    EXPECT_EQ(error, "Floating point division by zero");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u + 5u + 5u);
    EXPECT_EQ(lines.back(), "Sigma1 =      0.00");
}

TEST_F(AnalysisRun, RepeatedAndShrunkDataSetsGiveIdenticalResults) {
    Run(AnalysisTestData::SixPoints());
    const auto first = AnalysisState.Results;
    const std::string firstReport = report;

    // A larger data set in between must leave nothing behind.
    DataSet larger = AnalysisTestData::SixPoints();
    for (int i = 0; i < 50; ++i) {
        larger.stimulus.push_back(500 + i);
        larger.rating.push_back(30 + i * 0.5L);
    }
    Run(larger);
    ASSERT_EQ(error, "");

    Run(AnalysisTestData::SixPoints());
    EXPECT_EQ(report, firstReport);
    EXPECT_EQ(AnalysisState.Results.EstK1, first.EstK1);
    EXPECT_EQ(AnalysisState.Results.EstBeta1, first.EstBeta1);
    EXPECT_EQ(AnalysisState.Results.EstTheta1, first.EstTheta1);
    EXPECT_EQ(AnalysisState.Results.PValue, first.PValue);
}

TEST_F(AnalysisRun, NoImprovementGivesPValueOne) {
    // Data on a power function with noise that a threshold cannot explain better: when the
    // minimiser finds no improvement the statistic is ≤ 0 and the p-value is exactly 1.
    Run({{1, 2, 4, 8, 16}, {1, 2.2L, 3.9L, 8.3L, 15.8L}});
    ASSERT_EQ(error, "");
    if (AnalysisState.Results.ChiSquare <= 0.0L)
        EXPECT_EQ(AnalysisState.Results.PValue, 1.0L);
    else
        EXPECT_LT(AnalysisState.Results.PValue, 1.0L);
}

using AnalysisTestData::Generated;

namespace {

// The fast arithmetic's paths, each switched off alone, and all of them on.
struct ArithmeticPath {
    const char* name;
    UAnalysis::TOptions options;
};
UAnalysis::TOptions Without(bool UAnalysis::TOptions::*path) {
    UAnalysis::TOptions options;
    options.*path = false;
    return options;
}
const ArithmeticPath kFastPaths[] = {{"every fast path", {}},
                                     {"no side judgement", Without(&UAnalysis::TOptions::SideJudgement)},
                                     {"no recent sums", Without(&UAnalysis::TOptions::RecentSums)}};

// Analyse by `options`: the results, the report's lines and the error, if any.
struct LinesOutcome : UAnalysis::TReportSink {
    void WriteLine(std::string_view line) override { report += std::string(line) + "\n"; }
    UAnalysis::TResults results;
    std::string report, error;
};
void AnalyseBy(const DataSet& data, const UAnalysis::TOptions& options, LinesOutcome& o) {
    try {
        UAnalysis::Analyse({data.stimulus, data.rating}, o.results, &o, options);
    } catch (const Platform::Exception& e) {
        o.error = e.what();
    }
}

}  // namespace

TEST(FastArithmetic, EveryPathIsBitIdenticalToThePlainArithmetic) {
    // Small sets run on one thread (their lengths leave the logarithms' last vector block full or
    // part empty: 23 points on every path, 20 with eight at a time); the sets of 1000 points and more split the
    // per-point work between two threads, and run again unsplit (one pass, as a small set). The last two sets lie far
    // beyond the range of doubles. Each fast path off alone must change no bit, count or line
    // either; the plain arithmetic computes a sum for every call, the fast one at most that.
    const auto scaled = [](DataSet d, long double factor) {  // the same law on stimuli `factor` times larger
        for (long double& s : d.stimulus) s *= factor;
        for (long double& r : d.rating) r *= std::pow(factor, 0.6L);
        return d;
    };
    const DataSet sets[] = {AnalysisTestData::SixPoints(),
                            Generated(40, 1, 0.5L),
                            Generated(23, 6, 0.7L),
                            Generated(20, 9, 0.6L),
                            Generated(1000, 2, -3.0L),
                            Generated(1001, 7, -1.0L),
                            Generated(300, 3, 0.9L),
                            Generated(3000, 4, 0.99L),
                            Generated(10000, 5, -20.0L),
                            scaled(AnalysisTestData::SixPoints(), 1e400L),
                            scaled(Generated(23, 8, 0.5L), 1e400L)};
    for (const auto& data : sets) {
        SCOPED_TRACE(data.stimulus.size());
        UAnalysis::TOptions plainOptions;
        plainOptions.PlainArithmetic = true;
        LinesOutcome plain;
        AnalyseBy(data, plainOptions, plain);
        EXPECT_EQ(plain.error, "");  // every set is analysed to the end
        EXPECT_EQ(plain.results.ObjectiveEvaluations, plain.results.ObjectiveCalls);
        for (const auto& path : kFastPaths) {
            SCOPED_TRACE(path.name);
            LinesOutcome fast;
            AnalyseBy(data, path.options, fast);
            EXPECT_EQ(fast.error, plain.error);
            EXPECT_EQ(fast.report, plain.report);
            const long double UAnalysis::TResults::*fields[] = {
                &UAnalysis::TResults::EstK,   &UAnalysis::TResults::EstBeta,   &UAnalysis::TResults::SSE0,
                &UAnalysis::TResults::Sigma0, &UAnalysis::TResults::LogLik0,   &UAnalysis::TResults::AIC0,
                &UAnalysis::TResults::EstK1,  &UAnalysis::TResults::EstBeta1,  &UAnalysis::TResults::EstTheta1,
                &UAnalysis::TResults::SSE1,   &UAnalysis::TResults::Sigma1,    &UAnalysis::TResults::LogLik1,
                &UAnalysis::TResults::AIC1,   &UAnalysis::TResults::ChiSquare, &UAnalysis::TResults::PValue,
            };
            for (auto field : fields) EXPECT_EQ(fast.results.*field, plain.results.*field);
            EXPECT_EQ(fast.results.ObjectiveCalls, plain.results.ObjectiveCalls);
            EXPECT_EQ(fast.results.GradientCalls, plain.results.GradientCalls);
            EXPECT_LE(fast.results.ObjectiveEvaluations, fast.results.ObjectiveCalls);
            EXPECT_GT(fast.results.ObjectiveEvaluations, 0);
        }
    }
}

TEST(ChangeOfVariables, ParamsToZAndBackReturnTheParameters) {
    AnalysisState.Results.MinStimulus = 10;
    const struct {
        long double k, beta;
    } cases[] = {{0.463122L, 0.599787L}, {1.0L, 1.0L}, {1e-4L, 3.5L}, {250.0L, 0.01L}};
    for (const auto& c : cases) {
        UTypeDefMat::TVector z;
        UAnalysis::ParamsToZ(c.k, c.beta, 0.0L, z);
        long double k1, beta1, theta1;
        UAnalysis::ZToParams(z, k1, beta1, theta1);
        EXPECT_NEAR(k1, c.k, 4 * c.k * 1e-18L);
        EXPECT_NEAR(beta1, c.beta, 4 * c.beta * 1e-18L);
        EXPECT_NEAR(theta1, 0.0L, 1e-17L);
    }
}

TEST(ThresholdGradient, MatchesCentralDifferencesOfTheObjective) {
    AnalysisTestData::Load(AnalysisTestData::SixPoints());
    AnalysisState.Results.MinStimulus = 10;
    UTypeDefMat::TVector z;
    z[1] = 0.6L;
    z[2] = 0.8L;
    z[3] = 2.5L;
    UTypeDefMat::TVector g;
    UAnalysis::ThresholdGradient(z, 3, g);
    for (int i = 1; i <= 3; ++i) {
        const long double h = 1e-6L;
        auto zp = z, zm = z;
        zp[i] += h;
        zm[i] -= h;
        const long double numeric =
            (UAnalysis::ThresholdObjective(zp, 3) - UAnalysis::ThresholdObjective(zm, 3)) / (2 * h);
        EXPECT_NEAR(g[i], numeric, 1e-9L * (1 + std::fabs(numeric))) << i;
    }
}

TEST(ThresholdObjective, IsTheSSEOfTheStatesPointsAndCountsItsCallsInTheStatesResults) {
    const DataSet six = AnalysisTestData::SixPoints();
    AnalysisTestData::Load(six);
    AnalysisState.Results = {};
    AnalysisState.Results.MinStimulus = 10;
    UTypeDefMat::TVector z;
    z[1] = 0.6L;
    z[2] = 0.8L;
    z[3] = 2.5L;
    long double k1, Beta1, theta1;
    UAnalysis::ZToParams(z, k1, Beta1, theta1);
    // Σ (ln R − (ln k1 + Beta1·ln(S − theta1)))², summed here in the same order.
    long double sse = 0.0L;
    for (std::size_t i = 0; i < six.stimulus.size(); ++i) {
        const long double r = std::log(six.rating[i]) - (std::log(k1) + Beta1 * std::log(six.stimulus[i] - theta1));
        sse += r * r;
    }
    EXPECT_NEAR(UAnalysis::ThresholdSSE(k1, Beta1, theta1), sse, 1e-17L * sse);
    EXPECT_EQ(UAnalysis::ThresholdObjective(z, 3), UAnalysis::ThresholdSSE(k1, Beta1, theta1));
    UTypeDefMat::TVector g;
    UAnalysis::ThresholdGradient(z, 3, g);
    UAnalysis::ThresholdGradient(z, 3, g);
    EXPECT_EQ(AnalysisState.Results.ObjectiveCalls, 1);
    EXPECT_EQ(AnalysisState.Results.GradientCalls, 2);
}

TEST(ThresholdModelSSE, EachSumIsThatOfItsOwnParametersWhateverCameBefore) {
    // The fast arithmetic keeps its last sums: a point asked again, among points that differ
    // from it in one bit or in the exponent of one parameter, and after new ratings, must give
    // what a fresh model gives.
    const DataSet data = Generated(23, 9, 0.5L);
    std::vector<long double> logRating, otherRating, logOther;
    for (const long double r : data.rating) {
        logRating.push_back(std::log(r));
        otherRating.push_back(r * 1.5L);
        logOther.push_back(std::log(r * 1.5L));
    }
    const auto fresh = [&](const std::vector<long double>& rating, const std::vector<long double>& logs, long double k,
                           long double beta, long double theta) {
        UAnalysis::TThresholdModel model(data.stimulus.data(), rating.data(), static_cast<int>(rating.size()));
        model.UseLogRatings(logs.data(), {});
        return model.SSE(k, beta, theta);
    };
    const long double k = 1.7L, beta = 0.6L, theta = 0.25L;
    const struct {
        long double k, beta, theta;
    } points[] = {{k, beta, theta},
                  {std::nextafter(k, 2.0L), beta, theta},
                  {k, std::nextafter(beta, 1.0L), theta},
                  {k, beta, std::nextafter(theta, 1.0L)},
                  {k, beta, theta},
                  {2.0L * k, beta, theta},  // the same significands, another exponent
                  {k, beta, theta / 2.0L},
                  {beta, k, theta},
                  {k, theta, beta}};
    UAnalysis::TThresholdModel model(data.stimulus.data(), data.rating.data(), static_cast<int>(data.rating.size()));
    model.UseLogRatings(logRating.data(), {});
    for (int round = 0; round < 2; ++round)
        for (const auto& p : points) {
            SCOPED_TRACE(round);
            EXPECT_EQ(model.SSE(p.k, p.beta, p.theta), fresh(data.rating, logRating, p.k, p.beta, p.theta));
        }
    EXPECT_NE(fresh(data.rating, logRating, k, beta, theta), fresh(otherRating, logOther, k, beta, theta));
    model.UseLogRatings(logOther.data(), {});
    EXPECT_EQ(model.SSE(k, beta, theta), fresh(otherRating, logOther, k, beta, theta));
}

TEST(ThresholdModelSide, NeverContradictsTheExtendedSumAndTellsWhatIsClear) {
    // The side of a level on which the objective lies, told from sums in double precision, at
    // levels ever closer to the extended sum: never the wrong side, and a side for every level
    // at least 1e-6 (relative) away where the data lie within the range of doubles. Points with
    // k1, Beta1 and the distance of theta1 below the smallest stimulus from tiny to large, each
    // followed by points a little way from it (whose logarithms come from the first point's by
    // their series); data sets of 6 to 1000 points, one with stimuli of a million and ratings of
    // 1e-200, one beyond the range of doubles (nothing told there).
    const auto scaled = [](DataSet d, long double stimulusFactor, long double ratingFactor) {
        for (long double& s : d.stimulus) s *= stimulusFactor;
        for (long double& r : d.rating) r *= ratingFactor;
        return d;
    };
    const struct {
        DataSet data;
        bool inDoubles;
    } cases[] = {{AnalysisTestData::SixPoints(), true},
                 {Generated(24, 11, 0.5L), true},
                 {Generated(1000, 12, -3.0L), true},
                 {scaled(Generated(37, 13, 0.9L), 1e3L, 1e-200L), true},
                 {scaled(Generated(23, 14, 0.5L), 1e400L, 1.0L), false}};
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.stimulus.size());
        const int n = static_cast<int>(c.data.stimulus.size());
        std::vector<long double> logRating;
        for (const long double r : c.data.rating) logRating.push_back(std::log(r));
        const long double minStimulus = *std::min_element(c.data.stimulus.begin(), c.data.stimulus.end());
        // One model gives the sums, the other the sides (so that none comes from its recent sums).
        UAnalysis::TThresholdModel exact(c.data.stimulus.data(), c.data.rating.data(), n),
            judge(c.data.stimulus.data(), c.data.rating.data(), n);
        for (auto* model : {&exact, &judge}) {
            model->UseLogRatings(logRating.data(), {});
            model->SetMinStimulus(minStimulus);
        }
        int told = 0, asked = 0;
        UTypeDefMat::TVector z;
        for (int p = 0; p < 400; ++p) {
            if (p % 4 == 0) {
                z[1] = 3.0L * unit(random);
                z[2] = 2.0L * unit(random);
                z[3] = std::pow(10.0L, 4.0L * unit(random)) * std::sqrt(minStimulus);
            } else {
                const long double step = std::pow(10.0L, -3.0L - 4.0L * std::fabs(unit(random)));
                for (int i = 1; i <= 3; ++i) z[i] *= 1.0L + step * unit(random);
            }
            const long double sse = exact.Objective(z);
            for (int j = 0; j <= 16; ++j)
                for (const int sign : {-1, 1}) {
                    const long double level = j == 0 ? sse : sse * (1.0L + sign * std::pow(10.0L, -j));
                    const int side = judge.ObjectiveSide(z, level);
                    ASSERT_TRUE(side == 0 || (side > 0 ? sse > level : sse < level))
                        << "side " << side << " of " << level << " for " << sse << " at j = " << j;
                    if (j >= 1 && j <= 6) {
                        ++asked;
                        told += side != 0;
                    }
                }
        }
        EXPECT_EQ(told, c.inDoubles ? asked : 0);
    }
    // The plain arithmetic never tells.
    const DataSet six = AnalysisTestData::SixPoints();
    std::vector<long double> logSix;
    for (const long double r : six.rating) logSix.push_back(std::log(r));
    UAnalysis::TThresholdModel plain(six.stimulus.data(), six.rating.data(), 6);
    UAnalysis::TOptions plainOptions;
    plainOptions.PlainArithmetic = true;
    plain.UseLogRatings(logSix.data(), plainOptions);
    plain.SetMinStimulus(10);
    UTypeDefMat::TVector z;
    z[1] = z[2] = z[3] = 1;
    EXPECT_EQ(plain.ObjectiveSide(z, 0.0L), 0);
}

TEST_F(AnalysisRun, CalcEstimatesKeepsTheSumsFormedAndHowModel2WasFitted) {
    const DataSet six = AnalysisTestData::SixPoints();
    const UAnalysis::TDataSet data{six.stimulus, six.rating};
    // The state holds a global fit's results before the calculation.
    UAnalysis::TOptions global;
    global.ThresholdFit = UAnalysis::TThresholdFit::Global;
    AnalysisState.Results = {};
    UAnalysis::Analyse(data, AnalysisState.Results, nullptr, global);
    ASSERT_EQ(AnalysisState.Results.ThresholdFit, UAnalysis::TThresholdFit::Global);
    Run(six);
    ASSERT_EQ(error, "");
    const UAnalysis::TResults values = UAnalysis::Analyse(data);
    EXPECT_GT(values.ObjectiveEvaluations, 0);
    EXPECT_EQ(AnalysisState.Results.ObjectiveEvaluations, values.ObjectiveEvaluations);
    EXPECT_EQ(AnalysisState.Results.ThresholdFit, UAnalysis::TThresholdFit::Specified);
}
