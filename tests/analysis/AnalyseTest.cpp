// The analysis as a function of values: the same bits, call counts, report bytes and faults as
// the calculate command's module (CalcEstimates on the state) on every data set; the same bits
// when many analyses run at once on several threads; and a p-value that is never negative.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AnalysisTestData.h"
#include "analysis/UAnalysis.h"
#include "analysis/UNotation.h"
#include "analysis/UReport.h"
#include "numerics/UPValChiSqr.h"
#include "platform/Errors.h"
#include "platform/ExtendedBits.h"
#include "platform/Locale.h"
#include "support/TempDir.h"
#include "tables/DataFile.h"

using UAnalysis::TDataSet;
using UAnalysis::TResults;

namespace {

// Every long double figure of the results, by name.
const std::pair<const char*, long double TResults::*> kFigures[] = {
    {"LnK", &TResults::LnK},
    {"EstK", &TResults::EstK},
    {"EstBeta", &TResults::EstBeta},
    {"SSE0", &TResults::SSE0},
    {"Sigma0", &TResults::Sigma0},
    {"LogLik0", &TResults::LogLik0},
    {"AIC0", &TResults::AIC0},
    {"MinStimulus", &TResults::MinStimulus},
    {"EstK1", &TResults::EstK1},
    {"EstBeta1", &TResults::EstBeta1},
    {"EstTheta1", &TResults::EstTheta1},
    {"SSE1", &TResults::SSE1},
    {"Sigma1", &TResults::Sigma1},
    {"LogLik1", &TResults::LogLik1},
    {"AIC1", &TResults::AIC1},
    {"ChiSquare", &TResults::ChiSquare},
    {"PValue", &TResults::PValue},
};

// Empty when a and b agree in every bit and count; else the first figure that differs.
std::string Difference(const TResults& a, const TResults& b) {
    if (a.NumData != b.NumData) return "NumData";
    for (const auto& [name, field] : kFigures)
        if (!Platform::SameBits(a.*field, b.*field)) return name;
    if (a.ObjectiveCalls != b.ObjectiveCalls) return "ObjectiveCalls";
    if (a.GradientCalls != b.GradientCalls) return "GradientCalls";
    return {};
}

TDataSet Generated(int n, unsigned seed, long double theta) {
    const auto d = AnalysisTestData::Generated(n, seed, theta);
    return {d.stimulus, d.rating};
}

TDataSet SixPoints() {
    const auto d = AnalysisTestData::SixPoints();
    return {d.stimulus, d.rating};
}

// A data file of tests/data/before-after, read and converted as the programs do.
TDataSet Fixture(const std::string& name) {
    const auto contents = Tables::ReadDataFile(std::string(MAGEST_SOURCE_DIR) + "/tests/data/before-after/" + name);
    TDataSet d;
    EXPECT_TRUE(contents.Complete);
    EXPECT_EQ(Tables::ConvertDataRows(contents.Rows, UAnalysis::MaxData, d.Stimulus, d.Rating), 0);
    return d;
}

struct NamedSet {
    const char* name;
    TDataSet data;
};

// Data sets that complete and data sets that fail at each step of the analysis.
std::vector<NamedSet> DataSets() {
    return {
        {"six points", SixPoints()},
        {"40 points", Generated(40, 1, 0.5L)},
        {"300 points near the threshold", Generated(300, 3, 0.9L)},
        {"1000 points, split over two cores", Generated(1000, 2, -3.0L)},
        {"a rating of 0", {{10, 20, 40}, {2, 0, 4}}},
        {"one point", {{10}, {2}}},
        {"no points", {}},
        {"ratings falling with the stimulus", {{10, 20, 40, 80}, {8, 6, 4, 2}}},
        {"an exact power law", {{1, 2, 32}, {1, 2, 32}}},
        {"an exact threshold law", {{2, 16, 44}, {4, 256, 1936}}},
    };
}

// Analyse with its report in a file: the results, the report's bytes and the error, if any.
struct Outcome {
    TResults results;
    std::string report, error;
};

Outcome AnalyseToFile(const TDataSet& data, const std::string& path) {
    Outcome o;
    try {
        UReport::TFileReportSink report(path);
        UReport::AnalyseWithReport(data, o.results, &report);
        report.Close();
    } catch (const Platform::Exception& e) {
        o.error = e.what();
    }
    o.report = TestSupport::ReadBytes(path);
    return o;
}

// The calculate command's way: the state, the module's report file, CalcEstimates.
Outcome CalculateOnTheState(const TDataSet& data, const std::string& path) {
    UAnalysis::AnalysisState.Data = data;
    Outcome o;
    o.error = AnalysisTestData::CalculateWithReport(path);
    o.results = UAnalysis::AnalysisState.Results;
    o.report = TestSupport::ReadBytes(path);
    return o;
}

}  // namespace

