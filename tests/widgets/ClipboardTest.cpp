// The clipboard and its table texts: splitting spreadsheet (tab) and comma-separated texts into
// rows and cells, the width of a table, telling a table from a single cell, the text of a block
// of grid cells, and the clipboard reached through an installed handler or kept in the process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/Clipboard.h"

namespace {

using Platform::TTableText;

// Checks the functions that turn clipboard text into table rows and grid cells into text, then the
// clipboard itself. The text tests are tables of cases that need no clipboard, and the block test
// feeds the text it gets from a grid back through the splitter to show that the two agree. The
// clipboard handler is shared by the whole process, so each clipboard test removes it first, keeps
// the one that was installed and puts it back at the end.
TEST(TableText, SplitsLinesIntoRowsAndCellsOnTabsOrCommas) {
    struct Case {
        const char* what;
        std::string text;
        // One inner list per line. An empty line gives a row holding one empty cell, never a row
        // without cells, so only an empty text gives no rows at all.
        TTableText rows;
    } const kCases[] = {
        {"nothing", "", {}},
        {"a spreadsheet block with LF", "10\t2.5\n20\t4\n", {{"10", "2.5"}, {"20", "4"}}},
        {"a spreadsheet block with CR LF", "10\t2.5\r\n20\t4\r\n", {{"10", "2.5"}, {"20", "4"}}},
        {"lone CRs end lines too", "10\t2.5\r20\t4\r", {{"10", "2.5"}, {"20", "4"}}},
        {"no line end after the last line", "10\t2.5\n20\t4", {{"10", "2.5"}, {"20", "4"}}},
        {"only one final line end is dropped", "1\t2\n\n", {{"1", "2"}, {""}}},
        {"a line end alone is one empty cell", "\n", {{""}}},
        {"an empty line inside is a row of one empty cell", "1\t2\n\n3\t4", {{"1", "2"}, {""}, {"3", "4"}}},
        {"empty cells between tabs", "\t5\t\n", {{"", "5", ""}}},
        {"comma text", "10,2.5\n20,4\n", {{"10", "2.5"}, {"20", "4"}}},
        {"a comma at the end adds an empty cell", "10,\n", {{"10", ""}}},
        {"each line decides for itself", "1\t2,5\n3,4\n", {{"1", "2,5"}, {"3", "4"}}},
        {"in tab text quotes are characters", "\"1\"\t\"a\"\"b\"\n", {{"\"1\"", "\"a\"\"b\""}}},
        {"blanks are kept", " 10 \t 2.5\n 7 , 8 \n", {{" 10 ", " 2.5"}, {" 7 ", " 8 "}}},
        {"quoted comma cells", "\"1,5\",\"say \"\"hi\"\"\"\n", {{"1,5", "say \"hi\""}}},
        {"an empty quoted cell", "\"\",7\n", {{"", "7"}}},
        {"text after a closing quote is kept", "\"a\"b,c\n", {{"ab", "c"}}},
        {"a quote inside an unquoted cell is a character", "a\"b,c\n", {{"a\"b", "c"}}},
        {"a missing closing quote runs to the end of the line", "\"a,b\n\"c\n", {{"a,b"}, {"c"}}},
        {"UTF-8 text passes unchanged", "刺激,評定\n", {{"刺激", "評定"}}},
    };
    // The separator is chosen line by line. "1\t2,5" contains a tab, so its comma stays inside the
    // second cell; "3,4" has no tab and splits at the comma. Quotes have a meaning only in comma
    // lines.
    for (const Case& c : kCases) EXPECT_EQ(Platform::SplitTableText(c.text), c.rows) << c.what;
}

TEST(TableText, WidthIsTheWidestRow) {
    EXPECT_EQ(Platform::TableWidth({}), 0);
    EXPECT_EQ(Platform::TableWidth({{"1"}, {"1", "2", "3"}, {"1", "2"}}), 3);
    EXPECT_EQ(Platform::TableWidth(Platform::SplitTableText("\"a,b\",c\n")), 2);  // the quoted comma is no separator
}

TEST(TableText, ATableHasATabOrALineEndBeforeItsLast) {
    struct Case {
        std::string text;
        bool table;
        // At most one line end is removed, and CR LF counts as one: "1\r\n5\r\n" becomes "1\r\n5",
        // and "1\n\n" keeps its first line end.
        std::string singleLine;  // WithoutFinalLineEnd
    } const kCases[] = {
        {"", false, ""},
        {"12.5", false, "12.5"},
        {"12.5\n", false, "12.5"},       // a single cell copied from a spreadsheet
        {"12.5\r\n", false, "12.5"},     //
        {"12.5\r", false, "12.5"},       //
        {"1,5", false, "1,5"},           // one line of commas may be a decimal comma
        {"1\t5", true, "1\t5"},          //
        {"1\n5", true, "1\n5"},          //
        {"1\r\n5\r\n", true, "1\r\n5"},  //
        {"1\n\n", true, "1\n"},          // two line ends: two rows
    };
    for (const Case& c : kCases) {
        // The two functions go together: a text is a table when a tab or line end is still there
        // after the final line end is taken off. "12.5\r\n" leaves "12.5", a single value; "1\n\n"
        // leaves "1\n", a table.
        EXPECT_EQ(Platform::IsTableText(c.text), c.table) << c.text;
        EXPECT_EQ(Platform::WithoutFinalLineEnd(c.text), c.singleLine) << c.text;
    }
}

TEST(TableText, ABlockOfGridCellsIsTabSeparatedWithEveryRowEnded) {
    Platform::TStringGrid grid;  // 5 × 5
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCells(col, row, std::string(1, char('a' + col)) + std::to_string(row));
    // Cells are named by column letter and row number, so column 1, row 2 holds "b2". This one is
    // emptied to show that a blank cell keeps its place in the text, both alone on a line and
    // after a tab.
    grid.SetCells(2, 3, "");
    struct Case {
        // Left, top, right, bottom, all inclusive: {1, 2, 3, 2} is columns 1 to 3 of row 2.
        Platform::TGridRect rect;
        std::string text;
    } const kCases[] = {
        {{1, 1, 1, 1}, "b1\n"},
        {{1, 2, 3, 2}, "b2\tc2\td2\n"},
        {{2, 1, 2, 3}, "c1\nc2\n\n"},
        {{1, 2, 2, 3}, "b2\tc2\nb3\t\n"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Platform::GridRectText(grid, c.rect), c.text);
        // Pasting the text back gives the same cells.
        TTableText cells;
        for (int row = c.rect.Top; row <= c.rect.Bottom; ++row) {
            cells.emplace_back();
            for (int col = c.rect.Left; col <= c.rect.Right; ++col) cells.back().push_back(grid.Cells(col, row));
        }
        // The column block ending in the empty cell gives "c1\nc2\n\n". Splitting drops just one
        // final line end, so the third, empty row survives; without a line end after every row it
        // would be lost.
        EXPECT_EQ(Platform::SplitTableText(c.text), cells);
    }
    // Columns run from 0 to 4, so a right edge of 5 must raise an error and not be cut to fit.
    EXPECT_THROW(Platform::GridRectText(grid, {4, 4, 5, 4}), Platform::EGridError);
}

TEST(TableText, TheGridsSelectedBlockIsItsSelectedCell) {
    Platform::TStringGrid grid;
    grid.SetSelection(3, 2);
    EXPECT_EQ(grid.Selection(), (Platform::TGridRect{3, 2, 3, 2}));
}

TEST(Clipboard, WithoutAHandlerKeepsItsTextInTheProcess) {
    const Platform::TClipboardHandler previous = Platform::SetClipboardHandler({});
    Platform::SetClipboardText("1\t2\n");
    EXPECT_EQ(Platform::ClipboardText(), "1\t2\n");
    Platform::SetClipboardText("");
    EXPECT_EQ(Platform::ClipboardText(), "");
    Platform::SetClipboardHandler(previous);
}

TEST(Clipboard, GoesThroughTheInstalledHandlerAndBackToThePreviousOne) {
    const Platform::TClipboardHandler previous = Platform::SetClipboardHandler({});
    // Stored in the process before a handler exists, so that the end of the test can show that
    // "out", written through the handler, did not replace it.
    Platform::SetClipboardText("kept");
    std::string system = "from the system";
    std::vector<std::string> written;
    // The getter comes first, then the setter. Both refer to local variables of this test, so the
    // handler has to be removed before they go out of scope.
    Platform::SetClipboardHandler({[&] { return system; }, [&](const std::string& t) { written.push_back(t); }});
    EXPECT_EQ(Platform::ClipboardText(), "from the system");
    Platform::SetClipboardText("out");
    EXPECT_EQ(written, std::vector<std::string>{"out"});
    // Removing the handler returns it and brings back the process's own text.
    const Platform::TClipboardHandler removed = Platform::SetClipboardHandler({});
    // Checked before the call below, because calling an empty function object would throw.
    ASSERT_TRUE(removed.GetText);
    EXPECT_EQ(removed.GetText(), "from the system");
    EXPECT_EQ(Platform::ClipboardText(), "kept");
    Platform::SetClipboardHandler(previous);
}

}  // namespace
