// The picture of a study's exponents: per condition (side by side, in the study's order) each
// analysed observer's exponent Beta as a point, an observer's points joined across conditions,
// and beside them the mixed model's group exponent of the condition with its 95 % interval.
// Drawn on the toolkit-free canvas; the programs write it to PNG or SVG.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/Canvas.h"
#include "study/StudyAnalysis.h"

struct TExponentsGraphData {
    bool HasCondition = false;
    std::vector<std::string> Conditions;
    // An observer's exponents, one per condition (none where it was not analysed in it).
    struct TObserver {
        std::string Name;
        std::vector<std::optional<long double>> Beta;
    };
    std::vector<TObserver> Observers;  // in the order they first appear
    // The mixed model's exponent of each condition; none when the model was not fitted.
    struct TGroup {
        long double Estimate = 0;
        Study::TOptional Low95, High95;
    };
    std::vector<std::optional<TGroup>> Groups;  // empty, or one per condition

    static TExponentsGraphData From(const Study::TStudyResults& results);
};

// Whether there is an exponent to draw; DrawExponents raises kNoExponentsToDraw otherwise.
inline constexpr const char* kNoExponentsToDraw = "the study has no observer's exponent to draw";
bool ExponentsToDraw(const TExponentsGraphData& data);

// The ticks of a linear axis covering [lo, hi]: a step of 1, 2 or 5 times a power of ten giving
// about five intervals, ticks at First · Step to Last · Step around the range, and the decimals
// their labels need. A range of one value is widened by 0.1 each way.
struct TLinearTicks {
    long double Step = 1;
    long long First = 0, Last = 1;
    int Decimals = 0;
};
TLinearTicks ExponentTicks(long double lo, long double hi);

// Draws the picture on a canvas of W × H pixels. Raises Platform::Exception when there is no
// exponent to draw.
void DrawExponents(Platform::TCanvas& canvas, int W, int H, const TExponentsGraphData& data);
