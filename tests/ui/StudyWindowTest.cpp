// The study window on real (offscreen) widgets: the column roles chosen from the header and by
// hand (kept over a re-read), a table read again by another delimiter, an unreadable table's
// message, a cancelled run (one job or several) and save, the global fit chosen in the window or
// on the command line, the observers table's digits and sorting, a picture that cannot be drawn,
// and a finished run whose copied rows and saved files are magest-study's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "cli/Study.h"
#include "graph/StudyGraph.h"
#include "platform/widgets/Clipboard.h"
#include "results/MixedModelFixture.h"
#include "results/StudyTables.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "ui/ResultTableView.h"
#include "ui/StudyModel.h"
#include "ui/StudyWindow.h"
#include "ui/UMainWindow.h"

namespace {

namespace fs = std::filesystem;
using StudyUi::TStudyWindow;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

constexpr int kWaitMs = 60000;  // a whole run of the small tables takes well under a second

// Rating texts of a few observers (a power law with its noise), one list per observer in turn.
const char* const kStimuli[] = {"10", "20", "40", "80", "160", "320"};
const char* const kRatings[][6] = {{"2.0", "2.6", "4.1", "6.3", "9.8", "15.2"},
                                   {"1.1", "1.9", "2.4", "3.9", "5.2", "8.8"},
                                   {"3.5", "4.0", "7.2", "9.9", "16.0", "21.5"}};

// A long table: `observers` observers × 2 conditions × `repeats` presentations of the six
// stimuli, with the header's names and the delimiter given.
std::string StudyTable(const std::string& header, char delimiter, int observers, int repeats) {
    std::string text = header + "\n";
    for (int o = 1; o <= observers; ++o)
        for (const char* condition : {"quiet", "noise"})
            for (int r = 0; r < repeats; ++r)
                for (int s = 0; s < 6; ++s)
                    text += "P" + std::to_string(o) + delimiter + condition + delimiter + kStimuli[s] + delimiter +
                            kRatings[(o + r) % 3][s] + "\n";
    return text;
}

// A CSV text's fields tab-separated, without its byte-order mark or RFC 4180 quotes (its fields
// hold no tab or line end).
std::string CsvAsTabs(const std::string& csv) {
    const std::string bom = "\xEF\xBB\xBF";
    std::string text;
    bool quoted = false;
    for (std::size_t i = csv.rfind(bom, 0) == 0 ? bom.size() : 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (c == '"' && quoted && i + 1 < csv.size() && csv[i + 1] == '"')
            text += csv[++i];
        else if (c == '"')
            quoted = !quoted;
        else
            text += c == ',' && !quoted ? '\t' : c;
    }
    return text;
}

// The observers' rows as magest-study's observers.csv has them, tab-separated.
std::string ObserversCsvAsTabs(const std::string& folder) { return CsvAsTabs(ReadBytes(folder + "/observers.csv")); }

class StudyWindowTest : public ::testing::Test {
protected:
    StudyWindowTest() {
        UiTest::App();
        window = std::make_unique<TStudyWindow>();
    }

    // Writes a table into the test's folder and opens it.
    std::string Open(const std::string& text, const std::string& name = "study.csv") {
        const std::string path = dir.File(name);
        WriteBytes(path, text);
        window->OpenFile(path);
        Wait();
        return path;
    }

