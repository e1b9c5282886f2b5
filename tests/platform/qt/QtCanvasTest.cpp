// The QPainter canvas on a QImage and on an SVG generator: the pixel rules of rectangles,
// lines and ellipses (right and bottom edges excluded, last pixel of a line left out), the
// clear brush, text placement and the font heights; and the image control that holds one.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QSvgGenerator>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtImage.h"
#include "support/QtTestApp.h"

namespace {

using Platform::clBlack;
using Platform::clWhite;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kGrey = 0xFF808080;

class QtCanvas : public ::testing::Test {
protected:
    QtCanvas() : image(40, 40, QImage::Format_RGB32) {
        UiTest::App();
        image.fill(kWhite);
    }
    QRgb At(int x, int y) const { return image.pixel(x, y); }
    QImage image;
};

TEST_F(QtCanvas, RectangleCoversTheBoxWithoutItsRightAndBottomEdges) {
    {
        PlatformQt::TQPainterCanvas canvas(&image);
        canvas.SetPenColor(clBlack);
        canvas.SetBrushColor(clWhite);
        canvas.Rectangle(2, 2, 8, 6);
    }
    EXPECT_EQ(At(2, 2), kBlack);  // top-left corner
    EXPECT_EQ(At(7, 5), kBlack);  // x2 - 1, y2 - 1: the last pixels of the box
    EXPECT_EQ(At(8, 5), kWhite);  // x2 excluded
    EXPECT_EQ(At(7, 6), kWhite);  // y2 excluded
    EXPECT_EQ(At(4, 4), kWhite);  // filled with the white brush
}

TEST_F(QtCanvas, WhiteBackgroundRectangleCoversTheWholeImage) {
    image.fill(kGrey);
    {
        PlatformQt::TQPainterCanvas canvas(&image);
        canvas.SetPenColor(clWhite);
        canvas.SetBrushColor(clWhite);
        canvas.Rectangle(0, 0, image.width(), image.height());
    }
    for (QPoint p : {QPoint(0, 0), QPoint(39, 39), QPoint(20, 20), QPoint(39, 0)}) EXPECT_EQ(At(p.x(), p.y()), kWhite);
}

TEST_F(QtCanvas, WidePenOutlineStaysInsideTheBox) {
    {
        PlatformQt::TQPainterCanvas canvas(&image);
        canvas.SetPenWidth(2);
        canvas.SetBrushStyle(Platform::TBrushStyle::bsClear);
        canvas.Rectangle(10, 10, 20, 20);
    }
    EXPECT_EQ(At(10, 10), kBlack);
    EXPECT_EQ(At(11, 11), kBlack);
    EXPECT_EQ(At(12, 12), kWhite);  // clear brush: the inside is left alone
    EXPECT_EQ(At(19, 19), kBlack);
    EXPECT_EQ(At(20, 20), kWhite);
    EXPECT_EQ(At(9, 9), kWhite);
}

TEST_F(QtCanvas, OnePixelLineLeavesOutItsLastPixel) {
    struct Case {
        QPoint from, to;
        QPoint lastDrawn, leftOut;
    } const kCases[] = {
        {{1, 10}, {8, 10}, {7, 10}, {8, 10}},      // to the right
        {{30, 1}, {30, 9}, {30, 8}, {30, 9}},      // down
        {{20, 30}, {12, 30}, {13, 30}, {12, 30}},  // to the left
        {{2, 20}, {7, 25}, {6, 24}, {7, 25}},      // diagonal
        {{10, 2}, {5, 7}, {6, 6}, {5, 7}},         // diagonal, down to the left
    };
    for (const Case& c : kCases) {
        image.fill(kWhite);
        PlatformQt::TQPainterCanvas canvas(&image);
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
        canvas.End();
        EXPECT_EQ(canvas.PenX(), c.to.x());
        EXPECT_EQ(canvas.PenY(), c.to.y());
        EXPECT_EQ(At(c.from.x(), c.from.y()), kBlack);
        EXPECT_EQ(At(c.lastDrawn.x(), c.lastDrawn.y()), kBlack);
        EXPECT_EQ(At(c.leftOut.x(), c.leftOut.y()), kWhite);
    }
}

TEST_F(QtCanvas, EllipseIsFilledInsideItsBoundingBox) {
    {
        PlatformQt::TQPainterCanvas canvas(&image);
        canvas.SetBrushColor(clBlack);
        canvas.Ellipse(18, 18, 23, 23);  // a data point: (px - 2, py - 2) to (px + 2, py + 2) widened
    }
    EXPECT_EQ(At(20, 20), kBlack);  // centre
    EXPECT_EQ(At(18, 20), kBlack);  // left edge of the box
    EXPECT_EQ(At(23, 20), kWhite);  // x2 excluded
    EXPECT_EQ(At(18, 18), kWhite);  // the box's corner lies outside the ellipse
}

TEST_F(QtCanvas, TextWithClearBrushLeavesTheBackground) {
    image = QImage(200, 60, QImage::Format_RGB32);
    image.fill(kGrey);
    int width = 0;
    {
        PlatformQt::TQPainterCanvas canvas(&image);
        canvas.SetFontHeight(24);
        canvas.SetBrushStyle(Platform::TBrushStyle::bsClear);
        width = canvas.TextWidth("k  = 1.000");
        canvas.TextOut(10, 20, "k  = 1.000");
    }
    EXPECT_GT(width, 40);
    bool black = false, white = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            black |= p == kBlack;
            white |= p == kWhite;
            if (p != kGrey) {  // ink only inside the text's cell
                EXPECT_GE(x, 10);
                EXPECT_LE(x, 10 + width);
                EXPECT_GE(y, 20);
                EXPECT_LT(y, 20 + 24 + 1);
            }
        }
    EXPECT_TRUE(black);   // the text is black
    EXPECT_FALSE(white);  // no background box
}

