// A canvas that draws nothing and records every call as one line of text, for tests of the
// drawing code: "SetPenColor(000000)", "Rectangle(0,0,100,80)", "TextOut(5,6,k = 1)", ...
// TextWidth answers a fixed number of pixels per character (code point) of the text.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/Canvas.h"

namespace Platform {

class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(int pixelsPerCharacter = 8) : pixelsPerCharacter_(pixelsPerCharacter) {}

    std::vector<std::string> Calls;

    void SetPenColor(TColor color) override;
    void SetPenWidth(int width) override;
    void SetBrushColor(TColor color) override;
    void SetBrushStyle(TBrushStyle style) override;
    void SetFontHeight(int height) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;

private:
    int pixelsPerCharacter_;
};

}  // namespace Platform
