/*
 * Draws a study on two logarithmic axes: observers' points, pooled means and the fitted curves of
 * each condition. TStudyGraphData::From gathers the numbers; DrawStudy finds the ranges of the
 * positive stimuli and ratings, widens them to whole decades and builds a TFrame, through which
 * points, ticks and curves pass on their way to pixels. Only positive values have a place on such
 * axes, which explains most of the checks here. The pixel and colour functions are also used by
 * the exponents' picture, so a change to them shows in both.
 */
#include "graph/StudyGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/CheckedMath.h"
#include "platform/Errors.h"

namespace {

using Platform::TCanvas;
using Platform::TColor;

// Layout, as fractions of the picture and in pixels.
constexpr long double kLeft = 0.10L, kRight = 0.96L, kTop = 0.06L, kBottom = 0.88L;
constexpr int kTick = 6, kMinorTick = 3;
constexpr int kObserverRadius = 2, kPooledRadius = 5;
constexpr int kThinPen = 1, kThickPen = 3;
// Steps across the whole width, so a picture 1000 pixels wide gets a curve point about every 2
// pixels.
constexpr int kCurveSteps = 400;
constexpr int kFontHeight = -13;
// How much of the colour stays in its light form (the rest is white), in percent.
constexpr unsigned kLightShare = 35;
// Colour-blind-safe palette (Okabe and Ito).
constexpr TColor kPalette[] = {0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7, 0xE69F00, 0x56B4E9, 0x000000};
constexpr TColor kAxisColor = 0x000000, kGridColor = 0xE0E0E0;
// Far above the rounding of log10 of a power of ten, far below a visible part of a decade.
constexpr long double kDecadeSlack = 1e-12L;

// The quotient of two rounded logarithms can miss a whole number slightly even for an exact power
// of ten; StudyDecades allows for that with kDecadeSlack.
long double Log10(long double x) { return Platform::Ln(x) / Platform::Ln(10.0L); }

int Pixel(long double v) { return StudyPixel(v); }

// The plot area and the decades it shows.
class TFrame {
public:
    // Takes the exponents of the outer decades, not values. x1 must exceed x0 and y1 exceed y0, as
    // X and Y divide by the differences; StudyDecades sees to it.
    TFrame(int W, int H, int x0, int x1, int y0, int y1)
        : left_(W * kLeft),
          right_(W * kRight),
          top_(H * kTop),
          bottom_(H * kBottom),
          x0_(x0),
          x1_(x1),
          y0_(y0),
          y1_(y1) {}

