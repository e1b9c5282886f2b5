// The string grid model: its defaults, the fixed-row rule when the row count falls, texts of
// removed rows, the selected cell held inside the grid and out of the fixed cells, the option
// set, and the change reports the view relies on.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/widgets/GridModel.h"

namespace {

using Platform::TGridChange;
using Platform::TGridOptions;
using Platform::TStringGrid;

TEST(GridModel, NewGridHasThePlatformDefaults) {
    const TStringGrid g;
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.DefaultColWidth(), 64);
    for (int c = 0; c < g.ColCount(); ++c) EXPECT_EQ(g.ColWidths(c), 64) << c;
    EXPECT_EQ(g.FontHeight(), -12);
    const TGridOptions expected{Platform::goFixedVertLine, Platform::goFixedHorzLine, Platform::goVertLine,
                                Platform::goHorzLine, Platform::goRangeSelect};
    EXPECT_EQ(g.Options(), expected);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(4, 4), "");
}

TEST(GridModel, OptionSetAddsAndRemovesSingleOptions) {
    const TGridOptions base{Platform::goVertLine, Platform::goRangeSelect};
    const TGridOptions without = base - Platform::goRangeSelect;
    EXPECT_TRUE(without.Contains(Platform::goVertLine));
    EXPECT_FALSE(without.Contains(Platform::goRangeSelect));
    EXPECT_EQ(without - Platform::goRangeSelect, without);  // removing an absent option changes nothing
    const TGridOptions with = without + Platform::goEditing;
    EXPECT_TRUE(with.Contains(Platform::goEditing));
    EXPECT_EQ(with, (TGridOptions{Platform::goVertLine, Platform::goEditing}));
}

// Setting the row count to the number of fixed rows or fewer leaves one row fewer fixed.
TEST(GridModel, RowCountNotAboveFixedRowsReducesFixedRows) {
    struct Case {
        int fixed, newRows, expectedFixed;
    } const kCases[] = {
        {1, 1, 0},  // the load command's RowCount := 1 on a grid with its header row
        {1, 2, 1},  // two rows keep the one fixed row
        {2, 2, 1},  // as many rows as fixed rows
        {3, 2, 1},  // fewer rows than fixed rows
        {1, 0, 0},  // a count below 1 is held at 1
    };
    for (const Case& c : kCases) {
        TStringGrid g;
        g.SetRowCount(5);
        g.SetFixedRows(c.fixed);
        g.SetRowCount(c.newRows);
        EXPECT_EQ(g.FixedRows(), c.expectedFixed) << c.fixed << " fixed, " << c.newRows << " rows";
        EXPECT_EQ(g.RowCount(), std::max(c.newRows, 1));
    }
}

TEST(GridModel, ColCountNotAboveFixedColsReducesFixedCols) {
    TStringGrid g;
    g.SetColCount(1);
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_EQ(g.ColCount(), 1);
}

TEST(GridModel, FixedCountsMustStayBelowTheCounts) {
    TStringGrid g;
    g.SetRowCount(2);
    EXPECT_THROW(g.SetFixedRows(2), Platform::EGridError);
    EXPECT_THROW(g.SetFixedRows(-1), Platform::EGridError);
    EXPECT_NO_THROW(g.SetFixedRows(1));
    g.SetColCount(3);
    EXPECT_THROW(g.SetFixedCols(3), Platform::EGridError);
}

TEST(GridModel, RowsRemovedByASmallerRowCountComeBackEmpty) {
    TStringGrid g;
    g.SetRowCount(3);
    g.SetCells(1, 1, "kept");
    g.SetCells(1, 2, "dropped");
    g.SetRowCount(2);
    g.SetRowCount(3);
    EXPECT_EQ(g.Cells(1, 1), "kept");
    EXPECT_EQ(g.Cells(1, 2), "");
}

TEST(GridModel, ColumnsAddedLaterGetTheDefaultWidthAndEmptyCells) {
    TStringGrid g;
    g.SetColWidths(2, 116);
    g.SetCells(2, 1, "x");
    g.SetColCount(2);
    g.SetColCount(3);
    EXPECT_EQ(g.ColWidths(2), 64);
    EXPECT_EQ(g.Cells(2, 1), "");
}

TEST(GridModel, CellIndexOutsideTheGridIsAnError) {
    TStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(2);
    EXPECT_THROW(g.Cells(3, 0), Platform::EGridError);
    EXPECT_THROW(g.Cells(0, 2), Platform::EGridError);
    EXPECT_THROW(g.Cells(-1, 0), Platform::EGridError);
    EXPECT_THROW(g.SetCells(0, 2, "x"), Platform::EGridError);
    EXPECT_THROW(g.ColWidths(3), Platform::EGridError);
    EXPECT_NO_THROW(g.SetCells(2, 1, "x"));
}

// The selected cell lies inside the grid and outside the fixed rows and columns.
TEST(GridModel, SelectionIsHeldInsideTheNonFixedCells) {
    struct Case {
        int col, row, expectedCol, expectedRow;
    } const kCases[] = {
        {2, 3, 2, 3},  // a data cell: kept
        {0, 0, 1, 1},  // the fixed corner: moved to the first data cell
        {2, 0, 2, 1},  // a header cell
        {9, 9, 4, 4},  // beyond the grid: the last cell
    };
    for (const Case& c : kCases) {
        TStringGrid g;
        g.SetSelection(c.col, c.row);
        EXPECT_EQ(g.Col(), c.expectedCol) << c.col << "," << c.row;
        EXPECT_EQ(g.Row(), c.expectedRow) << c.col << "," << c.row;
    }
}

TEST(GridModel, SelectionFollowsTheRowCountAndTheFixedRows) {
    TStringGrid g;
    g.SetSelection(2, 4);
    g.SetRowCount(3);  // the selected row is removed: the last row is selected
    EXPECT_EQ(g.Row(), 2);
    g.SetRowCount(1);  // no fixed row is left: row 0 is the only row
    EXPECT_EQ(g.FixedRows(), 0);
    EXPECT_EQ(g.Row(), 0);
    g.SetRowCount(4);  // growing does not move the selection: row 0 stays selected
    EXPECT_EQ(g.Row(), 0);
    g.SetSelection(2, 0);
    EXPECT_EQ(g.Row(), 0);  // without a fixed row, row 0 can be selected
    g.SetFixedRows(1);      // with the header row fixed again, the selection leaves it
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 2);
}

TEST(GridModel, ListenerHearsEachChangeWithItsCell) {
    TStringGrid g;
    std::vector<std::tuple<TGridChange, int, int>> heard;
    g.SetListener([&](TGridChange change, int col, int row) { heard.emplace_back(change, col, row); });
    g.SetCells(2, 3, "x");
    g.SetSelection(0, 2);  // reported where it lands
    g.SetRowCount(6);
    g.SetEditorMode(true);
    const std::vector<std::tuple<TGridChange, int, int>> expected = {
        {TGridChange::Cell, 2, 3},
        {TGridChange::Selection, 1, 2},
        {TGridChange::Shape, -1, -1},
        {TGridChange::Editor, -1, -1},
    };
    EXPECT_EQ(heard, expected);
}

}  // namespace
