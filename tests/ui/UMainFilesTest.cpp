// The save and load commands of the main window: the bytes written, the grid each file
// leaves, the failures with their one message, and the dialogs as the commands prepare them.
// Dialogs and message boxes are answered through their interfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GridRows.h"
#include "platform/widgets/Forms.h"
#include "support/TempDir.h"
#include "ui/UMain.h"

using Platform::TFileDialog;
using Platform::TMessageBox;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

using GridRows::Row;

namespace {

// Texts in UTF-8 (the grid) and in code page 932 (the file).
const std::string kStimulusHeader = " \xE5\x88\xBA\xE6\xBF\x80\xE5\x80\xA4";  // " 刺激値"
const std::string kRatingHeader = " \xE8\xA9\x95\xE5\xAE\x9A\xE5\x80\xA4";    // " 評定値"
// Three katakana of three UTF-8 bytes each, nine bytes in all; the same text takes six bytes in
// kDataCp932.
const std::string kDataUtf8 = "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF";         // データ
// The second bytes 66, 5B and 5E are also the ASCII codes of "f", "[" and "^", so code that reads
// this text byte by byte must not take them for characters of their own.
const std::string kDataCp932 = "\x83\x66\x81\x5B\x83\x5E";                    // データ
// A save writes this line first. A load skips the first line whatever it says, so the name texts
// matter to the saved bytes and not to what is read back.
const std::string kHeader = "Data-No,Stimulus,Rating\r\n";
// The one text for a file that opens but whose content fails to load; a file that cannot be opened
// gets a message with its path instead.
const char* const kInvalid = "Invalid data in input file";

// Every test gets a new fixture object, so the form, the temporary folder and the recorded boxes
// start fresh. The two handlers connect them: the dialog handler plays the user's answer from
// answer_ and logs the dialog in seen_, while the message box handler collects in boxes_. Both
// lambdas capture this fixture, so they must be taken out again before it is destroyed.
class MainFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetFileDialogExecutor([this](TFileDialog& dialog) {
            // Recorded before the answer is applied, so seen_ holds the state the command gave the
            // dialog and not the name chosen afterwards.
            seen_.push_back({dialog.Kind(), dialog.Title(), dialog.Filter(), dialog.FileName()});
            // Without an answer the dialog reports a cancel and its file name stays as the command
            // prepared it.
            if (!answer_) return false;
            dialog.SetFileName(*answer_);
            return true;
        });
        // The handler that was installed before is kept, so that TearDown can put it back for
        // whatever runs next.
        previousHandler_ = Platform::SetMessageBoxHandler([this](const TMessageBox& box) { boxes_.push_back(box); });
        // A new form has this button enabled until its first activation. Disabling it here lets a
        // test see whether a command enabled it.
        form_.CalcButton.SetEnabled(false);
    }
    void TearDown() override {
        // The installed lambda holds a pointer to this fixture; left in place it would dangle once
        // the test object is gone.
        Platform::SetFileDialogExecutor(nullptr);
        Platform::SetMessageBoxHandler(previousHandler_);
    }

    // Clicks a button as the user does: through the guard, so errors become message boxes.
    void Save(std::optional<std::string> chosen) {
        answer_ = std::move(chosen);
        form_.SaveButton.Click();
    }
    void Load(std::optional<std::string> chosen) {
        answer_ = std::move(chosen);
        form_.LoadButton.Click();
    }

    // Each pair is stimulus text, then rating text; the labels " Data 1", " Data 2" and so on come
    // back from DataRows() as the first item of each row.
    void SetRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        GridRows::SetRows(form_.StringGrid1, rows);
    }
    std::vector<Row> DataRows() const { return GridRows::DataRows(form_.StringGrid1); }

    // Gives the texts in the order shown, so comparing with a one-element vector checks the text
    // and also that exactly one box appeared.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& b : boxes_) texts.push_back(b.Text);
        return texts;
    }

    // The header texts sit in grid row 0 and come from the form, not from the file; a load must
    // leave them even when it fails and the row is no longer fixed.
    void ExpectHeaderRowKept() const {
        EXPECT_EQ(form_.StringGrid1.Cells(1, 0), kStimulusHeader);
        EXPECT_EQ(form_.StringGrid1.Cells(2, 0), kRatingHeader);
    }

    // A copy of the dialog's settings at the moment it was run, since the answer changes the file
    // name straight afterwards.
    struct Seen {
        TFileDialog::TKind kind;
        std::string title, filter, fileName;
    };

    TempDir dir_;
    TForm1 form_;
    // The user's next answer to a dialog: a path to choose, or nullopt to cancel.
    std::optional<std::string> answer_;
    std::vector<Seen> seen_;
    std::vector<TMessageBox> boxes_;
    Platform::TMessageBoxHandler previousHandler_;
};

}  // namespace

