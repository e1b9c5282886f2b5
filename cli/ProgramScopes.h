// What the command-line programs hold for the length of one run: the decimal separator of
// --decimal-separator, and the QGuiApplication that pictures need for their fonts.
#pragma once

#include <QGuiApplication>
#include <memory>
#include <optional>
#include <string>

namespace Cli {

// The decimal separator given, in force while the object lives.
class TSeparatorScope {
public:
    explicit TSeparatorScope(std::optional<char> separator);
    ~TSeparatorScope();
    TSeparatorScope(const TSeparatorScope&) = delete;
    TSeparatorScope& operator=(const TSeparatorScope&) = delete;

private:
    char previous_;
};

// A QGuiApplication made for one run when the process has none: on the offscreen platform
// unless QT_QPA_PLATFORM names another, so that no display is ever needed. While it lives only
// Qt's critical and fatal messages reach standard error, as "PROGRAM: Qt: message"; a picture
// that cannot be drawn is reported by the program itself.
class TGuiScope {
public:
    explicit TGuiScope(const char* program);
    ~TGuiScope();
    TGuiScope(const TGuiScope&) = delete;
    TGuiScope& operator=(const TGuiScope&) = delete;

    // Whether pictures can be drawn: the process has a QGuiApplication.
    static bool Ready();

private:
    QtMessageHandler previousHandler_;
    std::string program_, platformOption_ = "-platform", platformName_ = "offscreen";
    int argc_ = 0;
    char* argv_[4] = {};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace Cli
