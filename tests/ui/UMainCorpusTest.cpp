// The bad-input corpus (tests/corpus/BadInputCorpus.h) through the main window's own commands
// on the grid model: each file is loaded with the load command and, when the load succeeds,
// calculated with the calculate command; each unwritable report path is chosen for the
// six-point example. Dialogs and message boxes are answered through their interfaces. Every
// case gives its message, the grid and memo it should, a report that is complete only when
// the calculation ends, and takes a few seconds at most.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestData.h"
#include "corpus/BadInputCorpus.h"
#include "platform/Locale.h"
#include "platform/widgets/Forms.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "ui/UDrawResults.h"
#include "ui/UMain.h"
#include "ui/UMainWindow.h"

using BadInputCorpus::TCase;
using BadInputCorpus::TPathCase;
using BadInputCorpus::TStop;
using Platform::TFileDialog;
using Platform::TMessageBox;

namespace {

namespace fs = std::filesystem;

class CorpusWindow {
public:
    CorpusWindow() {
        Platform::SetDecimalSeparator('.');
        Platform::SetFileDialogExecutor([this](TFileDialog& dialog) {
            if (!answer) return false;
            dialog.SetFileName(*answer);
            return true;
        });
        previous_ = Platform::SetMessageBoxHandler([this](const TMessageBox& box) { boxes.push_back(box); });
        ShowGraphWindow = [this](TFormLS&) { ++windows; };
        form.CalcButton.SetEnabled(false);
    }
    ~CorpusWindow() {
        Platform::SetFileDialogExecutor(nullptr);
        Platform::SetMessageBoxHandler(previous_);
        ShowGraphWindow = nullptr;
    }
    CorpusWindow(const CorpusWindow&) = delete;
    CorpusWindow& operator=(const CorpusWindow&) = delete;

    // Clicks a button as the user does (through the guard), with the file the dialog returns;
    // gives the seconds the command took.
    double Click(Platform::TButton& button, const std::string& chosen) {
        answer = chosen;
        const auto start = std::chrono::steady_clock::now();
        button.Click();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    TForm1 form;
    std::optional<std::string> answer;
    std::vector<TMessageBox> boxes;
    int windows = 0;

private:
    Platform::TMessageBoxHandler previous_;
};

// The box the user sees for a message: the calculate command's own messages (a cell that does
// not convert, too many rows) and the load's come plainly; an error that ends the analysis
// comes through the default error handler, with its icon.
TMessageBox ExpectedBox(TStop stop, const std::string& message) {
    TMessageBox box;
    box.Title = Platform::Application.Title();
    if (stop == TStop::Analysis) {
        box.Text = Platform::ErrorBoxText(message);
        box.Icon = TMessageBox::TIcon::Error;
    } else {
        box.Text = message;
    }
    return box;
}

void ExpectBox(const std::vector<TMessageBox>& boxes, const TMessageBox& expected) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, expected.Text);
    EXPECT_EQ(boxes[0].Title, expected.Title);
    EXPECT_EQ(boxes[0].Icon, expected.Icon);
}

class WindowCorpus : public ::testing::TestWithParam<TCase> {};

}  // namespace

