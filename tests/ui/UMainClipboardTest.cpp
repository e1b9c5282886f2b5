// Paste and copy in the main window's grid, on the platform models: where a pasted table lands,
// the rows it adds (as the add command adds them), the refusal of a table too wide for the
// grid, an empty clipboard, the header row and label column left alone, the copy of the
// selected cell, and a pasted example calculated to the report a typed one gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestData.h"
#include "GridRows.h"
#include "platform/Locale.h"
#include "platform/widgets/Clipboard.h"
#include "platform/widgets/Forms.h"
#include "support/TempDir.h"
#include "ui/UDrawResults.h"
#include "ui/UMain.h"

using Platform::TMessageBox;

using GridRows::Row;

namespace {

// Everything of the grid a paste may change, for comparing before and after.
struct GridState {
    std::vector<std::vector<std::string>> cells;  // [row][col], header row and labels included
    int fixedRows, fixedCols, col, row;
    bool operator==(const GridState&) const = default;
};

GridState StateOf(const Platform::TStringGrid& g) {
    GridState s{{}, g.FixedRows(), g.FixedCols(), g.Col(), g.Row()};
    for (int r = 0; r < g.RowCount(); ++r) {
        s.cells.emplace_back();
        for (int c = 0; c < g.ColCount(); ++c) s.cells.back().push_back(g.Cells(c, r));
    }
    return s;
}

const std::string kStimulusHeader = " 刺激値";
const std::string kRatingHeader = " 評定値";

class GridClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        previousBoxes_ = Platform::SetMessageBoxHandler([this](const TMessageBox& box) { boxes.push_back(box); });
        previousClipboard_ = Platform::SetClipboardHandler(
            {[this] { return clipboard; }, [this](const std::string& text) { clipboard = text; }});
        MainActivated = 0;
        form.FormActivate();  // the first activation disables the calculate button, as in the window
        ASSERT_FALSE(form.CalcButton.Enabled());
    }
    void TearDown() override {
        Platform::SetMessageBoxHandler(previousBoxes_);
        Platform::SetClipboardHandler(previousClipboard_);
        MainActivated = 0;
    }

    void SetRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        GridRows::SetRows(form.StringGrid1, rows);
    }
    std::vector<Row> DataRows() const { return GridRows::DataRows(form.StringGrid1); }

    void ExpectHeaderRowKept() const {
        EXPECT_EQ(form.StringGrid1.Cells(0, 0), "");
        EXPECT_EQ(form.StringGrid1.Cells(1, 0), kStimulusHeader);
        EXPECT_EQ(form.StringGrid1.Cells(2, 0), kRatingHeader);
    }

    // Pastes as the user does: the grid's paste command with the text on the clipboard.
    void Paste(const std::string& text) {
        clipboard = text;
        form.StringGrid1.Paste();
    }

    TForm1 form;
    std::string clipboard;
    std::vector<TMessageBox> boxes;

private:
    Platform::TMessageBoxHandler previousBoxes_;
    Platform::TClipboardHandler previousClipboard_;
};

using Rows = std::vector<std::pair<std::string, std::string>>;

struct PasteCase {
    const char* what;
    Rows before;
    int col, row;  // the selected cell
    std::string text;
    std::vector<Row> after;
};

