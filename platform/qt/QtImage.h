// A widget showing a Platform::TImage: it follows the control's bounds, creates a white
// QImage of the control's size at the first use of the canvas, and paints that bitmap
// unscaled at its top-left corner (what lies beyond it shows the window's colour). The
// drawing is never redone on repaint or resize.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/qt/QtCanvas.h"
#include "platform/widgets/Image.h"

namespace PlatformQt {

class TImageView : public QWidget, public Platform::TImageHost {
public:
    TImageView(Platform::TImage& model, QWidget* parent);
    ~TImageView() override;

    Platform::TCanvas& ImageCanvas() override;
    // The bitmap (null until the canvas is first used).
    const QImage& Bitmap() const { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    class TViewCanvas;
    Platform::TImage& model_;
    QImage bitmap_;
    std::unique_ptr<TViewCanvas> canvas_;
};

}  // namespace PlatformQt
