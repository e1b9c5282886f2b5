/*
 * Puts a graph form on screen in Qt and exports its drawing. ShowGraphWindowQt wraps the form in a
 * window whose image view offers a save menu. Saving goes through SaveGraphPicture, which runs
 * DrawResults again on the form's data instead of copying the screen.
 */
#include "ui/UDrawResultsWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtPicture.h"

namespace {

// The graph's image, whose context menu saves the drawing as a picture file.
class TGraphImageView : public PlatformQt::TImageView {
public:
    // The view keeps a reference, so the form must outlive it; CreateAndShowGraphWindow holds its
    // forms in a static list.
    TGraphImageView(TFormLS& form, QWidget* parent) : TImageView(form.Image1, parent), form_(form) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (!form_.Drawn() || Bitmap().isNull()) return;
        QMenu menu(this);
        QAction* save = menu.addAction(PlatformQt::ToQ("画像を保存..."));
        // A dismissed menu returns null, which also differs from the save action.
        if (menu.exec(e->globalPos()) != save) return;
        const QString path = QFileDialog::getSaveFileName(this, PlatformQt::ToQ("画像を保存"), QString(),
                                                          "PNG image (*.png);;SVG drawing (*.svg)");
        if (path.isEmpty()) return;
        QString error;
        // The bitmap gives only the size; the picture is drawn afresh from the data.
        if (!SaveGraphPicture(form_.Data(), Bitmap().width(), Bitmap().height(), path, error))
            QMessageBox::warning(this, PlatformQt::ToQ(Platform::Application.Title()), error);
    }

private:
    TFormLS& form_;
};

}  // namespace

TGraphWindow::TGraphWindow(TFormLS& form) : TFormWindow(form) {
    CloseButton = PlatformQt::MakeButton(this, form.CloseButton);
    Image1 = new TGraphImageView(form, this);
}

void ShowGraphWindowQt(TFormLS& form) {
    if (QApplication::instance() == nullptr) return;
    auto* window = new TGraphWindow(form);  // lives until the program ends
    window->show();
    window->activateWindow();
}

bool SaveGraphPicture(const TGraphData& data, int W, int H, const QString& path, QString& error) {
    return PlatformQt::SavePicture(
        path, W, H, [&](Platform::TCanvas& canvas) { DrawResults(canvas, W, H, data); }, error);
}
