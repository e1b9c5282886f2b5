// A file dropped on the main window: on the form it is the load command without its dialog
// (the same grid, memo, messages and buttons afterwards, for a good file, a file the load
// rules refuse and a missing file); on the real (offscreen) window a drag of one local file is
// taken, by the window and by its native window that real drags reach first, and a drag of
// several files, a folder, a missing file, text or a remote address is left alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/Forms.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "ui/UMain.h"
#include "ui/UMainWindow.h"

using Platform::TMessageBox;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

namespace {

// What the user sees of the main window after a command: every grid cell, the fixed counts,
// the selected cell, the memo, the buttons' enabled states and the message boxes shown.
struct FormState {
    std::vector<std::vector<std::string>> cells;  // [row][col]
    int fixedRows, fixedCols, col, row;
    std::vector<std::string> memo;
    std::vector<bool> enabled;                           // close, add, delete, save, load, calculate
    std::vector<std::pair<std::string, bool>> messages;  // text, with the error icon
    bool operator==(const FormState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FormState& s) {
    os << "rows " << s.cells.size() << ", fixed rows " << s.fixedRows << ", messages";
    for (const auto& m : s.messages) os << " \"" << m.first << "\"";
    return os;
}

FormState StateOf(const TForm1& form, const std::vector<TMessageBox>& boxes) {
    const Platform::TStringGrid& g = form.StringGrid1;
    FormState s{{}, g.FixedRows(), g.FixedCols(), g.Col(), g.Row(), form.Memo1.Lines(), {}, {}};
    for (int r = 0; r < g.RowCount(); ++r) {
        s.cells.emplace_back();
        for (int c = 0; c < g.ColCount(); ++c) s.cells.back().push_back(g.Cells(c, r));
    }
    for (const Platform::TButton* b :
         {&form.CloseButton, &form.AddButton, &form.DelButton, &form.SaveButton, &form.LoadButton, &form.CalcButton})
        s.enabled.push_back(b->Enabled());
    for (const TMessageBox& b : boxes) s.messages.emplace_back(b.Text, b.Icon == TMessageBox::TIcon::Error);
    return s;
}

const std::string kHeader = "Data-No,Stimulus,Rating\r\n";

// The files dropped and loaded, with what the load command makes of each.
struct FileCase {
    const char* name;
    std::optional<std::string> bytes;  // none: the file does not exist
    int rowCount;                      // the grid's rows after the load
    std::vector<std::pair<std::string, bool>> messages;
};

const FileCase kFileCases[] = {
    {"good.csv", kHeader + "1,10,2.5\r\n2,20,4\r\n3,40,6.5\r\n", 4, {}},
    {"short-line.csv", kHeader + "1,10,2.5\r\n2,20\r\n", 3, {{"Invalid data in input file", false}}},
    {"header-only.csv", kHeader, 2, {{"Invalid data in input file", false}}},
    {"missing.csv", std::nullopt, 3, {{"Cannot open file \"<dir>/missing.csv\": No such file or directory.", true}}},
};

// Two data rows under the fixed header row, the first selected, and the calculate button
// disabled as after the window's first activation, before each command.
void Prepare(TForm1& form) {
    auto& g = form.StringGrid1;
    g.SetRowCount(3);
    g.SetFixedRows(1);
    for (int r = 1; r <= 2; ++r) {
        g.SetCells(0, r, RowLabel(r));
        g.SetCells(1, r, "old " + std::to_string(r));
        g.SetCells(2, r, "old " + std::to_string(r));
    }
    g.SetSelection(1, 1);
    form.CalcButton.SetEnabled(false);
}

class DroppedFile : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetFileDialogExecutor([this](Platform::TFileDialog& dialog) {
            ++dialogs;
            dialog.SetFileName(chosen);
            return true;
        });
        for (const FileCase& c : kFileCases)
            if (c.bytes) WriteBytes(dir.File(c.name), *c.bytes);
    }
    void TearDown() override {
        Platform::SetFileDialogExecutor(nullptr);
        MainActivated = 0;
    }

    // The state the load command leaves, the file chosen in its dialog.
    FormState Loaded(const std::string& path) {
        UiTest::MessageBoxes boxes;
        TForm1 form;
        Prepare(form);
        chosen = path;
        form.LoadButton.Click();
        return StateOf(form, boxes.shown);
    }

    // The expected messages of a case, with the folder's name in place.
    std::vector<std::pair<std::string, bool>> Messages(const FileCase& c) const {
        auto messages = c.messages;
        for (auto& m : messages) {
            const std::size_t at = m.first.find("<dir>");
            if (at != std::string::npos) m.first.replace(at, 5, dir.Path().string());
        }
        return messages;
    }

