#pragma once
// The face's pictures, loaded once from the program's resources and made ready to
// draw: opaque pictures as they are; two-colour pictures as black on a transparent
// ground (white is transparent whatever the bottom-left pixel is).

#include "face/catalogue.h"

#include <QPixmap>
#include <QString>
#include <array>

class FacePictures {
public:
    FacePictures();
    // Empty when the element has no picture (or its file is missing).
    const QPixmap& of(face::ElementId id) const { return pixmaps_[static_cast<size_t>(id)]; }
    // The picture drawn twice as fine (its @2x file, device-pixel ratio 2) for displays
    // scaled twice or more; empty where there is none (the segments and the scenery are
    // pixel art, scaled by whole pixels instead).
    const QPixmap& fine(face::ElementId id) const { return fine_[static_cast<size_t>(id)]; }
    // The resource path of an element's picture, by its kind.
    static QString resourcePath(const face::Element& e);
    // Pictures that should exist but could not be loaded.
    const QStringList& missing() const { return missing_; }

private:
    std::array<QPixmap, face::kElementCount> pixmaps_;
    std::array<QPixmap, face::kElementCount> fine_;
    QStringList missing_;
};

// A window's picture for a display of the given device-pixel ratio: from a ratio of 2
// up its @2x file (ratio 2) where there is one, else the picture itself.
QPixmap pictureForRatio(const QString& path, qreal ratio);

// A two-colour image as black pixels on a transparent ground.
QImage blackOnTransparent(const QImage& twoColour);
