// The Qt-free window pieces: the default error handler's text and box, the guard that keeps
// errors out of the event loop, the message box, file dialogs answered by an executor, the
// memo's lines, button clicks, the grid's clipboard commands, a file dropped on a form and the
// form's close.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/Errors.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/RecordingCanvas.h"

namespace {

using Platform::TMessageBox;

// Records the message boxes shown while it lives.
class MessageBoxes {
public:
    // The handler captures this object's address, so the object must stay where it is until the
    // destructor has put the previous handler back. Restoring the previous handler, not an empty
    // one, lets recorders be nested.
    MessageBoxes() : previous_(Platform::SetMessageBoxHandler([this](const TMessageBox& b) { shown.push_back(b); })) {}
    ~MessageBoxes() { Platform::SetMessageBoxHandler(previous_); }
    // Declared before previous_, so the list already exists when initialising previous_ installs
    // the handler that appends to it.
    std::vector<TMessageBox> shown;

private:
    Platform::TMessageBoxHandler previous_;
};

// A full stop is appended when the last character sorts after '.' (code 46).
TEST(DefaultErrorHandler, AppendsAFullStopAfterACharacterAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    } const kCases[] = {
        {"Floating point overflow", "Floating point overflow."},  // 'w' > '.'
        {"Mat-Inverse Error", "Mat-Inverse Error."},
        {"Done.", "Done."},                             // '.' itself does not sort after '.'
        {"Value 5", "Value 5."},                        // '5' (53) > '.'
        {"ends with a slash/", "ends with a slash/."},  // '/' (47) > '.'
        {"ends with a dash-", "ends with a dash-"},     // '-' (45) < '.'
        {"Really!", "Really!"},                         // '!' (33) < '.'
        {"(aside)", "(aside)"},                         // ')' (41) < '.'
        {"trailing blank ", "trailing blank "},         // ' ' (32) < '.'
        {"計算エラー", "計算エラー."},                  // a multi-byte character sorts after '.'
        {"", ""},                                       // nothing to look at
    };
    // The multi-byte case needs bytes compared as unsigned values: the last byte of "ー" is 0xBC,
    // or 188, which is above 46, but as a signed char it would be negative and no full stop would
    // follow. An empty message has no last character and must be left as it is.
    for (const Case& c : kCases) EXPECT_EQ(Platform::ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(DefaultErrorHandler, ShowsAnErrorBoxTitledWithTheApplicationTitle) {
    MessageBoxes boxes;
    Platform::Application.HandleException(Platform::EZeroDivide());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Title, Platform::Application.Title());
    EXPECT_EQ(boxes.shown[0].Text, "Floating point division by zero.");
    EXPECT_EQ(boxes.shown[0].Icon, TMessageBox::TIcon::Error);
}

TEST(Guarded, HandsAnErrorToTheDefaultHandlerAndReturns) {
    MessageBoxes boxes;
    // Returning here at all shows that the error did not escape.
    Platform::Guarded([] { throw Platform::EInOutError("Cannot create file x.csv"); });
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message was thrown without a full stop. It ends in 'v', which sorts after '.', so the
    // one shown here proves that the error took the default handler's route.
    EXPECT_EQ(boxes.shown[0].Text, "Cannot create file x.csv.");
    EXPECT_EQ(boxes.shown[0].Icon, TMessageBox::TIcon::Error);
}

TEST(Guarded, CatchesWhatIsNotAStandardException) {
    MessageBoxes boxes;
    // An int does not derive from std::exception, so a catch for that type alone would let it
    // through. Only the icon is checked, as there is no message to expect.
    Platform::Guarded([] { throw 42; });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Icon, TMessageBox::TIcon::Error);
}

