// The results graph window: at its first activation it maximises, lays out its close button and
// its image, and draws the results once into the image (graph/DrawResults). Closing it closes the
// main window it was made for, which ends the program.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "graph/DrawResults.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Image.h"

class TFormLS : public Platform::TForm {
public:
    // Loads the layout and keeps `data` for the drawing; `mainForm` (may be null) is closed when
    // this window closes.
    TFormLS(TGraphData data, Platform::TForm* mainForm);

    Platform::TButton CloseButton;
    Platform::TImage Image1;

    void FormActivate();
    void FormClose();
    void CloseButtonClick();

    const TGraphData& Data() const { return data_; }
    bool Drawn() const { return drawn_; }

private:
    TGraphData data_;
    Platform::TForm* mainForm_;  // closed with this window
    bool drawn_ = false;         // this window has drawn (at its first activation)
};

// The graph window most recently created by the calculate command.
extern TFormLS* FormLS;

// Set to 1 at the first activation of any graph window, never reset.
extern int GraphActivated;

// Creates a graph window for the current results, owned by `mainForm`, and shows it modeless
// through ShowGraphWindow; the window lives until the program ends.
void CreateAndShowGraphWindow(Platform::TForm& mainForm);

// The way a graph window is shown: the desktop program hands in the Qt window's factory
// (ShowGraphWindowQt), tests their own; unset, nothing is shown.
extern std::function<void(TFormLS& form)> ShowGraphWindow;