    // Equal ratios take equal distances: with W = 1000 and decades 0 to 2, a stimulus of 10 lies
    // at 100 + 860 · 1 / 2 = 530. The argument must be positive.
    long double X(long double s) const { return left_ + (right_ - left_) * (Log10(s) - x0_) / (x1_ - x0_); }
    long double Y(long double r) const { return bottom_ - (bottom_ - top_) * (Log10(r) - y0_) / (y1_ - y0_); }
    // The half pixel of tolerance keeps a curve point that lies on the edge but was computed a
    // hair outside it.
    bool Inside(long double px, long double py) const {
        return px >= left_ - 0.5L && px <= right_ + 0.5L && py >= top_ - 0.5L && py <= bottom_ + 0.5L;
    }
    int Left() const { return Pixel(left_); }
    int Right() const { return Pixel(right_); }
    int Top() const { return Pixel(top_); }
    int Bottom() const { return Pixel(bottom_); }
    int X0() const { return x0_; }
    int X1() const { return x1_; }
    int Y0() const { return y0_; }
    int Y1() const { return y1_; }

private:
    long double left_, right_, top_, bottom_;
    int x0_, x1_, y0_, y1_;
};

void Mark(TCanvas& c, long double px, long double py, int radius) {
    const int x = Pixel(px), y = Pixel(py);
    c.Ellipse(x - radius, y - radius, x + radius + 1, y + radius + 1);
}

// The axes: frame, decade ticks and grid, minor ticks at 2 .. 9, labels and the axis names.
void DrawAxes(TCanvas& c, const TFrame& f) {
    // Without a clear brush the closing rectangle would fill the plot area and hide the grid.
    c.SetBrushStyle(Platform::TBrushStyle::bsClear);
    c.SetFontHeight(kFontHeight);
    // Both end decades get a tick and a label, as the frame starts and stops exactly on them.
    for (int e = f.X0(); e <= f.X1(); ++e) {
        const int x = Pixel(f.X(std::pow(10.0L, static_cast<long double>(e))));
        c.SetPenColor(kGridColor);
        c.MoveTo(x, f.Top());
        c.LineTo(x, f.Bottom());
        c.SetPenColor(kAxisColor);
        c.MoveTo(x, f.Bottom());
        c.LineTo(x, f.Bottom() + kTick);
        const std::string label = StudyDecadeLabel(e);
        c.TextOut(x - c.TextWidth(label) / 2, f.Bottom() + kTick + 2, label);
        // The last decade gets no minor ticks: 2 to 9 times its power would fall beyond the frame.
        for (int m = 2; m <= 9 && e < f.X1(); ++m) {
            const int xm = Pixel(f.X(m * std::pow(10.0L, static_cast<long double>(e))));
            c.MoveTo(xm, f.Bottom());
            c.LineTo(xm, f.Bottom() + kMinorTick);
        }
    }
    for (int e = f.Y0(); e <= f.Y1(); ++e) {
        const int y = Pixel(f.Y(std::pow(10.0L, static_cast<long double>(e))));
        c.SetPenColor(kGridColor);
        c.MoveTo(f.Left(), y);
        c.LineTo(f.Right(), y);
        c.SetPenColor(kAxisColor);
        c.MoveTo(f.Left() - kTick, y);
        c.LineTo(f.Left(), y);
        const std::string label = StudyDecadeLabel(e);
        c.TextOut(f.Left() - kTick - 4 - c.TextWidth(label), y + kFontHeight / 2 - 1, label);
        for (int m = 2; m <= 9 && e < f.Y1(); ++m) {
            const int ym = Pixel(f.Y(m * std::pow(10.0L, static_cast<long double>(e))));
            c.MoveTo(f.Left() - kMinorTick, ym);
            c.LineTo(f.Left(), ym);
        }
    }
    c.SetPenColor(kAxisColor);
    c.Rectangle(f.Left(), f.Top(), f.Right() + 1, f.Bottom() + 1);
    const std::string xName = "stimulus", yName = "rating";
    c.TextOut((f.Left() + f.Right() - c.TextWidth(xName)) / 2, f.Bottom() + kTick + 22, xName);
    c.TextOut(4, f.Top() - 2 + kFontHeight, yName);
}

// A curve R = k (S − theta)^Beta over the frame's stimuli above theta, broken where it leaves
// the frame.
void DrawCurve(TCanvas& c, const TFrame& f, long double k, long double beta, long double theta) {
    // True while the canvas's pen position is the curve's previous point. Each reason to skip a
    // point clears it, so the next good point starts a new piece with MoveTo and no line spans the
    // gap.
    bool drawing = false;
    for (int i = 0; i <= kCurveSteps; ++i) {
        // Steps are even in the exponent, hence evenly spaced on the axis. With decades 0 to 2 and
        // theta = 3, i = 95 gives S = 2.985 and is skipped; i = 96 gives 3.02, the first stimulus
        // above the threshold.
        const long double e = f.X0() + (f.X1() - f.X0()) * static_cast<long double>(i) / kCurveSteps;
        const long double s = std::pow(10.0L, e);
        const long double d = s - theta;
        // Written as a negation so that a NaN is skipped too. At or below theta the power function
        // has no point to show.
        if (!(d > 0.0L)) {
            drawing = false;
            continue;
        }
        const long double r = k * std::pow(d, beta);
        // A rating that overflowed, or shrank to zero, has no logarithm to place it by.
        if (!std::isfinite(r) || !(r > 0.0L)) {
            drawing = false;
            continue;
        }
        const long double px = f.X(s), py = f.Y(r);
        if (!f.Inside(px, py)) {
            drawing = false;
            continue;
        }
        if (drawing)
            c.LineTo(Pixel(px), Pixel(py));
        else
            c.MoveTo(Pixel(px), Pixel(py));
        drawing = true;
    }
}

// Only widens lo and hi, so one pair can collect several lists; the caller sets the starting
// values. Zero, negative and non-finite values are passed over.
void Range(const std::vector<long double>& values, long double& lo, long double& hi) {
    for (long double v : values)
        if (v > 0.0L && std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
}

void DrawLegend(TCanvas& c, const TFrame& f, const TStudyGraphData& data) {
    c.SetFontHeight(kFontHeight);
    const int lineHeight = -kFontHeight + 7;
    std::vector<std::string> names;
    // The order of the names decides the samples below: the conditions first, then light points,
    // thin line and thick line. Two conditions give five rows and a box 5 · 20 + 8 = 108 pixels
    // high.
    for (const auto& condition : data.Conditions)
        names.push_back(data.HasCondition ? "condition " + condition.Condition : "pooled geometric means");
    names.push_back("observers' points (light)");
    names.push_back("power function (thin)");
    names.push_back("threshold power function (thick)");
    int width = 0;
    for (const auto& n : names) width = std::max(width, c.TextWidth(n));
    const int x = f.Left() + 10, y = f.Top() + 10;
    const int boxW = width + 44, boxH = lineHeight * static_cast<int>(names.size()) + 8;
    c.SetPenColor(kAxisColor);
    c.SetPenWidth(1);
    c.SetBrushColor(Platform::clWhite);
    c.Rectangle(x, y, x + boxW, y + boxH);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int ly = y + 4 + lineHeight * static_cast<int>(i), my = ly + lineHeight / 2 - 2;
        const std::size_t conditions = data.Conditions.size();
        // The row number doubles as the condition's index, so the sample has the colour of that
        // condition's marks and curves.
        if (i < conditions) {
            const TColor color = StudyConditionColor(i);
            c.SetPenColor(color);
            c.SetBrushColor(color);
            c.Ellipse(x + 14 - kPooledRadius, my - kPooledRadius, x + 15 + kPooledRadius, my + kPooledRadius + 1);
        } else if (i == conditions) {
            const TColor light = StudyLightColor(StudyConditionColor(0));
            c.SetPenColor(light);
            c.SetBrushColor(light);
            c.Ellipse(x + 14 - kObserverRadius, my - kObserverRadius, x + 15 + kObserverRadius,
                      my + kObserverRadius + 1);
        } else {
            c.SetPenColor(kAxisColor);
            // These two rows repeat the pens with which DrawStudy draws the two models, and must
            // change along with them.
            c.SetPenWidth(i == conditions + 1 ? kThinPen : kThickPen);
            c.MoveTo(x + 4, my);
            c.LineTo(x + 26, my);
            c.SetPenWidth(1);
        }
        c.SetBrushStyle(Platform::TBrushStyle::bsClear);
        c.TextOut(x + 34, ly, names[i]);
    }
}

}  // namespace

