// The about window's photograph (an illustration of the author at his desk) and
// the program icon (a black rider on a motorbike seen from behind and to one side).

#include "art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace art {

QImage drawPhoto(int scale)
{
    QImage img(252 * scale, 200 * scale, QImage::Format_RGB32);
    const QRectF whole(0, 0, 252, 200);
    QPainter p(&img);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    // A warm room: wall, a poster, a window's light from the left.
    QLinearGradient wall(0, 0, 252, 0);
    wall.setColorAt(0, QColor(246, 226, 190));
    wall.setColorAt(1, QColor(206, 176, 140));
    p.fillRect(whole, wall);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 110, 160));
    p.drawRect(QRectF(176, 10, 56, 38));                // a poster of the hills
    p.setBrush(QColor(120, 170, 90));
    p.drawPolygon(QPolygonF{QPointF(176, 48), QPointF(194, 30), QPointF(210, 40), QPointF(232, 24), QPointF(232, 48)});
    p.setBrush(QColor(250, 220, 120));
    p.drawEllipse(QPointF(190, 20), 5, 5);
    p.setPen(QPen(QColor(250, 250, 250), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(176, 10, 56, 38));

    // The desk.
    p.setPen(Qt::NoPen);
    QLinearGradient wood(0, 160, 0, 200);
    wood.setColorAt(0, QColor(170, 112, 64));
    wood.setColorAt(1, QColor(118, 72, 40));
    p.fillRect(QRectF(0, 162, 252, 38), wood);
    p.setBrush(QColor(196, 136, 84));
    p.drawRect(QRectF(0, 160, 252, 3));

    // The CRT monitor, turned a little toward him, its screen full of code.
    QLinearGradient beige(130, 60, 250, 160);
    beige.setColorAt(0, QColor(236, 228, 206));
    beige.setColorAt(1, QColor(176, 166, 140));
    p.setBrush(QColor(150, 140, 118));
    p.drawPolygon(QPolygonF{QPointF(150, 70), QPointF(242, 62), QPointF(250, 150), QPointF(160, 156)});  // depth
    p.setBrush(beige);
    p.drawRoundedRect(QRectF(132, 58, 104, 96), 8, 8);
    p.setBrush(QColor(140, 132, 110));
    p.drawRect(QRectF(164, 154, 40, 6));              // stand
    p.setBrush(QColor(160, 152, 128));
    p.drawRoundedRect(QRectF(152, 157, 64, 6), 2, 2);
    QRadialGradient glass(QPointF(180, 100), 60);
    glass.setColorAt(0, QColor(20, 50, 110));
    glass.setColorAt(1, QColor(6, 14, 40));
    p.setBrush(glass);
    p.drawRoundedRect(QRectF(142, 67, 84, 66), 10, 10);
    const QColor code[] = {QColor(120, 230, 140), QColor(240, 240, 150), QColor(150, 200, 255), QColor(230, 230, 230)};
    const int indent[] = {0, 6, 12, 12, 6, 12, 18, 12, 6, 0};
    const int length[] = {40, 30, 44, 26, 34, 40, 22, 36, 20, 14};
    for (int k = 0; k < 10; ++k) {
        p.setBrush(code[k % 4]);
        p.drawRect(QRectF(150 + indent[k], 73 + k * 5.6, length[k], 2.2));
    }
    p.setBrush(QColor(255, 255, 255, 40));                // glare on the glass
    p.drawEllipse(QRectF(150, 70, 30, 14));
    p.setBrush(QColor(60, 200, 90));
    p.drawEllipse(QPointF(224, 145), 2, 2);               // power lamp

    // The author: a young man, dark curly hair, a friendly smile, a blue shirt.
    const QColor skin(238, 196, 160), skinShade(214, 166, 128), hair(52, 34, 24);
    // Shoulders and shirt.
    QPainterPath shirt;
    shirt.moveTo(8, 200);
    shirt.cubicTo(12, 150, 40, 132, 84, 128);
    shirt.cubicTo(128, 132, 154, 150, 160, 200);
    shirt.closeSubpath();
    QLinearGradient blue(0, 128, 160, 200);
    blue.setColorAt(0, QColor(90, 140, 210));
    blue.setColorAt(1, QColor(40, 76, 140));
    p.setBrush(blue);
    p.drawPath(shirt);
    p.setBrush(QColor(250, 250, 250));                    // open collar
    p.drawPolygon(QPolygonF{QPointF(66, 130), QPointF(84, 152), QPointF(80, 128)});
    p.drawPolygon(QPolygonF{QPointF(102, 130), QPointF(86, 152), QPointF(90, 128)});
    p.setBrush(skinShade);
    p.drawPolygon(QPolygonF{QPointF(72, 118), QPointF(98, 118), QPointF(92, 136), QPointF(85, 150), QPointF(78, 136)});
    // Head.
    p.setBrush(skin);
    p.drawEllipse(QRectF(56, 42, 58, 78));
    p.drawEllipse(QRectF(50, 76, 10, 16));                 // ears
    p.drawEllipse(QRectF(110, 76, 10, 16));
    p.setBrush(skinShade);
    p.drawEllipse(QRectF(53, 80, 5, 8));
    p.drawEllipse(QRectF(112, 80, 5, 8));
    // Hair: a mop of dark curls.
    p.setBrush(hair);
    QPainterPath mop;
    mop.moveTo(54, 86);
    mop.cubicTo(46, 40, 80, 22, 104, 34);
    mop.cubicTo(124, 42, 122, 70, 116, 86);
    mop.cubicTo(112, 66, 104, 58, 90, 60);
    mop.cubicTo(76, 64, 64, 58, 58, 70);
    mop.closeSubpath();
    p.drawPath(mop);
    for (auto [x, y, r] : std::array<std::array<double, 3>, 9>{{{60, 50, 9}, {72, 38, 10}, {88, 33, 10}, {104, 38, 9},
                                                                {114, 50, 8}, {56, 66, 7}, {117, 66, 6}, {80, 52, 9}, {98, 52, 8}}})
        p.drawEllipse(QPointF(x, y), r, r);
    // Face: brows, eyes, nose, smile, a short beard on the chin.
    p.setPen(QPen(hair, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(68, 72), QPointF(78, 70));
    p.drawLine(QPointF(92, 70), QPointF(102, 72));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(68, 77, 11, 7));
    p.drawEllipse(QRectF(91, 77, 11, 7));
    p.setBrush(QColor(70, 46, 30));
    p.drawEllipse(QRectF(72, 77.5, 5.5, 6));
    p.drawEllipse(QRectF(95, 77.5, 5.5, 6));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(74.5, 78.5, 1.6, 1.6));
    p.drawEllipse(QRectF(97.5, 78.5, 1.6, 1.6));
    p.setPen(QPen(skinShade.darker(115), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(86, 82), QPointF(83, 96), QPointF(88, 98)});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 44, 110));                   // stubble and chin beard
    QPainterPath beard;
    beard.moveTo(64, 100);
    beard.cubicTo(68, 124, 102, 124, 106, 100);
    beard.cubicTo(96, 112, 74, 112, 64, 100);
    p.drawPath(beard);
    p.setBrush(QColor(150, 60, 50));
    QPainterPath smile;
    smile.moveTo(75, 103);
    smile.quadTo(85, 112, 96, 103);
    smile.quadTo(85, 107, 75, 103);
    p.drawPath(smile);
    p.setBrush(QColor(240, 110, 100, 60));                 // a little colour in the cheeks
    p.drawEllipse(QRectF(62, 90, 12, 8));
    p.drawEllipse(QRectF(97, 90, 12, 8));

    // The keyboard in front of him, and a coffee cup.
    p.setBrush(QColor(222, 214, 192));
    p.drawPolygon(QPolygonF{QPointF(120, 172), QPointF(236, 168), QPointF(246, 190), QPointF(114, 196)});
    p.setBrush(QColor(180, 172, 150));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 12; ++k)
            p.drawRect(QRectF(124 + k * 9.5 + r * 1.5, 175 + r * 6, 7, 4));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(16, 168, 18, 22), 3, 3);
    p.setPen(QPen(QColor(250, 250, 250), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(30, 172, 9, 10));
    p.setPen(QPen(QColor(220, 60, 50), 2));
    p.drawLine(QPointF(17, 176), QPointF(33, 176));
    // Evening light: a soft vignette.
    QRadialGradient vignette(QPointF(120, 100), 170);
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(30, 10, 0, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(vignette);
    p.drawRect(whole);
    return img;
}

namespace {

// The 16-colour set of old window icons.
const std::array<QRgb, 16> kVga{
    qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128), qRgb(128, 0, 128),
    qRgb(0, 128, 128), qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),
    qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

QRgb nearest(QRgb c)
{
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int dr = qRed(c) - qRed(kVga[size_t(i)]), dg = qGreen(c) - qGreen(kVga[size_t(i)]),
                  db = qBlue(c) - qBlue(kVga[size_t(i)]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD)
            bestD = d, best = i;
    }
    return kVga[size_t(best)];
}

} // namespace

