// The study window on a long table, offscreen: opened by `magest --study`'s arguments, read,
// analysed and shown, then (with --save) its files saved by 結果を保存 into FOLDER, then
// closed. Prints for each step its time and the longest wait of the window's event loop in it
// (the largest gap between two ticks of a 10 ms timer, in ms). Whole-process memory comes from
// the script that runs it (bench/study_window_bench.sh), beside magest-study's on the same table.
//   study_window_bench [--save FOLDER] TABLE [magest-study's options]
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

// The time of one step of the window and the longest wait of its event loop in it.
class TStep {
public:
    void Start() {
        clock_.start();
        tick_.start();
        longest_ = longestEnd_ = 0;
    }
    void Tick() {
        if (const qint64 wait = tick_.restart(); wait > longest_) {
            longest_ = wait;
            longestEnd_ = clock_.elapsed();
        }
    }
    std::string Text() const {
        return std::to_string(clock_.elapsed()) + " ms, longest event-loop wait " + std::to_string(longest_) +
               " ms (ending " + std::to_string(longestEnd_) + " ms after its start)";
    }

private:
    QElapsedTimer clock_, tick_;
    qint64 longest_ = 0, longestEnd_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string saveFolder;
    if (args.size() >= 2 && args[0] == "--save") {
        saveFolder = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    StudyUi::TSettings settings;
    std::string error;
    if (!StudyUi::ParseArguments(args, settings, error)) {
        std::cerr << "study_window_bench: " << error << "\n";
        return 2;
    }
    StudyUi::TStudyWindow window;
    window.show();
    TStep step;
    bool saving = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        step.Tick();
        if (window.Busy()) return;
        if (saving) {
            std::cout << "save: " << step.Text() << ": " << window.Message().toStdString() << "\n";
            app.quit();
            return;
        }
        std::cout << "window: " << std::to_string(window.ObserversModel->rowCount()) << " rows shown in " << step.Text()
                  << "\n";
        if (saveFolder.empty() || window.ObserversModel->rowCount() == 0) {
            app.quit();
            return;
        }
        saving = true;
        step.Start();
        window.SaveTo(saveFolder);
    });
    step.Start();
    window.Open(settings, true);
    timer.start(kTickMs);
    app.exec();
    return window.ObserversModel->rowCount() > 0 ? 0 : 1;
}
