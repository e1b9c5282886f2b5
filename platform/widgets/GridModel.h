// The string grid: a table of text cells with fixed (header) rows and columns at its top and
// left, column widths, a font height, options, one selected cell and an editing mode. This is
// the data half of the grid; platform/qt/QtGrid shows it in a widget and feeds the user's edits
// and selection back. Cells are addressed (column, row), both from 0; texts are UTF-8.
//
// Semantics the forms rely on:
// - A new grid has 5 columns, 5 rows, 1 fixed column, 1 fixed row, default column width 64,
//   default row height 24, font height -12, the options {goFixedVertLine, goFixedHorzLine,
//   goVertLine, goHorzLine, goRangeSelect}, the cell (1, 1) selected, editing mode off.
// - A grid cannot have as many fixed rows as rows: SetRowCount(n) with n <= FixedRows() sets
//   FixedRows to n - 1 (so RowCount 1 leaves no fixed row). The same holds for columns.
//   Setting FixedRows/FixedCols to the row/column count or more is refused with an error.
// - Rows (columns) removed by a smaller RowCount (ColCount) lose their texts: when they come
//   back they are empty.
// - The selected cell always lies inside the grid and outside the fixed rows and columns;
//   a change of counts or fixed counts moves it back into that range.
// - A cell index outside the grid raises EGridError.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace Platform {

// A grid operation on an index outside the grid, or a fixed count that is too large.
class EGridError : public Exception {
public:
    using Exception::Exception;
};

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,     // vertical lines between the fixed cells
    goFixedHorzLine = 1u << 1,     // horizontal lines between the fixed cells
    goVertLine = 1u << 2,          // vertical lines between the other cells
    goHorzLine = 1u << 3,          // horizontal lines between the other cells
    goRangeSelect = 1u << 4,       // the user may select a block of cells
    goEditing = 1u << 5,           // cells can be edited in place
    goTabs = 1u << 6,              // Tab moves between cells instead of leaving the grid
    goAlwaysShowEditor = 1u << 7,  // the in-place editor stays open on the selected cell
};

// A set of grid options: Options() - goRangeSelect, Options() + goEditing.
class TGridOptions {
public:
    constexpr TGridOptions() = default;
    constexpr TGridOptions(std::initializer_list<TGridOption> options) {
        for (TGridOption o : options) bits_ |= o;
    }
    constexpr bool Contains(TGridOption o) const { return (bits_ & o) != 0; }
    constexpr TGridOptions operator+(TGridOption o) const { return FromBits(bits_ | o); }
    constexpr TGridOptions operator-(TGridOption o) const { return FromBits(bits_ & ~unsigned(o)); }
    constexpr bool operator==(const TGridOptions&) const = default;
    constexpr unsigned Bits() const { return bits_; }

private:
    static constexpr TGridOptions FromBits(unsigned b) {
        TGridOptions s;
        s.bits_ = b;
        return s;
    }
    unsigned bits_ = 0;
};

// A block of cells: columns Left..Right, rows Top..Bottom, both ends included.
struct TGridRect {
    int Left, Top, Right, Bottom;
    bool operator==(const TGridRect&) const = default;
};

// What changed, for the view: one cell's text (col, row given), the selected cell, the editing
// mode, or the shape (counts, fixed counts, widths, font, options: redraw everything).
enum class TGridChange { Cell, Selection, Editor, Shape };

class TStringGrid {
public:
    using TListener = std::function<void(TGridChange change, int col, int row)>;

    TStringGrid();

    // Cell texts, (column, row).
    const std::string& Cells(int col, int row) const;
    void SetCells(int col, int row, std::string text);

    int ColCount() const { return colCount_; }
    void SetColCount(int n);  // at least 1
    int RowCount() const { return rowCount_; }
    void SetRowCount(int n);  // at least 1
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);  // 0 .. ColCount() - 1
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);  // 0 .. RowCount() - 1

    // Column widths in pixels; a column gets the default width when it is created.
    int DefaultColWidth() const { return defaultColWidth_; }
    int DefaultRowHeight() const { return defaultRowHeight_; }
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    // Font height: positive = character cell height in pixels, negative = character height
    // (-12 is 9 points at 96 pixels per inch). The face is the window's.
    int FontHeight() const { return fontHeight_; }
    void SetFontHeight(int height);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);

    // The selected cell (the selection is always this one cell).
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCol(int col) { SetSelection(col, row_); }
    void SetRow(int row) { SetSelection(col_, row); }
    // Selects (col, row), held inside the grid and outside the fixed rows and columns.
    void SetSelection(int col, int row);
    // The selected block of cells: the selected cell alone.
    TGridRect Selection() const { return {col_, row_, col_, row_}; }

    // Editing mode: with goEditing, the in-place editor opens on the selected cell as soon as
    // the grid has the keyboard focus.
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool on);

    // The handlers of the clipboard commands the form installs (the view offers the commands
    // only when they are set); Paste() and Copy() run them through Guarded, as the keys and
    // the context menu do.
    std::function<void()> OnPaste;
    std::function<void()> OnCopy;
    void Paste();
    void Copy();

    // One listener (the view); called after each change.
    void SetListener(TListener listener) { listener_ = std::move(listener); }

private:
    void CheckIndex(int col, int row) const;
    void ClampSelection();
    void Notify(TGridChange change, int col = -1, int row = -1);

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int fontHeight_ = -12;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    int col_ = 1;
    int row_ = 1;
    bool editorMode_ = false;
    std::vector<int> colWidths_;
    std::vector<std::vector<std::string>> cells_;  // cells_[row][col]
    TListener listener_;
};

}  // namespace Platform
