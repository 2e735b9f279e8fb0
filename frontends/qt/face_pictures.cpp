/*
 * Turns the face's resource pictures into pixmaps on first request and keeps them in per-element
 * slots. Construction starts a worker that decodes every JPEG element. The first of() call, for
 * any element, collects that result once and fills all the photo slots. Other kinds are read on
 * demand, and two-colour ones become black on transparent. fine() calls of() first and keeps an
 * @2x JPEG only at exactly twice the plain size.
 */
#include "qt/face_pictures.h"

#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <utility>

namespace qt {
using face::PictureKind;

QString FacePictures::resourcePath(const face::Element& e)
{
    const QString name = QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size()));
    switch (e.picture) {
    case PictureKind::Jpeg: return QStringLiteral(":/pictures/%1.jpg").arg(name);
    case PictureKind::Bitmap256: return QStringLiteral(":/pictures/%1.bmp").arg(name);
    case PictureKind::TwoColour: return QStringLiteral(":/pictures/%1.pbm").arg(name);
    // None gives an empty path, which reads as a null image.
    case PictureKind::None: break;
    }
    return {};
}

QImage readPicture(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The format is the extension after the last dot, lower-cased: "Case.JPG" is read as "jpg".
    QImageReader reader(path, dot < 0 ? QByteArray() : path.mid(dot + 1).toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap pictureForRatio(const QString& path, qreal ratio)
{
    const QPixmap plain = QPixmap::fromImage(readPicture(path));
    if (ratio < 2)
        return plain;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QPixmap twice = QPixmap::fromImage(readPicture(path.left(dot) + QLatin1String("@2x") + path.mid(dot)));
    // The @2x file counts only at exactly double size: a 100x50 picture needs a 200x100 one,
    // otherwise the plain picture is returned.
    if (twice.isNull() || twice.size() != plain.size() * 2)
        return plain;
    twice.setDevicePixelRatio(2);
    return twice;
}

QImage blackOnTransparent(const QImage& twoColour)
{
    // Threshold dithering leaves only pure black or white, so grey below 128 becomes black and
    // everything else stays transparent.
    QImage mono = twoColour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QImage out(mono.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QRgb black = qRgba(0, 0, 0, 255);
    for (int y = 0; y < mono.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mono.width(); ++x)
            if (qGray(mono.pixel(x, y)) < 128)
                line[x] = black;
    }
    return out;
}

FacePictures::FacePictures()
{
    // QImage (unlike QPixmap) may be made on any thread.
    photos_ = std::async(std::launch::async, [] {
        // Indexed by element id, one entry per id below kElementCount.
        std::array<QImage, face::kElementCount> photos;
        for (const face::Element& e : face::catalogue())
            if (e.picture == PictureKind::Jpeg)
                photos[static_cast<size_t>(e.id)] = readPicture(resourcePath(e));
        return photos;
    });
}

const QPixmap& FacePictures::of(face::ElementId id) const
{
    Slot& slot = slots_[static_cast<size_t>(id)];
    if (!slot.plainRead) {
        const face::Element& e = face::element(id);
        // valid() holds only until get() takes the result, so this runs once and waits for the
        // worker to finish.
        if (photos_.valid()) {
            auto photos = photos_.get();
            for (const face::Element& p : face::catalogue())
                if (p.picture == PictureKind::Jpeg) {
                    Slot& photo = slots_[static_cast<size_t>(p.id)];
                    photo.plainRead = true;
                    // Moved, so that the decoded image and the pixmap are not held twice.
                    photo.plain = QPixmap::fromImage(std::move(photos[static_cast<size_t>(p.id)]));
                }
        }
        // The requested element was one of the photos just filled.
        if (slot.plainRead)
            return slot.plain;
        // Set before reading, so a missing file is not retried and leaves a null pixmap.
        slot.plainRead = true;
        QImage image = readPicture(resourcePath(e));
        if (e.picture == PictureKind::TwoColour && !image.isNull())
            image = blackOnTransparent(image);
        slot.plain = QPixmap::fromImage(std::move(image));
    }
    return slot.plain;
}

const QPixmap& FacePictures::fine(face::ElementId id) const
{
    Slot& slot = slots_[static_cast<size_t>(id)];
    if (!slot.fineRead) {
        slot.fineRead = true;
        const face::Element& e = face::element(id);
        // of() runs first, so the worker's photos are collected and a missing plain picture skips
        // the @2x read.
        const QPixmap& plain = of(id);
        if (e.picture == PictureKind::Jpeg && !plain.isNull()) {
            QImage twice = readPicture(resourcePath(e).replace(QLatin1String(".jpg"), QLatin1String("@2x.jpg")));
            if (twice.size() == plain.size() * 2) {
                slot.fine = QPixmap::fromImage(std::move(twice));
                slot.fine.setDevicePixelRatio(2);
            }
        }
    }
    return slot.fine;
}

} // namespace qt
