// Paste and copy on the real (offscreen) main window with the system clipboard: Ctrl+V and
// Ctrl+C on the grid view, the same keys in the open in-place editor (a single cell stays in
// the editor, a table goes to the grid, a refused table keeps what was typed), and the
// context menus of the grid and of the editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtControls.h"
#include "support/QtTestApp.h"
#include "ui/UMainWindow.h"

namespace {

class WindowClipboard : public ::testing::Test {
protected:
    WindowClipboard() {
        UiTest::App();
        MainActivated = 0;
        previous_ = PlatformQt::InstallQtClipboard();
        form = std::make_unique<TForm1>();
        window = std::make_unique<TMainWindow>(*form);
    }
    ~WindowClipboard() override {
        window.reset();
        form.reset();
        Platform::SetClipboardHandler(previous_);
        MainActivated = 0;
    }

    void ShowAndActivate() {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }

    // Gives the grid the focus: the in-place editor opens on the selected cell.
    QLineEdit* OpenEditor() {
        ShowAndActivate();
        window->StringGrid1->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }

    static void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();  // a paste from the editor runs from the event loop
    }

    static void SetSystemClipboard(const char* text) { QGuiApplication::clipboard()->setText(QString::fromUtf8(text)); }
    static std::string SystemClipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

    std::vector<std::string> Column(int col) const {
        std::vector<std::string> cells;
        for (int r = 1; r < form->StringGrid1.RowCount(); ++r) cells.push_back(form->StringGrid1.Cells(col, r));
        return cells;
    }

    static QStringList Texts(const QMenu& menu) {
        QStringList texts;
        for (const QAction* a : menu.actions()) texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return texts;
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TMainWindow> window;

private:
    Platform::TClipboardHandler previous_;
};

TEST_F(WindowClipboard, CtrlVOnTheGridViewPastesTheSystemClipboard) {
    ShowAndActivate();
    ASSERT_FALSE(window->CalcButton->isEnabled());
    SetSystemClipboard("10\t2.0\r\n20\t2.6\r\n40\t4.1\r\n");

    Press(window->StringGrid1, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "20", "40"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"2.0", "2.6", "4.1"}));
    QAbstractItemModel* model = window->StringGrid1->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->data(model->index(3, 0)).toString(), QStringLiteral(" Data 3"));
    EXPECT_EQ(model->data(model->index(3, 2)).toString(), QStringLiteral("4.1"));
    EXPECT_TRUE(window->CalcButton->isEnabled());
}

TEST_F(WindowClipboard, CtrlCOnTheGridViewCopiesTheSelectedCell) {
    form->StringGrid1.SetCells(2, 1, "2.5");
    form->StringGrid1.SetSelection(2, 1);
    SetSystemClipboard("old");
    Press(window->StringGrid1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(SystemClipboard(), "2.5\n");
}

TEST_F(WindowClipboard, CtrlVInTheEditorPastesATableIntoTheGrid) {
    QLineEdit* editor = OpenEditor();
    ASSERT_NE(editor, nullptr) << "no in-place editor has the focus";
    SetSystemClipboard("7\t8\n9\t10\n");

    Press(editor, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(Column(1), (std::vector<std::string>{"7", "9"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"8", "10"}));
    // The editor stays on its cell, showing the pasted text, selected to be typed over.
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("7"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("7"));
}

TEST_F(WindowClipboard, CtrlVInTheEditorPastesASingleCellIntoTheEditor) {
    form->StringGrid1.SetCells(1, 1, "old");
    QLineEdit* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    SetSystemClipboard("12.5\r\n");  // one cell copied from a spreadsheet

    Press(editor, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(editor->text(), QStringLiteral("12.5"));  // over the selected text, less the line end
    EXPECT_EQ(form->StringGrid1.Cells(1, 1), "old");    // not stored until the edit ends
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(form->StringGrid1.Cells(1, 1), "12.5");
    EXPECT_EQ(form->StringGrid1.RowCount(), 2);
}

TEST_F(WindowClipboard, ARefusedPasteFromTheEditorKeepsWhatWasTyped) {
    UiTest::MessageBoxes boxes;
    QLineEdit* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    SetSystemClipboard("1\t2\t3\n");

    Press(editor, Qt::Key_V, Qt::ControlModifier);

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Text,
              "貼り付けできません。クリップボードの表は3列ありますが、選択したセルから右には2列しか入りません。");
    EXPECT_EQ(form->StringGrid1.Cells(1, 1), "5");  // the typed text was stored
    EXPECT_EQ(form->StringGrid1.Cells(2, 1), "");
    EXPECT_EQ(form->StringGrid1.RowCount(), 2);
}

TEST_F(WindowClipboard, CtrlCInTheEditorCopiesItsSelectionOrElseTheCell) {
    form->StringGrid1.SetCells(1, 1, "abc");
    QLineEdit* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->selectedText(), QStringLiteral("abc"));  // a fresh editor selects its text

    editor->setSelection(1, 2);
    Press(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(SystemClipboard(), "bc");  // the editor's own copy

    editor->deselect();
    Press(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(SystemClipboard(), "abc\n");  // the grid's copy of the selected cell
}

TEST_F(WindowClipboard, TheGridsContextMenuCopiesAndPastes) {
    std::unique_ptr<QMenu> menu(window->StringGrid1->CreateContextMenu(window.get()));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(Texts(*menu), (QStringList{QString::fromUtf8("コピー"), QString::fromUtf8("貼り付け")}));

    form->StringGrid1.SetCells(1, 1, "10");
    menu->actions()[0]->trigger();
    EXPECT_EQ(SystemClipboard(), "10\n");

    SetSystemClipboard("1,2\n3,4\n");
    menu->actions()[1]->trigger();
    QApplication::processEvents();  // the paste runs once the menu has closed
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"2", "4"}));
}

TEST_F(WindowClipboard, TheEditorsContextMenuEndsWithTheGridsEntries) {
    QLineEdit* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    std::unique_ptr<QMenu> menu(window->StringGrid1->CreateEditorContextMenu(editor));
    const QStringList texts = Texts(*menu);
    ASSERT_GT(texts.size(), 3);
    EXPECT_EQ(texts.mid(texts.size() - 3),
              (QStringList{"|", QString::fromUtf8("コピー"), QString::fromUtf8("貼り付け")}));

    Press(editor, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    SetSystemClipboard("\"4,5\",6\n7,8\n");
    menu->actions().last()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"4,5", "7"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"6", "8"}));
}

TEST_F(WindowClipboard, AGridWithoutClipboardHandlersOffersNoMenu) {
    Platform::TStringGrid grid;
    PlatformQt::TGridView view(grid);
    EXPECT_EQ(view.CreateContextMenu(&view), nullptr);
}

}  // namespace
