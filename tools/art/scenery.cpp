// The LCD's printed scenery: sky, mountains, two shades of hills and the road that
// curves up to the horizon on the right. The road edges are fixed by the stripe
// segments' rectangles (each stripe runs along its rectangle's diagonal).

#include "art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace art {

std::vector<QPointF> leftRoadEdge()
{
    // Linea1sx 134,217 18x23; Linea2sx 153,193 20x22; Linea3sx2 183,161 28x24;
    // Linea3sx1 216,138 33x20: bottom-left to top-right corners.
    return {{112, 264}, {134, 240}, {153, 215}, {173, 193}, {197, 173},
            {216, 158}, {249, 139}, {272, 133}, {300, 131}};
}

std::vector<QPointF> rightRoadEdge()
{
    // Linea1dx 278,225 11x23; Linea2dx 271,198 8x24: top-left to bottom-right.
    // Linea3dx 268,137 10x46: the edge stands upright, then bends right at the top.
    return {{298, 264}, {289, 248}, {278, 224}, {271, 198}, {268, 181},
            {269, 163}, {273, 150}, {280, 139}, {300, 131}};
}

// Catmull-Rom through the points.
std::vector<QPointF> smooth(const std::vector<QPointF>& p, int steps)
{
    std::vector<QPointF> out;
    const int n = int(p.size());
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF p0 = p[size_t(std::max(i - 1, 0))], p1 = p[size_t(i)], p2 = p[size_t(i + 1)],
                      p3 = p[size_t(std::min(i + 2, n - 1))];
        for (int s = 0; s < steps; ++s) {
            const double t = double(s) / steps, t2 = t * t, t3 = t2 * t;
            out.push_back(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                 (-p0 + 3 * p1 - 3 * p2 + p3) * t3));
        }
    }
    out.push_back(p.back());
    return out;
}

