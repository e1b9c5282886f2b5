// The image control: a bitmap of the control's own size, created at the first use of its
// canvas, drawn into by the program and shown unscaled. Without a view (tests, batch use) the
// canvas is a recording canvas whose calls can be read back.
#pragma once

#include "platform/widgets/Forms.h"
#include "platform/widgets/RecordingCanvas.h"

namespace Platform {

// What the image asks of the widget that shows it (platform/qt/QtImage).
class TImageHost {
public:
    virtual ~TImageHost() = default;
    // The bitmap's canvas, created at the first call with the control's size at that time.
    virtual TCanvas& ImageCanvas() = 0;
};

class TImage : public TControl {
public:
    // The view's canvas when the image is shown, else the recording canvas.
    TCanvas& Canvas() { return host_ ? host_->ImageCanvas() : recording_; }
    // What was drawn without a view.
    const TRecordingCanvas& Recording() const { return recording_; }

    void SetHost(TImageHost* host) { host_ = host; }
    TImageHost* Host() const { return host_; }

private:
    TImageHost* host_ = nullptr;
    TRecordingCanvas recording_;
};

}  // namespace Platform
