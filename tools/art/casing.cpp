// The red case: plastic with shading, the printed screen surround with its racers,
// the bezel, the LCD scenery in its window, the direction pad, the buttons in their
// recesses (pressed under the button pictures, raised in the pictures themselves),
// lettering and speaker slots.

#include "art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <map>
#include <random>

namespace art {

using face::ElementId;

namespace {

const QColor kRed(236, 50, 51);
const QColor kInk(255, 240, 226);   // the case's printed lettering

QRectF rectF(ElementId id)
{
    const face::Rect r = face::element(id).rect;
    return QRectF(r.left, r.top, r.width, r.height);
}

QFont font(int px, bool bold = true, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void centredText(QPainter& p, QPointF centre, const QString& s, const QFont& f, QColor c)
{
    p.setFont(f);
    const QRectF box(centre.x() - 150, centre.y() - 40, 300, 80);
    p.setPen(QColor(120, 10, 14, 150));       // a faint print shadow
    p.drawText(box.translated(0.6, 0.8), Qt::AlignCenter, s);
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, s);
}

// A motocross rider seen from the side, facing right at `pos` (the ground under the
// bike's middle), `s` pixels per unit; `mirror` turns it to face left.
void sideRider(QPainter& p, QPointF pos, double s, double angle, QColor bike, QColor suit, bool mirror, int number)
{
    p.save();
    p.translate(pos);
    p.rotate(angle);
    p.scale(mirror ? -s : s, s);
    p.translate(0, -16);
    const QColor dark(28, 26, 30);
    auto thick = [&](QPointF a, QPointF b, double w, QColor c) {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(a, b);
    };
    // Wheels.
    for (double x : {-32.0, 34.0}) {
        p.setPen(QPen(dark, 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(x, 0), 15, 15);
        p.setPen(QPen(QColor(170, 170, 176), 1.2));
        for (int k = 0; k < 6; ++k) {
            const double a = k * M_PI / 6;
            p.drawLine(QPointF(x + 11 * std::cos(a), 11 * std::sin(a)), QPointF(x - 11 * std::cos(a), -11 * std::sin(a)));
        }
        p.setBrush(QColor(190, 190, 196));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, 0), 3, 3);
    }
    // Swing arm, fork, engine, exhaust.
    thick({-32, 0}, {-2, -10}, 4, QColor(90, 90, 96));
    thick({34, 0}, {20, -32}, 4, QColor(200, 200, 206));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 76));
    p.drawRoundedRect(QRectF(-8, -18, 22, 16), 3, 3);
    thick({-4, -16}, {-30, -26}, 3, QColor(150, 150, 156));
    // Bodywork: fenders, tank and seat, the side plate with a number.
    p.setPen(Qt::NoPen);
    p.setBrush(bike);
    p.drawPolygon(QPolygonF{QPointF(-56, -26), QPointF(-20, -24), QPointF(-16, -20), QPointF(-44, -20)});
    p.drawPolygon(QPolygonF{QPointF(26, -20), QPointF(50, -14), QPointF(46, -11), QPointF(26, -15)});
    p.drawPolygon(QPolygonF{QPointF(-24, -26), QPointF(2, -28), QPointF(20, -36), QPointF(26, -28),
                            QPointF(12, -18), QPointF(-16, -18)});
    p.setBrush(dark);
    p.drawPolygon(QPolygonF{QPointF(-30, -28), QPointF(-2, -30), QPointF(0, -27), QPointF(-28, -25)});
    p.setBrush(QColor(250, 250, 244));
    p.drawEllipse(QRectF(-30, -25, 12, 8));
    p.setPen(dark);
    p.setFont(font(7));
    p.save();
    if (mirror) {
        p.translate(-24, -21);
        p.scale(-1, 1);
        p.translate(24, 21);
    }
    p.drawText(QRectF(-30, -25, 12, 8), Qt::AlignCenter, QString::number(number));
    p.restore();
    // Handlebar.
    thick({20, -34}, {16, -42}, 3, dark);
    // Rider: leg, body, arm, helmet.
    thick({-8, -32}, {10, -24}, 9, suit);
    thick({10, -24}, {2, -10}, 7, suit);
    thick({2, -10}, {8, -9}, 5, dark);
    thick({-8, -32}, {2, -52}, 12, suit);
    thick({2, -49}, {16, -42}, 6, suit.darker(125));
    thick({16, -42}, {18, -41}, 5, dark);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPointF(6, -62), 9.5, 9.5);
    p.setBrush(suit);
    p.drawChord(QRectF(-3.5, -71.5, 19, 19), 100 * 16, 160 * 16);
    p.setBrush(dark);
    p.drawRoundedRect(QRectF(8, -66, 8, 5), 2, 2);   // goggles
    thick({14, -58}, {20, -56}, 3, QColor(250, 250, 250));   // chin guard
    p.restore();
}

