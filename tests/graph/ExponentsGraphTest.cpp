// The exponents' picture on a recording canvas: the ticks of the exponent's axis, the data taken
// from a study's results (observers matched across conditions, the mixed model's exponents), and
// the marks, joins and intervals where the frame puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graph/ExponentsGraph.h"
#include "platform/Errors.h"
#include "platform/widgets/RecordingCanvas.h"

namespace {

bool Has(const Platform::TRecordingCanvas& canvas, const std::string& call) {
    return std::find(canvas.Calls.begin(), canvas.Calls.end(), call) != canvas.Calls.end();
}

TEST(ExponentsGraph, TicksStepByOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        long double Lo, Hi, Step;
        long long First, Last;
        int Decimals;
    };
    const Case cases[] = {
        {0.55L, 1.05L, 0.1L, 5, 11, 1},   // 0.5 / 5 = 0.1
        {0.6L, 0.72L, 0.05L, 12, 15, 2},  // 0.12 / 5 = 0.024, up to 0.05
        {0.2L, 1.8L, 0.5L, 0, 4, 1},      // 0.32 up to 0.5
        {-3.0L, 7.0L, 2.0L, -2, 4, 0},    // 2 exactly
        {0.8L, 0.8L, 0.05L, 14, 18, 2},   // one value: 0.7 .. 0.9, 0.04 up to 0.05
        {1.0L, 46.0L, 10.0L, 0, 5, 0},    // 9 up to 10
    };
    for (const Case& c : cases) {
        const TLinearTicks t = ExponentTicks(c.Lo, c.Hi);
        EXPECT_NEAR(static_cast<double>(t.Step), static_cast<double>(c.Step), 1e-15) << static_cast<double>(c.Lo);
        EXPECT_EQ(t.First, c.First) << static_cast<double>(c.Lo);
        EXPECT_EQ(t.Last, c.Last) << static_cast<double>(c.Lo);
        EXPECT_EQ(t.Decimals, c.Decimals) << static_cast<double>(c.Lo);
    }
}

// Observer o1 in A and B, o2 only in B, o3 in A but not analysed; the model's exponents of A and B.
Study::TStudyResults TwoConditions() {
    Study::TStudyResults r;
    r.HasCondition = true;
    for (const char* name : {"A", "B"}) r.Conditions.emplace_back().Condition = name;
    const auto observer = [](const char* name, const char* condition, long double beta, bool analysed) {
        Study::TObserverResult o;
        o.Observer = name;
        o.Condition = condition;
        o.Outcome = analysed ? Study::TOutcome::Analysed : Study::TOutcome::Failed;
        o.Results.EstBeta = beta;
        return o;
    };
    r.Observers = {observer("o1", "A", 0.6L, true), observer("o3", "A", 0.9L, false), observer("o1", "B", 1.0L, true),
                   observer("o2", "B", 0.8L, true)};
    r.Mixed.Fitted = true;
    r.Mixed.Exponents = {{"A", 0.6L, 0.05L, 2.0L, 0.5L, 0.7L}, {"B", 0.9L, 0.05L, 2.0L, 0.8L, 1.0L}};
    return r;
}

TEST(ExponentsGraph, TakesEachAnalysedObserverPerConditionAndTheModelsExponents) {
    const TExponentsGraphData d = TExponentsGraphData::From(TwoConditions());
    EXPECT_EQ(d.Conditions, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(d.Observers.size(), 2u);
    EXPECT_EQ(d.Observers[0].Name, "o1");
    EXPECT_EQ(d.Observers[0].Beta, (std::vector<std::optional<long double>>{0.6L, 1.0L}));
    EXPECT_EQ(d.Observers[1].Name, "o2");
    EXPECT_EQ(d.Observers[1].Beta, (std::vector<std::optional<long double>>{std::nullopt, 0.8L}));
    ASSERT_EQ(d.Groups.size(), 2u);
    EXPECT_EQ(d.Groups[1]->Estimate, 0.9L);

    Study::TStudyResults notFitted = TwoConditions();
    notFitted.Mixed.Fitted = false;
    EXPECT_TRUE(TExponentsGraphData::From(notFitted).Groups.empty());
}

TEST(ExponentsGraph, DrawsTheMarksJoinsAndIntervalsWhereTheFramePutsThem) {
    Platform::TRecordingCanvas canvas;
    DrawExponents(canvas, 1000, 1000, TExponentsGraphData::From(TwoConditions()));
    // Values 0.5 .. 1.0: a step of 0.1 and ticks 0.5 .. 1.0 over y 880 .. 60 (164 pixels a
    // tick: 0.6 at 716, 0.8 at 388, 0.9 at 224); two conditions over x 100 .. 960 (430 each): middles 315 and 745,
    // observers 51.6 left of them (263.4 → 263, 693.4 → 693), the group 51.6 right (366.6 → 367, 796.6 → 797).
    EXPECT_TRUE(Has(canvas, "MoveTo(263,716)")) << "o1's join from A (0.6)";
    EXPECT_TRUE(Has(canvas, "LineTo(693,60)")) << "to B (1.0)";
    EXPECT_TRUE(Has(canvas, "Ellipse(690,385,697,392)")) << "o2 in B (0.8), radius 3";
    EXPECT_TRUE(Has(canvas, "Ellipse(361,710,374,723)")) << "the group exponent of A, radius 6";
    EXPECT_TRUE(Has(canvas, "MoveTo(797,388)")) << "B's interval from 0.8";
    EXPECT_TRUE(Has(canvas, "LineTo(797,60)")) << "to 1.0";
    for (const char* text : {"A", "B", "0.5", "1.0", "exponent Beta", "mixed model: group exponent, 95 % interval"}) {
        const bool found = std::any_of(canvas.Calls.begin(), canvas.Calls.end(), [&](const std::string& call) {
            return call.rfind("TextOut(", 0) == 0 && call.size() > std::string(text).size() + 1 &&
                   call.compare(call.size() - std::string(text).size() - 2, std::string::npos,
                                "," + std::string(text) + ")") == 0;
        });
        EXPECT_TRUE(found) << text;
    }
    // Nothing of o3, who was not analysed (0.9 in A would be at y 224 left of A).
    EXPECT_FALSE(Has(canvas, "Ellipse(260,221,267,228)"));
}

TEST(ExponentsGraph, NoAnalysedObserverIsNothingToDraw) {
    Study::TStudyResults r = TwoConditions();
    for (auto& o : r.Observers) o.Outcome = Study::TOutcome::Failed;
    const TExponentsGraphData d = TExponentsGraphData::From(r);
    EXPECT_FALSE(ExponentsToDraw(d));
    Platform::TRecordingCanvas canvas;
    EXPECT_THROW(DrawExponents(canvas, 100, 100, d), Platform::Exception);
}

}  // namespace