// ---- saving ----

TEST_F(MainFilesTest, StartUpGridSavesAsHeaderAndOneEmptyRow) {
    const std::string path = dir_.File("start.csv");
    Save(path);
    // The first field is the plain row number, not the grid label " Data 1"; the two untouched
    // cells become empty fields, which gives "1,,".
    EXPECT_EQ(ReadBytes(path), "Data-No,Stimulus,Rating\r\n1,,\r\n");
    EXPECT_TRUE(form_.CalcButton.Enabled());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainFilesTest, SaveDialogIsPreparedBeforeEachUse) {
    // Settings left from an earlier use must be overwritten by the command, or the user would meet
    // an old name and filter.
    form_.SaveDialog1.SetFileName("left over");
    form_.SaveDialog1.SetFilter("Text|*.txt");
    Save(std::nullopt);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].kind, TFileDialog::TKind::Save);
    EXPECT_EQ(seen_[0].title, "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D");  // ファイル名
    EXPECT_EQ(seen_[0].filter, "CSV files (*.csv)|*.csv");
    EXPECT_EQ(seen_[0].fileName, "");
}

TEST_F(MainFilesTest, CancelledSaveDoesNothing) {
    Save(std::nullopt);
    // A cancel must not even leave an empty file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
    EXPECT_FALSE(form_.CalcButton.Enabled());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainFilesTest, SavedCellsAreTrimmedAndOtherwiseUnchanged) {
    // The rows cover trimming at both ends, a cell that is blank throughout, and a comma and
    // quotes that are written as they stand, so row 3 becomes 3,1,5,"4" with four fields. The
    // literals are split before "7" because a hex escape takes in every hex digit that follows it.
    SetRows({{" 12.5 ", "\t3e2\r"},
             {" ", ""},
             {"1,5", "\"4\""},
             {kDataUtf8,
              "\xE3\x80\x80"
              "7"}});
    const std::string path = dir_.File("cells.csv");
    Save(path);
    // The ideographic space (U+3000, 81 40) is not one of the trimmed codes 0..32.
    EXPECT_EQ(ReadBytes(path), kHeader + "1,12.5,3e2\r\n2,,\r\n3,1,5,\"4\"\r\n4," + kDataCp932 +
                                   ",\x81\x40"
                                   "7\r\n");
}

TEST_F(MainFilesTest, WrittenNamesFollowTheSuffixRule) {
    struct Case {
        const char* chosen;
        const char* written;  // the suffix table of the file format
    };
    const Case cases[] = {
        {"data", "data.csv"},         {"data.csv", "data.csv"},     {"data.CSV", "data.CSV"},
        {"data.Csv", "data.Csv.csv"}, {"data.txt", "data.txt.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // A folder of its own for each case, so the listing holds what this one save created and a
        // second, stray file would fail the comparison.
        TempDir dir;
        Save(dir.File(c.chosen));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.written});
    }
}

TEST_F(MainFilesTest, SavingOverAFileReplacesIt) {
    const std::string path = dir_.File("old.csv");
    // The old content is 55 bytes and the new one 30, so a save that did not truncate the file
    // would leave a visible tail.
    WriteBytes(path, "a much longer file that was here before\r\n1,2,3\r\n4,5,6\r\n");
    Save(path);
    EXPECT_EQ(ReadBytes(path), kHeader + "1,,\r\n");
}

