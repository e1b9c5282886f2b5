#include "platform/widgets/Clipboard.h"

#include <algorithm>

namespace Platform {

// --- The clipboard ----------------------------------------------------------------------

namespace {

// The handler installed, and the text of the clipboard kept in the process without one.
TClipboardHandler gClipboardHandler;
std::string gProcessClipboard;

}  // namespace

TClipboardHandler SetClipboardHandler(TClipboardHandler handler) {
    TClipboardHandler previous = std::move(gClipboardHandler);
    gClipboardHandler = std::move(handler);
    return previous;
}

std::string ClipboardText() { return gClipboardHandler.GetText ? gClipboardHandler.GetText() : gProcessClipboard; }

void SetClipboardText(const std::string& text) {
    if (gClipboardHandler.SetText)
        gClipboardHandler.SetText(text);
    else
        gProcessClipboard = text;
}

// --- Table texts ------------------------------------------------------------------------

namespace {

// The length of the line end at `pos` (2 for CR LF, 1 for LF or CR, 0 for none).
std::size_t LineEndLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    return text[pos] == '\n' ? 1 : 0;
}

// The lines of the text, without their line ends; a line end at the very end starts no line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && LineEndLength(text, end) == 0) ++end;
        lines.push_back(text.substr(start, end - start));
        start = end + LineEndLength(text, end);
    }
    return lines;
}

std::vector<std::string> SplitOnTabs(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        cells.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return cells;
        start = tab + 1;
    }
}

// One comma-separated cell starting at `pos`; `pos` moves past it and its comma (to npos after
// the last cell).
std::string CommaCell(std::string_view line, std::size_t& pos) {
    std::string cell;
    std::size_t i = pos;
    if (i < line.size() && line[i] == '"') {
        // Quoted: up to the closing quote, "" for one quote.
        for (++i; i < line.size(); ++i) {
            if (line[i] != '"') {
                cell += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                ++i;
                break;
            }
        }
    }
    // Unquoted, or what follows a closing quote: up to the next comma.
    const std::size_t comma = line.find(',', i);
    cell += line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
    pos = comma == std::string_view::npos ? std::string_view::npos : comma + 1;
    return cell;
}

std::vector<std::string> SplitOnCommas(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t pos = 0;
    while (pos != std::string_view::npos) cells.push_back(CommaCell(line, pos));
    return cells;
}

}  // namespace

TTableText SplitTableText(std::string_view text) {
    TTableText table;
    for (std::string_view line : Lines(text))
        table.push_back(line.find('\t') != std::string_view::npos ? SplitOnTabs(line) : SplitOnCommas(line));
    return table;
}

int TableWidth(const TTableText& table) {
    std::size_t width = 0;
    for (const auto& row : table) width = std::max(width, row.size());
    return static_cast<int>(width);
}

std::string_view WithoutFinalLineEnd(std::string_view text) {
    if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
    if (text.ends_with('\n') || text.ends_with('\r')) return text.substr(0, text.size() - 1);
    return text;
}

bool IsTableText(std::string_view text) {
    const std::string_view line = WithoutFinalLineEnd(text);
    return line.find_first_of("\t\r\n") != std::string_view::npos;
}

std::string GridRectText(const TStringGrid& grid, const TGridRect& rect) {
    std::string text;
    for (int row = rect.Top; row <= rect.Bottom; ++row) {
        for (int col = rect.Left; col <= rect.Right; ++col) {
            if (col > rect.Left) text += '\t';
            text += grid.Cells(col, row);
        }
        text += '\n';
    }
    return text;
}

}  // namespace Platform
