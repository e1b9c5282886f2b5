// A top-level window showing a Platform::TForm: it takes the form's caption and outer bounds,
// maximises when the form asks, reports its client size, and calls the form's OnActivate and
// close handler (through Platform::Guarded) on its activation and close events. When the form
// has OnDropFile, the window takes a drag of one local file anywhere over it (its child widgets
// included) and hands the dropped file's name to the form; other drags go where they went
// before. Subclasses (TMainWindow, the graph window) create their child widgets at the layout's
// positions.
#pragma once

#include <QMimeData>
#include <QWidget>
#include <optional>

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
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    // Watches the window's native window, which sees every drag before its child widgets do.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ApplyGeometry();
    // The full name of the one local file a drag carries, when the form takes dropped files.
    std::optional<QString> DraggedFile(const QMimeData* data) const;
    // Takes a drag enter, drag move or drop event of a file for the form; false for any
    // other event or drag.
    bool TakeFileDrag(QEvent* e);
    Platform::TForm& form_;
    bool quitOnClose_ = false;
    bool shown_ = false;  // the first show has fitted the outer size
};

}  // namespace PlatformQt