TEST_F(MainFilesTest, ACellOutsideCodePage932IsRefusedBeforeTheFileIsTouched) {
    const std::string path = dir_.File("kept.csv");
    WriteBytes(path, "old\r\n");
    // The character that cannot be converted is in the last cell of the last row. The old file
    // survives only if all rows are converted before the file is opened for writing.
    SetRows({{"1", "2"}, {"3", "caf\xC3\xA9"}});
    Save(path);
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Icon, TMessageBox::TIcon::Error);
    EXPECT_EQ(boxes_[0].Text, "Cannot write to file \"" + path +
                                  "\": the rating of row 2 cannot be saved: the character \"\xC3\xA9\" (U+00E9) "
                                  "has no code page 932 form.");
    EXPECT_FALSE(form_.CalcButton.Enabled());
}

TEST_F(MainFilesTest, SaveFailuresShowTheInputOutputErrorAndLeaveCalcButton) {
    const std::string missing = dir_.File("no/folder/x.csv");
    // The name already ends in .csv, so the suffix rule leaves it alone and the save meets the
    // directory itself.
    const std::string folder = dir_.File("folder.csv");
    std::filesystem::create_directory(folder);
    struct Case {
        std::string chosen, message;  // cause texts: strerror of the failing call
    };
    const Case cases[] = {
        {missing, "Cannot create file \"" + missing + "\": No such file or directory."},
        {folder, "Cannot create file \"" + folder + "\": Is a directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Boxes add up over the cases, and the size check below expects just the one from this
        // save.
        boxes_.clear();
        Save(c.chosen);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].Text, c.message);
        EXPECT_EQ(boxes_[0].Icon, TMessageBox::TIcon::Error);
        EXPECT_FALSE(form_.CalcButton.Enabled());
    }
}

// ---- loading ----

TEST_F(MainFilesTest, LoadDialogIsPreparedBeforeEachUse) {
    form_.OpenDialog1.SetFileName("left over");
    Load(std::nullopt);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].kind, TFileDialog::TKind::Open);
    EXPECT_EQ(seen_[0].title, "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D");  // ファイル名
    EXPECT_EQ(seen_[0].filter, "");
    // Unlike the save dialog, this one gets no filter; the pattern stands in the file name
    // instead.
    EXPECT_EQ(seen_[0].fileName, "*.csv");
    // Cancelled: the start-up grid is untouched.
    EXPECT_EQ(DataRows(), (std::vector<Row>{{" Data 1", "", ""}}));
    EXPECT_FALSE(form_.CalcButton.Enabled());
    EXPECT_TRUE(boxes_.empty());
}

namespace {

struct LoadCase {
    const char* name;
    std::string bytes;
    std::vector<Row> rows;  // the data rows the load leaves
    bool ok;                // loaded; otherwise the one message, no fixed row, CalcButton unchanged
};

// Must stay below kHeader and above kLoadCases: objects at namespace scope in one source file are
// initialised in the order of their definitions, and the table copies these rows.
const std::vector<Row> kTwoRows = {{" Data 1", "10", "2.5"}, {" Data 2", "20", "4"}};

// Expected grids from the load rules: one row per line after the header, items 1 and 2 in
// the data cells, a failing line leaving its label and the cells written before the failure.
const LoadCase kLoadCases[] = {
    {"CR LF", kHeader + "1,10,2.5\r\n2,20,4\r\n", kTwoRows, true},
    {"LF only", "Data-No,Stimulus,Rating\n1,10,2.5\n2,20,4\n", kTwoRows, true},
    {"no final line end", kHeader + "1,10,2.5\r\n2,20,4", kTwoRows, true},
    {"a lone CR inside a field is dropped", kHeader + "1,1\r0,2.5\r\n2,20,4\r\n", kTwoRows, true},
    {"Ctrl-Z after the last line",
     kHeader + "1,10,2.5\r\n2,20,4\r\n\x1A"
               "3,30,6\r\n",
     kTwoRows, true},
    {"quoted fields",
     kHeader + "\"1\",\"10\",\"2.5\"\r\n2,\"2\"\"0\",\" 4 \"\r\n",
     {{" Data 1", "10", "2.5"}, {" Data 2", "2\"0", " 4 "}},
     true},
    {"more than three fields", kHeader + "7,10,2.5,x,y\r\n9,20,4,\r\n", kTwoRows, true},
    {"blanks around fields", kHeader + " 1 , 10 ,\t2.5 \r\n2,20,4\r\n", kTwoRows, true},
    {"empty fields", kHeader + "1,,\r\n", {{" Data 1", "", ""}}, true},
    {"no header line loses the first data line", "1,10,2.5\r\n2,20,4\r\n", {{" Data 1", "20", "4"}}, true},
    {"code page 932 text in the cells",
     kHeader + "1," + kDataCp932 + ",\x81\x40\r\n",
     {{" Data 1", kDataUtf8, "\xE3\x80\x80"}},
     true},
    // Failures.
    {"header only", kHeader, {{" Data 1", "", ""}}, false},
    {"empty file", "", {{" Data 1", "", ""}}, false},
    {"an extra empty line at the end",
     kHeader + "1,10,2.5\r\n2,20,4\r\n\r\n",
     {kTwoRows[0], kTwoRows[1], {" Data 3", "", ""}},
     false},
    {"a line of two items writes the stimulus only",
     kHeader + "1,10,2.5\r\n2,20\r\n3,30,6\r\n",
     {kTwoRows[0], {" Data 2", "20", ""}},
     false},
    {"a line of one item writes no cell",
     kHeader + "1,10,2.5\r\n2\r\n3,30,6\r\n",
     {kTwoRows[0], {" Data 2", "", ""}},
     false},
    {"a rating that is not code page 932",
     kHeader + "1,10,2.5\r\n2,20,4\x80\r\n",
     {kTwoRows[0], {" Data 2", "20", ""}},
     false},
    {"a stimulus that is not code page 932",
     kHeader + "1,10,2.5\r\n2,\xFF"
               "20,4\r\n",
     {kTwoRows[0], {" Data 2", "", ""}},
     false},
    {"a UTF-8 stimulus", kHeader + "1," + kDataUtf8 + ",4\r\n", {{" Data 1", "", ""}}, false},
};

}  // namespace

