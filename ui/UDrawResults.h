// The results graph window: at its first activation it maximises, lays out its close button and
// its image, and draws once into the image the axes, the data points, the curves of both models,
// three lines of results and two labelled marks on the x axis. Closing it ends the program.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Forms.h"
#include "platform/Image.h"

// What one drawing shows: the data set and the results of the calculation that created the
// window (a copy, so a later calculation never changes an earlier window).
struct TGraphData {
    std::vector<long double> Stimulus, Rating;  // points 1 .. NumData at indices 0 .. NumData−1
    long double EstK = 0, EstBeta = 0;
    long double EstK1 = 0, EstBeta1 = 0, EstTheta1 = 0;
    long double PValue = 0;

    // A copy of the analysis state's data set and results.
    static TGraphData FromAnalysis();
};

// Draws the graph of `data` on a canvas of W × H pixels (the image of the window, or an
// offscreen picture). A floating-point error ends the drawing where it happens; what was drawn
// stays.
void DrawResults(Platform::TCanvas& canvas, int W, int H, const TGraphData& data);

class TFormLS : public Platform::TForm {
public:
    // Loads the layout and keeps `data` for the drawing.
    explicit TFormLS(TGraphData data);

    Platform::TButton CloseButton;
    Platform::TImage Image1;

    void FormActivate();
    void FormClose();
    void CloseButtonClick();

    const TGraphData& Data() const { return data_; }
    bool Drawn() const { return drawn_; }

private:
    TGraphData data_;
    bool drawn_ = false;  // this window has drawn (at its first activation)
};

// The graph window most recently created by the calculate command.
extern TFormLS* FormLS;

// Set to 1 at the first activation of any graph window, never reset.
extern int GraphActivated;

// Creates a graph window for the current results and shows it modeless; the window lives
// until the program ends. Tests replace the way it is shown (ShowGraphWindow) to run without
// widgets.
void CreateAndShowGraphWindow();
extern std::function<void(TFormLS& form)> ShowGraphWindow;
