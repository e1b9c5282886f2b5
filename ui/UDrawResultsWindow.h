// The Qt window of a graph form: its close button and its image at the form's places. The
// image can be saved as PNG or SVG from its context menu.
#pragma once

#include <QPushButton>

#include "platform/qt/QtForm.h"
#include "platform/qt/QtImage.h"
#include "ui/UDrawResults.h"

class TGraphWindow : public PlatformQt::TFormWindow {
public:
    explicit TGraphWindow(TFormLS& form);

    QPushButton* CloseButton;
    PlatformQt::TImageView* Image1;
};

// Shows `form` in a new modeless Qt window that lives until the program ends (nothing is
// shown when there is no QApplication).
void ShowGraphWindowQt(TFormLS& form);

// Renders the graph of `data` at W × H into a PNG or an SVG file, by the name's suffix; false
// with a message in `error` when the file cannot be written or the suffix is neither.
bool SaveGraphPicture(const TGraphData& data, int W, int H, const QString& path, QString& error);
