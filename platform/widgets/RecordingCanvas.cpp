/*
 * Formats drawing calls as text and appends them to Calls in the order they arrive. The setters
 * and the pen moves also pass their values to the base class, while shapes and text are only
 * recorded. TextWidth measures and adds no line.
 */
#include "platform/widgets/RecordingCanvas.h"

#include <charconv>

namespace Platform {

namespace {

// to_chars writes no terminating zero, so the string is cut at the end pointer it returns.
std::string Int(int v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Hex6(TColor c) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s(6, '0');
    // Fills from the right, taking the lowest four bits each time; bits above the low 24 are not
    // shown.
    for (int i = 5; i >= 0; --i, c >>= 4) s[i] = digits[c & 15u];
    return s;
}

std::string Call(const char* name, std::initializer_list<int> args) {
    std::string s = std::string(name) + "(";
    bool first = true;
    for (int a : args) {
        if (!first) s += ',';
        s += Int(a);
        first = false;
    }
    return s + ")";
}

}  // namespace

void TRecordingCanvas::SetPenColor(TColor color) {
    TCanvas::SetPenColor(color);
    Calls.push_back("SetPenColor(" + Hex6(color) + ")");
}

void TRecordingCanvas::SetPenWidth(int width) {
    TCanvas::SetPenWidth(width);
    Calls.push_back(Call("SetPenWidth", {width}));
}

void TRecordingCanvas::SetBrushColor(TColor color) {
    TCanvas::SetBrushColor(color);
    Calls.push_back("SetBrushColor(" + Hex6(color) + ")");
}

void TRecordingCanvas::SetBrushStyle(TBrushStyle style) {
    TCanvas::SetBrushStyle(style);
    // Any style other than bsClear is recorded as bsSolid.
    Calls.push_back(style == TBrushStyle::bsClear ? "SetBrushStyle(bsClear)" : "SetBrushStyle(bsSolid)");
}

void TRecordingCanvas::SetFontHeight(int height) {
    TCanvas::SetFontHeight(height);
    Calls.push_back(Call("SetFontHeight", {height}));
}

void TRecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Calls.push_back(Call("Rectangle", {x1, y1, x2, y2}));
}

void TRecordingCanvas::MoveTo(int x, int y) {
    TCanvas::MoveTo(x, y);
    Calls.push_back(Call("MoveTo", {x, y}));
}

void TRecordingCanvas::LineTo(int x, int y) {
    // The qualified call passes on the end point without reaching this class's own MoveTo, which
    // would record a second line.
    TCanvas::MoveTo(x, y);
    Calls.push_back(Call("LineTo", {x, y}));
}

void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) { Calls.push_back(Call("Ellipse", {x1, y1, x2, y2})); }

// The text goes in unescaped, so commas or parentheses inside it look like those of the call.
void TRecordingCanvas::TextOut(int x, int y, const std::string& text) {
    std::string call = Call("TextOut", {x, y});
    call.pop_back();  // the closing parenthesis; the text follows as the last argument
    Calls.push_back(call + "," + text + ")");
}

int TRecordingCanvas::TextWidth(const std::string& text) {
    // Count code points: every byte that does not continue a UTF-8 sequence.
    int n = 0;
    // Continuation bytes have the form 10xxxxxx. "aé" is three bytes but two code points, so 16
    // pixels at the default 8.
    for (unsigned char c : text)
        if ((c & 0xC0u) != 0x80u) ++n;
    return n * pixelsPerCharacter_;
}

}  // namespace Platform
