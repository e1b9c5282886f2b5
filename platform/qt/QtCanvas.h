// The canvas on Qt: a QPainter on any paint device (a QImage for the window, a QSvgGenerator
// for a vector file). The painter is begun by the constructor and ended by the destructor
// (or End()), so a whole drawing is one paint session.
//
// Pixel rules, as the canvas interface states them, made on QPainter:
// - no antialiasing of lines and shapes; pen widths are whole pixels;
// - Rectangle/Ellipse(x1, y1, x2, y2) cover the pixels x1..x2-1, y1..y2-1; a rectangle's
//   outline lies inside that box (PenWidth nested one-pixel frames), the fill is the box;
// - a one-pixel line leaves out its last pixel (it ends one step short along its major
//   axis); wider lines have round caps and joins, as the platform's geometric pens have;
// - text uses the window font's face (IPAPGothic, else the system sans) at the canvas's font
//   height, drawn in black with its cell's top-left at the given point.
#pragma once

#include <QFont>
#include <QPainter>

#include "platform/widgets/Canvas.h"

class QPaintDevice;

namespace PlatformQt {

class TQPainterCanvas : public Platform::TCanvas {
public:
    explicit TQPainterCanvas(QPaintDevice* device);
    ~TQPainterCanvas() override;
    TQPainterCanvas(const TQPainterCanvas&) = delete;
    TQPainterCanvas& operator=(const TQPainterCanvas&) = delete;

    // Ends the paint session early (the destructor does it otherwise).
    void End();
    // False when the painter could not begin on the device (for example an unwritable file).
    bool Active() const { return painter_.isActive(); }

    void SetFontHeight(int height) override;

    void Rectangle(int x1, int y1, int x2, int y2) override;
    void LineTo(int x, int y) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;

    // The QFont that a font height gives (exposed for tests and for the window font).
    static QFont FontForHeight(int height);

private:
    void PreparePen();
    void PrepareBrush();
    QPainter painter_;
    QFont font_;
};

}  // namespace PlatformQt