TStudyGraphData TStudyGraphData::From(const Study::TStudyResults& results) {
    TStudyGraphData g;
    g.HasCondition = results.HasCondition;
    for (const Study::TConditionResult& c : results.Conditions) {
        TStudyGraphCondition gc;
        gc.Condition = c.Condition;
        for (const Study::TObserverResult& o : results.Observers) {
            // The test for Analysed() has to come first, as Fitted is dereferenced right after it.
            if (o.Condition != c.Condition || !o.Analysed()) continue;
            // Stimuli and ratings are appended in step from the same fit, so index j means the
            // same point in both lists; DrawStudy relies on that.
            gc.ObserverStimulus.insert(gc.ObserverStimulus.end(), o.Fitted->Stimulus.begin(), o.Fitted->Stimulus.end());
            gc.ObserverRating.insert(gc.ObserverRating.end(), o.Fitted->Rating.begin(), o.Fitted->Rating.end());
        }
        for (const Study::TPooledPoint& p : c.Pooled) {
            gc.PooledStimulus.push_back(p.Stimulus);
            gc.PooledRating.push_back(p.GeoMean);
        }
        // The estimates below are copied in any case; this flag tells DrawStudy whether to use
        // them.
        gc.Fitted = c.PooledAnalysed;
        const UAnalysis::TResults& r = c.PooledResults;
        gc.EstK = r.EstK;
        gc.EstBeta = r.EstBeta;
        gc.EstK1 = r.EstK1;
        gc.EstBeta1 = r.EstBeta1;
        gc.EstTheta1 = r.EstTheta1;
        g.Conditions.push_back(std::move(gc));
    }
    return g;
}

// Half the int range leaves callers room to add ticks, radii and text offsets, or to sum two edges
// for a centre, without overflow. The range test alone would let a NaN through, since both
// comparisons are false for it, so the Finite call must stay. In the default rounding mode ties go
// to even: 2.5 becomes 2.
int StudyPixel(long double v) {
    Platform::Finite(v);
    if (v > static_cast<long double>(INT_MAX / 2) || v < static_cast<long double>(INT_MIN / 2))
        throw Platform::EInvalidOp();
    return static_cast<int>(std::lrint(v));
}

// The palette has seven colours and starts again after them: index 7 looks like index 0.
TColor StudyConditionColor(std::size_t index) { return kPalette[index % std::size(kPalette)]; }

// Mixes each of the three bytes with white on its own. For 0x0072B2 the lowest byte, 178, gives
// (6230 + 16575 + 50) / 100 = 228, and the whole becomes 0xA6CEE4. Adding 50 rounds the integer
// division; a channel of 255 stays 255, so no byte spills into the next.
TColor StudyLightColor(TColor color) {
    TColor light = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned channel = (color >> shift) & 0xFFu;
        // channel · share + 255 · (1 − share), rounded.
        const unsigned mixed = (channel * kLightShare + 255u * (100u - kLightShare) + 50u) / 100u;
        light |= mixed << shift;
    }
    return light;
}

