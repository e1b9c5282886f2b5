// The main window's logic on the platform models: the layout, the start-up state, the first
// activation, the add and delete row commands (with and without the fixed header row) and
// the close command.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Fpu.h"
#include "ui/UMain.h"

namespace {

using Row = std::pair<std::string, std::string>;  // stimulus text, rating text

class MainForm : public ::testing::Test {
protected:
    void SetUp() override { MainActivated = 0; }

    // Fills the grid with data rows holding the given texts, labelled 1..n, and selects `row`.
    void SetRows(const std::vector<Row>& rows, int selected) {
        Platform::TStringGrid& g = form.StringGrid1;
        g.SetRowCount(int(rows.size()) + 1);
        for (int i = 1; i <= int(rows.size()); ++i) {
            g.SetCells(0, i, " Data " + std::to_string(i));
            g.SetCells(1, i, rows[i - 1].first);
            g.SetCells(2, i, rows[i - 1].second);
        }
        g.SetSelection(1, selected);
    }

    std::vector<Row> DataRows() const {
        std::vector<Row> rows;
        for (int i = 1; i < form.StringGrid1.RowCount(); ++i)
            rows.emplace_back(form.StringGrid1.Cells(1, i), form.StringGrid1.Cells(2, i));
        return rows;
    }

    void ExpectLabelsNumberTheRows() const {
        for (int i = 1; i < form.StringGrid1.RowCount(); ++i)
            EXPECT_EQ(form.StringGrid1.Cells(0, i), " Data " + std::to_string(i)) << "row " << i;
    }

    TForm1 form;
};

TEST_F(MainForm, LayoutPlacesTheButtonsWithTheirCaptions) {
    struct Case {
        const Platform::TButton& button;
        int left, top, width, height;
        const char* caption;
    } const kCases[] = {
        // The layout table; the two-character captions hold U+3000 (E3 80 80) in the middle.
        {form.CloseButton, 592, 376, 75, 25, "閉じる"},    {form.AddButton, 408, 72, 75, 25, "追\u3000加"},
        {form.DelButton, 416, 144, 75, 25, "削\u3000除"},  {form.SaveButton, 560, 72, 75, 25, "保\u3000存"},
        {form.LoadButton, 560, 144, 75, 25, "読\u3000出"}, {form.CalcButton, 416, 376, 75, 25, "計\u3000算"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.button.Caption(), c.caption);
        EXPECT_EQ(c.button.Left(), c.left) << c.caption;
        EXPECT_EQ(c.button.Top(), c.top) << c.caption;
        EXPECT_EQ(c.button.Width(), c.width) << c.caption;
        EXPECT_EQ(c.button.Height(), c.height) << c.caption;
    }
    EXPECT_EQ(form.Memo1.Left(), 408);
    EXPECT_EQ(form.Memo1.Top(), 208);
    EXPECT_EQ(form.Memo1.Width(), 249);
    EXPECT_EQ(form.Memo1.Height(), 137);
    EXPECT_EQ(form.Left(), 192);
    EXPECT_EQ(form.Top(), 114);
    EXPECT_EQ(form.Width(), 696);
    EXPECT_EQ(form.Height(), 480);
}

TEST_F(MainForm, StartsWithHeadersOneEmptyDataRowAndTheInstruction) {
    const Platform::TStringGrid& g = form.StringGrid1;
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.Cells(1, 0), " 刺激値");
    EXPECT_EQ(g.Cells(2, 0), " 評定値");
    EXPECT_EQ(g.Cells(0, 1), " Data 1");
    EXPECT_EQ(g.Cells(1, 1), "");  // never written at start-up: empty, not a blank
    EXPECT_EQ(g.Cells(2, 1), "");
    // 64 × 1.2 = 76.8 → 77; 77 × 1.5 = 115.5 → 116 (ties to even).
    EXPECT_EQ(g.ColWidths(0), 77);
    EXPECT_EQ(g.ColWidths(1), 116);
    EXPECT_EQ(g.ColWidths(2), 116);
    EXPECT_EQ(g.FontHeight(), 16);
    const Platform::TGridOptions expected{Platform::goFixedVertLine, Platform::goFixedHorzLine, Platform::goVertLine,
                                          Platform::goHorzLine, Platform::goEditing};
    EXPECT_EQ(g.Options(), expected);  // no range selection, no tabs, no always-shown editor
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(form.Memo1.Lines(), std::vector<std::string>{"データを設定して、「計算」ボタンをクリックして下さい。"});
    EXPECT_EQ(form.Caption().rfind("magest ", 0), 0u) << form.Caption();
    EXPECT_EQ(Platform::PrecisionControl(), 3);  // extended
    EXPECT_TRUE(form.CalcButton.Enabled());      // until the first activation
}

TEST_F(MainForm, FirstActivationDisablesCalcAndLaterOnesNever) {
    form.FormActivate();
    EXPECT_FALSE(form.CalcButton.Enabled());
    EXPECT_EQ(MainActivated, 1);
    form.AddButtonClick();
    EXPECT_TRUE(form.CalcButton.Enabled());
    form.FormActivate();  // back from a dialog or another window
    form.FormActivate();
    EXPECT_TRUE(form.CalcButton.Enabled());
    EXPECT_EQ(MainActivated, 1);
}

TEST_F(MainForm, ActivationInAnotherFormAfterTheFirstLeavesCalcAlone) {
    MainActivated = 1;  // the flag belongs to the process, not to one window
    form.FormActivate();
    EXPECT_TRUE(form.CalcButton.Enabled());
}

struct RowCase {
    const char* what;
    std::vector<Row> before;
    int selected;
    std::vector<Row> after;
};

