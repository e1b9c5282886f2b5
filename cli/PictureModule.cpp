// libmagest_pictures.so: the picture files of the command-line programs, on Qt Gui and Svg.
#include "results/PictureModule.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "platform/qt/QtPicture.h"

namespace {

// The program whose name prefixes Qt's messages while a run draws.
std::string gProgram = "magest";

// Qt takes a plain function here, so the program's name comes from gProgram. Messages below
// critical are dropped.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray text = (QString::fromStdString(gProgram) + ": Qt: " + message + "\n").toLocal8Bit();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    }
    (void)context;
}

// What one run holds: the previous message handler, and the QGuiApplication it made, if any.
class TGuiRun {
public:
    explicit TGuiRun(const char* program) : previousHandler_(nullptr), program_(program) {
        gProgram = program;
        previousHandler_ = qInstallMessageHandler(QuietQtMessages);
        // An application that already exists is used as it is: app_ stays null, and the destructor
        // leaves that application alone.
        if (QCoreApplication::instance() != nullptr) return;
        argv_[argc_++] = program_.data();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            argv_[argc_++] = platformOption_.data();
            argv_[argc_++] = platformName_.data();
        }
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    ~TGuiRun() {
        // The application goes first, while the quiet handler still filters what its teardown may
        // print.
        app_.reset();
        qInstallMessageHandler(previousHandler_);
    }
    // argv_ points into this object's own strings, so a copy would point into another object.
    TGuiRun(const TGuiRun&) = delete;
    TGuiRun& operator=(const TGuiRun&) = delete;

private:
    QtMessageHandler previousHandler_;
    std::string program_, platformOption_ = "-platform", platformName_ = "offscreen";
    // QGuiApplication keeps references to argc_ and argv_, so they are members declared before
    // app_ and outlive it. At most three entries are filled, and the last stays null.
    int argc_ = 0;
    char* argv_[4] = {};
    std::unique_ptr<QGuiApplication> app_;
};

// The caller owns the run and must hand it to End once.
void* Begin(const char* program) { return new TGuiRun(program); }

void End(void* run) { delete static_cast<TGuiRun*>(run); }

// False also for a QCoreApplication without Gui.
bool Ready() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

bool Save(const std::string& path, int W, int H, const Results::TDrawPicture& draw, std::string& error) {
    QString message;
    if (PlatformQt::SavePicture(QFile::decodeName(QByteArray::fromStdString(path)), W, H, draw, message)) return true;
    error = message.toStdString();
    return false;
}

const Results::TPictureModule kModule{Begin, End, Ready, Save};

}  // namespace

// extern "C" keeps the name unmangled, so it can be looked up by name in the loaded library.
extern "C" __attribute__((visibility("default"))) const Results::TPictureModule* MagestPictureModule() {
    return &kModule;
}
