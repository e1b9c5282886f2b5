/*
 * Reduces a study's results to one exponent per observer and condition plus the group exponents,
 * and draws them side by side. From does the reduction; DrawExponents then takes the range of the
 * values, ExponentTicks rounds it outward to whole steps, and a TFrame built from those ticks
 * turns a condition's index and an exponent into canvas coordinates. The drawing functions share
 * the canvas's pen, brush and font, so each sets what it needs before it draws. Their order
 * matters as well, because later shapes cover earlier ones: background, axes, observers, groups,
 * legend.
 */
#include "graph/ExponentsGraph.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "graph/StudyGraph.h"
#include "platform/Errors.h"

namespace {

using Platform::TCanvas;
using Platform::TColor;

// Layout, as fractions of the picture and in pixels (the study picture's frame).
constexpr long double kLeft = 0.10L, kRight = 0.96L, kTop = 0.06L, kBottom = 0.88L;
// The observers sit left of a condition's middle, the group exponent right of it, each this
// share of the condition's width away.
constexpr long double kObserverShift = 0.12L, kGroupShift = 0.12L;
constexpr int kTick = 6;
constexpr int kObserverRadius = 3, kGroupRadius = 6, kCapHalfWidth = 8;
constexpr int kIntervalPen = 2;
// Negative, so DrawLegend negates it for a row of 13 + 7 = 20 pixels. DrawAxes adds half of it to
// lift a label beside its tick: −13 / 2 truncates to −6, and one more makes 7 pixels.
constexpr int kFontHeight = -13;
// About this many intervals between ticks on the exponent's axis.
constexpr long double kTickIntervals = 5.0L;
// A range of one value is widened by this much each way.
constexpr long double kFlatRangeHalfWidth = 0.1L;
// Far above the rounding of a value divided by the step, far below a visible part of a step.
constexpr long double kTickSlack = 1e-9L;
constexpr TColor kAxisColor = 0x000000, kGridColor = 0xE0E0E0, kJoinColor = 0xB0B0B0;

// The plot area: the conditions side by side, the exponent from the first tick to the last.
class TFrame {
public:
    // Needs at least one condition and ticks.Last above ticks.First, since the slot width and Y
    // divide by them. ExponentTicks ensures the second.
    TFrame(int W, int H, std::size_t conditions, const TLinearTicks& ticks)
        : left_(W * kLeft),
          right_(W * kRight),
          top_(H * kTop),
          bottom_(H * kBottom),
          slot_((right_ - left_) / static_cast<long double>(conditions)),
          lo_(ticks.First * ticks.Step),
          hi_(ticks.Last * ticks.Step) {}

    // With W = 1000 and two conditions the area runs from 100 to 960 and a slot is 430 wide, so
    // the middles are 315 and 745. Around the first, observers stand at 263.4 and the group at
    // 366.6.
    long double Middle(std::size_t condition) const {
        return left_ + slot_ * (static_cast<long double>(condition) + 0.5L);
    }
    long double ObserverX(std::size_t condition) const { return Middle(condition) - slot_ * kObserverShift; }
    long double GroupX(std::size_t condition) const { return Middle(condition) + slot_ * kGroupShift; }
    // Canvas y grows downward, so the share of the range is subtracted from the bottom: the first
    // tick lands on bottom_, the last on top_.
    long double Y(long double beta) const { return bottom_ - (bottom_ - top_) * (beta - lo_) / (hi_ - lo_); }
    int Left() const { return StudyPixel(left_); }
    int Right() const { return StudyPixel(right_); }
    int Top() const { return StudyPixel(top_); }
    int Bottom() const { return StudyPixel(bottom_); }

private:
    // Members are initialised in this order, and slot_ is computed from left_ and right_, so those
    // two must stay ahead of it.
    long double left_, right_, top_, bottom_, slot_, lo_, hi_;
};

// The box is 2 · radius + 1 across, an odd number, which keeps the mark centred on its pixel: x =
// 100 with radius 3 gives 97 to 104, that is pixels 97 to 103 if the far edge is exclusive.
void Mark(TCanvas& c, long double px, long double py, int radius) {
    const int x = StudyPixel(px), y = StudyPixel(py);
    c.Ellipse(x - radius, y - radius, x + radius + 1, y + radius + 1);
}

// std::to_chars ignores the locale, so the decimal separator is a full stop everywhere. A label
// made up of nothing but zeros, point and sign loses its minus: the comparison yields 1 or 0,
// which serves as the start of the substring, so "-0.0" becomes "0.0".
std::string TickLabel(long double value, int decimals) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    std::string label(buffer, end);
    return label.find_first_not_of("-0.") == std::string::npos ? label.substr(label.front() == '-') : label;
}

