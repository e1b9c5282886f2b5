#include "cli/ProgramScopes.h"

#include <QByteArray>
#include <cstdio>

#include "platform/Locale.h"

namespace Cli {

namespace {

// The program whose name prefixes Qt's messages while a TGuiScope lives.
const char* gProgram = "magest";

void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray text = (QString(gProgram) + ": Qt: " + message + "\n").toLocal8Bit();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    }
    (void)context;
}

}  // namespace

TSeparatorScope::TSeparatorScope(std::optional<char> separator) : previous_(Platform::DecimalSeparator()) {
    if (separator) Platform::SetDecimalSeparator(*separator);
}

TSeparatorScope::~TSeparatorScope() { Platform::SetDecimalSeparator(previous_); }

TGuiScope::TGuiScope(const char* program) : previousHandler_(nullptr), program_(program) {
    gProgram = program;
    previousHandler_ = qInstallMessageHandler(QuietQtMessages);
    if (QCoreApplication::instance() != nullptr) return;
    argv_[argc_++] = program_.data();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        argv_[argc_++] = platformOption_.data();
        argv_[argc_++] = platformName_.data();
    }
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

TGuiScope::~TGuiScope() {
    app_.reset();
    qInstallMessageHandler(previousHandler_);
}

bool TGuiScope::Ready() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace Cli
