// The calculate command: the grid becomes the data set, the report goes to the chosen file,
// progress shows in the memo and a graph window opens; each way it can stop early.
#include <gtest/gtest.h>

#include <optional>

#include "../analysis/AnalysisTestData.h"
#include "analysis/UAnalysis.h"
#include "platform/Locale.h"
#include "platform/widgets/Forms.h"
#include "support/TempDir.h"
#include "ui/UDrawResults.h"
#include "ui/UMain.h"

using Platform::TFileDialog;
using Platform::TMessageBox;

namespace {

// Runs the calculate button of a real TForm1 without a user, by swapping the file dialog, message
// box and graph window hooks for recorders. A test fills the grid, calls Calculate with the answer
// the dialog is to give, then compares the recorded boxes, dialogs and windows with the memo and
// the bytes on disk. The hooks hold a pointer to the fixture, so they must be gone before it is
// destroyed. UAnalysis::AnalysisState outlives each test and is not reset here, so tests that
// depend on its earlier contents assign it first.
class CalcCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The separator decides which cells convert: with the point, "2.6" is a number and "1,5"
        // is not.
        Platform::SetDecimalSeparator('.');
        Platform::SetFileDialogExecutor([this](TFileDialog& dialog) {
            // Recorded before the answer is looked at, so a cancelled dialog counts too and the
            // name is the one the command prepared.
            dialogs.push_back({dialog.Title(), dialog.FileName()});
            if (!answer) return false;
            dialog.SetFileName(*answer);
            return true;
        });
        previous_ = Platform::SetMessageBoxHandler([this](const TMessageBox& box) { boxes.push_back(box); });
        ShowGraphWindow = [this](TFormLS& form) { windows.push_back(&form); };
    }
    void TearDown() override {
        Platform::SetFileDialogExecutor(nullptr);
        Platform::SetMessageBoxHandler(previous_);
        ShowGraphWindow = nullptr;
    }

    // Row 0 is the header and column 0 the labels, so three pairs give four grid rows and rows[0]
    // lands in row 1. Setting the count also drops rows left by a longer earlier call.
    void SetRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        auto& g = form.StringGrid1;
        g.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
            g.SetCells(1, r, rows[r - 1].first);
            g.SetCells(2, r, rows[r - 1].second);
        }
    }
    // These values belong to AnalysisTestData::SixPointReport(); changing one breaks the byte
    // comparison with that report.
    void SetSixPoints() {
        SetRows({{"10", "2.0"}, {"20", "2.6"}, {"40", "4.1"}, {"80", "6.3"}, {"160", "9.8"}, {"320", "15.2"}});
    }

    // Clicks the button as the user does: through the guard.
    void Calculate(std::optional<std::string> chosen) {
        // Must be set before the click, because the dialog opens inside it; nullopt makes the
        // executor return false, as a cancel does.
        answer = std::move(chosen);
        form.CalcButton.Click();
    }

    TForm1 form;
    TestSupport::TempDir dir;
    std::optional<std::string> answer;
    std::vector<std::pair<std::string, std::string>> dialogs;  // title, file name as prepared
    std::vector<TMessageBox> boxes;
    // Not owned; the forms have to stay alive after the command returns, since tests read them
    // later.
    std::vector<TFormLS*> windows;

private:
    Platform::TMessageBoxHandler previous_;
};

}  // namespace

TEST_F(CalcCommand, SixPointsWriteTheReportShowProgressAndOpenAGraphWindow) {
    SetSixPoints();
    const std::string path = dir.File("result.txt");
    Calculate(path);
    ASSERT_TRUE(boxes.empty()) << boxes[0].Text;
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].first, "出力用テキストファイル名");
    EXPECT_EQ(dialogs[0].second, "*.txt");
    EXPECT_EQ(form.Memo1.Lines(), (std::vector<std::string>{"計算中です", "計算終了", "出力ファイル..." + path}));
    EXPECT_EQ(TestSupport::ReadBytes(path), AnalysisTestData::SixPointReport());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(FormLS, windows[0]);
    EXPECT_EQ(windows[0]->Data().Stimulus.size(), 6u);
}

