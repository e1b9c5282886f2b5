/*
 * Keeps the grid's table, widths and selection consistent through every change and reports changes
 * to the single listener. Public calls check or limit their arguments, update the state, pull the
 * selection back into range where counts or the selection changed, and call Notify last, so the
 * listener sees a finished state. Fixed counts stay below the total counts, which ClampSelection
 * depends on.
 */
#include "platform/widgets/GridModel.h"

#include <algorithm>

#include "platform/widgets/Forms.h"

namespace Platform {

// The counts and the default width are declared before these two vectors, so they already hold
// their values here.
TStringGrid::TStringGrid()
    : colWidths_(colCount_, defaultColWidth_), cells_(rowCount_, std::vector<std::string>(colCount_)) {}

void TStringGrid::CheckIndex(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) throw EGridError("Grid index out of range");
}

const std::string& TStringGrid::Cells(int col, int row) const {
    CheckIndex(col, row);
    return cells_[row][col];
}

void TStringGrid::SetCells(int col, int row, std::string text) {
    CheckIndex(col, row);
    cells_[row][col] = std::move(text);
    Notify(TGridChange::Cell, col, row);
}

void TStringGrid::SetColCount(int n) {
    n = std::max(n, 1);
    // An unchanged count returns without notifying the listener.
    if (n == colCount_) return;
    // A grid cannot have as many fixed columns as columns.
    if (n <= fixedCols_) fixedCols_ = n - 1;
    colCount_ = n;
    colWidths_.resize(n, defaultColWidth_);
    // Every row keeps exactly colCount_ entries, which is why checking an index against the counts
    // is enough to index cells_.
    for (auto& row : cells_) row.resize(n);
    ClampSelection();
    Notify(TGridChange::Shape);
}

void TStringGrid::SetRowCount(int n) {
    n = std::max(n, 1);
    if (n == rowCount_) return;
    // A grid cannot have as many fixed rows as rows.
    if (n <= fixedRows_) fixedRows_ = n - 1;
    rowCount_ = n;
    // Removed rows lose their texts; new rows start empty.
    cells_.resize(n, std::vector<std::string>(colCount_));
    // Must follow the updates of both counts, as the clamp reads them.
    ClampSelection();
    Notify(TGridChange::Shape);
}

void TStringGrid::SetFixedCols(int n) {
    if (n < 0 || n >= colCount_) throw EGridError("Fixed column count must be less than column count");
    fixedCols_ = n;
    ClampSelection();
    Notify(TGridChange::Shape);
}

void TStringGrid::SetFixedRows(int n) {
    if (n < 0 || n >= rowCount_) throw EGridError("Fixed row count must be less than row count");
    fixedRows_ = n;
    ClampSelection();
    Notify(TGridChange::Shape);
}

int TStringGrid::ColWidths(int col) const {
    // Row 0 always exists because the row count is at least 1, so this tests the column alone.
    CheckIndex(col, 0);
    return colWidths_[col];
}

void TStringGrid::SetColWidths(int col, int width) {
    CheckIndex(col, 0);
    colWidths_[col] = std::max(width, 0);
    Notify(TGridChange::Shape);
}

void TStringGrid::SetFontHeight(int height) {
    fontHeight_ = height;
    Notify(TGridChange::Shape);
}

void TStringGrid::SetOptions(TGridOptions options) {
    options_ = options;
    Notify(TGridChange::Shape);
}

void TStringGrid::SetSelection(int col, int row) {
    col_ = col;
    row_ = row;
    ClampSelection();
    // Passes the clamped cell, not the one asked for.
    Notify(TGridChange::Selection, col_, row_);
}

// std::clamp needs its lower bound not to exceed the upper one, which holds while fixed counts are
// below the counts. In a new grid, asking for (9, 0) selects (4, 1).
void TStringGrid::ClampSelection() {
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
}

void TStringGrid::SetEditorMode(bool on) {
    editorMode_ = on;
    Notify(TGridChange::Editor);
}

void TStringGrid::Paste() {
    if (OnPaste) Guarded(OnPaste);
}

void TStringGrid::Copy() {
    if (OnCopy) Guarded(OnCopy);
}

void TStringGrid::Notify(TGridChange change, int col, int row) {
    if (listener_) listener_(change, col, row);
}

}  // namespace Platform
