// The drawing surface of an image: a pen (colour, width), a brush (colour, solid or clear), a
// font height and a current pen position, and the primitives rectangle, line, ellipse and
// text. Coordinates are pixels, origin top-left, x right, y down.
//
// Pixel rules (every implementation keeps them):
// - Rectangle(x1, y1, x2, y2) and Ellipse(x1, y1, x2, y2) cover the pixels from (x1, y1) up
//   to but not including (x2, y2); the outline is drawn with the pen inside that box, the
//   inside is filled with the brush unless the brush is clear.
// - LineTo(x, y) draws from the pen position to (x, y) without the last pixel and makes
//   (x, y) the pen position; MoveTo only moves it.
// - TextOut(x, y, text) puts the text's cell (ascent + descent) with its top-left corner at
//   (x, y), in black, on the brush colour unless the brush is clear; the pen position stays.
// - Setting the brush colour makes a clear brush solid again.
// - Font height: positive = character cell height in pixels, negative = character height.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// A colour as 0xRRGGBB.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

enum class TBrushStyle { bsSolid, bsClear };

class TCanvas {
public:
    virtual ~TCanvas() = default;

    TColor PenColor() const { return penColor_; }
    int PenWidth() const { return penWidth_; }
    TColor BrushColor() const { return brushColor_; }
    TBrushStyle BrushStyle() const { return brushStyle_; }
    int FontHeight() const { return fontHeight_; }
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

    virtual void SetPenColor(TColor color) { penColor_ = color; }
    virtual void SetPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
    virtual void SetBrushColor(TColor color) {
        brushColor_ = color;
        brushStyle_ = TBrushStyle::bsSolid;
    }
    virtual void SetBrushStyle(TBrushStyle style) { brushStyle_ = style; }
    virtual void SetFontHeight(int height) { fontHeight_ = height; }

    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    virtual void LineTo(int x, int y) = 0;  // implementations end with MoveTo(x, y)
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) = 0;

private:
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    TColor brushColor_ = clWhite;
    TBrushStyle brushStyle_ = TBrushStyle::bsSolid;
    int fontHeight_ = -11;  // 8 points
    int penX_ = 0, penY_ = 0;
};

}  // namespace Platform