// Runs the table on one form and one path, so each case first puts back what the case before may
// have changed: the rows, the fixed row, the button and the boxes.
TEST_F(MainFilesTest, EachFileLeavesItsGrid) {
    const std::string path = dir_.File("in.csv");
    for (const auto& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        // Four old rows are more than any case leaves (three at most), so a row that survived the
        // load would show up.
        SetRows({{"old 1", "old 1"}, {"old 2", "old 2"}, {"old 3", "old 3"}, {"old 4", "old 4"}});
        // A load that fails on its content leaves no fixed row, so the next case needs it set
        // again.
        form_.StringGrid1.SetFixedRows(1);
        form_.CalcButton.SetEnabled(false);
        boxes_.clear();
        WriteBytes(path, c.bytes);

        Load(path);

        EXPECT_EQ(DataRows(), c.rows);
        EXPECT_EQ(form_.StringGrid1.ColCount(), 3);
        EXPECT_EQ(form_.StringGrid1.FixedRows(), c.ok ? 1 : 0);
        EXPECT_EQ(form_.CalcButton.Enabled(), c.ok);
        EXPECT_EQ(Messages(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{kInvalid});
        if (!c.ok) {
            EXPECT_EQ(boxes_[0].Icon, TMessageBox::TIcon::None);  // the plain OK box
        }
        ExpectHeaderRowKept();
    }
}

// The counterpart of the failing cases in the table, which start with the button disabled:
// starting from enabled shows that a failure leaves the state alone and does not disable the
// button.
TEST_F(MainFilesTest, AFailedLoadKeepsAnEnabledCalcButtonEnabled) {
    const std::string path = dir_.File("header-only.csv");
    WriteBytes(path, kHeader);
    form_.CalcButton.SetEnabled(true);
    Load(path);
    EXPECT_EQ(Messages(), std::vector<std::string>{kInvalid});
    EXPECT_TRUE(form_.CalcButton.Enabled());
}

// The file is opened before the grid is changed, so the rows and the fixed row both stay; a
// failure in the content, by contrast, comes after the old rows are gone.
TEST_F(MainFilesTest, AMissingFileShowsTheFileErrorAndLeavesTheGrid) {
    SetRows({{"1", "2"}, {"3", "4"}});
    const std::string missing = dir_.File("missing.csv");
    Load(missing);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Text, "Cannot open file \"" + missing + "\": No such file or directory.");
    EXPECT_EQ(boxes_[0].Icon, TMessageBox::TIcon::Error);
    EXPECT_EQ(DataRows(), (std::vector<Row>{{" Data 1", "1", "2"}, {" Data 2", "3", "4"}}));
    EXPECT_EQ(form_.StringGrid1.FixedRows(), 1);
    EXPECT_FALSE(form_.CalcButton.Enabled());
}