    // Runs the event loop until the window's job is done.
    void Wait() {
        QElapsedTimer timer;
        timer.start();
        while (window->Busy() && timer.elapsed() < kWaitMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        ASSERT_FALSE(window->Busy());
    }

    static std::string ColumnOf(QComboBox* box) { return box->currentText().toStdString(); }

    // Chooses the item of a box that carries `value`, as a person picks it.
    static void Choose(QComboBox* box, const QVariant& value) {
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << box->objectName().toStdString();
        box->setCurrentIndex(index);
    }
    template <typename E>
    static QVariant Item(E value) {
        return static_cast<int>(value);
    }

    // The texts of a row as observers.csv has them.
    std::vector<std::string> RowText(int row) const { return window->ObserversModel->RowText(row); }
    // The column of a field in the observers table.
    int ColumnNamed(std::string_view name) const {
        const auto& names = window->ObserversModel->Names();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    static void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }

    TempDir dir;
    std::unique_ptr<TStudyWindow> window;
};

TEST_F(StudyWindowTest, RolesComeFromJapaneseAndEnglishHeaders) {
    struct Case {
        const char* header;
        const char *observer, *condition, *stimulus, *rating;
    } const kCases[] = {
        {"被験者,条件,刺激,評定", "1: 被験者", "2: 条件", "3: 刺激", "4: 評定"},
        {"participant,session,stimulus,response", "1: participant", "（なし）", "3: stimulus", "4: response"},
        {"Subject,Condition,Stimulus,Rating", "1: Subject", "2: Condition", "3: Stimulus", "4: Rating"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.header);
        Open(StudyTable(c.header, ',', 2, 1));
        EXPECT_EQ(ColumnOf(window->ObserverColumn), c.observer);
        EXPECT_EQ(ColumnOf(window->ConditionColumn), c.condition);
        EXPECT_EQ(ColumnOf(window->StimulusColumn), c.stimulus);
        EXPECT_EQ(ColumnOf(window->RatingColumn), c.rating);
        EXPECT_TRUE(window->AnalyseButton->isEnabled());
    }
}

TEST_F(StudyWindowTest, RolesChangedByHandDecideTheObservers) {
    Open(StudyTable("被験者,条件,刺激,評定", ',', 3, 1));
    // The condition taken as the observer: two "observers", quiet and noise, without conditions.
    Choose(window->ObserverColumn, 1);
    Wait();
    Choose(window->ConditionColumn, -1);
    Wait();
    window->StartAnalysis();
    Wait();
    ASSERT_EQ(window->ObserversModel->rowCount(), 2);
    EXPECT_EQ(window->ObserversModel->Names().front(), "Observer");
    EXPECT_EQ(RowText(0).front(), "quiet");
    EXPECT_EQ(RowText(1).front(), "noise");
    // magest-study would take 条件 as the condition; the save writes the window's analysis.
    window->SaveTo(dir.File("out"));
    Wait();
    window->Observers->selectAll();
    EXPECT_EQ(window->SelectedText(), ObserversCsvAsTabs(dir.File("out")));
}

TEST_F(StudyWindowTest, AChangedDelimiterReadsTheTableAgain) {
    Open(StudyTable("被験者;条件;刺激;評定", ';', 2, 1));
    Choose(window->Delimiter, int{','});  // one column, no roles
    Wait();
    EXPECT_EQ(window->Preview->model()->columnCount(), 1);
    EXPECT_FALSE(window->AnalyseButton->isEnabled());
    EXPECT_FALSE(window->Message().isEmpty());
    Choose(window->Delimiter, int{';'});
    Wait();
    EXPECT_EQ(window->Preview->model()->columnCount(), 4);
    EXPECT_EQ(window->Preview->model()->data(window->Preview->model()->index(0, 3)).toString(), "1.1");
    EXPECT_EQ(ColumnOf(window->RatingColumn), "4: 評定");
    EXPECT_TRUE(window->AnalyseButton->isEnabled());
}

TEST_F(StudyWindowTest, AnUnreadableTableShowsItsMessageInTheWindow) {
    struct Case {
        const char* name;
        const char* text;   // nullptr: no such file
        const char* where;  // a part of the message
    } const kCases[] = {
        {"bad-cell.csv", "被験者,刺激,評定\nP1,10,2\nP1,20,abc\n", "bad-cell.csv\", line 3, column 3"},
        {"missing.csv", nullptr, "missing.csv"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        UiTest::MessageBoxes boxes;
        if (c.text != nullptr) {
            Open(c.text, c.name);
        } else {
            window->OpenFile(dir.File(c.name));
            Wait();
        }
        EXPECT_NE(window->Message().toStdString().find(c.where), std::string::npos) << window->Message().toStdString();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_FALSE(window->AnalyseButton->isEnabled());  // nothing is analysed until it reads
    }
}

TEST_F(StudyWindowTest, ADroppedTableIsReadAndAFailedObserverIsMarkedWithItsReason) {
    // P2's rating of zero: that observer is not analysed and says why; the others go on.
    const std::string path = dir.File("dropped.csv");
    WriteBytes(path, "被験者,刺激,評定\nP1,10,2\nP1,20,2.6\nP1,40,4.1\nP1,80,6.3\nP2,10,0\nP2,20,1\nP2,40,2\n");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    Wait();
    EXPECT_EQ(window->windowTitle().toStdString(), "dropped.csv");
    window->StartAnalysis();
    Wait();
    ASSERT_EQ(window->ObserversModel->rowCount(), 2);
    const QModelIndex ok = window->ObserversModel->index(0, 0), failed = window->ObserversModel->index(1, 0);
    EXPECT_FALSE(window->ObserversModel->Failed(0));
    EXPECT_FALSE(window->ObserversModel->data(ok, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(window->ObserversModel->Failed(1));
    EXPECT_EQ(window->ObserversModel->data(failed, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    const auto status = static_cast<std::size_t>(ColumnNamed("Status"));
    EXPECT_EQ(window->ObserversModel->data(failed, Qt::ToolTipRole).toString().toStdString(), RowText(1).at(status));
    EXPECT_NE(RowText(1).at(status).find("not positive"), std::string::npos);
}

TEST_F(StudyWindowTest, ACancelledRunLeavesThePreviousResultsAndWritesNothing) {
    Open(StudyTable("被験者,条件,刺激,評定", ',', 40, 20));
    window->StartAnalysis();
    window->Cancel();
    Wait();
    EXPECT_EQ(window->ObserversModel->rowCount(), 0);
    EXPECT_EQ(window->Message().toStdString(), "中止しました");
    EXPECT_FALSE(window->SaveButton->isEnabled());
    window->StartAnalysis();
    Wait();
    ASSERT_EQ(window->ObserversModel->rowCount(), 80);
    window->StartAnalysis();
    window->Cancel();
    Wait();
    EXPECT_EQ(window->ObserversModel->rowCount(), 80);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u);  // the table alone
}

TEST_F(StudyWindowTest, ACancelWithSeveralJobsStopsTheirRunAndWritesNothing) {
    const std::string table = dir.File("study.csv");
    WriteBytes(table, StudyTable("被験者,条件,刺激,評定", ',', 60, 40));
    StudyUi::TSettings settings = Results::RequestFor(table);
    settings.Jobs = 4;
    window->Open(settings, false);
    Wait();
    window->StartAnalysis();
    // Cancelled once the first observers are done, while the others are in the workers' hands.
    while (window->Busy() && window->Progress->value() < 1) QApplication::processEvents(QEventLoop::AllEvents, 1);
    window->Cancel();
    Wait();
    EXPECT_EQ(window->ObserversModel->rowCount(), 0);
    EXPECT_EQ(window->Message().toStdString(), "中止しました");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u);  // the table alone
}

TEST_F(StudyWindowTest, ClosingDuringARunStopsIt) {
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        const std::string table = dir.File("study.csv");
        WriteBytes(table, StudyTable("被験者,条件,刺激,評定", ',', 40, 20));
        StudyUi::TSettings settings = Results::RequestFor(table);
        settings.Jobs = jobs;
        window->Open(settings, true);
        while (window->Busy() && window->Progress->value() < 1) QApplication::processEvents(QEventLoop::AllEvents, 1);
        ASSERT_TRUE(window->Busy()) << "the run must still be going when the window closes";
        window->close();
        // The run ends with the observers in hand: cancelled, no results, not all 80 analysed.
        Wait();
        EXPECT_EQ(window->Message().toStdString(), "中止しました");
        EXPECT_EQ(window->ObserversModel->rowCount(), 0);
        window = std::make_unique<TStudyWindow>();
    }
}

TEST_F(StudyWindowTest, TheGlobalFitChosenFitsEveryObserverAndThePooledFitsSo) {
    const std::string table = Open(StudyTable("被験者,条件,刺激,評定", ',', 3, 2));
    Choose(window->ThresholdFit, Item(UAnalysis::TThresholdFit::Global));
    window->StartAnalysis();
    Wait();
    ASSERT_TRUE(window->Message().isEmpty()) << window->Message().toStdString();
    // The rows of the study analysed by the global fit, not of the specified one.
    Results::TStudyRequest request = Results::RequestFor(table);
    request.ThresholdFit = UAnalysis::TThresholdFit::Global;
    const Study::TStudyData study = Results::ReadStudy(request);
    const auto expected =
        Results::ObserverFieldRows(Study::AnalyseStudy(study, Results::AnalysisOptions(request)), true);
    ASSERT_EQ(window->ObserversModel->rowCount() + 1, static_cast<int>(expected.size()));
    for (int row = 0; row < window->ObserversModel->rowCount(); ++row)
        EXPECT_EQ(RowText(row), expected[static_cast<std::size_t>(row) + 1]) << row;
    // The report shown and the pooled report saved name the global fit.
    const std::string globalLine = "(global least-squares fit over theta1)";
    EXPECT_NE(window->Report->toPlainText().toStdString().find(globalLine), std::string::npos);
    window->SaveTo(dir.File("out"));
    Wait();
    EXPECT_NE(ReadBytes(dir.File("out/pooled-report-quiet.txt")).find(globalLine), std::string::npos);
}

TEST_F(StudyWindowTest, TheMainWindowsButtonOpensAWindowThatClosesWithTheProgram) {
    TForm1 form;
    TMainWindow main(form);
    EXPECT_EQ(main.StudyButton->geometry(), QRect(560, 24, 75, 25));  // above 保　存, clear of the layout
    const auto before = QApplication::topLevelWidgets().size();
    main.StudyButton->click();
    const auto opened = QApplication::topLevelWidgets();
    ASSERT_EQ(opened.size(), before + 1);
    QPointer<QWidget> study;
    for (QWidget* w : opened)
        if (dynamic_cast<TStudyWindow*>(w) != nullptr && w != window.get()) study = w;
    ASSERT_FALSE(study.isNull());
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit"));  // as the program's end emits it
    EXPECT_TRUE(study.isNull());
}

TEST_F(StudyWindowTest, AFinishedRunCopiesTheRowsOfObserversCsv) {
    const std::string table = Open(StudyTable("被験者,条件,刺激,評定", ',', 4, 2));
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    window->StartAnalysis();
    Wait();
    EXPECT_EQ(QApplication::focusWidget(), window->Observers);
    std::ostringstream out, err;
    ASSERT_EQ(StudyCli::RunStudy({"--out", dir.File("program"), table}, out, err), StudyCli::ExitAllAnalysed)
        << err.str();
    Press(window->Observers, Qt::Key_A, Qt::ControlModifier);
    Press(window->Observers, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Platform::ClipboardText(), ObserversCsvAsTabs(dir.File("program")));
    // Sorted by a column, the copy follows the order shown.
    window->Observers->sortByColumn(3, Qt::DescendingOrder);  // NumData, then the copy of one row
    window->Observers->clearSelection();
    window->Observers->selectRow(0);
    const std::string one = window->SelectedText();
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 2);
}

// Names that a spreadsheet would run as formulas are copied as observers.csv writes them, with a
// leading apostrophe (numbers as they are), and shown in the window as they are.
TEST_F(StudyWindowTest, FormulaLikeNamesAreCopiedAsObserversCsvWritesThem) {
    std::string text = StudyTable("被験者,条件,刺激,評定", ',', 3, 2);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"P1,", "=1+1,"}, {"P2,", "@x,"}, {"P3,", "-5,"}, {",noise,", ",+noise,"}})
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    const std::string table = Open(text);
    window->StartAnalysis();
    Wait();
    std::ostringstream out, err;
    ASSERT_EQ(StudyCli::RunStudy({"--out", dir.File("program"), table}, out, err), StudyCli::ExitAllAnalysed)
        << err.str();
    window->Observers->selectAll();
    const std::string copied = window->SelectedText();
    EXPECT_EQ(copied, ObserversCsvAsTabs(dir.File("program")));
    // =1+1 and @x in two rows each, +noise in three; -5 is a number to a spreadsheet.
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\''), 7) << copied;
    EXPECT_NE(copied.find("\r\n'=1+1\t"), std::string::npos);
    EXPECT_NE(copied.find("\r\n-5\t"), std::string::npos);
    EXPECT_EQ(window->ObserversModel->data(window->ObserversModel->index(0, 0), Qt::DisplayRole).toString(),
              "=1+1");  // shown as it is
}

