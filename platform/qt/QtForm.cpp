#include "platform/qt/QtForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "platform/qt/QtControls.h"

namespace PlatformQt {

TFormWindow::TFormWindow(Platform::TForm& form, QWidget* parent) : QWidget(parent, Qt::Window), form_(form) {
    setFont(WindowFont(-12));
    // The form's colour is the button face.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    setAcceptDrops(true);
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
    // The native window exists once shown; installing the filter again only moves it first.
    if (QWindow* native = windowHandle()) native->installEventFilter(this);
    if (shown_) return;
    shown_ = true;
    // With a window manager the frame is known only now: fit the outer size again.
    QTimer::singleShot(0, this, [this] {
        if (form_.WindowState() == Platform::TWindowState::wsNormal) ApplyGeometry();
    });
}

std::optional<QString> TFormWindow::DraggedFile(const QMimeData* data) const {
    if (!form_.OnDropFile || data == nullptr || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
    // A regular file (or a link to one): not a folder, not a device, and it exists.
    const QString name = urls.first().toLocalFile();
    if (!QFileInfo(name).isFile()) return std::nullopt;
    return name;
}

bool TFormWindow::TakeFileDrag(QEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drag = static_cast<QDropEvent*>(e);
    const std::optional<QString> file = DraggedFile(drag->mimeData());
    // The file is read, never moved: a drag that offers neither a copy nor a link is refused,
    // since accepting a move lets the source delete its file.
    const Qt::DropActions offered = drag->possibleActions();
    if (!file || !(offered & (Qt::CopyAction | Qt::LinkAction))) return false;
    drag->setDropAction(offered & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    drag->accept();
    if (type == QEvent::Drop) {
        // Loaded after the drop has finished, so that a message box the load shows does not
        // hold the dragging program waiting.
        QTimer::singleShot(0, this, [this, name = FromQ(*file)] { form_.DropFile(name); });
    }
    return true;
}

void TFormWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (!TakeFileDrag(e)) QWidget::dragEnterEvent(e);
}

void TFormWindow::dragMoveEvent(QDragMoveEvent* e) {
    if (!TakeFileDrag(e)) QWidget::dragMoveEvent(e);
}

void TFormWindow::dropEvent(QDropEvent* e) {
    if (!TakeFileDrag(e)) QWidget::dropEvent(e);
}

bool TFormWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == windowHandle() && TakeFileDrag(e)) return true;
    return QWidget::eventFilter(watched, e);
}

}  // namespace PlatformQt
