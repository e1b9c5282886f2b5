// The graph: where the mapping puts the points, curves, texts and ticks, through a recording
// canvas, and the same drawing rendered into a real image.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "platform/Locale.h"
#include "platform/qt/QtCanvas.h"
#include "platform/widgets/RecordingCanvas.h"
#include "support/QtTestApp.h"
#include "ui/UDrawResults.h"
#include "ui/UMain.h"

namespace {

TGraphData SixPointResults() {
    TGraphData d;
    d.Stimulus = {10, 20, 40, 80, 160, 320};
    d.Rating = {2.0L, 2.6L, 4.1L, 6.3L, 9.8L, 15.2L};
    d.EstK = 0.463121583802L;
    d.EstBeta = 0.599786725417L;
    d.EstK1 = 0.294096729495L;
    d.EstBeta1 = 0.684174717095L;
    d.EstTheta1 = -5.97104291034L;
    d.PValue = 0.0439711969786L;
    return d;
}

std::vector<std::string> Draw(const TGraphData& d, int W, int H) {
    Platform::TRecordingCanvas canvas;
    DrawResults(canvas, W, H, d);
    return canvas.Calls;
}

bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The index of the first call that starts with `prefix` at or after `from`.
size_t Find(const std::vector<std::string>& calls, const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return calls.size();
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override { Platform::SetDecimalSeparator('.'); }
};

}  // namespace

// Two points at W = 1000, H = 800: x from 0 to MaxX spans columns 50 .. 920, y from 0 to
// MaxY rows 720 .. 80.
TGraphData TwoPoints(long double theta1) {
    TGraphData d;
    d.Stimulus = {100, 200};
    d.Rating = {1, 5};
    d.EstK = d.EstK1 = 1;
    d.EstBeta = d.EstBeta1 = 0.5L;
    d.EstTheta1 = theta1;
    return d;
}

TEST_F(Drawing, PointsLandWhereTheMappingPutsThem) {
    const auto calls = Draw(TwoPoints(-1), 1000, 800);
    EXPECT_TRUE(Has(calls, "Ellipse(918,78,922,82)"));    // (MaxX, MaxY) at 0.92 W, 0.1 H
    EXPECT_TRUE(Has(calls, "Ellipse(483,590,487,594)"));  // (MaxX / 2, 1) at 0.485 W, 720 − 128
}

TEST_F(Drawing, BackgroundAxesAndPointsComeFirstInTheirPens) {
    // W = 2000 so that the axis ends fall on whole pixels: 0.9635 W = 1927, 0.02 H = 16.
    const auto calls = Draw(TwoPoints(-1), 2000, 800);
    const std::vector<std::string> head(calls.begin(), calls.begin() + 12);
    EXPECT_EQ(head, (std::vector<std::string>{"SetPenColor(FFFFFF)", "SetBrushColor(FFFFFF)", "Rectangle(0,0,2000,800)",
                                              "SetPenWidth(2)", "SetPenColor(000000)", "MoveTo(100,720)",
                                              "LineTo(1927,720)", "MoveTo(100,720)", "LineTo(100,16)", "SetPenWidth(1)",
                                              "SetBrushColor(000000)", "Ellipse(968,590,972,594)"}));
}