TEST_F(MainFilesTest, SaveThenLoadGivesBackTheTrimmedCells) {
    // Cells are saved without quoting, so not each one survives the trip. Row 4 is written as
    // 4,"q",-0,5 and read as the items 4, q, -0 and 5, of which items 1 and 2 go to the grid.
    SetRows({{" 12.5 ", "3"}, {" ", " "}, {"1e3", kDataUtf8 + " x"}, {"\"q\"", "-0,5"}});
    // The name has no suffix, so the save writes round.csv, and the load below has to ask for that
    // name.
    const std::string path = dir_.File("round");
    Save(path);
    // Other content and a disabled button, so the checks at the end can be met only by the load
    // and not by what the save left.
    SetRows({{"other", "other"}});
    form_.CalcButton.SetEnabled(false);
    Load(path + ".csv");
    EXPECT_EQ(DataRows(), (std::vector<Row>{{" Data 1", "12.5", "3"},
                                            {" Data 2", "", ""},
                                            {" Data 3", "1e3", kDataUtf8},  // a blank splits
                                            {" Data 4", "q", "-0"}}));      // quotes and comma are syntax
    EXPECT_TRUE(form_.CalcButton.Enabled());
    EXPECT_EQ(form_.StringGrid1.FixedRows(), 1);
}

TEST_F(MainFilesTest, AStimulusTypedWithACommaSavesUnquotedAndLoadsAsTwoItems) {
    SetRows({{"1,5", "9"}});
    const std::string path = dir_.File("comma.csv");
    Save(path);
    // The line has the items 1, 1, 5 and 9. The load takes the second and third as stimulus and
    // rating and ignores the 9, so the cell "1,5" comes back spread over both columns.
    EXPECT_EQ(ReadBytes(path), kHeader + "1,1,5,9\r\n");
    Load(path);
    EXPECT_EQ(DataRows(), (std::vector<Row>{{" Data 1", "1", "5"}}));
}

// Text outside the two data columns need not be valid code page 932, whereas a UTF-8 stimulus
// fails the load. Splitting has to work on such bytes too: 0x87 is a lead byte in code page 932,
// and a splitter that paired it with the next byte would swallow the comma or the line end after
// it.
TEST_F(MainFilesTest, JapaneseHeaderOrFourthColumnLoadsTheNumbersInEitherEncoding) {
    struct Case {
        const char* name;
        std::string header, extra;
    };
    const Case cases[] = {
        {"code page 932", kDataCp932 + ",\x8E\x68\x8C\x83\x92\x6C", "," + kDataCp932},
        {"UTF-8", kDataUtf8 + ",\xE5\x88\xBA\xE6\xBF\x80\xE5\x80\xA4", "," + kDataUtf8},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kDataUtf8, ",\"" + kDataUtf8 + ",\" " + kDataUtf8},
        {"UTF-8 ending in a lead-byte value", "x", ",\xE3\x83\x87,\xE3\x83\x87"},  // デ ends in 0x87
    };
    const std::string path = dir_.File("japanese.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        WriteBytes(path, c.header + "\r\n1,10,2.5" + c.extra + "\r\n2,20,4" + c.extra + "\r\n");
        Load(path);
        EXPECT_EQ(DataRows(), kTwoRows);
        EXPECT_TRUE(boxes_.empty());
    }
}

// The time a load of 1,200,000 rows may take: a second or two in an optimised build, several
// times more with the sanitizers on a busy machine; far less than a load that grew
// quadratically would need.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kLargeLoadSeconds = 60.0;
#else
constexpr double kLargeLoadSeconds = 10.0;
#endif