TEST_F(CalcCommand, CancelledDialogLeavesTheFirstMemoLineAndNoWindow) {
    SetSixPoints();
    Calculate(std::nullopt);
    EXPECT_EQ(form.Memo1.Lines(), std::vector<std::string>{"計算中です"});
    EXPECT_TRUE(windows.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(UAnalysis::AnalysisState.Data.Stimulus.size(), 6u);  // the data set holds the converted grid
}

TEST_F(CalcCommand, AnInvalidCellNamesItsRowAndTouchesNoFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        const char* message;
    } cases[] = {
        {"letters as rating in row 2", {{"10", "2"}, {"20", "abc"}, {"30", "4"}}, "Invalid Value at i = 2"},
        {"empty stimulus in row 1", {{"", "2"}, {"20", "3"}}, "Invalid Value at i = 1"},
        {"a comma with the point as separator", {{"10", "2"}, {"20", "3"}, {"1,5", "4"}}, "Invalid Value at i = 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One form serves all cases, so the recorders are emptied for each; windows is left to add
        // up for the check after the loop.
        boxes.clear();
        dialogs.clear();
        SetRows(c.rows);
        Calculate(dir.File("never.txt"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, c.message);
        EXPECT_EQ(boxes[0].Icon, TMessageBox::TIcon::None);
        EXPECT_TRUE(dialogs.empty());
        // Still a single line on the third run, so each run starts the memo afresh.
        EXPECT_EQ(form.Memo1.Lines(), std::vector<std::string>{"計算中です"});
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.txt")));
    EXPECT_TRUE(windows.empty());
}

TEST_F(CalcCommand, OnlyTheRatingOfTheFailingRowIsNotStored) {
    SetRows({{"10", "2"}, {"77", "x"}});
    // 123 marks the old rating of row 2. The data shrinks from three points to two, row 1 becomes
    // 10 and 2, and row 2 takes 77 before "x" fails, leaving 123 in place.
    UAnalysis::AnalysisState.Data = {{1, 1, 1}, {1, 123, 1}};
    Calculate(dir.File("r.txt"));
    const auto& data = UAnalysis::AnalysisState.Data;
    EXPECT_EQ(data.Stimulus, (std::vector<long double>{10, 77}));
    EXPECT_EQ(data.Rating, (std::vector<long double>{2, 123}));
}

TEST_F(CalcCommand, MoreRowsThanTheDataSetHoldsAreRefusedWithTheLimit) {
    // Six old points show that the refusal comes before the data set is resized; every cell is a
    // valid "1", so only the row count can stop the run.
    UAnalysis::AnalysisState.Data = {std::vector<long double>(6, 1.0L), std::vector<long double>(6, 1.0L)};
    std::vector<std::pair<std::string, std::string>> rows(UAnalysis::MaxData + 1, {"1", "1"});
    SetRows(rows);
    Calculate(dir.File("r.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find("10001"), std::string::npos) << boxes[0].Text;
    EXPECT_NE(boxes[0].Text.find("10000"), std::string::npos) << boxes[0].Text;
    EXPECT_EQ(UAnalysis::AnalysisState.Data.Stimulus.size(), 6u);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(CalcCommand, AnAnalysisErrorIsShownAndTheReportKeepsItsLines) {
    // A rating of 0 converts, so the run gets past the grid check and the dialog and fails only in
    // the analysis, with the listing already written.
    SetRows({{"10", "2"}, {"20", "0"}, {"40", "4"}});
    const std::string path = dir.File("r.txt");
    Calculate(path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Floating point division by zero.");
    EXPECT_EQ(boxes[0].Icon, TMessageBox::TIcon::Error);
    EXPECT_EQ(form.Memo1.Lines(), std::vector<std::string>{"計算中です"});
    EXPECT_TRUE(windows.empty());
    EXPECT_EQ(TestSupport::ReadBytes(path),
              "\x83\x66\x81\x5B\x83\x5E...\r\n"
              "    1    10.00     2.00\r\n"
              "    2    20.00     0.00\r\n"
              "    3    40.00     4.00\r\n");
}

TEST_F(CalcCommand, AnUnwritableReportIsAnInputOutputError) {
    SetSixPoints();
    // The folder "missing" is never created, so the report cannot be opened there.
    Calculate(dir.File("missing/r.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find(dir.File("missing/r.txt")), std::string::npos) << boxes[0].Text;
    EXPECT_TRUE(windows.empty());
}

TEST_F(CalcCommand, TwoRunsOpenTwoWindowsEachDrawingItsOwnData) {
    SetSixPoints();
    Calculate(dir.File("a.txt"));
    SetRows({{"1", "1"}, {"2", "2.2"}, {"4", "3.9"}, {"8", "8.5"}});
    Calculate(dir.File("b.txt"));
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(FormLS, windows[1]);
    // Drawing waits until both runs are over: a window reading the shared data set instead of its
    // own would now draw four points in both.
    for (auto* w : windows) w->FormActivate();
    EXPECT_TRUE(windows[0]->Drawn());
    EXPECT_TRUE(windows[1]->Drawn());
    EXPECT_EQ(windows[0]->Data().Stimulus.size(), 6u);
    EXPECT_EQ(windows[1]->Data().Stimulus.size(), 4u);
    EXPECT_NE(windows[0]->Image1.Recording().Calls, windows[1]->Image1.Recording().Calls);
}
