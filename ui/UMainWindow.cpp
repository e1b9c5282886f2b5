#include "ui/UMainWindow.h"

#include "platform/qt/QtControls.h"
#include "platform/qt/QtText.h"
#include "ui/StudyWindow.h"

namespace {

// The study window's button, in the free space above the save button: no control of the
// layout moves, and the tab order of the layout's controls stays (it comes after them).
constexpr int kStudyButtonLeft = 560, kStudyButtonTop = 24, kStudyButtonWidth = 75, kStudyButtonHeight = 25;

}  // namespace

TMainWindow::TMainWindow(TForm1& form) : TFormWindow(form) {
    using PlatformQt::MakeButton;
    // Created in tab order: the close button first, then the grid, the row and file buttons,
    // the calculate button and the memo.
    CloseButton = MakeButton(this, form.CloseButton);
    StringGrid1 = new PlatformQt::TGridView(form.StringGrid1, this);
    StringGrid1->setGeometry(32, 24, 345, 401);
    AddButton = MakeButton(this, form.AddButton);
    DelButton = MakeButton(this, form.DelButton);
    SaveButton = MakeButton(this, form.SaveButton);
    LoadButton = MakeButton(this, form.LoadButton);
    CalcButton = MakeButton(this, form.CalcButton);
    Memo1 = PlatformQt::MakeMemo(this, form.Memo1);
    QWidget* order[] = {CloseButton, StringGrid1, AddButton, DelButton, SaveButton, LoadButton, CalcButton, Memo1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    StudyButton = new QPushButton(PlatformQt::ToQ("一括解析"), this);
    StudyButton->setGeometry(kStudyButtonLeft, kStudyButtonTop, kStudyButtonWidth, kStudyButtonHeight);
    connect(StudyButton, &QPushButton::clicked, this, [] { StudyUi::ShowStudyWindow(); });
    SetQuitOnClose(true);
}
