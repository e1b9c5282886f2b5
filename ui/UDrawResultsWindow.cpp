#include "ui/UDrawResultsWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSvgGenerator>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"

namespace {

// The graph's image, whose context menu saves the drawing as a picture file.
class TGraphImageView : public PlatformQt::TImageView {
public:
    TGraphImageView(TFormLS& form, QWidget* parent) : TImageView(form.Image1, parent), form_(form) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (!form_.Drawn() || Bitmap().isNull()) return;
        QMenu menu(this);
        QAction* save = menu.addAction(PlatformQt::ToQ("画像を保存..."));
        if (menu.exec(e->globalPos()) != save) return;
        const QString path = QFileDialog::getSaveFileName(this, PlatformQt::ToQ("画像を保存"), QString(),
                                                          "PNG image (*.png);;SVG drawing (*.svg)");
        if (path.isEmpty()) return;
        QString error;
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
    try {
        if (path.endsWith(".png", Qt::CaseInsensitive)) {
            QImage image(W, H, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                PlatformQt::TQPainterCanvas canvas(&image);
                DrawResults(canvas, W, H, data);
            }
            if (!image.save(path, "PNG")) {
                error = "Cannot write the picture \"" + path + "\"";
                return false;
            }
            return true;
        }
        if (path.endsWith(".svg", Qt::CaseInsensitive)) {
            QSvgGenerator svg;
            svg.setFileName(path);
            svg.setSize(QSize(W, H));
            svg.setViewBox(QRect(0, 0, W, H));
            svg.setTitle("magest graph");
            {
                PlatformQt::TQPainterCanvas canvas(&svg);
                if (!canvas.Active()) {
                    error = "Cannot write the picture \"" + path + "\"";
                    return false;
                }
                DrawResults(canvas, W, H, data);
            }
            return true;
        }
        error = "The picture's name must end in .png or .svg: \"" + path + "\"";
        return false;
    } catch (const std::exception& e) {
        error = PlatformQt::ToQ(e.what());
        return false;
    }
}