TEST_F(Drawing, CurvesRunInAThousandStepsAndModelTwoStartsAtTheThreshold) {
    struct Case {
        const char* name;
        long double theta1;
        const char* start;
    } cases[] = {
        {"negative threshold: from the origin", -1, "MoveTo(50,720)"},
        {"threshold 20: on the x axis at 50 + 870·20/200 = 137", 20, "MoveTo(137,720)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto calls = Draw(TwoPoints(c.theta1), 1000, 800);
        const size_t model1 = Find(calls, "MoveTo", Find(calls, "Ellipse"));
        EXPECT_EQ(calls[model1], "MoveTo(50,720)");
        const size_t widen = Find(calls, "SetPenWidth(2)", model1);
        ASSERT_EQ(widen, model1 + 1001);  // 1000 segments of model 1, then the wide pen
        EXPECT_EQ(calls[widen + 1], c.start);
        EXPECT_EQ(calls[widen + 1001].rfind("LineTo", 0), 0u);
        // Both curves end at x = 1.02 MaxX = 204, column 50 + 870·204/200 = 937.4 → 937.
        EXPECT_EQ(calls[widen - 1].rfind("LineTo(937,", 0), 0u) << calls[widen - 1];
        EXPECT_EQ(calls[widen + 1001].rfind("LineTo(937,", 0), 0u) << calls[widen + 1001];
    }
}

TEST_F(Drawing, ResultLinesAndTickLabelsOfTheSixPointExample) {
    // W = 1000, H = 800, MaxX = 320, MaxY = 15.2: the texts start at column 50 + 87 = 137; the
    // rows are 720 − 640·1.05 = 48, 720 − 640·0.98 = 92.8 → 93 and 720 − 640·0.91 = 137.6 → 138.
    const auto calls = Draw(SixPointResults(), 1000, 800);
    const size_t texts = Find(calls, "SetFontHeight");
    ASSERT_LT(texts + 8, calls.size());
    const std::vector<std::string> got(calls.begin() + static_cast<long>(texts), calls.end());
    EXPECT_EQ(got, (std::vector<std::string>{
                       "SetFontHeight(32)", "SetBrushStyle(bsClear)", "TextOut(137,93,k  = 0.463   b  = 0.600)",
                       "TextOut(137,48,k1 = 0.294   b1 = 0.684   theta = -5.971)", "TextOut(137,138,p = 0.043971)",
                       "SetFontHeight(24)", "SetPenWidth(1)",
                       // Ticks 12 pixels long, labels 17 below the axis (0.5·24, 0.7·24 = 16.8),
                       // centred by half their width (8 pixels a character here).
                       "MoveTo(77,720)", "LineTo(77,732)", "TextOut(61,737,10.0)",  // 50 + 27.1875
                       "MoveTo(920,720)", "LineTo(920,732)", "TextOut(900,737,320.0)"}));
}

TEST_F(Drawing, LabelsFollowTheNotationsAndTheSeparator) {
    TGraphData d = TwoPoints(-1);
    d.Stimulus = {2, 200};
    d.PValue = 0.0000032L;
    auto calls = Draw(d, 1000, 800);
    EXPECT_NE(Find(calls, "TextOut(137,138,p = 3.2E-0006)"), calls.size());
    EXPECT_NE(Find(calls, "TextOut(", Find(calls, "SetFontHeight(24)")), calls.size());
    EXPECT_TRUE(Has(calls, "TextOut(47,737,2.0)"));  // 50 + 8.7 = 58.7 → 59, minus 12

    Platform::SetDecimalSeparator(',');
    calls = Draw(d, 1000, 800);
    Platform::SetDecimalSeparator('.');
    EXPECT_TRUE(Has(calls, "TextOut(47,737,2,0)"));
    EXPECT_NE(Find(calls, "TextOut(137,93,k  = 1,000   b  = 0,500)"), calls.size());
}

TEST_F(Drawing, AnOverflowEndsTheDrawingWhereItHappens) {
    TGraphData d = TwoPoints(-1);
    d.EstK = 1e4930L;  // the model-1 curve leaves the extended range at its first point
    Platform::TRecordingCanvas canvas;
    EXPECT_THROW(DrawResults(canvas, 1000, 800, d), Platform::EOverflow);
    ASSERT_FALSE(canvas.Calls.empty());
    EXPECT_EQ(canvas.Calls.back(), "MoveTo(50,720)");  // the points are drawn, the curve is not
    EXPECT_TRUE(Has(canvas.Calls, "Ellipse(918,78,922,82)"));
}

TEST_F(Drawing, RenderedImageHasBlackDotsOnWhite) {
    UiTest::App();
    const TGraphData d = SixPointResults();
    QImage image(1000, 800, QImage::Format_RGB32);
    {
        PlatformQt::TQPainterCanvas canvas(&image);
        DrawResults(canvas, 1000, 800, d);
    }
    for (size_t i = 0; i < d.Stimulus.size(); ++i) {
        // Centre of the dot of point i: column 50 + 870·S/320, row 720 − 640·R/15.2, rounded.
        const int px = static_cast<int>(std::lrint(50 + 870 * static_cast<double>(d.Stimulus[i]) / 320));
        const int py = static_cast<int>(std::lrint(720 - 640 * static_cast<double>(d.Rating[i]) / 15.2));
        EXPECT_EQ(image.pixel(px, py) & 0xFFFFFF, 0x000000u) << i;
    }
    EXPECT_EQ(image.pixel(999, 799) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(500, 760) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(GraphWindow, FirstActivationLaysOutAndDrawsOnceAndClosingEndsTheProgram) {
    TForm1 main;
    TFormLS form(SixPointResults(), &main);
    EXPECT_EQ(form.Caption(), "Least Squares Estimation");
    EXPECT_EQ(form.CloseButton.Left(), 184);
    EXPECT_EQ(form.Image1.Top(), 152);

    form.FormActivate();
    EXPECT_EQ(form.WindowState(), Platform::TWindowState::wsMaximized);
    EXPECT_EQ(form.CloseButton.Top(), 0);
    EXPECT_EQ(form.CloseButton.Left(), form.ClientWidth() - 75);
    EXPECT_EQ(form.Image1.Top(), 25);
    EXPECT_EQ(form.Image1.Width(), form.ClientWidth());
    EXPECT_EQ(form.Image1.Height(), form.ClientHeight() - 25);
    EXPECT_EQ(GraphActivated, 1);
    const auto drawn = form.Image1.Recording().Calls;
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[2], "Rectangle(0,0," + std::to_string(form.Image1.Width()) + "," +
                            std::to_string(form.Image1.Height()) + ")");

    form.FormActivate();  // later activations draw nothing
    EXPECT_EQ(form.Image1.Recording().Calls, drawn);

    form.CloseButtonClick();
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(main.Closed());
}