TEST_F(MainFilesTest, ALargeFileOfValidRowsLoadsQuickly) {
    // About 20 MB: 1,200,000 rows of "i,stimulus,rating".
    constexpr int kRows = 1'200'000;
    std::string bytes = kHeader;
    // Room for the whole text, which comes to about 20.4 MB, so that appending does not
    // reallocate.
    bytes.reserve(22'000'000);
    for (int i = 1; i <= kRows; ++i)
        bytes += std::to_string(i) + "," + std::to_string(i % 1000 + 1) + ".25," + std::to_string(i % 7 + 1) + "\r\n";
    // Makes sure the generated file really has the size the time limit is meant for.
    ASSERT_GT(bytes.size(), 20'000'000u);
    const std::string path = dir_.File("large.csv");
    WriteBytes(path, bytes);

    // Started after the file has been built and written, so only the load is measured;
    // steady_clock does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    Load(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    const auto& g = form_.StringGrid1;
    // Counts the header row as well. It is an ASSERT because the checks below read the last row,
    // which must exist.
    ASSERT_EQ(g.RowCount(), kRows + 1);
    EXPECT_EQ(g.Cells(0, kRows), " Data 1200000");
    EXPECT_EQ(g.Cells(1, kRows), "1.25");  // 1200000 % 1000 + 1
    EXPECT_EQ(g.Cells(2, kRows), "5");     // 1200000 % 7 + 1
    EXPECT_TRUE(boxes_.empty());
    EXPECT_LT(took.count(), kLargeLoadSeconds);
}

TEST_F(MainFilesTest, ABinaryFileFailsWithTheOneMessage) {
    // Bytes from a fixed linear congruential generator: a header-sized first line, then
    // about 2 MB of everything, NULs and Ctrl-Z excepted so the whole file is read.
    std::string bytes = "header\n";
    // The fixed start value and the wrap-around of 32-bit unsigned arithmetic give the same bytes
    // on every run and platform.
    std::uint32_t state = 12345;
    for (int i = 0; i < 2'000'000; ++i) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        auto b = static_cast<unsigned char>(state >> 24);
        // Code 26 is Ctrl-Z, which ends the reading of a file, as the Ctrl-Z case of kLoadCases
        // shows.
        if (b == 0 || b == 26) b = 'x';
        bytes.push_back(static_cast<char>(b));
    }
    const std::string path = dir_.File("binary.csv");
    WriteBytes(path, bytes);
    Load(path);
    // One box for the whole file however many bad lines it has, since the load stops at the first
    // line that fails.
    EXPECT_EQ(Messages(), std::vector<std::string>{kInvalid});
    EXPECT_EQ(form_.StringGrid1.FixedRows(), 0);
    EXPECT_FALSE(form_.CalcButton.Enabled());
}

// A file whose header suggests other columns loads as always, and the memo says which columns
// the load took (the same warning as magest-batch's, without its options).
TEST_F(MainFilesTest, AHeaderThatSuggestsOtherColumnsAddsAWarningToTheMemo) {
    // MAGEST_SOURCE_DIR must be defined as a string literal when this file is compiled; the tables
    // are read from the source tree, not from the temporary folder.
    const std::string tables = std::string(MAGEST_SOURCE_DIR) + "/tests/data/tables/";
    struct Case {
        const char* file;
        const char* firstRow[2];  // stimulus and rating of row 1
        const char* warning;      // the memo's last line; empty: no warning added
    } cases[] = {
        {"pandas-index.csv",
         {"1", "10"},
         "Warning: the header starts with an unnamed column and has 5 columns (as a table written with its index); "
         "read column 2 \"番号\" as the stimulus and column 3 \"刺激強度(g)\" as the rating, as the window's data "
         "files have them"},
        {"r-window-format.csv", {"10", "2"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        form_.Memo1.Clear();
        // A marker line: if it is still the last one after the load, no warning was added.
        form_.Memo1.Add("before");
        Load(tables + c.file);
        EXPECT_TRUE(boxes_.empty());
        // In the table with an index, the unnamed index column takes the place of the row number,
        // so the cells come from columns 2 and 3. The warning reports this choice and does not
        // change it.
        EXPECT_EQ(form_.StringGrid1.Cells(1, 1), c.firstRow[0]);
        EXPECT_EQ(form_.StringGrid1.Cells(2, 1), c.firstRow[1]);
        EXPECT_TRUE(form_.CalcButton.Enabled());
        const std::string expected = c.warning;
        EXPECT_EQ(form_.Memo1.Lines().back(), expected.empty() ? "before" : expected);
    }
}