TEST_P(WindowCorpus, LoadAndCalculateGiveTheOutcomeOfTheTable) {
    const TCase& c = GetParam();
    SCOPED_TRACE(c.why);
    TestSupport::TempDir dir;
    const std::string data = dir.File("data.csv");
    TestSupport::WriteBytes(data, c.bytes());
    const std::string report = dir.File("report.txt");

    CorpusWindow w;
    auto& grid = w.form.StringGrid1;
    const double loadSeconds = w.Click(w.form.LoadButton, data);
    EXPECT_LT(loadSeconds, BadInputCorpus::kSecondsPerFile);

    // The grid after the load: the rows, their labels, the last row's cells, the fixed row.
    const bool loaded = c.stop != TStop::Load;
    ASSERT_EQ(grid.RowCount(), c.rows + 1);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.FixedRows(), loaded ? 1 : 0);
    EXPECT_EQ(grid.Cells(0, 1), " Data 1");
    EXPECT_EQ(grid.Cells(0, c.rows), " Data " + std::to_string(c.rows));
    EXPECT_TRUE(grid.Cells(1, c.rows) == c.stimulus) << "stimulus of " << grid.Cells(1, c.rows).size() << " bytes";
    EXPECT_TRUE(grid.Cells(2, c.rows) == c.rating) << "rating of " << grid.Cells(2, c.rows).size() << " bytes";
    EXPECT_EQ(w.form.CalcButton.Enabled(), loaded);
    if (!loaded) {
        ExpectBox(w.boxes, ExpectedBox(c.stop, c.message));
        return;
    }
    ASSERT_TRUE(w.boxes.empty()) << w.boxes[0].Text;

    const double calcSeconds = w.Click(w.form.CalcButton, report);
    EXPECT_LT(calcSeconds, BadInputCorpus::kSecondsPerFile);
    const std::vector<std::string> started{"計算中です"};
    switch (c.stop) {
        case TStop::None: {
            EXPECT_TRUE(w.boxes.empty()) << w.boxes[0].Text;
            EXPECT_EQ(w.form.Memo1.Lines(),
                      (std::vector<std::string>{"計算中です", "計算終了", "出力ファイル..." + report}));
            EXPECT_EQ(w.windows, 1);
            const std::string text = TestSupport::ReadBytes(report);
            EXPECT_TRUE(BadInputCorpus::LooksComplete(text));
            EXPECT_TRUE(BadInputCorpus::StartsWithHeaderAndListing(text, c.rows));
            if (c.sixPointReport) {
                EXPECT_EQ(text, AnalysisTestData::SixPointReport());
            }
            break;
        }
        case TStop::Conversion:
            ExpectBox(w.boxes, ExpectedBox(c.stop, c.message));
            EXPECT_EQ(w.form.Memo1.Lines(), started);
            EXPECT_FALSE(fs::exists(report)) << "no dialog, no file";
            EXPECT_EQ(w.windows, 0);
            break;
        case TStop::Analysis: {
            ExpectBox(w.boxes, ExpectedBox(c.stop, c.message));
            EXPECT_EQ(w.form.Memo1.Lines(), started);
            EXPECT_EQ(w.windows, 0);
            // The report keeps the lines written before the error and never looks complete.
            const std::string text = TestSupport::ReadBytes(report);
            EXPECT_TRUE(BadInputCorpus::StartsWithHeaderAndListing(text, c.rows));
            EXPECT_FALSE(BadInputCorpus::LooksComplete(text));
            break;
        }
        case TStop::Load:
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(BadInput, WindowCorpus, ::testing::ValuesIn(BadInputCorpus::Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) { return info.param.name; });

namespace {

class WindowReportPaths : public ::testing::TestWithParam<TPathCase> {};

}  // namespace

TEST_P(WindowReportPaths, AnUnwritableReportIsAnInputOutputErrorAndNoWindowOpens) {
    const TPathCase& c = GetParam();
    SCOPED_TRACE(c.why);
    TestSupport::TempDir dir;
    const std::string path = c.path(dir.Path().string());
    if (path == "/dev/full" && !fs::exists(path)) GTEST_SKIP() << "this system has no /dev/full";
    const std::string data = dir.File("six.csv");
    TestSupport::WriteBytes(data, BadInputCorpus::kHeader + BadInputCorpus::SixPointLines());

    CorpusWindow w;
    w.Click(w.form.LoadButton, data);
    ASSERT_TRUE(w.boxes.empty());
    w.Click(w.form.CalcButton, path);
    ExpectBox(w.boxes, ExpectedBox(TStop::Analysis, c.message(path)));
    EXPECT_EQ(w.form.Memo1.Lines(), std::vector<std::string>{"計算中です"});
    EXPECT_EQ(w.windows, 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

INSTANTIATE_TEST_SUITE_P(BadInput, WindowReportPaths, ::testing::ValuesIn(BadInputCorpus::PathCases()),
                         [](const ::testing::TestParamInfo<TPathCase>& info) { return info.param.name; });

// The same load on the real window: its grid view follows the grid model row by row and paints
// what it holds, long cells and many rows included, within the time limit. (The 100 MiB file
// is left out here: its 2.5 million rows take the view several times longer than the model.)
TEST(WindowCorpusView, TheGridViewFollowsTheLoadOfLargeAndStrangeFiles) {
    UiTest::App();
    const char* const kNames[] = {"TenThousandAndOneRows", "OneMiBQuotedItemNeverClosed",
                                  "OneMiBOfDigits",        "NulAfterEachRating",
                                  "FullWidthDigits",       "InvalidCp932LeadByteThenBlank"};
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const auto& cases = BadInputCorpus::Cases();
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const TCase& k) { return k.name == name; });
        ASSERT_NE(c, cases.end());
        TestSupport::TempDir dir;
        const std::string data = dir.File("data.csv");
        TestSupport::WriteBytes(data, c->bytes());

        CorpusWindow w;
        MainActivated = 0;
        TMainWindow window(w.form);
        window.show();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        w.answer = data;
        window.LoadButton->click();
        QApplication::processEvents();
        const QPixmap picture = window.grab();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, BadInputCorpus::kSecondsPerFile);
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(window.StringGrid1->model()->rowCount(), c->rows + 1);
        EXPECT_EQ(w.form.StringGrid1.RowCount(), c->rows + 1);
        EXPECT_EQ(w.boxes.size(), c->stop == TStop::Load ? 1u : 0u);
    }
}
