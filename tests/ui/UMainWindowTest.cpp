// The main window on real (offscreen) widgets: places, captions and tab order, the grid view
// bound to the grid model (widths, fixed cells, selection both ways, in-place editing, Tab
// leaving the grid), the first activation, button clicks with an error shown by the default
// error handler, the memo and the close command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include "platform/Errors.h"
#include "support/QtTestApp.h"
#include "ui/UMainWindow.h"

namespace {

// Each test gets a fresh form model and a real window built on it, then acts on one side and
// checks the other: a click or key in a widget must reach the form, and a change to the form must
// show in the widget. Tests that depend on focus, activation or visibility call ShowAndActivate()
// first; the others work on a window that was never shown. MainActivated is state shared by all
// the tests, so the fixture resets it before the window is built.
class MainWindow : public ::testing::Test {
protected:
    // App() is called first because Qt needs its application object before any widget is built.
    // MainActivated must be back at 0, or a value left by an earlier test would make this window's
    // first activation look like a later one.
    MainWindow() {
        UiTest::App();
        MainActivated = 0;
        form = std::make_unique<TForm1>();
        window = std::make_unique<TMainWindow>(*form);
    }
    // The window was built on a reference to the form, so it has to go first.
    ~MainWindow() override {
        window.reset();
        form.reset();
    }

    // Qt gives keyboard focus only within the active window, so the tests that look at
    // focusWidget() depend on this. The final processEvents() delivers the queued show and
    // activation events before the test goes on.
    void ShowAndActivate() {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }

    // sendEvent() delivers straight to the target, whether or not it has the focus. The text is
    // what a line edit inserts; keys such as Return and Tab act through the key code and leave it
    // empty. Queued events are not run here, so callers call processEvents() when a result depends
    // on them.
    static void Type(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }

    std::unique_ptr<TForm1> form;
    // Declared after form, so that member destruction in reverse order also removes the window
    // first.
    std::unique_ptr<TMainWindow> window;
};

TEST_F(MainWindow, WidgetsStandAtTheirLayoutPlacesWithTheirCaptions) {
    struct Case {
        QWidget* widget;
        QRect geometry;  // the layout table: left, top, width, height
        // Null for the grid and the memo, which are not push buttons; the cast below fails for
        // them, so their caption is never converted.
        const char* caption;
    } const kCases[] = {
        {window->CloseButton, {592, 376, 75, 25}, "閉じる"},    {window->StringGrid1, {32, 24, 345, 401}, nullptr},
        {window->AddButton, {408, 72, 75, 25}, "追\u3000加"},   {window->DelButton, {416, 144, 75, 25}, "削\u3000除"},
        {window->SaveButton, {560, 72, 75, 25}, "保\u3000存"},  {window->LoadButton, {560, 144, 75, 25}, "読\u3000出"},
        {window->CalcButton, {416, 376, 75, 25}, "計\u3000算"}, {window->Memo1, {408, 208, 249, 137}, nullptr},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << (c.caption ? c.caption : "");
        if (auto* b = qobject_cast<QPushButton*>(c.widget)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        }
    }
    EXPECT_EQ(window->Memo1->toPlainText(),
              QString::fromUtf8("データを設定して、「計算」ボタンをクリックして下さい。"));
    EXPECT_EQ(window->font().pixelSize(), 12);  // height -12: 9 points at 96 pixels per inch
    EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
}

TEST_F(MainWindow, ShowsAt696By480AtItsLayoutPlace) {
    ShowAndActivate();
    // frameGeometry() includes the title bar and borders, so 696 by 480 is the outer size, not the
    // client area.
    EXPECT_EQ(window->frameGeometry().size(), QSize(696, 480));
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(192, 114));
    EXPECT_EQ(window->windowTitle().toStdString(), form->Caption());
}

TEST_F(MainWindow, TabOrderFollowsTheLayout) {
    const QList<QWidget*> expected = {window->CloseButton, window->StringGrid1, window->AddButton,  window->DelButton,
                                      window->SaveButton,  window->LoadButton,  window->CalcButton, window->Memo1};
    const QSet<QWidget*> ours(expected.begin(), expected.end());
    QList<QWidget*> chain;
    QWidget* w = window->CloseButton;
    // The focus chain is a ring that also passes through the window itself and helper widgets
    // inside the grid and memo. Only the layout's own controls are collected, in the order met,
    // until the walk is back at its start.
    do {
        if (ours.contains(w) && !chain.contains(w)) chain << w;
        w = w->nextInFocusChain();
    } while (w != window->CloseButton);
    EXPECT_EQ(chain, expected);
}

TEST_F(MainWindow, FirstActivationDisablesTheCalculateButton) {
    EXPECT_TRUE(window->CalcButton->isEnabled());
    ShowAndActivate();
    EXPECT_EQ(MainActivated, 1);
    EXPECT_FALSE(window->CalcButton->isEnabled());
    window->AddButton->click();
    EXPECT_TRUE(window->CalcButton->isEnabled());
}

TEST_F(MainWindow, GridViewShowsTheGridsShape) {
    PlatformQt::TGridView* view = window->StringGrid1;
    QAbstractItemModel* model = view->model();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(view->columnWidth(0), 77);
    EXPECT_EQ(view->columnWidth(1), 116);
    EXPECT_EQ(view->columnWidth(2), 116);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QString::fromUtf8(" 刺激値"));
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral(" Data 1"));
    // Fixed cells are headers: neither selectable nor editable; data cells are editable.
    EXPECT_EQ(model->flags(model->index(0, 1)), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(model->index(1, 0)), Qt::NoItemFlags);
    EXPECT_TRUE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_NEAR(QFontMetrics(view->font()).height(), 16, 1);  // font height 16: the cell height
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    // The view must not use Tab to step between cells, because Tab is meant to move on to the next
    // control.
    EXPECT_FALSE(view->tabKeyNavigation());
    EXPECT_EQ(view->currentIndex(), model->index(1, 1));
}

