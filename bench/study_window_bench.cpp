// The study window on a long table, offscreen: opened by `magest --study`'s arguments, read,
// analysed and shown, then closed. Prints the time from opening to the results shown and the
// longest wait of the window's event loop in that time (the largest gap between two ticks of a
// 10 ms timer, in ms). Whole-process memory comes from the script that runs it
// (bench/study_window_bench.sh), beside magest-study's on the same table.
//   study_window_bench TABLE [magest-study's options]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ui/StudyModel.h"
#include "ui/StudyWindow.h"

namespace {

constexpr int kTickMs = 10;

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    StudyUi::TSettings settings;
    std::string error;
    if (!StudyUi::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), settings, error)) {
        std::cerr << "study_window_bench: " << error << "\n";
        return 2;
    }
    StudyUi::TStudyWindow window;
    window.show();
    QElapsedTimer clock, tick;
    qint64 longest = 0, longestEnd = 0;  // the longest wait and when it ended
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (const qint64 wait = tick.restart(); wait > longest) {
            longest = wait;
            longestEnd = clock.elapsed();
        }
        if (!window.Busy()) app.quit();
    });
    clock.start();
    tick.start();
    window.Open(settings, true);
    timer.start(kTickMs);
    app.exec();
    const qint64 elapsed = clock.elapsed();
    std::cout << "window: " << std::to_string(elapsed) << " ms to the results shown, "
              << std::to_string(window.ObserversModel->rowCount()) << " rows, longest event-loop wait "
              << std::to_string(longest) << " ms (ending " << std::to_string(longestEnd) << " ms after the opening)\n";
    return window.ObserversModel->rowCount() > 0 ? 0 : 1;
}
