// The canvas on Qt: a QPainter on any paint device (a QImage for the window, a QSvgGenerator
// for a vector file). The painter is begun by the constructor and ended by the destructor
// (or End()), so a whole drawing is one paint session.
//
// Pixel rules, as the canvas interface states them, made on QPainter:
// - pen widths are whole pixels, square caps, miter joins, no antialiasing;
// - Rectangle/Ellipse(x1, y1, x2, y2) cover the pixels x1..x2-1, y1..y2-1: the outline's
//   centre line is the box inset by half the pen width, the fill is the box's inside;
// - LineTo leaves out the last pixel of a one-pixel line (the segment is shortened by one
//   pixel along its major axis); wider lines are drawn to the end point, where the square cap
//   of the next segment covers the join;
// - text uses the window font's face (IPAPGothic, else the system sans) at the canvas's font
//   height, drawn in black with its cell's top-left at the given point.
#pragma once

#include <QFont>
#include <QPainter>

#include "platform/Canvas.h"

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
