#include "platform/qt/QtPicture.h"

#include <QImage>
#include <QSvgGenerator>
#include <exception>

#include "platform/qt/QtCanvas.h"

namespace PlatformQt {

bool SavePicture(const QString& path, int W, int H, const std::function<void(Platform::TCanvas&)>& draw,
                 QString& error) {
    try {
        if (path.endsWith(".png", Qt::CaseInsensitive)) {
            QImage image(W, H, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                TQPainterCanvas canvas(&image);
                draw(canvas);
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
                TQPainterCanvas canvas(&svg);
                if (!canvas.Active()) {
                    error = "Cannot write the picture \"" + path + "\"";
                    return false;
                }
                draw(canvas);
            }
            return true;
        }
        error = "The picture's name must end in .png or .svg: \"" + path + "\"";
        return false;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace PlatformQt
