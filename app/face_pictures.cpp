/*
 * Loads each catalogue element's picture once into a pixmap array indexed by element id.
 * Two-colour pictures are turned into black on transparent, and each JPEG also gets a finer @2x
 * pixmap when that file exists at exactly double size. pictureForRatio applies the same @2x rule
 * to a single window picture.
 */
#include "app/face_pictures.h"

#include <QImage>
#include <QStringList>

using face::PictureKind;

QString FacePictures::resourcePath(const face::Element& e)
{
    // The name is read with its explicit size, so it does not need a terminating null.
    const QString name = QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size()));
    switch (e.picture) {
    case PictureKind::Jpeg: return QStringLiteral(":/pictures/%1.jpg").arg(name);
    case PictureKind::Bitmap256: return QStringLiteral(":/pictures/%1.bmp").arg(name);
    case PictureKind::TwoColour: return QStringLiteral(":/pictures/%1.pbm").arg(name);
    case PictureKind::None: break;
    }
    // PictureKind::None yields an empty path, which the constructor skips.
    return {};
}

QPixmap pictureForRatio(const QString& path, qreal ratio)
{
    const QPixmap plain(path);
    if (ratio < 2)
        return plain;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QPixmap twice(path.left(dot) + QLatin1String("@2x") + path.mid(dot));
    // The @2x file is used only at exactly double size: a 252x200 picture needs 504x400. Otherwise
    // the plain one is used.
    if (twice.isNull() || twice.size() != plain.size() * 2)
        return plain;
    twice.setDevicePixelRatio(2);
    return twice;
}

QImage blackOnTransparent(const QImage& twoColour)
{
    // With threshold dithering every pixel becomes pure black or white, and only pixels darker
    // than mid-grey (128) are painted opaque black.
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
    for (const face::Element& e : face::catalogue()) {
        const QString path = resourcePath(e);
        if (path.isEmpty())
            continue;
        QImage image(path);
        if (image.isNull()) {
            // A listed file that fails to load leaves its element's pixmap empty.
            missing_ << path;
            continue;
        }
        if (e.picture == PictureKind::TwoColour)
            image = blackOnTransparent(image);
        pixmaps_[static_cast<size_t>(e.id)] = QPixmap::fromImage(image);
        if (e.picture == PictureKind::Jpeg) {
            const QImage twice(QString(path).replace(QLatin1String(".jpg"), QLatin1String("@2x.jpg")));
            // The same exact-double size check as pictureForRatio.
            if (twice.size() == image.size() * 2) {
                QPixmap& fine = fine_[static_cast<size_t>(e.id)];
                fine = QPixmap::fromImage(twice);
                fine.setDevicePixelRatio(2);
            }
        }
    }
}