QImage drawIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    const bool tiny = size <= 32;
    const double px = 256.0 / size;   // one target pixel in drawing units
    const QColor black(0, 0, 0), dark(128, 128, 128), light(192, 192, 192), red(255, 0, 0), white(255, 255, 255);
    auto limbPath = [](std::initializer_list<QPointF> pts, double w) {
        QPainterPath path;
        auto it = pts.begin();
        path.moveTo(*it);
        for (++it; it != pts.end(); ++it)
            path.lineTo(*it);
        QPainterPathStroker st;
        st.setWidth(w);
        st.setCapStyle(Qt::RoundCap);
        st.setJoinStyle(Qt::RoundJoin);
        return st.createStroke(path);
    };
    p.setPen(Qt::NoPen);
    // The bike, heading away up to the right: front wheel, body with a red tank.
    p.setBrush(black);
    p.drawEllipse(QPointF(198, 178), 22, 44);
    p.setBrush(dark);
    p.drawEllipse(QPointF(194, 178), 8, 24);
    p.drawPolygon(QPolygonF{QPointF(92, 150), QPointF(150, 118), QPointF(210, 92), QPointF(224, 112),
                            QPointF(176, 160), QPointF(110, 182)});
    p.setBrush(red);
    p.drawPolygon(QPolygonF{QPointF(146, 122), QPointF(206, 96), QPointF(216, 112), QPointF(160, 142)});
    // Rear wheel, nearest, with its red mudguard.
    p.setBrush(black);
    p.drawEllipse(QPointF(100, 202), 34, 52);
    p.setBrush(dark);
    p.drawEllipse(QPointF(92, 202), 12, 32);
    p.setBrush(black);
    p.drawEllipse(QPointF(92, 202), 5, 12);
    p.setBrush(red);
    p.drawPolygon(QPolygonF{QPointF(58, 146), QPointF(126, 138), QPointF(130, 154), QPointF(64, 164)});
    // The rider in black, edged in light grey so he stands off the bike.
    QPainterPath rider;
    rider.addPath(limbPath({QPointF(112, 142), QPointF(64, 166), QPointF(80, 214)}, tiny ? 30 : 26));
    QPainterPath back;
    back.moveTo(84, 150);
    back.lineTo(150, 136);
    back.lineTo(180, 74);
    back.quadTo(130, 48, 78, 74);
    back.closeSubpath();
    rider.addPath(back);
    rider.addPath(limbPath({QPointF(168, 80), QPointF(216, 104)}, tiny ? 26 : 20));
    rider.addEllipse(QPointF(130, 42), 36, 36);
    rider = rider.simplified();
    p.strokePath(rider, QPen(light, px * 1.6));
    p.fillPath(rider, black);
    // Handlebar end and grip beyond his hand.
    p.fillPath(limbPath({QPointF(206, 104), QPointF(240, 88)}, tiny ? 16 : 10), dark);
    if (!tiny) {
        // Shine on the helmet and a stripe down it.
        p.setBrush(dark);
        p.drawEllipse(QPointF(114, 26), 13, 8);
        p.setBrush(white);
        p.drawEllipse(QPointF(110, 23), 4, 3);
        p.fillPath(limbPath({QPointF(150, 10), QPointF(160, 40), QPointF(158, 70)}, 6), red);
    }
    p.end();
    if (tiny) {
        // Hard-edged transparency and the 16 old colours, as a small icon has.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb c = img.pixel(x, y);
                if (qAlpha(c) < 110) {
                    img.setPixel(x, y, qRgba(0, 0, 0, 0));
                } else {
                    img.setPixel(x, y, nearest(c) | 0xff000000u);   // ARGB32 is not premultiplied
                }
            }
    }
    return img;
}

} // namespace art