void dust(QPainter& p, QPointF at, double r, int alpha)
{
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 5; ++k) {
        p.setBrush(QColor(238, 214, 170, alpha));
        p.drawEllipse(at + QPointF(-k * r * 0.5, k * r * 0.12 * ((k % 2) ? 1 : -1)), r * (1 - k * 0.1), r * 0.7 * (1 - k * 0.1));
    }
}

// The printed screen surround: a sunset sky over dirt hills, racers all round.
void surround(QPainter& p)
{
    const QRectF panel(26, 34, 413, 288);
    QPainterPath shape;
    shape.addRoundedRect(panel, 18, 18);
    // The panel's printed edge on the plastic.
    p.setPen(QPen(QColor(150, 20, 24), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.save();
    p.setClipPath(shape);
    QLinearGradient sky(0, panel.top(), 0, panel.bottom());
    sky.setColorAt(0, QColor(28, 40, 104));
    sky.setColorAt(0.45, QColor(120, 70, 140));
    sky.setColorAt(0.75, QColor(240, 132, 70));
    sky.setColorAt(1, QColor(252, 196, 96));
    p.fillRect(panel, sky);
    // Sun low behind the screen, and speed streaks.
    QRadialGradient sun(QPointF(232, 300), 120);
    sun.setColorAt(0, QColor(255, 236, 150, 220));
    sun.setColorAt(1, QColor(255, 236, 150, 0));
    p.fillRect(panel, sun);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.2));
    for (int k = 0; k < 9; ++k)
        p.drawLine(QPointF(34, 100 + k * 19), QPointF(34 + 30 + (k * 37) % 40, 100 + k * 19));
    // Stars in the dark of the top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 230, 200));
    std::mt19937 rng(7);
    for (int k = 0; k < 40; ++k) {
        const double x = 30 + rng() % 405, y = 38 + rng() % 60;
        p.drawEllipse(QPointF(x, y), 0.8, 0.8);
    }
    // Dirt hills with jumps along the bottom and up the sides.
    QPainterPath hills;
    hills.moveTo(26, 322);
    hills.lineTo(26, 230);
    hills.cubicTo(60, 210, 80, 250, 110, 262);
    hills.cubicTo(180, 280, 250, 262, 320, 268);
    hills.cubicTo(360, 270, 380, 236, 439, 222);
    hills.lineTo(439, 322);
    hills.closeSubpath();
    QLinearGradient dirt(0, 220, 0, 322);
    dirt.setColorAt(0, QColor(150, 84, 44));
    dirt.setColorAt(1, QColor(84, 42, 26));
    p.setBrush(dirt);
    p.drawPath(hills);
    p.setPen(QPen(QColor(232, 170, 100), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hills);   // a lit crest
    // Tyre tracks across the dirt.
    p.setPen(QPen(QColor(60, 30, 18, 160), 2, Qt::DashLine));
    p.drawLine(QPointF(40, 300), QPointF(425, 296));
    // Racers: jumping up the left, landing on the right, a pack along the bottom.
    dust(p, QPointF(56, 214), 14, 120);
    sideRider(p, QPointF(72, 190), 0.78, -22, QColor(250, 210, 30), QColor(30, 90, 200), false, 7);
    sideRider(p, QPointF(62, 110), 0.55, -12, QColor(40, 170, 80), QColor(240, 240, 240), false, 3);
    dust(p, QPointF(412, 252), 16, 120);
    sideRider(p, QPointF(392, 238), 0.78, 12, QColor(40, 120, 230), QColor(250, 200, 40), true, 1);
    sideRider(p, QPointF(398, 150), 0.55, 18, QColor(250, 250, 250), QColor(220, 30, 40), true, 9);
    dust(p, QPointF(124, 312), 8, 110);
    sideRider(p, QPointF(152, 316), 0.36, -4, QColor(250, 120, 20), QColor(40, 40, 40), false, 4);
    sideRider(p, QPointF(222, 315), 0.36, 0, QColor(200, 40, 200), QColor(250, 250, 250), false, 5);
    sideRider(p, QPointF(294, 314), 0.36, 4, QColor(250, 210, 30), QColor(30, 150, 70), false, 2);
    // Title across the top.
    p.setFont(font(26, true, true));
    const QRectF title(26, 40, 413, 44);
    p.setPen(QColor(120, 10, 10));
    for (double dx : {-1.5, 1.5})
        for (double dy : {-1.5, 1.5})
            p.drawText(title.translated(dx + 2, dy + 2), Qt::AlignCenter, QStringLiteral("MOTO CROSS"));
    QLinearGradient gold(0, 48, 0, 80);
    gold.setColorAt(0, QColor(255, 250, 170));
    gold.setColorAt(1, QColor(250, 170, 30));
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(title, Qt::AlignCenter, QStringLiteral("MOTO CROSS"));
    p.restore();
}

// The moulded lip and dark bezel around the LCD window.
void bezel(QPainter& p, const QImage& scenery)
{
    const QRectF lip(110, 87, 239, 184);
    QLinearGradient g(lip.topLeft(), lip.bottomRight());
    g.setColorAt(0, QColor(86, 86, 92));
    g.setColorAt(1, QColor(22, 22, 26));
    p.setPen(QPen(QColor(10, 10, 12), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(lip, 10, 10);
    const QRectF inner = lip.adjusted(6, 6, -6, -6);
    p.setPen(QPen(QColor(130, 130, 138), 1));
    p.setBrush(QColor(34, 34, 38));
    p.drawRoundedRect(inner, 6, 6);
    // A thin recessed frame right around the glass.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 12, 14));
    p.drawRect(QRectF(123, 98, 213, 162));
    p.drawImage(face::kLcdRect.left, face::kLcdRect.top, scenery);
}

void pad(QPainter& p)
{
    const QPointF c(111.5, 440.5);
    auto cross = [&](double grow, double dx, double dy) {
        QPainterPath path;
        path.addRoundedRect(QRectF(96 - grow + dx, 386 - grow + dy, 31 + 2 * grow, 109 + 2 * grow), 5, 5);
        QPainterPath h;
        h.addRoundedRect(QRectF(58 - grow + dx, 425 - grow + dy, 109 + 2 * grow, 31 + 2 * grow), 5, 5);
        return path.united(h);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 22, 26));
    p.drawPath(cross(5, 0, 0));                // the recess moulded into the case
    p.setBrush(QColor(110, 14, 18));
    p.drawPath(cross(3, 0, 0));
    p.setBrush(QColor(12, 12, 14, 140));
    p.drawPath(cross(0, 2, 3));                // shadow under the pad
    QLinearGradient g(58, 386, 167, 495);
    g.setColorAt(0, QColor(92, 92, 98));
    g.setColorAt(0.5, QColor(52, 52, 58));
    g.setColorAt(1, QColor(28, 28, 32));
    p.setBrush(g);
    p.drawPath(cross(0, 0, 0));
    p.setPen(QPen(QColor(150, 150, 158), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cross(-1.5, 0, 0));             // rim highlight
    // Centre dimple and arrows.
    QRadialGradient dimple(c + QPointF(-3, -3), 12);
    dimple.setColorAt(0, QColor(30, 30, 34));
    dimple.setColorAt(1, QColor(70, 70, 76));
    p.setPen(Qt::NoPen);
    p.setBrush(dimple);
    p.drawEllipse(c, 9, 9);
    p.setBrush(QColor(200, 200, 206));
    const double a = 6;
    p.drawPolygon(QPolygonF{QPointF(c.x(), 394), QPointF(c.x() - a, 404), QPointF(c.x() + a, 404)});
    p.drawPolygon(QPolygonF{QPointF(c.x(), 487), QPointF(c.x() - a, 477), QPointF(c.x() + a, 477)});
    p.drawPolygon(QPolygonF{QPointF(66, c.y()), QPointF(76, c.y() - a), QPointF(76, c.y() + a)});
    p.drawPolygon(QPolygonF{QPointF(159, c.y()), QPointF(149, c.y() - a), QPointF(149, c.y() + a)});
    // Arm names printed on the case.
    const QFont f = font(10);
    centredText(p, QPointF(c.x(), 374), QStringLiteral("ACC"), f, kInk);
    centredText(p, QPointF(c.x(), 508), QStringLiteral("BRAKE"), f, kInk);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(8, 433, 44, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("LEFT"));
    p.drawText(QRectF(172, 433, 50, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("RIGHT"));
}

struct ButtonShape {
    QPointF centre;
    double rx, ry;   // the button's radii; the recess is a little larger
};

ButtonShape shapeOf(ElementId id)
{
    const QRectF r = rectF(id);
    if (id == ElementId::Im_Start)
        return {r.center() - QPointF(0.5, 0.5), 30, 30};
    return {r.center() - QPointF(0.5, 0.5), 12.5, 15.5};
}

void recess(QPainter& p, ElementId id)
{
    const ButtonShape b = shapeOf(id);
    p.setPen(Qt::NoPen);
    QRadialGradient g(b.centre - QPointF(2, 2), b.rx + 6);
    g.setColorAt(0.7, QColor(90, 10, 14));
    g.setColorAt(1, QColor(170, 28, 32));
    p.setBrush(g);
    p.drawEllipse(b.centre, b.rx + 4, b.ry + 4);
    p.setPen(QPen(QColor(255, 130, 120, 150), 1));   // the lit lower edge of the hole
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(b.centre.x() - b.rx - 4, b.centre.y() - b.ry - 4, 2 * b.rx + 8, 2 * b.ry + 8), 200 * 16, 140 * 16);
}

// A light-blue button: raised (deeper blue, highlight and shadow) or pressed
// (lighter, flatter, one or two pixels down and to the right).
void button(QPainter& p, ElementId id, bool pressed)
{
    const ButtonShape b = shapeOf(id);
    const QPointF c = b.centre + (pressed ? QPointF(1.5, 1.5) : QPointF(0, 0));
    p.setPen(Qt::NoPen);
    if (!pressed) {
        p.setBrush(QColor(40, 4, 8, 150));
        p.drawEllipse(c + QPointF(1.8, 2.2), b.rx, b.ry);
    }
    QRadialGradient g(c - QPointF(b.rx * 0.35, b.ry * 0.4), std::max(b.rx, b.ry) * 1.35);
    if (pressed) {
        g.setColorAt(0, QColor(214, 238, 252));
        g.setColorAt(0.7, QColor(164, 208, 240));
        g.setColorAt(1, QColor(132, 182, 224));
    } else {
        g.setColorAt(0, QColor(178, 222, 252));
        g.setColorAt(0.55, QColor(92, 164, 226));
        g.setColorAt(1, QColor(38, 100, 170));
    }
    p.setBrush(g);
    p.setPen(QPen(pressed ? QColor(96, 140, 180) : QColor(20, 60, 110), 1));
    p.drawEllipse(c, b.rx, b.ry);
    if (!pressed) {
        // Specular highlight on the upper left of the dome.
        QRadialGradient h(c - QPointF(b.rx * 0.38, b.ry * 0.45), b.rx * 0.5);
        h.setColorAt(0, QColor(255, 255, 255, 200));
        h.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(h);
        p.drawEllipse(c - QPointF(b.rx * 0.38, b.ry * 0.45), b.rx * 0.5, b.ry * 0.42);
    } else {
        // The rim of the hole shades the sunk button's upper left.
        p.setPen(QPen(QColor(70, 90, 120, 120), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - b.rx + 1, c.y() - b.ry + 1, 2 * b.rx - 2, 2 * b.ry - 2), 60 * 16, 120 * 16);
    }
}

void speaker(QPainter& p)
{
    for (int k = 0; k < 6; ++k) {
        const QPointF a(338 + k * 14, 660), b(366 + k * 14, 600);
        p.setPen(QPen(QColor(255, 120, 112, 160), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a + QPointF(1, 1.2), b + QPointF(1, 1.2));
        p.setPen(QPen(QColor(60, 6, 10), 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
    }
}

void lettering(QPainter& p)
{
    // Beneath the screen: the name.
    p.setFont(font(30, true, true));
    const QRectF name(82, 322, 300, 44);
    p.setPen(QColor(120, 10, 14, 170));
    p.drawText(name.translated(1.5, 1.5), Qt::AlignCenter, QStringLiteral("Dunaclivo"));
    p.setPen(kInk);
    p.drawText(name, Qt::AlignCenter, QStringLiteral("Dunaclivo"));
    // Labels under the buttons.
    const QFont f = font(9);
    centredText(p, QPointF(377.5, 479), QStringLiteral("START"), font(10), kInk);
    centredText(p, rectF(ElementId::Im_OnOff).center() + QPointF(0, 27), QStringLiteral("ON/OFF"), f, kInk);
    centredText(p, rectF(ElementId::Im_Sound).center() + QPointF(0, 27), QStringLiteral("SOUND"), f, kInk);
    centredText(p, rectF(ElementId::Im_ACL).center() + QPointF(0, 27), QStringLiteral("ACL"), f, kInk);
    // A racing stripe across the lower case.
    for (auto [y, c] : {std::pair{566.0, QColor(255, 236, 220)}, {572.0, QColor(255, 200, 60)}, {578.0, QColor(255, 236, 220)}}) {
        p.setPen(QPen(c, 2.2));
        p.drawLine(QPointF(30, y), QPointF(300, y - 14));
    }
    // The bottom-left corner: model lettering.
    p.setPen(kInk);
    p.setFont(font(17, true, true));
    p.drawText(QPointF(34, 676), QStringLiteral("Dunaclivo"));
    p.setFont(font(9, true, false));
    p.drawText(QPointF(36, 694), QStringLiteral("MOTO CROSS   LCD GAME   MC-200"));
    p.setFont(font(8, false, false));
    p.drawText(QPointF(36, 708), QStringLiteral("WIDE SCREEN  \u2022  3 SPEED  \u2022  SOUND"));
}

// Red plastic with shading, an edge highlight and rounded corners; the printed
// surround, bezel, pad, recesses, lettering and slots. No buttons.
// scale 2 draws the same design on a grid twice as fine (the @2x pictures).
const QImage& caseBase(const QImage& scenery, int scale)
{
    static std::map<int, QImage> cache;
    QImage& base = cache[scale];
    if (!base.isNull())
        return base;
    base = QImage(face::kClientWidth * scale, face::kClientHeight * scale, QImage::Format_RGB32);
    base.fill(QColor(176, 30, 34));   // the case's rounded side, seen at the corners
    QPainter p(&base);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF body(1.5, 1.5, 462, 736);
    QLinearGradient g(0, 0, 465, 739);
    g.setColorAt(0, QColor(250, 84, 80));
    g.setColorAt(0.35, kRed);
    g.setColorAt(1, QColor(206, 36, 40));
    p.setPen(QPen(QColor(120, 14, 18), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(body, 34, 34);
    // A soft highlight along the upper and left edges, and a sheen band.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 160, 150, 110), 3));
    p.drawRoundedRect(body.adjusted(4, 4, -4, -4), 30, 30);
    // ...and a shade along the lower and right edges.
    p.save();
    QPainterPath lowerRight;
    lowerRight.moveTo(0, 739);
    lowerRight.lineTo(465, 739);
    lowerRight.lineTo(465, 0);
    lowerRight.lineTo(400, 0);
    lowerRight.lineTo(0, 680);
    lowerRight.closeSubpath();
    p.setClipPath(lowerRight);
    p.setPen(QPen(QColor(130, 14, 20, 110), 3));
    p.drawRoundedRect(body.adjusted(4, 4, -4, -4), 30, 30);
    p.restore();
    QLinearGradient sheen(0, 0, 465, 300);
    sheen.setColorAt(0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 28));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(body.adjusted(6, 6, -6, -6), 30, 30);

    surround(p);
    pad(p);
    for (ElementId id : {ElementId::Im_OnOff, ElementId::Im_Sound, ElementId::Im_ACL, ElementId::Im_Start})
        recess(p, id);
    speaker(p);
    lettering(p);
    p.end();

    // Plastic grain: a little fixed noise, everywhere but the LCD window.
    std::mt19937 rng(1984);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int y = 0; y < base.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(base.scanLine(y));
        for (int x = 0; x < base.width(); ++x) {
            const int n = noise(rng);
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    QPainter q(&base);
    q.scale(scale, scale);   // the scenery is scaled by whole pixels (no smoothing)
    bezel(q, scenery);   // after the grain: the scenery stays exact
    return base;
}

} // namespace

QImage drawCase(const QImage& scenery, int scale)
{
    QImage img = caseBase(scenery, scale).copy();
    QPainter p(&img);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    for (ElementId id : {ElementId::Im_OnOff, ElementId::Im_Sound, ElementId::Im_ACL, ElementId::Im_Start})
        button(p, id, true);
    return img;
}

QImage drawButton(const QImage& scenery, ElementId id, int scale)
{
    QImage img = caseBase(scenery, scale).copy();
    QPainter p(&img);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    button(p, id, false);
    p.end();
    const face::Rect r = face::element(id).rect;
    return img.copy(r.left * scale, r.top * scale, r.width * scale, r.height * scale);
}

QImage drawFace(const QImage& caseImg, const std::map<std::string, QImage>& buttons, int scale)
{
    QImage img = caseImg.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    for (const auto& [name, pic] : buttons) {
        const face::Rect r = face::element(*face::findByName(name)).rect;
        p.drawImage(r.left * scale, r.top * scale, pic);
    }
    return img;
}

} // namespace art