// Every value the picture places: the observers' exponents and the group's estimates and ends.
template <typename F>
void ForEachValue(const TExponentsGraphData& data, F use) {
    for (const auto& o : data.Observers)
        for (const auto& beta : o.Beta)
            if (beta) use(*beta);
    for (const auto& g : data.Groups)
        if (g) {
            // The interval's ends count towards the range too, so a bar longer than the spread of
            // the observers still fits on the axis.
            use(g->Estimate);
            for (const Study::TOptional& end : {g->Low95, g->High95})
                if (end) use(*end);
        }
}

void DrawAxes(TCanvas& c, const TFrame& f, const TLinearTicks& ticks, const TExponentsGraphData& data) {
    // The frame at the end is a rectangle over the finished grid; with a filling brush it would
    // paint the grid lines out.
    c.SetBrushStyle(Platform::TBrushStyle::bsClear);
    c.SetFontHeight(kFontHeight);
    // Counting whole tick numbers and multiplying by the step keeps rounding errors from adding up
    // along the axis.
    for (long long i = ticks.First; i <= ticks.Last; ++i) {
        const long double value = static_cast<long double>(i) * ticks.Step;
        const int y = StudyPixel(f.Y(value));
        c.SetPenColor(kGridColor);
        c.MoveTo(f.Left(), y);
        c.LineTo(f.Right(), y);
        c.SetPenColor(kAxisColor);
        c.MoveTo(f.Left() - kTick, y);
        c.LineTo(f.Left(), y);
        const std::string label = TickLabel(value, ticks.Decimals);
        c.TextOut(f.Left() - kTick - 4 - c.TextWidth(label), y + kFontHeight / 2 - 1, label);
    }
    c.SetPenColor(kAxisColor);
    for (std::size_t i = 0; i < data.Conditions.size(); ++i) {
        const int x = StudyPixel(f.Middle(i));
        c.MoveTo(x, f.Bottom());
        c.LineTo(x, f.Bottom() + kTick);
        const std::string label = data.HasCondition ? data.Conditions[i] : "all observers";
        c.TextOut(x - c.TextWidth(label) / 2, f.Bottom() + kTick + 2, label);
    }
    c.Rectangle(f.Left(), f.Top(), f.Right() + 1, f.Bottom() + 1);
    const std::string xName = data.HasCondition ? "condition" : "", yName = "exponent Beta";
    if (!xName.empty()) c.TextOut((f.Left() + f.Right() - c.TextWidth(xName)) / 2, f.Bottom() + kTick + 22, xName);
    c.TextOut(4, f.Top() - 2 + kFontHeight, yName);
}

// Each observer's points, joined from one condition to the next where it has both.
void DrawObservers(TCanvas& c, const TFrame& f, const TExponentsGraphData& data) {
    // Two passes: the joining lines of all observers first, then the points, so that no line
    // crosses a point. A join needs both neighbours, so exponents 0.5, none, 0.6 give two points
    // and no line across the gap. Writing the bound as i + 1 < size also copes with an empty list,
    // where size − 1 would wrap round.
    c.SetPenWidth(1);
    c.SetPenColor(kJoinColor);
    for (const auto& o : data.Observers)
        for (std::size_t i = 0; i + 1 < o.Beta.size(); ++i)
            if (o.Beta[i] && o.Beta[i + 1]) {
                c.MoveTo(StudyPixel(f.ObserverX(i)), StudyPixel(f.Y(*o.Beta[i])));
                c.LineTo(StudyPixel(f.ObserverX(i + 1)), StudyPixel(f.Y(*o.Beta[i + 1])));
            }
    for (const auto& o : data.Observers)
        for (std::size_t i = 0; i < o.Beta.size(); ++i)
            if (o.Beta[i]) {
                const TColor light = StudyLightColor(StudyConditionColor(i));
                c.SetPenColor(light);
                c.SetBrushColor(light);
                Mark(c, f.ObserverX(i), f.Y(*o.Beta[i]), kObserverRadius);
            }
}

