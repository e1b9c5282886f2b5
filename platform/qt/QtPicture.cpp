/*
 * Draws a picture into memory as PNG or SVG and then writes the finished bytes to the file. The
 * file is opened only after drawing has ended, so a draw that raises leaves an existing file as it
 * was.
 */
#include "platform/qt/QtPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSvgGenerator>
#include <exception>

#include "platform/Quote.h"
#include "platform/qt/QtCanvas.h"

namespace PlatformQt {

namespace {

// Writes the picture's bytes to the file; false when any of them cannot be written (a full
// disk, a limit on the file's size), which a painter on the file itself would not report.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write is a failure: 60 of 100 bytes gives false. flush() brings out errors that
    // buffering would hold back.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// The path as a message quotes it (Platform::Quote).
QString Quoted(const QString& path) { return QString::fromStdString(Platform::Quote(path.toStdString())); }

}  // namespace

bool SavePicture(const QString& path, int W, int H, const std::function<void(Platform::TCanvas&)>& draw,
                 QString& error) {
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (path.endsWith(".png", Qt::CaseInsensitive)) {
            QImage image(W, H, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                // The block ends the canvas, and with it the painting on the image, before the
                // image is saved.
                TQPainterCanvas canvas(&image);
                draw(canvas);
            }
            if (!image.save(&buffer, "PNG") || !WriteBytes(path, bytes)) {
                error = "Cannot write the picture " + Quoted(path);
                return false;
            }
            return true;
        }
        if (path.endsWith(".svg", Qt::CaseInsensitive)) {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(QSize(W, H));
            svg.setViewBox(QRect(0, 0, W, H));
            svg.setTitle("magest graph");
            {
                // QSvgGenerator completes the document when painting ends, so the bytes are whole
                // only after this block.
                TQPainterCanvas canvas(&svg);
                if (!canvas.Active()) {
                    error = "Cannot write the picture " + Quoted(path);
                    return false;
                }
                draw(canvas);
            }
            if (!WriteBytes(path, bytes)) {
                error = "Cannot write the picture " + Quoted(path);
                return false;
            }
            return true;
        }
        error = "The picture's name must end in .png or .svg: " + Quoted(path);
        return false;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace PlatformQt