TEST_F(StudyWindowTest, TheFitChosenOnTheCommandLineReachesItsBoxAndTheAnalysis) {
    const std::string table = dir.File("study.csv");
    WriteBytes(table, StudyTable("被験者,条件,刺激,評定", ',', 3, 2));
    StudyUi::TSettings settings;
    std::string error;
    ASSERT_TRUE(StudyUi::ParseArguments({"--threshold-fit", "global", "--jobs", "2", table}, settings, error)) << error;
    window->Open(settings, true);  // as `magest --study` opens it: read, then analysed
    Wait();
    ASSERT_EQ(window->ObserversModel->rowCount(), 6) << window->Message().toStdString();
    EXPECT_EQ(window->ThresholdFit->currentData(), Item(UAnalysis::TThresholdFit::Global));
    EXPECT_NE(window->Report->toPlainText().toStdString().find("(global least-squares fit over theta1)"),
              std::string::npos);
}

// The 比較 tab after a run: the conditions compared and the mixed model's table, each copied as
// its file's fields (the model's header that of mixed-model.csv), the exponents' picture, and
// the model's choices from the boxes.
TEST_F(StudyWindowTest, TheComparisonTabShowsTheMixedModelAsItsFileHasIt) {
    Open(StudyTable("被験者,条件,刺激,評定", ',', 3, 2));
    Choose(window->RandomEffects, Item(Study::TRandomEffects::Maximal));
    window->StartAnalysis();
    Wait();
    int tab = -1;
    for (int i = 0; i < window->Tabs->count(); ++i)
        if (window->Tabs->tabText(i) == QString::fromUtf8("比較")) tab = i;
    ASSERT_GE(tab, 0);
    EXPECT_TRUE(window->Tabs->widget(tab)->isAncestorOf(window->MixedTable));
    EXPECT_TRUE(window->Tabs->widget(tab)->isAncestorOf(window->ExponentsPicture));
    const auto columns = Results::MixedModelColumns();
    EXPECT_TRUE(std::equal(columns.begin(), columns.end(), window->MixedModel->Names().begin(),
                           window->MixedModel->Names().end()));
    EXPECT_NE(window->MixedNote->text().toStdString().find("maximal"), std::string::npos)
        << window->MixedNote->text().toStdString();
    EXPECT_FALSE(window->ExponentsPicture->pixmap().isNull()) << window->ExponentsPicture->text().toStdString();

    window->SaveTo(dir.File("out"));
    Wait();
    window->MixedTable->selectAll();
    EXPECT_EQ(window->MixedTable->SelectedText(), CsvAsTabs(ReadBytes(dir.File("out/mixed-model.csv"))));
    // The conditions compared: Beta's and Beta1's pair of quiet and noise.
    EXPECT_EQ(window->ComparisonsModel->rowCount(), 2);
    EXPECT_TRUE(window->Tabs->widget(tab)->isAncestorOf(window->ComparisonsTable));
    window->ComparisonsTable->selectAll();
    EXPECT_EQ(window->ComparisonsTable->SelectedText(), CsvAsTabs(ReadBytes(dir.File("out/comparisons.csv"))));
    EXPECT_TRUE(fs::exists(dir.File("out/exponents.png")));

    // Without the mixed model: no table, and the random effects' box has nothing to choose.
    Choose(window->Mixed, false);
    EXPECT_FALSE(window->RandomEffects->isEnabled());
    window->StartAnalysis();
    Wait();
    EXPECT_EQ(window->MixedModel->rowCount(), 0);
    EXPECT_EQ(window->MixedNote->text().toStdString(), "混合モデルなし");
    window->SaveTo(dir.File("out"));
    Wait();
    EXPECT_FALSE(fs::exists(dir.File("out/mixed-model.csv")));
}