// The group exponent of each condition: its interval as a bar with caps, its estimate a mark.
void DrawGroups(TCanvas& c, const TFrame& f, const TExponentsGraphData& data) {
    // Groups is empty when the model was not fitted, and then nothing is drawn here.
    for (std::size_t i = 0; i < data.Groups.size(); ++i) {
        if (!data.Groups[i]) continue;
        const auto& g = *data.Groups[i];
        const int x = StudyPixel(f.GroupX(i));
        // An interval with only one known end is left out; the estimate is still marked. The bar
        // comes before the mark, which covers its middle.
        if (g.Low95 && g.High95) {
            const int low = StudyPixel(f.Y(*g.Low95)), high = StudyPixel(f.Y(*g.High95));
            c.SetPenColor(kAxisColor);
            c.SetPenWidth(kIntervalPen);
            c.MoveTo(x, low);
            c.LineTo(x, high);
            for (const int y : {low, high}) {
                c.MoveTo(x - kCapHalfWidth, y);
                c.LineTo(x + kCapHalfWidth, y);
            }
            // Back to the thin pen, or the mark's outline would take the bar's width.
            c.SetPenWidth(1);
        }
        c.SetPenColor(kAxisColor);
        c.SetBrushColor(StudyConditionColor(i));
        Mark(c, f.GroupX(i), f.Y(g.Estimate), kGroupRadius);
    }
}

void DrawLegend(TCanvas& c, const TFrame& f, const TExponentsGraphData& data) {
    const bool groups =
        std::any_of(data.Groups.begin(), data.Groups.end(), [](const auto& g) { return g.has_value(); });
    std::vector<std::string> names = {"observers' exponents (each observer joined)"};
    if (groups) names.push_back("mixed model: group exponent, 95 % interval");
    // Must precede the measuring below, as the text widths depend on the font height.
    c.SetFontHeight(kFontHeight);
    const int lineHeight = -kFontHeight + 7;
    int width = 0;
    for (const auto& n : names) width = std::max(width, c.TextWidth(n));
    // The box is width + 44 wide, so its right edge stays 10 pixels inside the frame whatever the
    // names measure.
    const int x = f.Right() - width - 54, y = f.Top() + 10;
    c.SetPenColor(kAxisColor);
    c.SetPenWidth(1);
    c.SetBrushColor(Platform::clWhite);
    c.Rectangle(x, y, x + width + 44, y + lineHeight * static_cast<int>(names.size()) + 8);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int ly = y + 4 + lineHeight * static_cast<int>(i), my = ly + lineHeight / 2 - 2;
        // Rows are told apart by index alone: row 0 is the observers' sample, a later one the
        // group's. A change in the order of names has to be made here too.
        if (i == 0) {
            c.SetPenColor(kJoinColor);
            c.MoveTo(x + 4, my);
            c.LineTo(x + 26, my);
            const TColor light = StudyLightColor(StudyConditionColor(0));
            c.SetPenColor(light);
            c.SetBrushColor(light);
            c.Ellipse(x + 15 - kObserverRadius, my - kObserverRadius, x + 16 + kObserverRadius,
                      my + kObserverRadius + 1);
        } else {
            c.SetPenColor(kAxisColor);
            c.SetBrushColor(StudyConditionColor(0));
            c.Ellipse(x + 15 - kGroupRadius, my - kGroupRadius, x + 16 + kGroupRadius, my + kGroupRadius + 1);
        }
        c.SetBrushStyle(Platform::TBrushStyle::bsClear);
        c.TextOut(x + 34, ly, names[i]);
    }
}

}  // namespace