namespace {

QColor mix(QColor a, QColor b, double t)
{
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

// A profile y(x) across the picture, as a filled shape reaching the bottom.
QPolygonF profile(double x0, double x1, const std::function<double(double)>& y)
{
    QPolygonF poly;
    for (double x = x0; x <= x1; x += 1)
        poly << QPointF(x, y(x));
    poly << QPointF(x1, 270) << QPointF(x0, 270);
    return poly;
}

} // namespace

QImage drawScenery()
{
    const face::Rect r = face::kLcdRect;
    QImage img(r.width, r.height, QImage::Format_RGB32);
    QPainter p(&img);
    p.translate(-r.left, -r.top);   // draw in client coordinates
    p.setPen(Qt::NoPen);

    // Sky: light blue, paler toward the horizon, in flat bands like a printed screen.
    const QColor skyTop(150, 204, 236), skyLow(214, 236, 248);
    for (int y = 100; y < 150; y += 3) {
        p.setBrush(mix(skyTop, skyLow, (y - 100) / 50.0));
        p.drawRect(r.left, y, r.width, 3);
    }
    // Two thin clouds high on the left, kept pale under the score.
    p.setBrush(QColor(240, 248, 252));
    p.drawEllipse(QRectF(176, 126, 30, 5));
    p.drawEllipse(QRectF(300, 132, 26, 4));

    // Mountains along the top: light brown with a shadowed flank and snow on the peaks.
    struct Peak { double x, y, half; };
    const Peak peaks[] = {{128, 126, 22}, {156, 121, 26}, {188, 128, 20}, {214, 117, 24},
                          {246, 112, 28}, {280, 118, 24}, {306, 114, 26}, {334, 124, 20}};
    const QColor lit(212, 172, 126), shade(182, 138, 98), snow(246, 246, 242);
    for (const Peak& k : peaks) {
        const double base = 142;
        QPolygonF litSide, shadeSide, cap;
        litSide << QPointF(k.x - k.half * 1.6, base) << QPointF(k.x, k.y) << QPointF(k.x + 1, base);
        shadeSide << QPointF(k.x, k.y) << QPointF(k.x + k.half * 1.6, base) << QPointF(k.x, base);
        p.setBrush(lit);
        p.drawPolygon(litSide);
        p.setBrush(shade);
        p.drawPolygon(shadeSide);
        if (k.y < 120) {
            const double d = 4.5;
            cap << QPointF(k.x - d * 1.6, k.y + d) << QPointF(k.x, k.y) << QPointF(k.x + d * 1.6, k.y + d)
                << QPointF(k.x + 3, k.y + d - 1.5) << QPointF(k.x, k.y + d + 1) << QPointF(k.x - 3, k.y + d - 1.5);
            p.setBrush(snow);
            p.drawPolygon(cap);
        }
    }

    // Far hills, the darker green, on both sides of the distant road.
    const QColor farHill(92, 156, 84), farHillLight(108, 172, 96);
    p.setBrush(farHill);
    p.drawPolygon(profile(125, 334, [](double x) {
        return 134 - 5 * std::sin((x - 125) / 17.0) - 3 * std::sin((x - 125) / 7.0) + (x > 250 ? 2 : 0);
    }));
    p.setBrush(farHillLight);   // lighter crests on the far hills
    p.drawPolygon(profile(125, 334, [](double x) {
        return 140 - 4 * std::sin((x - 110) / 13.0);
    }));
    p.setBrush(farHill);
    p.drawPolygon(profile(125, 334, [](double x) {
        return 146 - 3 * std::sin((x - 120) / 11.0);
    }));

    // Near hills, the lighter green, in the foreground.
    const QColor nearHill(156, 204, 108), nearHillDark(138, 190, 96);
    p.setBrush(nearHillDark);
    p.drawPolygon(profile(125, 334, [](double x) {
        return x < 230 ? 166 + (x - 125) * 0.08 + 3 * std::sin((x - 125) / 9.0)
                       : 176 - (x - 230) * 0.05 + 3 * std::sin((x - 230) / 8.0);
    }));
    p.setBrush(nearHill);
    p.drawPolygon(profile(125, 334, [](double x) {
        return x < 230 ? 170 + (x - 125) * 0.08 + 3 * std::sin((x - 125) / 9.0)
                       : 180 - (x - 230) * 0.05 + 3 * std::sin((x - 230) / 8.0);
    }));
    // Tufts of grass in the foreground, away from every segment's black.
    p.setBrush(nearHillDark);
    for (QPointF t : {QPointF(127, 246), QPointF(132, 207), QPointF(314, 250), QPointF(326, 242), QPointF(306, 196)})
        p.drawPolygon(QPolygonF{t, t + QPointF(2, -4), t + QPointF(3, 0), t + QPointF(5, -3), t + QPointF(6, 0)});

    // The road: grey, lighter toward the horizon, between the two edges.
    const auto left = smooth(leftRoadEdge()), right = smooth(rightRoadEdge());
    QPolygonF road;
    for (const QPointF& q : left)
        road << q;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        road << *it;
    const QColor roadNear(150, 148, 146), roadFar(190, 188, 186);
    for (int y = 258; y > 128; y -= 6) {
        p.save();
        p.setClipRect(QRect(125, y - 6, 209, 6));
        p.setBrush(mix(roadNear, roadFar, (258 - y) / 130.0));
        p.drawPolygon(road);
        p.restore();
    }
    // Verges: a pale line along both edges.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(222, 220, 210), 1));
    p.drawPolyline(QPolygonF(QList<QPointF>(left.begin(), left.end())));
    p.drawPolyline(QPolygonF(QList<QPointF>(right.begin(), right.end())));
    // Wheel ruts down the middle of the road, faint.
    p.setPen(QPen(QColor(138, 136, 134), 1));
    p.drawLine(QPointF(207, 258), QPointF(248, 168));
    p.drawLine(QPointF(247, 258), QPointF(262, 168));
    p.setPen(Qt::NoPen);

    // The road disappears behind a last hill shoulder on the right.
    p.setBrush(farHill);
    p.drawEllipse(QRectF(288, 126, 60, 16));
    p.end();
    return img;
}

// An 8-bit picture with the drawing's own colours, in a fixed order (sorted), so
// that the file comes out byte for byte the same on every run.
QImage toIndexed(const QImage& rgb)
{
    const QImage src = rgb.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> palette;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            palette.push_back(src.pixel(x, y) | 0xff000000u);
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    if (palette.size() > 256)
        return {};   // the scenery is drawn in flat colours: more than 256 is a fault
    QImage idx(src.size(), QImage::Format_Indexed8);
    QList<QRgb> table(palette.begin(), palette.end());
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));   // a full 256-entry palette, as a 256-colour bitmap carries
    idx.setColorTable(table);
    for (int y = 0; y < src.height(); ++y) {
        uchar* line = idx.scanLine(y);
        for (int x = 0; x < src.width(); ++x)
            line[x] = uchar(std::lower_bound(palette.begin(), palette.end(), src.pixel(x, y) | 0xff000000u) - palette.begin());
    }
    return idx;
}

} // namespace art
