// Screenshots for looking at the face as a player sees it: the case, the scenery
// and a chosen set of segments (black pixels only), doubled without smoothing.

#include "art.h"

#include <QPainter>

namespace art {

QImage composeScreenshot(const QImage& faceImg, const QImage& scenery,
                         const std::map<std::string, Mono>& pictures,
                         const std::vector<std::string>& shown)
{
    QImage img = faceImg.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.drawImage(face::kLcdRect.left, face::kLcdRect.top, scenery);
    }
    const QRgb segment = qRgb(16, 16, 20);
    for (const std::string& entry : shown) {
        // "Im_NumPos2=Im_Num7" shows a glyph in a score position.
        const auto eq = entry.find('=');
        const std::string where = entry.substr(0, eq);
        const std::string what = eq == std::string::npos ? entry : entry.substr(eq + 1);
        const face::Rect r = face::element(*face::findByName(where)).rect;
        const Mono& m = pictures.at(what);
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
                if (m.at(x, y))
                    img.setPixel(r.left + x, r.top + y, segment);
    }
    return img.scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace art
