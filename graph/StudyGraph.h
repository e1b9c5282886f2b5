// The picture of a study on log-log axes: every observer's points in a light colour, the pooled
// geometric means as larger marks, the power function (thin line) and the threshold power
// function (thick line) fitted to them, one colour per condition, decade ticks with labels and a
// legend. Drawn on the toolkit-free canvas; the programs write it to PNG or SVG.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/Canvas.h"
#include "study/StudyAnalysis.h"

// What the picture of one condition shows.
struct TStudyGraphCondition {
    std::string Condition;
    // The observers' points (as fitted: normalised, or their geometric means).
    std::vector<long double> ObserverStimulus, ObserverRating;
    // The pooled geometric means.
    std::vector<long double> PooledStimulus, PooledRating;
    // The fits to the pooled means, drawn only when Fitted.
    bool Fitted = false;
    long double EstK = 0, EstBeta = 0, EstK1 = 0, EstBeta1 = 0, EstTheta1 = 0;
};

struct TStudyGraphData {
    bool HasCondition = false;
    std::vector<TStudyGraphCondition> Conditions;

    static TStudyGraphData From(const Study::TStudyResults& results);
};

// The colour of condition `index` (a palette that repeats), and its light form for observers.
Platform::TColor StudyConditionColor(std::size_t index);
Platform::TColor StudyLightColor(Platform::TColor color);

// The pixel nearest a coordinate (ties to even); raises Platform::EInvalidOp for one that is not
// finite or far off any picture.
int StudyPixel(long double v);

// The decades of a log axis covering [lo, hi] (both positive): the powers of ten from
// 10^first to 10^last, first < last.
void StudyDecades(long double lo, long double hi, int& first, int& last);

// The label of 10^exponent: plain decimals from 0.0001 to 10000 ("0.01", "1000"), "1e5" beyond.
std::string StudyDecadeLabel(int exponent);

// Whether the study has a positive point to draw; DrawStudy raises kNoPointsToDraw otherwise.
inline constexpr const char* kNoPointsToDraw = "the study has no positive points to draw";
bool StudyHasPointsToDraw(const TStudyGraphData& data);

// Draws the picture on a canvas of W × H pixels. Raises Platform::Exception when there is no
// positive point to draw.
void DrawStudy(Platform::TCanvas& canvas, int W, int H, const TStudyGraphData& data);