// The typed table's view filled from a hand-made model: the copy is mixed-model.csv's fields,
// in the order shown.
TEST_F(StudyWindowTest, TheMixedModelsTableCopiesTheFieldsOfItsFile) {
    const Study::TStudyResults results = MixedModelFixture::HandMadeStudy();
    StudyUi::TResultTableModel model;
    model.SetTable(Results::MixedModelTable(results));
    StudyUi::TResultTableView view(&model, nullptr);
    ASSERT_EQ(model.rowCount(), 11);
    view.selectAll();
    EXPECT_EQ(view.SelectedText(), CsvAsTabs(Results::MixedModelCsv(results)));
    // Sorted by Statistic, largest first: log(Stimulus)'s t of 12 leads.
    view.sortByColumn(8, Qt::DescendingOrder);
    view.clearSelection();
    view.selectRow(0);
    EXPECT_EQ(view.SelectedText(),
              "Section\tTerm\tTerm2\tCondition\tEstimate\tStdError\tDF\tDenDF\tStatistic\tPValue\t"
              "Low95\tHigh95\r\nFixedEffect\tlog(Stimulus)\t\t\t0.75\t0.0625\t2.5\t\t12\t0.001\t0.5\t1\r\n");
}

TEST_F(StudyWindowTest, TheMixedModelsOptionsOnTheCommandLineReachTheirBoxes) {
    const std::string table = dir.File("study.csv");
    WriteBytes(table, StudyTable("被験者,条件,刺激,評定", ',', 3, 2));
    StudyUi::TSettings settings;
    std::string error;
    ASSERT_TRUE(StudyUi::ParseArguments({"--random-effects", "slope", table}, settings, error)) << error;
    window->Open(settings, false);
    Wait();
    EXPECT_EQ(window->RandomEffects->currentData(), Item(Study::TRandomEffects::Slope));
    EXPECT_EQ(window->Mixed->currentData(), true);
    ASSERT_TRUE(StudyUi::ParseArguments({"--mixed", "none", table}, settings, error)) << error;
    window->Open(settings, false);
    Wait();
    EXPECT_EQ(window->Mixed->currentData(), false);
    EXPECT_FALSE(window->RandomEffects->isEnabled());
}