// A condition's place in Conditions is its index everywhere else: in each observer's Beta, in
// Groups and in the frame's slots.
TExponentsGraphData TExponentsGraphData::From(const Study::TStudyResults& results) {
    TExponentsGraphData g;
    g.HasCondition = results.HasCondition;
    for (const Study::TConditionResult& c : results.Conditions) g.Conditions.push_back(c.Condition);
    const std::size_t count = g.Conditions.size();
    for (const Study::TObserverResult& o : results.Observers) {
        const auto condition = std::find(g.Conditions.begin(), g.Conditions.end(), o.Condition);
        // Results that were not analysed, name an unlisted condition or have an infinite or NaN
        // exponent are dropped, since one such exponent would spoil the range of the axis.
        if (!o.Analysed() || condition == g.Conditions.end() || !std::isfinite(o.Results.EstBeta)) continue;
        auto observer = std::find_if(g.Observers.begin(), g.Observers.end(),
                                     [&](const TObserver& seen) { return seen.Name == o.Observer; });
        // An observer seen for the first time gets a full row of empty slots, one per condition.
        // insert returns the new element's iterator, which stays good even if the vector has moved
        // its storage.
        if (observer == g.Observers.end())
            observer =
                g.Observers.insert(g.Observers.end(), {o.Observer, std::vector<std::optional<long double>>(count)});
        // A second result for the same observer and condition replaces the first.
        observer->Beta[static_cast<std::size_t>(condition - g.Conditions.begin())] = o.Results.EstBeta;
    }
    const Study::TMixedModel& m = results.Mixed;
    if (!m.Fitted) return g;
    g.Groups.resize(count);
    for (const Study::TGroupExponent& e : m.Exponents) {
        const auto condition = std::find(g.Conditions.begin(), g.Conditions.end(), e.Condition);
        if (condition != g.Conditions.end() && std::isfinite(e.Estimate))
            g.Groups[static_cast<std::size_t>(condition - g.Conditions.begin())] =
                TGroup{e.Estimate, e.Low95, e.High95};
    }
    return g;
}

// Group exponents do not count: data with those alone is treated as having nothing to draw.
bool ExponentsToDraw(const TExponentsGraphData& data) {
    return std::any_of(data.Observers.begin(), data.Observers.end(), [](const TExponentsGraphData::TObserver& o) {
        return std::any_of(o.Beta.begin(), o.Beta.end(), [](const auto& beta) { return beta.has_value(); });
    });
}

// For 0.42 to 0.93 the raw step is 0.102, its power of ten 0.1 and the ratio 1.02, so the step is
// 0.2; First = floor(2.1) = 2 and Last = ceil(4.65) = 5 put the ticks at 0.4 to 1.0.
TLinearTicks ExponentTicks(long double lo, long double hi) {
    // Equal ends would make the raw step 0, which has no logarithm. A lone 0.5 becomes 0.4 to 0.6
    // and gets a step of 0.05.
    if (!(hi > lo)) {
        lo -= kFlatRangeHalfWidth;
        hi += kFlatRangeHalfWidth;
    }
    // A step of 1, 2 or 5 times the power of ten below (hi − lo) / kTickIntervals, the first of
    // them at least that.
    const long double raw = (hi - lo) / kTickIntervals;
    const int power = static_cast<int>(std::floor(std::log10(raw)));
    const long double magnitude = std::pow(10.0L, static_cast<long double>(power));
    const long double ratio = raw / magnitude;
    const long double multiple = ratio <= 1.0L ? 1.0L : ratio <= 2.0L ? 2.0L : ratio <= 5.0L ? 5.0L : 10.0L;
    TLinearTicks ticks;
    ticks.Step = multiple * magnitude;
    // A value within kTickSlack of a step from a tick lies on it (0.6 / 0.05 rounds below 12).
    ticks.First = static_cast<long long>(std::floor(lo / ticks.Step + kTickSlack));
    ticks.Last = static_cast<long long>(std::ceil(hi / ticks.Step - kTickSlack));
    // Keeps at least one interval, because TFrame::Y divides by the distance between the outer
    // ticks.
    if (ticks.Last <= ticks.First) ticks.Last = ticks.First + 1;
    // A multiple of 10 moves the step up one power, so it needs one decimal fewer: a raw step of
    // 0.07 has power −2 but becomes 0.1, labelled with one decimal. Steps of 1 and more need none.
    ticks.Decimals = std::max(0, multiple == 10.0L ? -power - 1 : -power);
    return ticks;
}

void DrawExponents(TCanvas& c, int W, int H, const TExponentsGraphData& data) {
    // Raised before the canvas is touched. It also ensures that the loop below replaces both
    // infinite starting values.
    if (!ExponentsToDraw(data)) throw Platform::Exception(kNoExponentsToDraw);
    long double lo = HUGE_VALL, hi = -HUGE_VALL;
    ForEachValue(data, [&](long double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    });
    const TLinearTicks ticks = ExponentTicks(lo, hi);
    const TFrame f(W, H, data.Conditions.size(), ticks);

    c.SetPenColor(Platform::clWhite);
    c.SetBrushColor(Platform::clWhite);
    c.Rectangle(0, 0, W, H);
    DrawAxes(c, f, ticks, data);
    DrawObservers(c, f, data);
    DrawGroups(c, f, data);
    DrawLegend(c, f, data);
}