TEST_F(QtCanvas, TextWithSolidBrushFillsItsCell) {
    image.fill(kGrey);
    {
        PlatformQt::TQPainterCanvas canvas(&image);
        canvas.SetFontHeight(12);
        canvas.SetBrushColor(clWhite);
        canvas.TextOut(2, 2, "|");
    }
    EXPECT_EQ(At(2, 2), kWhite);  // the cell's top-left corner is the brush colour
}

TEST_F(QtCanvas, FontHeightsGiveCellOrCharacterHeight) {
    for (int cell : {12, 16, 24, 31}) {
        const QFontMetrics m(PlatformQt::TQPainterCanvas::FontForHeight(cell));
        EXPECT_NEAR(m.height(), cell, 1) << cell;  // positive: the cell height
    }
    EXPECT_EQ(PlatformQt::TQPainterCanvas::FontForHeight(-12).pixelSize(), 12);  // negative: character height
}

TEST(QtCanvasOnSvg, DrawsAVectorFileInOnePaintSession) {
    UiTest::App();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(100, 80));
    {
        PlatformQt::TQPainterCanvas canvas(&svg);
        canvas.SetPenWidth(2);
        canvas.MoveTo(5, 72);
        canvas.LineTo(95, 72);
        canvas.SetFontHeight(12);
        canvas.SetBrushStyle(Platform::TBrushStyle::bsClear);
        canvas.TextOut(10, 10, "p = 3.2E-0006");
    }
    const QByteArray text = buffer.data();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("</svg>"));  // the session was ended once, at the end
    EXPECT_EQ(text.count("</svg>"), 1);
    EXPECT_TRUE(text.contains("p = 3.2E-0006"));
}

}  // namespace

// The image control: recorded without a view; with a view, a white bitmap of the control's
// size made at the first use of the canvas and kept as it is when the control changes size.
namespace {

TEST(ImageControl, DrawingWithoutAViewIsRecorded) {
    Platform::TImage image;
    image.SetBounds(0, 25, 300, 200);
    image.Canvas().Rectangle(0, 0, 300, 200);
    EXPECT_EQ(image.Recording().Calls, std::vector<std::string>{"Rectangle(0,0,300,200)"});
}

TEST(ImageControl, ViewMakesTheBitmapAtFirstUseAndKeepsIt) {
    UiTest::App();
    QWidget window;
    Platform::TImage image;
    image.SetBounds(24, 152, 105, 105);
    PlatformQt::TImageView view(image, &window);
    EXPECT_EQ(view.geometry(), QRect(24, 152, 105, 105));
    EXPECT_TRUE(view.Bitmap().isNull());
    image.SetBounds(0, 25, 60, 40);  // laid out before the first drawing
    EXPECT_EQ(view.geometry(), QRect(0, 25, 60, 40));
    Platform::TCanvas& canvas = image.Canvas();
    canvas.SetBrushColor(Platform::clBlack);
    canvas.Rectangle(10, 10, 20, 20);
    EXPECT_EQ(view.Bitmap().size(), QSize(60, 40));
    EXPECT_EQ(view.Bitmap().pixel(0, 0), kWhite);
    EXPECT_EQ(view.Bitmap().pixel(15, 15), kBlack);
    image.SetBounds(0, 25, 200, 100);  // resized later: the drawing stays as it is
    EXPECT_EQ(view.Bitmap().size(), QSize(60, 40));
    EXPECT_TRUE(image.Recording().Calls.empty());
}

}  // namespace
