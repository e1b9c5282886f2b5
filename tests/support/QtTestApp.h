// Helpers for the window tests: one QApplication for the test process (offscreen unless a
// platform is set), and a recorder of the message boxes shown while it lives.
#pragma once

#include <QApplication>
#include <cstdlib>
#include <vector>

#include "platform/widgets/Forms.h"

namespace UiTest {

// The process's QApplication, created on first use and kept to the end of the process.
inline QApplication& App() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at the process's exit Qt's own statics may already be gone.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Records the message boxes shown while it lives.
class MessageBoxes {
public:
    MessageBoxes()
        : previous_(Platform::SetMessageBoxHandler([this](const Platform::TMessageBox& b) { shown.push_back(b); })) {}
    ~MessageBoxes() { Platform::SetMessageBoxHandler(previous_); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
    std::vector<Platform::TMessageBox> shown;

private:
    Platform::TMessageBoxHandler previous_;
};

}  // namespace UiTest