TEST_F(StudyWindowTest, ColumnsChosenByHandSurviveAReadingAgain) {
    Open(StudyTable("被験者,条件,刺激,評定", ',', 3, 1));
    Choose(window->ObserverColumn, 1);  // the condition as the observer
    Wait();
    // Each of these reads the table again; the roles stay as chosen.
    Choose(window->NonPositive, Item(Study::TNonPositive::Drop));
    Wait();
    EXPECT_EQ(ColumnOf(window->ObserverColumn), "2: 条件");
    Choose(window->Encoding, QString("utf-8"));
    Wait();
    EXPECT_EQ(ColumnOf(window->ObserverColumn), "2: 条件");
    window->StartAnalysis();
    Wait();
    ASSERT_EQ(window->ObserversModel->rowCount(), 2);  // quiet and noise
    EXPECT_EQ(RowText(0).front(), "quiet");
}

TEST_F(StudyWindowTest, NumbersAreShownReadablyAndSortedWithEmptyCellsLast) {
    // P2's zero rating: not analysed, its figures empty.
    Open(
        "被験者,刺激,評定\nP1,10,2\nP1,20,2.6\nP1,40,4.1\nP1,80,6.3\nP2,10,0\nP2,20,1\nP2,40,2\n"
        "P3,10,1.1\nP3,20,1.9\nP3,40,2.4\nP3,80,3.9\n");
    window->StartAnalysis();
    Wait();
    ASSERT_EQ(window->ObserversModel->rowCount(), 3);
    const int beta = ColumnNamed("EstBeta"), observer = ColumnNamed("Observer");
    const QModelIndex cell = window->ObserversModel->index(0, beta);
    const std::string shown = window->ObserversModel->data(cell, Qt::DisplayRole).toString().toStdString();
    const std::string full = RowText(0).at(static_cast<std::size_t>(beta));
    EXPECT_LE(std::count_if(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; }), 7) << shown;
    EXPECT_GT(full.size(), shown.size());
    EXPECT_EQ(window->ObserversModel->data(cell, Qt::ToolTipRole).toString().toStdString(), full);
    EXPECT_NEAR(std::stold(shown), std::stold(full), 1e-5L * std::fabs(std::stold(full)));

    const QAbstractItemModel* view = window->Observers->model();
    const auto observerAt = [&](int row) { return view->index(row, observer).data().toString().toStdString(); };
    const auto betaAt = [&](int row) { return view->index(row, beta).data().toString().toStdString(); };
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(order == Qt::AscendingOrder ? "ascending" : "descending");
        window->Observers->sortByColumn(beta, order);
        EXPECT_EQ(observerAt(2), "P2");  // the empty cell last either way
        const long double first = std::stold(betaAt(0)), second = std::stold(betaAt(1));
        EXPECT_TRUE(order == Qt::AscendingOrder ? first < second : first > second) << first << " " << second;
    }
}