    TempDir dir;
    std::string chosen;
    int dialogs = 0;
};

TEST_F(DroppedFile, OnTheFormLoadsAsTheLoadCommandDoes) {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        const FormState loaded = Loaded(path);
        ASSERT_EQ(static_cast<int>(loaded.cells.size()), c.rowCount);
        ASSERT_EQ(loaded.messages, Messages(c));

        UiTest::MessageBoxes boxes;
        TForm1 form;
        Prepare(form);
        dialogs = 0;
        form.DropFile(path);

        EXPECT_EQ(StateOf(form, boxes.shown), loaded);
        EXPECT_EQ(dialogs, 0);  // no dialog is shown for a dropped file
    }
}

// --- On the real window -------------------------------------------------------------------

class DropOnWindow : public DroppedFile {
protected:
    void SetUp() override {
        DroppedFile::SetUp();
        UiTest::App();
        form = std::make_unique<TForm1>();
        window = std::make_unique<TMainWindow>(*form);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        Prepare(*form);
    }
    void TearDown() override {
        window.reset();
        form.reset();
        DroppedFile::TearDown();
    }

    static std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }
    QUrl FileUrl(const char* name) const { return QUrl::fromLocalFile(QString::fromStdString(dir.File(name))); }

    // Sends a drag enter and a drop of `data` to `target` the way a drag over the window ends;
    // whether each was accepted. The load runs from the event loop after the drop.
    std::pair<bool, bool> DragAndDrop(QObject* target, const QMimeData& data,
                                      Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                                      QPoint at = QPoint(200, 200) /* over the grid */) {
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, offered, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        const bool accepted = drop.isAccepted();
        if (accepted) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);  // read, never moved
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
        QApplication::processEvents();
        return {enter.isAccepted(), accepted};
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TMainWindow> window;
};

TEST_F(DropOnWindow, OneLocalFileDroppedOnTheWindowIsLoaded) {
    for (const FileCase& c : kFileCases) {
        if (!c.bytes) continue;  // a missing file is not taken (below)
        SCOPED_TRACE(c.name);
        const FormState loaded = Loaded(dir.File(c.name));
        Prepare(*form);
        UiTest::MessageBoxes boxes;

        const auto data = Urls({FileUrl(c.name)});
        EXPECT_EQ(DragAndDrop(window.get(), *data), std::make_pair(true, true));

        EXPECT_EQ(StateOf(*form, boxes.shown), loaded);
        EXPECT_EQ(window->StringGrid1->model()->rowCount(), c.rowCount);  // the view follows
    }
}

// A file manager's drag carries the file's name as text too, which the memo would take and
// insert: over the memo the drag must still load the file.
TEST_F(DropOnWindow, RealDragsAreTakenByTheNativeWindowBeforeAnyChildWidget) {
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr);
    const FormState loaded = Loaded(dir.File("good.csv"));
    Prepare(*form);
    UiTest::MessageBoxes boxes;
    const auto data = Urls({FileUrl("good.csv")});
    data->setText(QString::fromStdString(dir.File("good.csv")));
    const QPoint overTheMemo = window->Memo1->geometry().center();

    EXPECT_EQ(DragAndDrop(native, *data, Qt::CopyAction | Qt::MoveAction, overTheMemo), std::make_pair(true, true));

    EXPECT_EQ(StateOf(*form, boxes.shown), loaded);
}

TEST_F(DropOnWindow, AnythingButOneLocalFileIsLeftAlone) {
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QMimeData>()> data;
        Qt::DropActions offered;
    } const kCases[] = {
        {"two files",
         [&] {
             return Urls({FileUrl("good.csv"), FileUrl("short-line.csv")});
         },
         Qt::CopyAction},
        {"a folder", [&] { return Urls({FileUrl("folder")}); }, Qt::CopyAction},
        {"a file that does not exist", [&] { return Urls({FileUrl("missing.csv")}); }, Qt::CopyAction},
        {"a remote address", [&] { return Urls({QUrl("https://example.org/good.csv")}); }, Qt::CopyAction},
        {"text",
         [&] {
             auto data = std::make_unique<QMimeData>();
             data->setText(QString::fromStdString(dir.File("good.csv")));
             return data;
         },
         Qt::CopyAction},
        {"a file offered only to be moved", [&] { return Urls({FileUrl("good.csv")}); }, Qt::MoveAction},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Prepare(*form);
        UiTest::MessageBoxes boxes;
        const FormState before = StateOf(*form, boxes.shown);
        const auto data = c.data();

        EXPECT_EQ(DragAndDrop(window.get(), *data, c.offered), std::make_pair(false, false));

        EXPECT_EQ(StateOf(*form, boxes.shown), before);
    }
}

}  // namespace
