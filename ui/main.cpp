// The desktop program: one main window whose closing ends the process; with
// `--study TABLE [options]` the study window alone, the table read and analysed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Locale.h"
#include "platform/qt/QtControls.h"
#include "ui/StudyWindow.h"
#include "ui/UMain.h"
#include "ui/UMainWindow.h"

namespace {

bool DisplayAvailable() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool study = argc > 1 && std::string_view(argv[1]) == "--study";
    if (!DisplayAvailable()) {
        std::fputs("magest: no display found; run it on a desktop, or under xvfb-run, or use magest-batch for files\n",
                   stderr);
        return 1;
    }
    // Only the program's name goes to Qt: the program reads its own arguments.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Platform::ReadDecimalSeparatorFromSystem();
    PlatformQt::InstallQtDialogs();
    PlatformQt::InstallQtClipboard();
    if (study) return StudyUi::RunStudyWindow(std::vector<std::string>(argv + 2, argv + argc));

    TForm1 form;
    Form1 = &form;
    TMainWindow window(form);
    window.show();
    window.activateWindow();
    const int status = app.exec();
    Form1 = nullptr;
    return status;
}