TEST_F(StudyWindowTest, AStudyWithNothingToDrawSaysWhyWhereItsPictureWouldBe) {
    Open("被験者,刺激,評定\nP1,10,0\nP1,20,1\nP1,40,2\n");
    window->StartAnalysis();
    Wait();
    EXPECT_EQ(window->StudyPicture->text().toStdString(), kNoPointsToDraw);
    EXPECT_TRUE(window->StudyPicture->pixmap().isNull());
}

// The files and bytes under a folder, by their paths within it.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[std::filesystem::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? ReadBytes(entry.path().string()) : "(folder)";
    return files;
}

TEST_F(StudyWindowTest, ACancelledSaveSaysSoAndLeavesTheFolderAsItWas) {
    Open(StudyTable("被験者,条件,刺激,評定", ',', 40, 20));
    window->StartAnalysis();
    Wait();
    const std::string out = dir.File("out");
    window->SaveTo(out);
    Wait();
    ASSERT_EQ(window->Message().toStdString(), "保存しました");
    const auto before = FilesUnder(out);
    window->Reports->setChecked(true);  // a set with the observers' reports, stopped on its way
    window->SaveTo(out);
    window->Cancel();
    Wait();
    EXPECT_EQ(window->Message().toStdString(), "保存を中止しました（フォルダは元のままです）");
    EXPECT_EQ(FilesUnder(out), before);
    const std::string fresh = dir.File("fresh/out");
    window->SaveTo(fresh);
    window->Cancel();
    Wait();
    EXPECT_FALSE(std::filesystem::exists(dir.File("fresh")));
}

