/*
 * Composes the face in software into a 32-bit top-down DIB section whose memory DC is handed out
 * for BitBlt. setScale rebuilds the bitmap at the new size and composes it whole. compose redraws
 * one rectangle given in face pixels: it fills that rectangle with the case colour, then blends
 * each visible element's picture over it in catalogue order with a premultiplied source-over rule.
 */
#include "win32/compositor.h"

#include "face/catalogue.h"
#include "face/windows.h"

#include <algorithm>

namespace win32 {

namespace {

// Makes an opaque pixel with red in bits 16 to 23: the colour (255, 0, 0) becomes 0xFF0000 with
// alpha 0xFF on top.
uint32_t bgra(face::Colour c) { return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// source over destination, both premultiplied
uint32_t over(uint32_t src, uint32_t dst)
{
    const uint32_t a = src >> 24;
    if (a == 255)
        return src;
    if (a == 0)
        return dst;
    const uint32_t inv = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        // Each channel, alpha included, is s plus d scaled by 255 - a, rounded, and capped at 255.
        // Example: with a = 128 and s = 128, a d of 200 gives (200·127 + 127) / 255 = 100, so the
        // result is 228.
        out |= std::min<uint32_t>(255, s + (d * inv + 127) / 255) << shift;
    }
    return out;
}

} // namespace

Compositor::~Compositor() { release(); }

void Compositor::release()
{
    if (!dc_)
        return;
    // Putting the original bitmap back first means the DIB section is no longer selected when DC
    // and bitmap are deleted.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    pixels_ = nullptr;
}

void Compositor::setScale(int scale)
{
    // The old bitmap is freed before a new one is made at the new size.
    release();
    scale_ = scale;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = face::kClientWidth * scale_;
    info.bmiHeader.biHeight = -face::kClientHeight * scale_;   // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    pixels_ = static_cast<uint32_t*>(bits);
    // A new bitmap's pixels are not composed yet, so the whole face is drawn at once.
    compose({0, 0, face::kClientWidth, face::kClientHeight});
}

void Compositor::setFace(const face::Face* face)
{
    face_ = face;
    compose({0, 0, face::kClientWidth, face::kClientHeight});
}

// A segment's picture has only its black pixels opaque.
void Compositor::compose(const face::Rect& area)
{
    if (!pixels_)
        return;
    const int s = scale_;
    const int stride = face::kClientWidth * s;
    // The area is clamped to the face, then scaled to device pixels. Example: left -5, width 20 at
    // scale 2 gives x0 = 0 and x1 = 15·2 = 30.
    const int x0 = std::max(0, area.left) * s, y0 = std::max(0, area.top) * s;
    const int x1 = std::min(face::kClientWidth, area.left + area.width) * s;
    const int y1 = std::min(face::kClientHeight, area.top + area.height) * s;
    if (x0 >= x1 || y0 >= y1)
        return;
    const uint32_t red = bgra(face::kCaseRed);
    for (int y = y0; y < y1; ++y)
        std::fill(pixels_ + static_cast<size_t>(y) * stride + x0, pixels_ + static_cast<size_t>(y) * stride + x1, red);
    if (!face_)
        return;
    for (const face::Element& el : face::catalogue()) {
        if (!face_->Visible(el.id))
            continue;
        const auto picture = face_->pictureOf(el.id);
        if (!picture)
            continue;
        const face::Rect& r = el.rect;
        const int ex0 = std::max(x0, r.left * s), ey0 = std::max(y0, r.top * s);
        const int ex1 = std::min(x1, (r.left + r.width) * s), ey1 = std::min(y1, (r.top + r.height) * s);
        if (ex0 >= ex1 || ey0 >= ey1)
            continue;
        // At a scale of 2 the photographs drawn at twice the size, device pixel for
        // device pixel; everything else by whole pixels, keeping its edges crisp.
        const Bitmap& fine = s >= 2 ? pictures_.fine(*picture) : pictures_.of(*picture);
        // At scale 2 or more, an element without a fine picture falls back to the ordinary one,
        // drawn at whole-pixel scale.
        const bool twice = s >= 2 && !fine.empty();
        const Bitmap& b = twice ? fine : pictures_.of(*picture);
        if (b.empty())
            continue;
        const int unit = twice ? 1 : s;
        for (int y = ey0; y < ey1; ++y) {
            // With unit 1, each device pixel reads its own source pixel. Otherwise each source
            // pixel fills an s by s block. Rows or columns past the picture's edge end the loop,
            // so a small picture leaves the case colour showing.
            const int sy = (y - r.top * s) / unit;
            if (sy >= b.height)
                break;
            uint32_t* row = pixels_ + static_cast<size_t>(y) * stride;
            const uint32_t* src = b.pixels.data() + static_cast<size_t>(sy) * b.width;
            for (int x = ex0; x < ex1; ++x) {
                const int sx = (x - r.left * s) / unit;
                if (sx >= b.width)
                    break;
                row[x] = over(src[sx], row[x]);
            }
        }
    }
}

} // namespace win32
