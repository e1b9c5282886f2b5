// The drawing of one analysis's results on a canvas: the axes, the data points, the curves of
// both models, three lines of results and two labelled marks on the x axis. The graph window
// draws it into its image and the programs into picture files.
#pragma once

#include <vector>

#include "analysis/UAnalysis.h"
#include "platform/widgets/Canvas.h"

// What one drawing shows: the data set and the results of one calculation (a copy, so a later
// calculation never changes an earlier drawing).
struct TGraphData {
    std::vector<long double> Stimulus, Rating;  // points 1 .. NumData at indices 0 .. NumData−1
    long double EstK = 0, EstBeta = 0;
    long double EstK1 = 0, EstBeta1 = 0, EstTheta1 = 0;
    long double PValue = 0;

    // The data set and the results of an analysis.
    static TGraphData From(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results);
    // A copy of the analysis state's data set and results.
    static TGraphData FromAnalysis();
};

// Draws the graph of `data` on a canvas of W × H pixels (the image of the window, or an
// offscreen picture). A floating-point error ends the drawing where it happens; what was drawn
// stays.
void DrawResults(Platform::TCanvas& canvas, int W, int H, const TGraphData& data);
