// The clipboard and the table texts that go through it. The clipboard holds plain text and is
// reached through an installed handler (the system clipboard in the program, a string in tests),
// as the file dialogs are reached through their executor. A table text is what spreadsheets
// and comma-separated files put on the clipboard: one line per row, its cells separated by tabs
// or by commas.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets/GridModel.h"

namespace Platform {

// --- The clipboard ----------------------------------------------------------------------

// How the clipboard is read and written (UTF-8 text).
struct TClipboardHandler {
    std::function<std::string()> GetText;
    std::function<void(const std::string& text)> SetText;
};

// Installs the handler; returns the one it replaces. Without a handler the clipboard is a
// text kept in the process.
TClipboardHandler SetClipboardHandler(TClipboardHandler handler);

// The clipboard's text ("" when it holds none).
std::string ClipboardText();
void SetClipboardText(const std::string& text);

// --- Table texts ------------------------------------------------------------------------

// Rows of cell texts, the first row first.
using TTableText = std::vector<std::vector<std::string>>;

// Splits a table text into rows and cells. Lines end at CR LF, LF or CR; a line end at the
// very end of the text does not start another row, so "" gives no rows and "\n" one row of
// one empty cell. Each line is split by itself: on tabs when it holds a tab (every other
// character, quotes and commas included, belongs to a cell), otherwise on commas, where a cell
// that begins with a quote runs to the closing quote ("" inside stands for one quote, and the
// commas inside belong to the cell), characters after the closing quote up to the next comma
// are kept, and a missing closing quote lets the cell run to the end of the line. Cells keep
// their blanks: nothing is trimmed or converted.
TTableText SplitTableText(std::string_view text);

// The number of cells of the widest row (0 for no rows).
int TableWidth(const TTableText& table);

// True when the text is a table rather than one cell: it holds a tab, or a line end before
// its last character (one line end at the very end belongs to a single cell copied from a
// spreadsheet).
bool IsTableText(std::string_view text);

// The text of one line of a single-cell text: the text without one line end at its end.
std::string_view WithoutFinalLineEnd(std::string_view text);

// The cells of the block as a table text: the cells of a row separated by tabs, every row
// ended by "\n". Raises EGridError when the block does not lie inside the grid.
std::string GridRectText(const TStringGrid& grid, const TGridRect& rect);

}  // namespace Platform
