#include "platform/qt/QtCanvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/qt/QtText.h"

namespace PlatformQt {

namespace {

QColor ToQColor(Platform::TColor c) { return QColor(int((c >> 16) & 0xFFu), int((c >> 8) & 0xFFu), int(c & 0xFFu)); }

}  // namespace

QFont TQPainterCanvas::FontForHeight(int height) {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setStyleHint(QFont::SansSerif);
    if (height < 0) {
        // Negative: the character height, which is Qt's pixel size.
        font.setPixelSize(-height);
    } else if (height > 0) {
        // Positive: the character cell (ascent + descent); scale by the face's cell-to-em ratio.
        QFont probe = font;
        probe.setPixelSize(100);
        const long double cellPerEm = QFontMetricsF(probe).height() / 100.0L;
        font.setPixelSize(std::max(1L, std::lrint(height / cellPerEm)));
    }
    return font;
}

TQPainterCanvas::TQPainterCanvas(QPaintDevice* device) : font_(FontForHeight(FontHeight())) {
    painter_.begin(device);
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

TQPainterCanvas::~TQPainterCanvas() { End(); }

void TQPainterCanvas::End() {
    if (painter_.isActive()) painter_.end();
}

void TQPainterCanvas::SetFontHeight(int height) {
    TCanvas::SetFontHeight(height);
    font_ = FontForHeight(height);
}

void TQPainterCanvas::PreparePen() {
    QPen pen(ToQColor(PenColor()));
    pen.setWidth(PenWidth());
    // One pixel: square caps draw both end pixels (LineTo has shortened the line already).
    // Wider: round caps and joins.
    pen.setCapStyle(PenWidth() == 1 ? Qt::SquareCap : Qt::RoundCap);
    pen.setJoinStyle(PenWidth() == 1 ? Qt::MiterJoin : Qt::RoundJoin);
    painter_.setPen(pen);
}

void TQPainterCanvas::PrepareBrush() {
    if (BrushStyle() == Platform::TBrushStyle::bsClear)
        painter_.setBrush(Qt::NoBrush);
    else
        painter_.setBrush(ToQColor(BrushColor()));
}

void TQPainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    if (BrushStyle() == Platform::TBrushStyle::bsSolid)
        painter_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(BrushColor()));
    // The outline lies inside the box: PenWidth nested one-pixel frames.
    QPen pen(ToQColor(PenColor()));
    pen.setWidth(1);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    for (int i = 0; i < PenWidth() && x1 + i <= x2 - 1 - i && y1 + i <= y2 - 1 - i; ++i)
        painter_.drawRect(QRect(x1 + i, y1 + i, x2 - x1 - 1 - 2 * i, y2 - y1 - 1 - 2 * i));
}

void TQPainterCanvas::LineTo(int x, int y) {
    PreparePen();
    const int x0 = PenX(), y0 = PenY();
    if (PenWidth() == 1) {
        // Leave out the last pixel: end one step short along the major axis, then draw with
        // both end pixels included.
        const int n = std::max(std::abs(x - x0), std::abs(y - y0));
        if (n > 1) {
            const long double f = static_cast<long double>(n - 1) / n;
            painter_.drawLine(x0, y0, x0 + int(std::lrint((x - x0) * f)), y0 + int(std::lrint((y - y0) * f)));
        } else if (n == 1) {
            painter_.drawPoint(x0, y0);
        }
    } else {
        painter_.drawLine(x0, y0, x, y);
    }
    MoveTo(x, y);
}

void TQPainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    PreparePen();
    PrepareBrush();
    painter_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TQPainterCanvas::TextOut(int x, int y, const std::string& text) {
    const QString s = ToQ(text);
    const QFontMetrics metrics(font_);
    if (BrushStyle() == Platform::TBrushStyle::bsSolid)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), ToQColor(BrushColor()));
    painter_.setFont(font_);
    painter_.setPen(QColor(Qt::black));
    painter_.drawText(x, y + metrics.ascent(), s);
}

int TQPainterCanvas::TextWidth(const std::string& text) { return QFontMetrics(font_).horizontalAdvance(ToQ(text)); }

}  // namespace PlatformQt
