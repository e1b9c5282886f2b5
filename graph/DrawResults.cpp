#include "graph/DrawResults.h"

#include <climits>
#include <cmath>

#include "analysis/UNotation.h"
#include "platform/CheckedMath.h"

using Platform::Exp;
using Platform::Finite;
using Platform::Ln;

TGraphData TGraphData::From(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results) {
    TGraphData d;
    d.Stimulus = data.Stimulus;
    d.Rating = data.Rating;
    d.EstK = results.EstK;
    d.EstBeta = results.EstBeta;
    d.EstK1 = results.EstK1;
    d.EstBeta1 = results.EstBeta1;
    d.EstTheta1 = results.EstTheta1;
    d.PValue = results.PValue;
    return d;
}

TGraphData TGraphData::FromAnalysis() { return From(UAnalysis::AnalysisState.Data, UAnalysis::AnalysisState.Results); }

namespace {

// A real rounded to the nearest pixel, ties to even; a value beyond the integer range is an
// invalid operation, as the FPU's conversion would report it.
int Round(long double v) {
    Finite(v);
    if (v > static_cast<long double>(INT_MAX) || v < static_cast<long double>(INT_MIN)) throw Platform::EInvalidOp();
    return static_cast<int>(std::lrint(v));
}

// The drawing in progress: the image's size and the largest stimulus and rating.
class TDrawing {
public:
    TDrawing(Platform::TCanvas& canvas, int W, int H, long double MaxX, long double MaxY)
        : c_(canvas), W_(W), H_(H), MaxX_(MaxX), MaxY_(MaxY) {}

    // W × 0.05 + (W × 0.87) × x / MaxX.
    int MapX(long double x) const { return Round(W_ * 0.05L + Platform::Div(Finite((W_ * 0.87L) * x), MaxX_)); }
    // H × 0.9 − (H × 0.8) × y / MaxY.
    int MapY(long double y) const { return Round(H_ * 0.9L - Platform::Div(Finite((H_ * 0.8L) * y), MaxY_)); }

    // A dot in the box (px − 2, py − 2) .. (px + 2, py + 2).
    void PlotPoint(long double x, long double y) {
        const int px = MapX(x), py = MapY(y);
        c_.Ellipse(px - 2, py - 2, px + 2, py + 2);
    }

private:
    Platform::TCanvas& c_;
    long double W_, H_, MaxX_, MaxY_;
};

std::string F(long double v) { return UNotation::FixedDecimals(v, 9, 3); }
std::string G(long double v) { return UNotation::General(v, 5, 4); }

}  // namespace

void DrawResults(Platform::TCanvas& c, int W, int H, const TGraphData& d) {
    const int n = static_cast<int>(d.Stimulus.size());
    if (n == 0) return;

    // White background.
    c.SetPenColor(Platform::clWhite);
    c.SetBrushColor(Platform::clWhite);
    c.Rectangle(0, 0, W, H);

    long double MaxY = d.Rating[0];
    for (int i = 1; i < n; ++i)
        if (d.Rating[i] > MaxY) MaxY = d.Rating[i];
    long double MaxX = d.Stimulus[0];
    for (int i = 1; i < n; ++i)
        if (d.Stimulus[i] > MaxX) MaxX = d.Stimulus[i];
    TDrawing g(c, W, H, MaxX, MaxY);

    // Axes.
    c.SetPenWidth(2);
    c.SetPenColor(Platform::clBlack);
    c.MoveTo(g.MapX(0), g.MapY(0));
    c.LineTo(g.MapX(Finite(1.05L * MaxX)), g.MapY(0));
    c.MoveTo(g.MapX(0), g.MapY(0));
    c.LineTo(g.MapX(0), g.MapY(Finite(1.1L * MaxY)));

    // Data points: filled black dots.
    c.SetPenWidth(1);
    c.SetBrushColor(Platform::clBlack);
    for (int i = 0; i < n; ++i) g.PlotPoint(d.Stimulus[i], d.Rating[i]);

    // Model 1 from the origin to 1.02 MaxX in 1000 steps: y = k·exp(Beta·ln x).
    c.MoveTo(g.MapX(0), g.MapY(0));
    for (int i = 1; i <= 1000; ++i) {
        const long double x = Finite((MaxX * 1.02L) * i) / 1000.0L;
        const long double y = Finite(d.EstK * Exp(d.EstBeta * Ln(x)));
        c.LineTo(g.MapX(x), g.MapY(y));
    }

    // Model 2 from the threshold (or the origin when it is negative): y = k1·exp(Beta1·ln(x − theta1)).
    c.SetPenWidth(2);
    const long double s = d.EstTheta1 >= 0.0L ? d.EstTheta1 : 0.0L;
    c.MoveTo(g.MapX(s), g.MapY(0));
    for (int i = 1; i <= 1000; ++i) {
        const long double x = Finite(Finite((Finite(1.02L * MaxX) - s) * i) / 1000.0L + s);
        const long double y = Finite(d.EstK1 * Exp(d.EstBeta1 * Ln(x - d.EstTheta1)));
        c.LineTo(g.MapX(x), g.MapY(y));
    }

    // The results: model 2 highest, model 1 below it, the p-value lowest.
    c.SetFontHeight(Round(0.04L * H));
    c.SetBrushStyle(Platform::TBrushStyle::bsClear);
    const int left = g.MapX(MaxX / 10.0L);
    c.TextOut(left, g.MapY(0.98L * MaxY), "k  = " + F(d.EstK) + "   b  = " + F(d.EstBeta));
    c.TextOut(left, g.MapY(Finite(1.05L * MaxY)),
              "k1 = " + F(d.EstK1) + "   b1 = " + F(d.EstBeta1) + "   theta = " + F(d.EstTheta1));
    c.TextOut(left, g.MapY(0.91L * MaxY), "p = " + G(d.PValue));

    long double MinX = d.Stimulus[0];
    for (int i = 1; i < n; ++i)
        if (d.Stimulus[i] < MinX) MinX = d.Stimulus[i];

    // Ticks under the smallest and the largest stimulus, each labelled with one decimal.
    c.SetFontHeight(Round(0.03L * H));
    c.SetPenWidth(1);
    const int h = c.FontHeight();
    for (const long double v : {MinX, MaxX}) {
        c.MoveTo(g.MapX(v), g.MapY(0));
        c.LineTo(g.MapX(v), g.MapY(0) + Round(0.5L * h));
        const std::string t = UNotation::FixedDecimals(v, 9, 1);
        c.TextOut(g.MapX(v) - c.TextWidth(t) / 2, g.MapY(0) + Round(0.7L * h), t);
    }
}
