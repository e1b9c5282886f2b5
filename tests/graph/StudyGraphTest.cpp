// The study's picture on a recording canvas: the decades of the log axes and their labels, the
// light colours of the observers' points, and the pooled marks where the log-log mapping puts
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graph/StudyGraph.h"
#include "platform/Errors.h"
#include "platform/widgets/RecordingCanvas.h"

namespace {

TEST(StudyGraph, DecadesCoverTheRangeAndPowersOfTenEndThem) {
    struct Case {
        long double Lo, Hi;
        int First, Last;
    };
    const Case cases[] = {
        {10.0L, 640.0L, 1, 3},  {1.0L, 10.0L, 0, 1},  {0.03L, 0.5L, -2, 0},  {5.0L, 5.0L, 0, 1},
        {100.0L, 100.0L, 2, 3}, {1e-3L, 1e3L, -3, 3}, {2.0L, 1000.0L, 0, 3}, {0.1L, 0.1L, -1, 0},
    };
    for (const Case& c : cases) {
        int first = 0, last = 0;
        StudyDecades(c.Lo, c.Hi, first, last);
        EXPECT_EQ(first, c.First) << static_cast<double>(c.Lo);
        EXPECT_EQ(last, c.Last) << static_cast<double>(c.Hi);
    }
}

TEST(StudyGraph, DecadeLabelsArePlainDecimalsNearOneAndPowersBeyond) {
    const std::pair<int, const char*> cases[] = {{0, "1"},    {1, "10"},      {4, "10000"}, {5, "1e5"},
                                                 {-1, "0.1"}, {-4, "0.0001"}, {-5, "1e-5"}, {12, "1e12"}};
    for (const auto& [exponent, label] : cases) EXPECT_EQ(StudyDecadeLabel(exponent), label) << exponent;
}

TEST(StudyGraph, LightColoursKeepAThirdOfTheColour) {
    // Each channel c becomes (35 c + 65 · 255 + 50) / 100, rounded down: 0x00 → 0xA6,
    // 0x72 → 0xCE, 0xB2 → 0xE4; white stays white.
    EXPECT_EQ(StudyLightColor(0x0072B2), 0xA6CEE4u);
    EXPECT_EQ(StudyLightColor(0xFFFFFF), 0xFFFFFFu);
    EXPECT_NE(StudyConditionColor(0), StudyConditionColor(1));
}

TEST(StudyGraph, PooledMarksSitWhereTheLogLogAxesPutThem) {
    TStudyGraphData data;
    data.HasCondition = true;
    TStudyGraphCondition c;
    c.Condition = "A";
    c.PooledStimulus = {10.0L, 100.0L};
    c.PooledRating = {10.0L, 100.0L};
    c.ObserverStimulus = {10.0L, 100.0L};
    c.ObserverRating = {20.0L, 50.0L};
    data.Conditions.push_back(c);
    Platform::TRecordingCanvas canvas;
    DrawStudy(canvas, 1000, 1000, data);
    const auto has = [&](const std::string& call) {
        return std::find(canvas.Calls.begin(), canvas.Calls.end(), call) != canvas.Calls.end();
    };
    // Decades 10 .. 100 on both axes over the plot area x 100 .. 960, y 880 .. 60: (10, 10)
    // is the lower left corner and (100, 100) the upper right one; the marks have radius 5.
    EXPECT_TRUE(has("Ellipse(95,875,106,886)"));
    EXPECT_TRUE(has("Ellipse(955,55,966,66)"));
    for (const char* text : {"10", "100", "stimulus", "rating", "condition A"}) {
        const bool found = std::any_of(canvas.Calls.begin(), canvas.Calls.end(), [&](const std::string& call) {
            return call.rfind("TextOut(", 0) == 0 && call.size() > std::string(text).size() + 1 &&
                   call.compare(call.size() - std::string(text).size() - 1, std::string::npos,
                                std::string(text) + ")") == 0 &&
                   call[call.size() - std::string(text).size() - 2] == ',';
        });
        EXPECT_TRUE(found) << text;
    }
}

TEST(StudyGraph, NothingToDrawIsAnError) {
    Platform::TRecordingCanvas canvas;
    EXPECT_THROW(DrawStudy(canvas, 100, 100, TStudyGraphData{}), Platform::Exception);
}

}  // namespace