// Expected grids worked out by hand from the paste rule: cell (c, r) of the text goes to
// (col + c, row + r); rows past the end are appended labelled " Data N" with " " in each data
// cell, which the text then overwrites where it reaches.
const PasteCase kPasteCases[] = {
    {"a tab block in the middle replaces the cells it covers",
     {{"10", "1"}, {"20", "2"}, {"30", "3"}, {"40", "4"}},
     1,
     2,
     "11\t21\n12\t22\n",
     {{" Data 1", "10", "1"}, {" Data 2", "11", "21"}, {" Data 3", "12", "22"}, {" Data 4", "40", "4"}}},
    {"one column pasted at the rating column",
     {{"10", "1"}, {"20", "2"}, {"30", "3"}},
     2,
     1,
     "5\r\n6\r\n",
     {{" Data 1", "10", "5"}, {" Data 2", "20", "6"}, {" Data 3", "30", "3"}}},
    {"past the end: rows are added with their labels",
     {{"10", "1"}, {"20", "2"}},
     1,
     2,
     "a\tb\nc\td\ne\tf",
     {{" Data 1", "10", "1"}, {" Data 2", "a", "b"}, {" Data 3", "c", "d"}, {" Data 4", "e", "f"}}},
    {"a short line leaves the blank of an added row",
     {{"10", "1"}},
     1,
     1,
     "7\t70\n8\n9\t90\n",
     {{" Data 1", "7", "70"}, {" Data 2", "8", " "}, {" Data 3", "9", "90"}}},
    {"the rating column past the end leaves blank stimuli",
     {{"10", "1"}},
     2,
     1,
     "x\ny\nz\n",
     {{" Data 1", "10", "x"}, {" Data 2", " ", "y"}, {" Data 3", " ", "z"}}},
    {"comma text into the start-up grid", {{"", ""}}, 1, 1, "1,2\n3,4", {{" Data 1", "1", "2"}, {" Data 2", "3", "4"}}},
    {"quoted comma cells",
     {{"", ""}},
     1,
     1,
     "\"1,5\",\"say \"\"hi\"\"\"\r\n\"\",7\r\n",
     {{" Data 1", "1,5", "say \"hi\""}, {" Data 2", "", "7"}}},
    {"tab text keeps its commas and quotes", {{"", ""}}, 1, 1, "1,5\t\"2\"\n", {{" Data 1", "1,5", "\"2\""}}},
    {"texts are pasted as they are, blanks included",
     {{"", ""}},
     1,
     1,
     " 10 \t 2.5\r\nabc\t\n",
     {{" Data 1", " 10 ", " 2.5"}, {" Data 2", "abc", ""}}},
    {"an empty line writes an empty cell",
     {{"10", "1"}, {"20", "2"}, {"30", "3"}},
     1,
     1,
     "1\t2\n\n3\t4\n",
     {{" Data 1", "1", "2"}, {" Data 2", "", "2"}, {" Data 3", "3", "4"}}},
};