// Every file of `expected` (a folder magest-study wrote) has the same bytes in `actual`.
void ExpectSameFiles(const std::string& expected, const std::string& actual) {
    std::size_t compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(expected)) {
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), expected);
        SCOPED_TRACE(relative.string());
        EXPECT_EQ(ReadBytes((std::filesystem::path(actual) / relative).string()), ReadBytes(entry.path().string()));
        ++compared;
    }
    EXPECT_GT(compared, 6u);  // the tables, the summary, the picture, pooled and observers' reports
}

TEST_F(StudyWindowTest, SavingWritesTheFilesOfMagestStudyOutFromTheResultsShown) {
    struct Case {
        const char* name;
        char delimiter, decimal;  // of the table
        bool means, modulus;
        std::vector<std::string> options;  // magest-study's for the same reading and analysis
    } const kCases[] = {
        {"means-modulus", ';', '.', true, true, {"--fit", "means", "--normalize", "modulus"}},
        {"decimal-comma", ';', ',', false, false, {"--delimiter", ";", "--decimal-separator", ","}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text = StudyTable("Participant;Condition;Stimulus;Rating", c.delimiter, 3, 2);
        std::replace(text.begin(), text.end(), '.', c.decimal);
        const std::string table = dir.File(std::string(c.name) + ".csv");
        WriteBytes(table, text);
        StudyUi::TSettings settings = Results::RequestFor(table);
        if (c.decimal != '.') settings.Reading.DecimalSeparator = c.decimal;
        window->Open(settings, false);
        Wait();
        Choose(window->Fit, Item(c.means ? Study::TFit::Means : Study::TFit::Points));
        Choose(window->Normalize, Item(c.modulus ? Study::TNormalize::Modulus : Study::TNormalize::None));
        window->StartAnalysis();
        Wait();
        const std::string program = dir.File(std::string(c.name) + "-program");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--reports", "--out", program, table});
        std::ostringstream out, err;
        ASSERT_EQ(StudyCli::RunStudy(args, out, err), StudyCli::ExitAllAnalysed) << err.str();
        // The table gone: the save writes the results shown, it does not read and analyse again.
        std::filesystem::remove(table);
        window->Reports->setChecked(true);
        const std::string saved = dir.File(std::string(c.name) + "-window");
        window->ChooseFolder = [&] { return saved; };
        window->SaveButton->click();
        Wait();
        EXPECT_EQ(window->Message().toStdString(), "保存しました");
        ExpectSameFiles(program, saved);
    }
}

}  // namespace

namespace {

TEST(StudyWindowArguments, AreMagestStudysOptionsThatChooseTheReadingAndTheAnalysis) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // a part of the message; nullptr when they are taken
    } const kCases[] = {
        {{"--fit", "means", "--normalize", "modulus", "--delimiter", ";", "t.csv"}, nullptr},
        {{"--observer", "2", "--decimal-separator", ",", "--delimiter", "tab", "t.csv"}, nullptr},
        {{"--fit", "all", "t.csv"}, "--fit must be"},
        {{"--threshold-fit", "global", "t.csv"}, nullptr},
        {{"--out", "d", "t.csv"}, "unknown option --out"},
        {{"--per-file", "a.csv"}, "unknown option --per-file"},
        {{"--json", "t.csv"}, "unknown option --json"},
        {{"a.csv", "b.csv"}, "one long table at a time"},
        {{}, "no table given"},
    };
    for (const Case& c : kCases) {
        StudyUi::TSettings settings;
        std::string error;
        const bool taken = StudyUi::ParseArguments(c.args, settings, error);
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
        EXPECT_EQ(taken, c.error == nullptr) << error;
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else if (taken) {
            EXPECT_EQ(settings.Table(), "t.csv");
        }
    }
}

}  // namespace
