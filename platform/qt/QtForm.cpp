#include "platform/qt/QtForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>

#include "platform/qt/QtControls.h"

namespace PlatformQt {

TFormWindow::TFormWindow(Platform::TForm& form, QWidget* parent) : QWidget(parent, Qt::Window), form_(form) {
    setFont(WindowFont(-12));
    // The form's colour is the button face.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    form_.SetHost(this);
    ApplyGeometry();
}

TFormWindow::~TFormWindow() {
    if (form_.Host() == this) form_.SetHost(nullptr);
}

void TFormWindow::ApplyGeometry() {
    setWindowTitle(ToQ(form_.Caption()));
    if (form_.WindowState() == Platform::TWindowState::wsMaximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // The form's bounds are the outer size; the frame is known once the window is shown
    // (none without a window manager).
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    move(form_.Left(), form_.Top());
    resize(form_.Width() - frame.width(), form_.Height() - frame.height());
}

void TFormWindow::FormChanged() { ApplyGeometry(); }

void TFormWindow::CloseForm() { close(); }

void TFormWindow::RepaintForm() {
    // Let pending resizes (maximising) and layout arrive, then paint at once.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Without a window manager (no frame) nobody maximises the window: fill the screen here.
    if (form_.WindowState() == Platform::TWindowState::wsMaximized && frameGeometry() == geometry() && screen() &&
        geometry() != screen()->availableGeometry()) {
        setGeometry(screen()->availableGeometry());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    repaint();
}

int TFormWindow::FormClientWidth() const { return width(); }

int TFormWindow::FormClientHeight() const { return height(); }

bool TFormWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && form_.OnActivate) Platform::Guarded(form_.OnActivate);
    return QWidget::event(e);
}

void TFormWindow::closeEvent(QCloseEvent* e) {
    Platform::Guarded([this] { form_.DoClose(); });
    e->accept();
    if (quitOnClose_) QCoreApplication::quit();
}

void TFormWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shown_) return;
    shown_ = true;
    // With a window manager the frame is known only now: fit the outer size again.
    QTimer::singleShot(0, this, [this] {
        if (form_.WindowState() == Platform::TWindowState::wsNormal) ApplyGeometry();
    });
}

}  // namespace PlatformQt