TEST(Guarded, ShowsNothingWhenTheHandlerSucceeds) {
    MessageBoxes boxes;
    int runs = 0;
    Platform::Guarded([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ShowMessage, ShowsAPlainBoxTitledWithTheApplicationTitle) {
    MessageBoxes boxes;
    Platform::ShowMessage("Invalid data in input file");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Text, "Invalid data in input file");  // no full stop added here
    EXPECT_EQ(boxes.shown[0].Title, Platform::Application.Title());
    // The missing icon, like the missing full stop, sets a plain message apart from the error box.
    EXPECT_EQ(boxes.shown[0].Icon, TMessageBox::TIcon::None);
}

TEST(Button, ClickRunsTheHandlerThroughTheGuard) {
    MessageBoxes boxes;
    Platform::TButton button;
    button.OnClick = [] { throw Platform::EOverflow(); };
    button.Click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Text, "Floating point overflow.");
    Platform::TButton idle;
    EXPECT_NO_THROW(idle.Click());  // no handler: nothing happens
}

TEST(Button, ChangesReachTheView) {
    Platform::TButton button;
    int changes = 0;
    button.SetChangeHook([&] { ++changes; });
    button.SetEnabled(false);
    button.SetCaption("計　算");
    button.SetBounds(416, 376, 75, 25);
    // One call per setter: SetBounds changes four values but notifies once, so the view never sees
    // a half-changed rectangle.
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(button.Enabled());
    EXPECT_EQ(button.Left(), 416);
    EXPECT_EQ(button.Height(), 25);
}

TEST(FileDialog, IsCancelledWithoutAnExecutor) {
    // The executor is shared by the whole process. An empty one makes Execute() answer as if the
    // user had cancelled, and the prepared file name must then stay untouched.
    Platform::SetFileDialogExecutor({});
    Platform::TOpenDialog dialog;
    dialog.SetFileName("*.csv");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "*.csv");
}

TEST(FileDialog, ExecutorSeesThePreparedDialogAndSetsTheChosenName) {
    Platform::TFileDialog::TKind kind{};
    std::string title, filter, name;
    // Takes the place of the dialog on screen: it gets the dialog object itself, can read what the
    // caller prepared, and returns true for an accepted choice. It writes to local variables by
    // reference, which is why it is removed again after Execute().
    Platform::SetFileDialogExecutor([&](Platform::TFileDialog& d) {
        kind = d.Kind();
        title = d.Title();
        filter = d.Filter();
        // Read before SetFileName() below, which overwrites the prepared name in the same object.
        name = d.FileName();
        d.SetFileName("/tmp/chosen.csv");
        return true;
    });
    Platform::TSaveDialog dialog;
    dialog.SetTitle("ファイル名");
    dialog.SetFilter("CSV files (*.csv)|*.csv");
    dialog.SetFileName("");
    EXPECT_TRUE(dialog.Execute());
    Platform::SetFileDialogExecutor({});
    EXPECT_EQ(kind, Platform::TFileDialog::TKind::Save);
    EXPECT_EQ(title, "ファイル名");
    EXPECT_EQ(filter, "CSV files (*.csv)|*.csv");
    EXPECT_EQ(name, "");
    EXPECT_EQ(dialog.FileName(), "/tmp/chosen.csv");
}

TEST(Memo, KeepsLinesAndTheTextTheUserTyped) {
    Platform::TMemo memo;
    memo.SetText("Memo1");
    memo.Clear();
    EXPECT_TRUE(memo.Lines().empty());
    memo.Add("計算中です");
    memo.Add("計算終了");
    // Line ends stand only between lines, with none after the last.
    EXPECT_EQ(memo.Text(), "計算中です\n計算終了");
    memo.SetTextFromView("typed\n\nlast");
    // The empty line in the middle must survive the split, or the lines would no longer match what
    // the user sees.
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"typed", "", "last"}));
    // An empty text means no lines at all, not one empty line, the same state that Clear() leaves.
    memo.SetText("");
    EXPECT_TRUE(memo.Lines().empty());
}

TEST(Form, CloseWithoutAWindowRunsTheCloseHandlerOnce) {
    Platform::TForm form;
    int closes = 0;
    form.OnClose = [&] { ++closes; };
    form.Close();
    // The second call finds the form already closed and must not run OnClose again.
    form.Close();
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(closes, 1);
}

