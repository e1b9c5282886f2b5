// A top-level window showing a Platform::TForm: it takes the form's caption and outer bounds,
// maximises when the form asks, reports its client size, and calls the form's OnActivate and
// close handler (through Platform::Guarded) on its activation and close events. Subclasses
// (TMainWindow, the graph window) create their child widgets at the layout's positions.
#pragma once

#include <QWidget>

#include "platform/widgets/Forms.h"

namespace PlatformQt {

class TFormWindow : public QWidget, public Platform::TFormHost {
public:
    explicit TFormWindow(Platform::TForm& form, QWidget* parent = nullptr);
    ~TFormWindow() override;

    Platform::TForm& Form() const { return form_; }

    // TFormHost
    void FormChanged() override;
    void CloseForm() override;
    void RepaintForm() override;
    int FormClientWidth() const override;
    int FormClientHeight() const override;

    // True when closing this window ends the application (the main window).
    void SetQuitOnClose(bool quit) { quitOnClose_ = quit; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ApplyGeometry();
    Platform::TForm& form_;
    bool quitOnClose_ = false;
    bool shown_ = false;  // the first show has fitted the outer size
};

}  // namespace PlatformQt
