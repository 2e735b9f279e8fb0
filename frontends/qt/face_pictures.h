#pragma once
// The face's pictures, loaded once from the program's resources and made ready to
// draw: opaque pictures as they are; two-colour pictures as black on a transparent
// ground (white is transparent whatever the bottom-left pixel is).

#include "face/catalogue.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>
#include <future>

namespace qt {
class FacePictures {
public:
    // Each picture is read on its first use: the first frame needs only the few that show
    // at start, and below a display scale of 2 the @2x files are never needed (the case's
    // alone is 5.5 MB decoded). The photographed ones (the case and its buttons), which
    // show from the first frame and are the slow ones to decode, are decoded on a worker
    // thread from construction on, while the program goes on starting.
    FacePictures();
    // Empty when the element has no picture (or its file is missing).
    const QPixmap& of(face::ElementId id) const;
    // The picture drawn twice as fine (its @2x file, device-pixel ratio 2) for displays
    // scaled twice or more; empty where there is none (the segments and the scenery are
    // pixel art, scaled by whole pixels instead).
    const QPixmap& fine(face::ElementId id) const;
    // The resource path of an element's picture, by its kind.
    static QString resourcePath(const face::Element& e);

private:
    struct Slot {
        QPixmap plain, fine;
        bool plainRead = false, fineRead = false;
    };
    mutable std::array<Slot, face::kElementCount> slots_;
    mutable std::future<std::array<QImage, face::kElementCount>> photos_;
};

// Reads a picture in the format its file name gives (.jpg, .png, .bmp, .pbm). Without
// a format Qt probes every image plugin installed, loading each one, before it settles
// on the one the name gives; a null image when the file is missing or not that format.
QImage readPicture(const QString& path);

// A window's picture for a display of the given device-pixel ratio: from a ratio of 2
// up its @2x file (ratio 2) where there is one, else the picture itself.
QPixmap pictureForRatio(const QString& path, qreal ratio);

// A two-colour image as black pixels on a transparent ground.
QImage blackOnTransparent(const QImage& twoColour);

} // namespace qt