TEST(Analyse, GivesTheBitsCountsReportAndFaultsOfTheCalculateCommandsModule) {
    Platform::SetDecimalSeparator('.');
    TestSupport::TempDir dir;
    for (const auto& [name, data] : DataSets()) {
        SCOPED_TRACE(name);
        // The state starts from the same results as the fresh TResults, so that figures an
        // error leaves untouched compare equal.
        UAnalysis::AnalysisState = {};
        const Outcome module = CalculateOnTheState(data, dir.File("module.txt"));
        const Outcome values = AnalyseToFile(data, dir.File("values.txt"));
        EXPECT_EQ(values.error, module.error);
        EXPECT_EQ(values.report, module.report);
        EXPECT_EQ(Difference(values.results, module.results), "");
        // Without a report, the same figures.
        TResults quiet;
        try {
            UAnalysis::Analyse(data, quiet, nullptr);
        } catch (const Platform::Exception& e) {
            EXPECT_EQ(e.what(), values.error);
        }
        EXPECT_EQ(Difference(quiet, values.results), "");
    }
}

TEST(Analyse, ManyAnalysesAtOnceOnSeveralThreadsByEveryPathGiveTheBitsOfLoneCalls) {
    const std::vector<NamedSet> sets = DataSets();
    struct Lone {
        TResults results;
        std::string error;
    };
    std::vector<Lone> lone(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) try {
            UAnalysis::Analyse(sets[i].data, lone[i].results, nullptr);
        } catch (const Platform::Exception& e) {
            lone[i].error = e.what();
        }

    // Four threads, each through every set several times from a different starting set and by a
    // different arithmetic (the plain one, the fast one, the fast one without its side judgement
    // or its recent sums, changing each round), so that different data sets, paths and the
    // faults all meet.
    std::vector<UAnalysis::TOptions> paths(4);
    paths[1].PlainArithmetic = true;
    paths[2].SideJudgement = false;
    paths[3].RecentSums = false;
    constexpr int kThreads = 4, kRounds = 3;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (std::size_t k = 0; k < sets.size(); ++k) {
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 3) % sets.size();
                    TResults results;
                    std::string error;
                    try {
                        UAnalysis::Analyse(sets[i].data, results, nullptr,
                                           paths[static_cast<std::size_t>(t + round) % paths.size()]);
                    } catch (const Platform::Exception& e) {
                        error = e.what();
                    }
                    const std::string difference = Difference(results, lone[i].results);
                    if ((error != lone[i].error || !difference.empty()) && failures[t].empty())
                        failures[t] = std::string(sets[i].name) + ": " + (difference.empty() ? error : difference);
                }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

TEST(Analyse, PValueIsZeroWhereTheDistributionFunctionRoundsAboveOne) {
    // Sixty points close to a threshold law: the quadrature gives CDF = 1 + 2^-63 for their
    // chi-square, so 1 − CDF is one step below 0; such a report once said "p-value = -1.0842E-0019".
    Platform::SetDecimalSeparator('.');
    const TDataSet data = Fixture("../p-value/one-step-above-one.csv");
    ASSERT_EQ(data.Stimulus.size(), 60u);
    const TResults r = UAnalysis::Analyse(data);
    ASSERT_GT(UPValChiSqr::ChiSquareCDF(1, r.ChiSquare), 1.0L) << "the data set must show the rounding";
    EXPECT_TRUE(Platform::SameBits(r.PValue, 0.0L));

    TestSupport::TempDir dir;
    const Outcome o = AnalyseToFile(data, dir.File("report.txt"));
    ASSERT_EQ(o.error, "");
    const std::string last = "p-value = " + UNotation::General(0.0L, 5, 4) + "\r\n";
    ASSERT_GE(o.report.size(), last.size());
    EXPECT_EQ(o.report.substr(o.report.size() - last.size()), last);
}

TEST(Analyse, RefusesStimuliAndRatingsOfDifferentLengths) {
    TResults r;
    EXPECT_THROW(UAnalysis::Analyse({{1, 2, 3}, {1, 2}}, r, nullptr), Platform::Exception);
    EXPECT_EQ(r.NumData, 0);
}
