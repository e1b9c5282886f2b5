// The desktop program: one main window whose closing ends the process. `magest FILE` starts with
// FILE loaded into the grid, or in the study window when FILE is not a data file of the grid;
// `magest --study TABLE [options]` opens the study window alone; --help and --version answer
// without a window (StartUp.h).
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Locale.h"
#include "platform/qt/QtControls.h"
#include "ui/StartUp.h"
#include "ui/StudyWindow.h"
#include "ui/UDrawResults.h"
#include "ui/UDrawResultsWindow.h"
#include "ui/UMain.h"
#include "ui/UMainWindow.h"

namespace {

constexpr int kNoDisplay = 1;
constexpr int kUsageError = 2;

bool DisplayAvailable() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

// Opens a data file named on the command line: into the grid by the load command, through the
// form's guard as a dropped file is, so that its messages are the load command's.
void OpenFromCommandLine(TForm1& form, const std::string& file) { form.DropFile(file); }

}  // namespace

int main(int argc, char** argv) {
    const StartUp::TRequest request = StartUp::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (request.Kind) {
        case StartUp::TRequestKind::Help:
            std::fputs(StartUp::HelpText().c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case StartUp::TRequestKind::Version:
            std::fputs(StartUp::VersionLine().c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case StartUp::TRequestKind::UsageError:
            std::fputs(("magest: " + request.Error + "\nTry 'magest --help'.\n").c_str(), stderr);
            return kUsageError;
        case StartUp::TRequestKind::Window:
        case StartUp::TRequestKind::Study:
            break;
    }
    if (!DisplayAvailable()) {
        std::fputs("magest: no display found; run it on a desktop, or under xvfb-run, or use magest-batch for files\n",
                   stderr);
        return kNoDisplay;
    }
    // Only the program's name goes to Qt: the arguments are the program's own.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setWindowIcon(StartUp::ApplicationIcon());
    Platform::ReadDecimalSeparatorFromSystem();
    PlatformQt::InstallQtDialogs();
    PlatformQt::InstallQtClipboard();
    ShowGraphWindow = ShowGraphWindowQt;
    if (request.Kind == StartUp::TRequestKind::Study) return StudyUi::RunStudyWindow(request.StudyArgs);
    // A table that is not a data file of the grid is the study window's to open.
    if (!request.File.empty() && !StartUp::IsWindowDataFile(request.File))
        return StudyUi::RunStudyWindow({request.File});

    TForm1 form;
    Form1 = &form;
    // After the first activation's handler, which disables the calculate button of a fresh start,
    // so that a loaded file leaves it enabled as the load command does.
    if (!request.File.empty())
        StartUp::OpenAtFirstActivation(form, [&form, &request] { OpenFromCommandLine(form, request.File); });
    TMainWindow window(form);
    window.show();
    window.activateWindow();
    const int status = app.exec();
    Form1 = nullptr;
    return status;
}
