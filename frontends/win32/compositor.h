#pragma once
// The face composed in software into one off-screen GDI bitmap, which the main window
// copies to the screen: the case colour, then every visible element's picture in
// stacking order, redone only within the rectangles that changed.

#include "face/face.h"
#include "win32/pictures.h"

#include <windows.h>

#include <cstdint>

namespace win32 {

class Compositor {
public:
    Compositor() = default;
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The bitmap made anew for a whole display scale (1 or 2) and composed whole.
    void setScale(int scale);
    // The face whose elements are drawn; before one is given only the case colour is.
    void setFace(const face::Face* face);
    // Draws the face within `area` (face pixels) into the bitmap.
    void compose(const face::Rect& area);
    // The bitmap, selected into a memory DC, for BitBlt.
    HDC dc() const { return dc_; }

private:
    void release();

    const face::Face* face_ = nullptr;
    FacePictures pictures_;
    int scale_ = 1;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* pixels_ = nullptr;   // BGRA, top-down, width kClientWidth * scale_
};

} // namespace win32
