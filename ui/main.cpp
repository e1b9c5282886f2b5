// The desktop program: one main window whose closing ends the process. It takes no
// command-line arguments.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/Locale.h"
#include "platform/qt/QtControls.h"
#include "ui/UMain.h"
#include "ui/UMainWindow.h"

namespace {

bool DisplayAvailable() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

}  // namespace

int main(int /*argc*/, char** argv) {
    if (!DisplayAvailable()) {
        std::fputs("magest: no display found; run it on a desktop, or under xvfb-run, or use magest-batch for files\n",
                   stderr);
        return 1;
    }
    // Only the program's name goes to Qt: the program takes no arguments.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Platform::ReadDecimalSeparatorFromSystem();
    PlatformQt::InstallQtDialogs();
    PlatformQt::InstallQtClipboard();

    TForm1 form;
    Form1 = &form;
    TMainWindow window(form);
    window.show();
    window.activateWindow();
    const int status = app.exec();
    Form1 = nullptr;
    return status;
}