TEST_F(GridClipboard, PastedCellsLandFromTheSelectedCellAndAddRowsAsNeeded) {
    for (const PasteCase& c : kPasteCases) {
        SCOPED_TRACE(c.what);
        SetRows(c.before);
        form.StringGrid1.SetSelection(c.col, c.row);
        form.CalcButton.SetEnabled(false);
        boxes.clear();

        Paste(c.text);

        EXPECT_EQ(DataRows(), c.after);
        ExpectHeaderRowKept();
        EXPECT_EQ(form.StringGrid1.ColCount(), 3);
        EXPECT_EQ(form.StringGrid1.FixedRows(), 1);
        EXPECT_EQ(form.StringGrid1.FixedCols(), 1);
        EXPECT_EQ(form.StringGrid1.Col(), c.col);  // the selection stays where it was
        EXPECT_EQ(form.StringGrid1.Row(), c.row);
        EXPECT_TRUE(form.CalcButton.Enabled());  // as after the add command
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(GridClipboard, RowsAddedByAPasteAreTheRowsTheAddCommandAdds) {
    // The add command with the last row selected appends at the end; a paste reaching two rows
    // further than the grid must leave the rows it does not write exactly as two adds do.
    SetRows({{"10", "1"}});
    form.StringGrid1.SetSelection(1, 1);
    form.AddButtonClick();
    form.StringGrid1.SetSelection(1, 2);
    form.AddButtonClick();
    const GridState added = StateOf(form.StringGrid1);

    SetRows({{"10", "1"}});
    form.StringGrid1.SetSelection(1, 1);
    Paste("10\n\n\n");  // writes the first row's stimulus again and empty stimuli below it
    form.StringGrid1.SetSelection(added.col, added.row);
    GridState pasted = StateOf(form.StringGrid1);
    // Only the cells the text reaches differ: the stimuli of the two new rows.
    EXPECT_EQ(pasted.cells[2][1], "");
    EXPECT_EQ(pasted.cells[3][1], "");
    pasted.cells[2][1] = pasted.cells[3][1] = " ";
    EXPECT_EQ(pasted, added);
}

TEST_F(GridClipboard, ATableTooWideForTheGridIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        int col;
        std::string text;
        const char* message;
    } const kCases[] = {
        {"three cells from the stimulus column", 1, "1\t2\t3\n",
         "貼り付けできません。クリップボードの表は3列ありますが、選択したセルから右には2列しか入りません。"},
        {"two cells from the rating column", 2, "1,2\n",
         "貼り付けできません。クリップボードの表は2列ありますが、選択したセルから右には1列しか入りません。"},
        {"a wide line after many that fit, past the end", 1, "1\t2\n3\t4\n5\t6\n7\t8\n9\t10\t11\t12\n",
         "貼り付けできません。クリップボードの表は4列ありますが、選択したセルから右には2列しか入りません。"},
        {"a quoted comma counts as text, the others as separators", 1, "\"1,5\",2,3\n",
         "貼り付けできません。クリップボードの表は3列ありますが、選択したセルから右には2列しか入りません。"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetRows({{"10", "1"}, {"20", "2"}});
        form.StringGrid1.SetSelection(c.col, 2);
        form.CalcButton.SetEnabled(false);
        boxes.clear();
        const GridState before = StateOf(form.StringGrid1);

        Paste(c.text);

        EXPECT_EQ(StateOf(form.StringGrid1), before);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, c.message);
        EXPECT_EQ(boxes[0].Icon, TMessageBox::TIcon::None);
        EXPECT_FALSE(form.CalcButton.Enabled());
    }
}

TEST_F(GridClipboard, AnEmptyClipboardDoesNothing) {
    SetRows({{"10", "1"}, {"20", "2"}});
    form.StringGrid1.SetSelection(2, 2);
    const GridState before = StateOf(form.StringGrid1);
    Paste("");
    EXPECT_EQ(StateOf(form.StringGrid1), before);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(form.CalcButton.Enabled());
}

// A failed load leaves no fixed row, so the header row can be selected: the paste then starts
// at the first data row, and the headers stay.
TEST_F(GridClipboard, WithTheHeaderRowSelectedThePasteStartsBelowIt) {
    auto& g = form.StringGrid1;
    SetRows({{"10", "1"}});
    g.SetRowCount(1);  // as a failed load does: the fixed row goes
    g.SetRowCount(2);
    g.SetCells(0, 1, RowLabel(1));
    g.SetSelection(2, 0);
    ASSERT_EQ(g.Row(), 0);
    ASSERT_EQ(g.FixedRows(), 0);

    Paste("a\nb\n");

    EXPECT_EQ(DataRows(), (std::vector<Row>{{" Data 1", "", "a"}, {" Data 2", " ", "b"}}));
    ExpectHeaderRowKept();
    EXPECT_EQ(g.FixedRows(), 0);  // as after the add command
    EXPECT_TRUE(form.CalcButton.Enabled());
}

TEST_F(GridClipboard, CopyPutsTheSelectedCellOnTheClipboardAsOneTableRow) {
    SetRows({{"10", "1"}, {"20 ", "2,5"}, {"", ""}});
    struct Case {
        int col, row;
        const char* text;
    } const kCases[] = {{1, 1, "10\n"}, {2, 2, "2,5\n"}, {1, 2, "20 \n"}, {2, 3, "\n"}};
    for (const Case& c : kCases) {
        form.StringGrid1.SetSelection(c.col, c.row);
        clipboard = "old";
        form.StringGrid1.Copy();
        EXPECT_EQ(clipboard, c.text);
        EXPECT_EQ(form.CopyText(), c.text);
    }
    EXPECT_FALSE(form.CalcButton.Enabled());  // copying changes no data
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GridClipboard, ACopiedCellPastesBackAsTheSameText) {
    SetRows({{"12.5", "1"}, {"20", "2"}});
    form.StringGrid1.SetSelection(1, 1);
    form.StringGrid1.Copy();
    form.StringGrid1.SetSelection(2, 2);
    form.StringGrid1.Paste();
    EXPECT_EQ(DataRows(), (std::vector<Row>{{" Data 1", "12.5", "1"}, {" Data 2", "20", "12.5"}}));
}

// The six-point example pasted from a spreadsheet into the start-up grid and calculated gives
// the report of the example typed in.
TEST_F(GridClipboard, APastedExampleCalculatesToTheExamplesReport) {
    Platform::SetDecimalSeparator('.');
    TestSupport::TempDir dir;
    const std::string path = dir.File("pasted.txt");
    Platform::SetFileDialogExecutor([&](Platform::TFileDialog& dialog) {
        dialog.SetFileName(path);
        return true;
    });
    ShowGraphWindow = [](TFormLS&) {};

    Paste("10\t2.0\r\n20\t2.6\r\n40\t4.1\r\n80\t6.3\r\n160\t9.8\r\n320\t15.2\r\n");
    form.CalcButton.Click();

    Platform::SetFileDialogExecutor(nullptr);
    ShowGraphWindow = nullptr;
    ASSERT_TRUE(boxes.empty()) << boxes[0].Text;
    EXPECT_EQ(TestSupport::ReadBytes(path), AnalysisTestData::SixPointReport());
    EXPECT_EQ(form.Memo1.Lines(), (std::vector<std::string>{"計算中です", "計算終了", "出力ファイル..." + path}));
}

}  // namespace