// The grid's paste and copy and the form's dropped file are event handlers: each runs its
// handler once, an error it raises becomes the error box, and without a handler nothing runs.
TEST(EventHandlers, ClipboardCommandsAndDroppedFilesRunThroughTheGuard) {
    Platform::TStringGrid grid;
    Platform::TForm form;
    std::vector<std::string> ran;
    // Builds a handler that notes its name and then throws. The note comes first, so a run is
    // recorded although it fails. The name is captured by copy because the parameter is gone by
    // the time the handler runs, while the list is captured by reference so that the test sees the
    // entries.
    auto failing = [&](std::string what) {
        return [&ran, what] {
            ran.push_back(what);
            throw Platform::EInvalidOp();
        };
    };
    struct Case {
        const char* what;
        // Kept apart from run so that each case can first run with no handler and then again with
        // one. The drop case records the file name it receives, which also shows that DropFile()
        // passes its argument on.
        std::function<void()> install;
        std::function<void()> run;
        const char* ran;  // what the handler saw
    } const kCases[] = {
        {"paste", [&] { grid.OnPaste = failing("paste"); }, [&] { grid.Paste(); }, "paste"},
        {"copy", [&] { grid.OnCopy = failing("copy"); }, [&] { grid.Copy(); }, "copy"},
        {"drop", [&] { form.OnDropFile = [&](const std::string& name) { failing(name)(); }; },
         [&] { form.DropFile("/data/a.csv"); }, "/data/a.csv"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so the single box expected below can only come from this
        // case.
        MessageBoxes boxes;
        ran.clear();
        c.run();  // no handler yet
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(boxes.shown.empty());
        c.install();
        c.run();
        EXPECT_EQ(ran, std::vector<std::string>{c.ran});
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].Text, "Invalid floating point operation.");
        EXPECT_EQ(boxes.shown[0].Icon, TMessageBox::TIcon::Error);
    }
}

TEST(Form, ClientSizeWithoutAWindowIsTheOuterSizeLessTheFrame) {
    Platform::TForm form;
    form.SetBounds(192, 114, 330, 328);
    // Without a window there is no real frame to measure, so fixed frame sizes are taken off the
    // outer width and height. The position plays no part.
    EXPECT_EQ(form.ClientWidth(), 330 - Platform::TForm::kFrameWidth);
    EXPECT_EQ(form.ClientHeight(), 328 - Platform::TForm::kFrameHeight);
}

TEST(RecordingCanvas, RecordsEachCallAndMeasuresTextByCharacters) {
    // Every character counts as 10 wide, so "2.0" measures 3 × 10 = 30. Counting bytes would give
    // 90 for the three Japanese characters below.
    Platform::TRecordingCanvas canvas(10);
    canvas.SetPenColor(Platform::clWhite);
    canvas.SetBrushStyle(Platform::TBrushStyle::bsClear);
    canvas.SetBrushColor(Platform::clBlack);  // a colour makes a clear brush solid again
    canvas.Rectangle(0, 0, 100, 80);
    canvas.MoveTo(5, 70);
    canvas.LineTo(90, 70);
    canvas.Ellipse(8, 8, 12, 12);
    canvas.TextOut(5, 6, "k  = 1");
    EXPECT_EQ(canvas.BrushStyle(), Platform::TBrushStyle::bsSolid);
    // LineTo() leaves the pen at the end of the line, and the later ellipse and text do not move
    // it.
    EXPECT_EQ(canvas.PenX(), 90);
    EXPECT_EQ(canvas.TextWidth("2.0"), 30);
    EXPECT_EQ(canvas.TextWidth("刺激値"), 30);  // three characters, nine bytes
    // One entry for each setting or drawing call, in call order. The brush turning solid is a side
    // effect of SetBrushColor() and gets no entry of its own, and measuring text is not recorded.
    const std::vector<std::string> expected = {
        "SetPenColor(FFFFFF)", "SetBrushStyle(bsClear)", "SetBrushColor(000000)", "Rectangle(0,0,100,80)",
        "MoveTo(5,70)",        "LineTo(90,70)",          "Ellipse(8,8,12,12)",    "TextOut(5,6,k  = 1)",
    };
    EXPECT_EQ(canvas.Calls, expected);
}

}  // namespace
