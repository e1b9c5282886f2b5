// Picture files drawn through the canvas interface: a PNG (a QImage of the size asked for,
// white at first) or an SVG drawing, chosen by the file name's suffix. Needs Qt Gui and Svg
// only, and a QGuiApplication for the fonts.
#pragma once

#include <QString>
#include <functional>

#include "platform/widgets/Canvas.h"

namespace PlatformQt {

// Runs draw on a canvas of W × H pixels and writes the picture to `path` (.png or .svg, in any
// case). False with a message in `error` when the file cannot be written, the suffix is
// neither, or draw raises (its message).
bool SavePicture(const QString& path, int W, int H, const std::function<void(Platform::TCanvas&)>& draw,
                 QString& error);

}  // namespace PlatformQt
