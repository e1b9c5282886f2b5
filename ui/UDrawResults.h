// The results graph window: at its first activation it maximises, lays out its close button and
// its image, and draws the results once into the image (graph/DrawResults). Closing it ends the
// program.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "graph/DrawResults.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Image.h"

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