// Adding puts an empty row (one blank in each cell) directly below the selected row.
TEST_F(MainForm, AddInsertsABlankRowBelowTheSelectedRow) {
    const RowCase kCases[] = {
        {"start-up grid", {{"", ""}}, 1, {{"", ""}, {" ", " "}}},
        {"last row selected: appended, nothing moves",
         {{"10", "1"}, {"20", "2"}, {"30", "3"}},
         3,
         {{"10", "1"}, {"20", "2"}, {"30", "3"}, {" ", " "}}},
        {"row 2 of 4: rows 3 and 4 move down",
         {{"10", "1"}, {"20", "2"}, {"30", "3"}, {"40", "4"}},
         2,
         {{"10", "1"}, {"20", "2"}, {" ", " "}, {"30", "3"}, {"40", "4"}}},
        {"row 1 of 3: rows 2 and 3 move down",
         {{"10", "1"}, {"20", "2"}, {"30", "3"}},
         1,
         {{"10", "1"}, {" ", " "}, {"20", "2"}, {"30", "3"}}},
    };
    for (const RowCase& c : kCases) {
        SCOPED_TRACE(c.what);
        SetRows(c.before, c.selected);
        form.CalcButton.SetEnabled(false);
        form.AddButtonClick();
        EXPECT_EQ(DataRows(), c.after);
        ExpectLabelsNumberTheRows();
        EXPECT_EQ(form.StringGrid1.Row(), c.selected);  // the selection does not move
        EXPECT_TRUE(form.CalcButton.Enabled());
    }
}

TEST_F(MainForm, DeleteRemovesTheSelectedRowButNeverTheLastOne) {
    const RowCase kCases[] = {
        {"a single data row stays", {{"10", "1"}}, 1, {{"10", "1"}}},
        {"last row selected: removed, the others stay",
         {{"10", "1"}, {"20", "2"}, {"30", "3"}},
         3,
         {{"10", "1"}, {"20", "2"}}},
        {"row 2 of 4: rows 3 and 4 move up",
         {{"10", "1"}, {"20", "2"}, {"30", "3"}, {"40", "4"}},
         2,
         {{"10", "1"}, {"30", "3"}, {"40", "4"}}},
        {"row 1 of 2", {{"10", "1"}, {"20", "2"}}, 1, {{"20", "2"}}},
    };
    for (const RowCase& c : kCases) {
        SCOPED_TRACE(c.what);
        SetRows(c.before, c.selected);
        form.CalcButton.SetEnabled(false);
        form.DelButtonClick();
        EXPECT_EQ(DataRows(), c.after);
        ExpectLabelsNumberTheRows();
        EXPECT_EQ(form.StringGrid1.Cells(1, 0), " 刺激値");  // the header row is never touched
        EXPECT_TRUE(form.CalcButton.Enabled());              // also when nothing was deleted
    }
}

TEST_F(MainForm, DeleteRelabelsRowsThatHadOtherLabels) {
    SetRows({{"10", "1"}, {"20", "2"}, {"30", "3"}}, 1);
    form.StringGrid1.SetCells(0, 3, "stale");
    form.DelButtonClick();
    ExpectLabelsNumberTheRows();
}

// After a failed load the grid has no fixed row and row 0 can be selected: adding appends at
// the end, deleting does nothing.
class MainFormWithoutFixedRow : public MainForm {
protected:
    void SetUp() override {
        MainForm::SetUp();
        Platform::TStringGrid& g = form.StringGrid1;
        g.SetRowCount(1);  // as the load command does; the fixed row goes
        ASSERT_EQ(g.FixedRows(), 0);
        for (int r = 1; r <= 2; ++r) {  // two rows read before the failing line
            g.SetRowCount(g.RowCount() + 1);
            g.SetCells(0, r, " Data " + std::to_string(r));
            g.SetCells(1, r, std::to_string(10 * r));
            g.SetCells(2, r, std::to_string(r));
        }
        g.SetSelection(1, 0);
        ASSERT_EQ(g.Row(), 0);
    }
};

TEST_F(MainFormWithoutFixedRow, AddWithRowZeroSelectedAppendsAtTheEnd) {
    form.AddButtonClick();
    EXPECT_EQ(DataRows(), (std::vector<Row>{{"10", "1"}, {"20", "2"}, {" ", " "}}));
    EXPECT_EQ(form.StringGrid1.Cells(1, 0), " 刺激値");
    EXPECT_EQ(form.StringGrid1.FixedRows(), 0);
    EXPECT_TRUE(form.CalcButton.Enabled());
}

TEST_F(MainFormWithoutFixedRow, DeleteWithRowZeroSelectedDeletesNothing) {
    form.CalcButton.SetEnabled(false);
    form.DelButtonClick();
    EXPECT_EQ(DataRows(), (std::vector<Row>{{"10", "1"}, {"20", "2"}}));
    EXPECT_EQ(form.StringGrid1.Cells(1, 0), " 刺激値");
    EXPECT_TRUE(form.CalcButton.Enabled());
}

TEST_F(MainFormWithoutFixedRow, RowCommandsStillWorkOnDataRows) {
    form.StringGrid1.SetSelection(1, 1);
    form.AddButtonClick();
    EXPECT_EQ(DataRows(), (std::vector<Row>{{"10", "1"}, {" ", " "}, {"20", "2"}}));
    form.DelButtonClick();
    EXPECT_EQ(DataRows(), (std::vector<Row>{{" ", " "}, {"20", "2"}}));
}

TEST_F(MainForm, CloseButtonClosesTheForm) {
    bool closed = false;
    form.OnClose = [&] { closed = true; };
    form.CloseButton.Click();
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(closed);
}

}  // namespace