// Both limits must be positive. The range 3 to 250 has logarithms 0.48 and 2.40 and gives decades
// 0 to 3.
void StudyDecades(long double lo, long double hi, int& first, int& last) {
    // A power of ten is its own decade's end even when its logarithm rounds a little off.
    first = static_cast<int>(std::floor(Log10(lo) + kDecadeSlack));
    // Without the slack, a logarithm of 1000 rounded just above 3 would add an empty decade up to
    // 10000.
    last = static_cast<int>(std::ceil(Log10(hi) - kDecadeSlack));
    // If all values are 100, both ends are 2; the axis then runs from 100 to 1000, since a frame
    // without width cannot be divided by.
    if (last <= first) last = first + 1;
}

// Exponents −4 to 4 are written out, with −exponent − 1 zeros after the point for the negative
// ones: −3 gives 0.001. Beyond them the form is 1e5 or 1e-5.
std::string StudyDecadeLabel(int exponent) {
    if (exponent >= 0 && exponent <= 4) return "1" + std::string(static_cast<std::size_t>(exponent), '0');
    if (exponent < 0 && exponent >= -4) return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + "1";
    return "1e" + std::to_string(exponent);
}

namespace {

// The ranges of the positive stimuli and ratings of every condition.
void StudyRanges(const TStudyGraphData& data, long double& sLo, long double& sHi, long double& rLo, long double& rHi) {
    // Opposite extremes, so the first accepted value replaces both. An upper limit still at 0
    // afterwards means that no positive value was found.
    sLo = rLo = HUGE_VALL;
    sHi = rHi = 0.0L;
    for (const auto& g : data.Conditions) {
        Range(g.ObserverStimulus, sLo, sHi);
        Range(g.PooledStimulus, sLo, sHi);
        Range(g.ObserverRating, rLo, rHi);
        Range(g.PooledRating, rLo, rHi);
    }
}

}  // namespace

// Applies the same test as DrawStudy, so a caller can ask first and avoid the exception.
bool StudyHasPointsToDraw(const TStudyGraphData& data) {
    long double sLo, sHi, rLo, rHi;
    StudyRanges(data, sLo, sHi, rLo, rHi);
    return sHi > 0.0L && rHi > 0.0L;
}

void DrawStudy(TCanvas& c, int W, int H, const TStudyGraphData& data) {
    long double sLo, sHi, rLo, rHi;
    StudyRanges(data, sLo, sHi, rLo, rHi);
    // Raised before anything is painted, and before StudyDecades would take the logarithm of an
    // infinite or zero limit.
    if (!(sHi > 0.0L) || !(rHi > 0.0L)) throw Platform::Exception(kNoPointsToDraw);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    StudyDecades(sLo, sHi, x0, x1);
    StudyDecades(rLo, rHi, y0, y1);
    const TFrame f(W, H, x0, x1, y0, y1);

    c.SetPenColor(Platform::clWhite);
    c.SetBrushColor(Platform::clWhite);
    c.Rectangle(0, 0, W, H);
    DrawAxes(c, f);

    // The observers' points first, so that the pooled marks and curves stay on top.
    for (std::size_t i = 0; i < data.Conditions.size(); ++i) {
        const auto& g = data.Conditions[i];
        const TColor light = StudyLightColor(StudyConditionColor(i));
        c.SetPenColor(light);
        c.SetBrushColor(light);
        for (std::size_t j = 0; j < g.ObserverStimulus.size(); ++j)
            if (g.ObserverStimulus[j] > 0.0L && g.ObserverRating[j] > 0.0L)
                Mark(c, f.X(g.ObserverStimulus[j]), f.Y(g.ObserverRating[j]), kObserverRadius);
    }
    for (std::size_t i = 0; i < data.Conditions.size(); ++i) {
        const auto& g = data.Conditions[i];
        const TColor color = StudyConditionColor(i);
        // A condition whose pooled data was not analysed still shows its pooled marks, just
        // without curves.
        if (g.Fitted) {
            c.SetPenColor(color);
            c.SetPenWidth(kThinPen);
            // With a threshold of 0 the curve function reduces to the plain power function.
            DrawCurve(c, f, g.EstK, g.EstBeta, 0.0L);
            c.SetPenWidth(kThickPen);
            DrawCurve(c, f, g.EstK1, g.EstBeta1, g.EstTheta1);
            c.SetPenWidth(1);
        }
        // Marks follow the curves of their condition and lie over them; the dark outline sets them
        // off from lines of the same colour.
        c.SetPenColor(kAxisColor);
        c.SetBrushColor(color);
        for (std::size_t j = 0; j < g.PooledStimulus.size(); ++j)
            Mark(c, f.X(g.PooledStimulus[j]), f.Y(g.PooledRating[j]), kPooledRadius);
    }
    // Last, because its white box has to cover whatever lies beneath it.
    DrawLegend(c, f, data);
}