TEST_F(MainWindow, AddAndDeleteButtonsChangeTheViewsRows) {
    window->AddButton->click();
    window->AddButton->click();
    QAbstractItemModel* model = window->StringGrid1->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->data(model->index(3, 0)).toString(), QStringLiteral(" Data 3"));
    EXPECT_EQ(model->data(model->index(3, 1)).toString(), QStringLiteral(" "));
    // Four rows are numbered 0 to 3, so this selects the last one. After the deletion row 3 no
    // longer exists and the selection has to move up to row 2.
    form->StringGrid1.SetSelection(1, 3);
    window->DelButton->click();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(window->StringGrid1->currentIndex(), model->index(2, 1));  // back in range
}

TEST_F(MainWindow, SelectionFollowsTheGridBothWaysAndAvoidsFixedCells) {
    form->StringGrid1.SetRowCount(4);
    PlatformQt::TGridView* view = window->StringGrid1;
    QAbstractItemModel* model = view->model();
    // The form's grid takes column then row, while a model index takes row then column: (2, 3)
    // here is index(3, 2) in the view.
    form->StringGrid1.SetSelection(2, 3);
    EXPECT_EQ(view->currentIndex(), model->index(3, 2));
    view->setCurrentIndex(model->index(2, 1));
    EXPECT_EQ(form->StringGrid1.Col(), 1);
    EXPECT_EQ(form->StringGrid1.Row(), 2);
    view->setCurrentIndex(model->index(0, 2));  // a header cell cannot become current
    EXPECT_EQ(form->StringGrid1.Row(), 2);
    EXPECT_EQ(form->StringGrid1.Col(), 1);
    // The view has to return to the old cell as well; otherwise its highlight and the form's
    // selection would name different cells.
    EXPECT_EQ(view->currentIndex(), model->index(2, 1));
}

TEST_F(MainWindow, WithoutAFixedRowRowZeroBecomesAnOrdinaryCell) {
    // A grid with a single row cannot keep that row fixed, so shrinking to one row drops the fixed
    // row. Growing to three rows does not bring it back; only SetFixedRows(1) below does.
    form->StringGrid1.SetRowCount(1);
    form->StringGrid1.SetRowCount(3);
    QAbstractItemModel* model = window->StringGrid1->model();
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(model->index(0, 0)), Qt::NoItemFlags);  // column 0 stays fixed
    form->StringGrid1.SetFixedRows(1);
    EXPECT_EQ(model->flags(model->index(0, 1)), Qt::NoItemFlags);
}

TEST_F(MainWindow, FocusOpensTheEditorAndTypingGoesIntoTheCell) {
    ShowAndActivate();
    window->StringGrid1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no in-place editor has the focus";
    Type(editor, Qt::Key_1, QStringLiteral("1"));
    Type(editor, Qt::Key_2, QStringLiteral("2"));
    // Return ends the edit, and that is when the typed text is stored in the form's grid.
    Type(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->StringGrid1.Cells(1, 1), "12");
    EXPECT_EQ(form->StringGrid1.Cells(2, 1), "");
}

TEST_F(MainWindow, TabInTheEditorLeavesTheGrid) {
    ShowAndActivate();
    window->StringGrid1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    Type(editor, Qt::Key_5, QStringLiteral("5"));
    // Sent to the editor and not to the view, since the editor holds the focus. Tab has to store
    // the "5" before the focus moves to AddButton, the grid's successor in the tab order.
    Type(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(form->StringGrid1.Cells(1, 1), "5");  // committed
    EXPECT_EQ(QApplication::focusWidget(), window->AddButton);
    EXPECT_EQ(form->StringGrid1.Col(), 1);  // the selected cell did not move
}

TEST_F(MainWindow, ErrorInAClickHandlerIsShownAndTheProgramGoesOn) {
    UiTest::MessageBoxes boxes;
    // Replaces the form's own handler, so that a click on the real button raises an error inside
    // Qt's event delivery, where no exception may escape.
    form->AddButton.OnClick = [] { throw Platform::EInvalidOp(); };
    window->AddButton->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Icon, Platform::TMessageBox::TIcon::Error);
    EXPECT_EQ(boxes.shown[0].Title, Platform::Application.Title());
    EXPECT_EQ(boxes.shown[0].Text, "Invalid floating point operation.");
    window->DelButton->click();  // the window still answers
    EXPECT_TRUE(form->CalcButton.Enabled());
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(MainWindow, MemoShowsTheFormsLinesAndKeepsWhatTheUserTypes) {
    form->Memo1.Clear();
    form->Memo1.Add("計算中です");
    EXPECT_EQ(window->Memo1->toPlainText(), QString::fromUtf8("計算中です"));
    // Text changed in the widget has to travel back to the form, the opposite direction to the
    // check above.
    window->Memo1->setPlainText(QStringLiteral("note"));
    EXPECT_EQ(form->Memo1.Lines(), std::vector<std::string>{"note"});
}

TEST_F(MainWindow, CloseButtonClosesTheWindow) {
    ShowAndActivate();
    window->CloseButton->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form->Closed());
}

}  // namespace
