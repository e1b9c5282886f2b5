/*
 * Shows an image control in a Qt widget and hands out a canvas that draws into a bitmap in memory.
 * Each primitive changes the bitmap and schedules a repaint, and paintEvent just copies the bitmap
 * to the widget.
 */
#include "platform/qt/QtImage.h"

#include <QPainter>
#include <algorithm>

namespace PlatformQt {

// The bitmap's canvas; each drawing call asks the view to repaint.
class TImageView::TViewCanvas : public TQPainterCanvas {
public:
    TViewCanvas(QImage* bitmap, QWidget* view) : TQPainterCanvas(bitmap), view_(view) {}
    void Rectangle(int x1, int y1, int x2, int y2) override {
        TQPainterCanvas::Rectangle(x1, y1, x2, y2);
        view_->update();
    }
    void LineTo(int x, int y) override {
        TQPainterCanvas::LineTo(x, y);
        view_->update();
    }
    void Ellipse(int x1, int y1, int x2, int y2) override {
        TQPainterCanvas::Ellipse(x1, y1, x2, y2);
        view_->update();
    }
    void TextOut(int x, int y, const std::string& text) override {
        TQPainterCanvas::TextOut(x, y, text);
        view_->update();
    }

private:
    QWidget* view_;
};

TImageView::TImageView(Platform::TImage& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto refresh = [this] {
        setGeometry(model_.Left(), model_.Top(), model_.Width(), model_.Height());
        setEnabled(model_.Enabled());
    };
    refresh();
    model_.SetChangeHook(refresh);
    model_.SetHost(this);
}

TImageView::~TImageView() {
    canvas_.reset();  // ends the paint session before the bitmap goes
    model_.SetChangeHook({});
    // Another view may have become the host in the meantime; its entry must stay.
    if (model_.Host() == this) model_.SetHost(nullptr);
}

Platform::TCanvas& TImageView::ImageCanvas() {
    if (!canvas_) {
        // A QImage without width or height is null and cannot be painted on, so a 0 × 20 control
        // gets a 1 × 20 bitmap. The canvas keeps the address of bitmap_, so the bitmap must not be
        // replaced while the canvas exists.
        bitmap_ = QImage(std::max(model_.Width(), 1), std::max(model_.Height(), 1), QImage::Format_RGB32);
        bitmap_.fill(Qt::white);
        canvas_ = std::make_unique<TViewCanvas>(&bitmap_, this);
    }
    return *canvas_;
}

void TImageView::paintEvent(QPaintEvent*) {
    if (bitmap_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, bitmap_);
}

}  // namespace PlatformQt
