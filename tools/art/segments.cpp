// The LCD's two-colour pictures: riders, stripes, pit signals, gauges, status
// marks, the glyphs, and the all-segments picture composed from them.

#include "art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace art {

using face::ElementId;

namespace {

const face::Rect& rectOf(const std::string& name)
{
    return face::element(*face::findByName(name)).rect;
}

// A rider on a motorbike seen from behind, filling a w x h box: round helmet on
// broad shoulders, arms down to the handlebar grips, knees beside the tank, boots
// on the pegs either side of the rear tyre. `lean` shears the figure (negative
// leans left, as much as the box allows). `player` adds white details: a stripe
// down the helmet and a number plate on the mudguard.
Mono rider(int w, int h, double lean, bool player)
{
    return renderVector(w, h, [&](QPainter& p) {
        const double fh = h - 0.3;
        const double sh = std::tan(lean * M_PI / 180.0);           // x shift per unit of height
        const double fw = (w - 0.6) - std::abs(sh) * fh * 0.9;      // room left for the figure
        // Origin at the bottom centre; shear so the top goes the way of the lean.
        p.translate(w / 2.0 - sh * fh / 2.0, fh);
        p.shear(-sh, 0);
        p.translate(-w / 2.0, 0);
        auto P = [&](double u, double v) { return QPointF((w - fw) / 2.0 + u * fw, (v - 1.0) * fh); };
        const double limb = std::max(1.7, std::min(fw * 0.14, fh * 0.12));
        auto stroke = [&](std::initializer_list<QPointF> pts, double width, QColor c = Qt::black) {
            QPainterPath path;
            auto it = pts.begin();
            path.moveTo(*it);
            for (++it; it != pts.end(); ++it)
                path.lineTo(*it);
            p.strokePath(path, QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        };
        p.setBrush(Qt::black);
        // Handlebar from grip to grip, behind the rider.
        stroke({P(0.08, 0.47), P(0.92, 0.47)}, std::max(1.0, fh * 0.05));
        // Rear tyre.
        const double tyreW = std::max(2.4, fw * 0.21);
        p.drawRoundedRect(QRectF(P(0.5, 0).x() - tyreW / 2, P(0, 0.70).y(), tyreW, fh * 0.30), tyreW / 2.2, tyreW / 2.2);
        // Mudguard over the tyre, seat and hips.
        p.drawPolygon(QPolygonF{P(0.31, 0.60), P(0.69, 0.60), P(0.63, 0.71), P(0.37, 0.71)});
        // Legs: thighs down and out to the knees, shins in to the boots on the pegs.
        stroke({P(0.40, 0.58), P(0.22, 0.71), P(0.28, 0.88)}, limb);
        stroke({P(0.60, 0.58), P(0.78, 0.71), P(0.72, 0.88)}, limb);
        stroke({P(0.22, 0.89), P(0.31, 0.89)}, limb * 0.9);
        stroke({P(0.69, 0.89), P(0.78, 0.89)}, limb * 0.9);
        // Back: broad shoulders narrowing to the waist.
        // Arms down to the grips.
        stroke({P(0.28, 0.31), P(0.14, 0.35), P(0.11, 0.47)}, limb);   // elbows out
        stroke({P(0.72, 0.31), P(0.86, 0.35), P(0.89, 0.47)}, limb);
        stroke({P(0.05, 0.47), P(0.14, 0.47)}, limb * 1.1);
        stroke({P(0.86, 0.47), P(0.95, 0.47)}, limb * 1.1);
        // Back: broad shoulders narrowing to the waist; on larger figures a white
        // outline parts it from the arms and from the mudguard.
        const bool detailed = fw >= 17;
        const double gap = std::max(0.9, fh * 0.035);
        QPainterPath back;
        back.moveTo(P(0.38, 0.60));
        back.lineTo(P(0.62, 0.60));
        back.lineTo(P(0.73, 0.33));
        back.quadTo(P(0.5, 0.23), P(0.27, 0.33));
        back.closeSubpath();
        if (detailed)
            p.strokePath(back, QPen(Qt::white, gap * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(back);
        // Helmet, sitting on the shoulders, parted from them by a white collar line.
        const double hr = std::min(fw * 0.19, fh * 0.16);
        const QPointF hc(P(0.5, 0).x(), P(0, 0).y() + hr * 1.05 + 0.1);
        if (detailed)
            p.strokePath([&] { QPainterPath e; e.addEllipse(hc, hr, hr * 1.05); return e; }(),
                         QPen(Qt::white, gap * 2));
        p.drawEllipse(hc, hr, hr * 1.05);
        if (detailed && player) {
            p.setBrush(Qt::white);   // the player's number plate on the mudguard
            p.drawRect(QRectF(P(0.42, 0.635), P(0.58, 0.685)));
        }
    });
}

// A stripe: the road edge drawn thick, inside the element's rectangle; `spans`
// (top, bottom pairs) cut it into dashes when one picture holds two.
Mono stripe(const std::string& name, const std::vector<QPointF>& edge, double width,
            std::vector<std::pair<double, double>> spans = {})
{
    const face::Rect r = rectOf(name);
    const auto curve = smooth(edge, 24);
    return renderVector(r.width, r.height, [&](QPainter& p) {
        p.translate(-r.left, -r.top);
        if (spans.empty())
            spans.push_back({r.top, r.top + r.height});
        for (auto [y0, y1] : spans) {
            QPainterPath path;
            bool started = false;
            for (const QPointF& q : curve) {
                if (q.y() < y0 || q.y() > y1)
                    continue;
                if (!started)
                    path.moveTo(q);
                else
                    path.lineTo(q);
                started = true;
            }
            p.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
        }
    }, 0.45);
}

Mono pump(int w, bool hoseLeft)
{
    Mono m(w, 27);
    m.rect(1, 0, w - 2, 7);                       // the sign
    m.text((w - textWidth("FUEL")) / 2, 1, "FUEL", false);
    m.rect(3, 7, 1, 2);
    m.rect(w - 4, 7, 1, 2);
    const int bw = w >= 26 ? 13 : 12;
    const int x0 = hoseLeft ? w - 5 - bw : 4;
    m.rect(x0, 9, bw, 17);                        // the pump body
    m.rect(x0 + 2, 11, bw - 4, 5, false);         // its meter window
    m.rect(x0 + 3, 13, bw - 6, 1);
    m.rect(x0 + 2, 18, bw - 4, 1, false);         // a panel line
    const int side = hoseLeft ? x0 - 1 : x0 + bw;
    const int dir = hoseLeft ? -1 : 1;
    m.rect(hoseLeft ? side - 2 : side, 11, 3, 2); // nozzle holster
    m.line(side + dir * 3, 13, side + dir * 3, 21);   // the hose hanging down
    m.line(side + dir * 3, 21, side + dir * 1, 23);
    m.rect(x0 - 1, 25, bw + 2, 1);                // plinth
    m.rect(0, 26, w, 1);                          // the ground line
    return m;
}

Mono wrench(int h)
{
    Mono m(8, h);
    m.stamp(0, 0, {"##....##", "##....##", "###..###", "########", ".######.", "..####.."});
    m.rect(3, 6, 2, h - 11);
    m.stamp(0, h - 5, {"..####..", ".##..##.", ".##..##.", ".##..##.", "..####.."});
    return m;
}

// The far riders, drawn by hand: too small for the vector figure to read.
const std::vector<std::string> kSmallRider{
    "....###....",
    "...#####...",
    "...#####...",
    "....###....",
    "..#######..",
    ".##.###.##.",
    "##..###..##",
    "#...###...#",
    "....###....",
    "..#######..",
    ".##..#..##.",
    ".#..###..#.",
    "##..###..##",
};
// The riders on the far hills, smaller still.
const std::vector<std::string> kHillRider{
    "...###...",
    "...###...",
    ".#######.",
    "##.###.##",
    "#..###..#",
    "...###...",
    ".##.#.##.",
    ".#.###.#.",
    "...###...",
};
const std::vector<std::string> kLamp{".###.", "#####", "#####", "#####", "#####", ".###."};

Mono lifeMark(const std::string& name, const std::function<void(QPainter&)>& draw)
{
    const face::Rect r = rectOf(name);
    return renderVector(r.width, r.height, [&](QPainter& p) {
        p.translate(-r.left, -r.top);
        draw(p);
    });
}

QPen pen(double width) { return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

} // namespace

std::map<std::string, Mono> drawSegments()
{
    std::map<std::string, Mono> s;

    // Riders: the player in three lanes, opponents on four rows.
    // Each figure keeps clear of the figures and stripes it can share the screen
    // with: `inset` trims its box (left, top, right, bottom) inside the rectangle.
    struct RiderRow { const char* name; double lean; bool player; std::array<int, 4> inset; };
    const RiderRow riders[] = {
        {"Im_Moto1", -14, true, {0, 0, 0, 0}}, {"Im_Moto2", 0, true, {0, 1, 0, 0}}, {"Im_Moto3", 14, true, {0, 1, 0, 0}},
        {"Im_Avv11", -5, false, {2, 0, 0, 1}}, {"Im_Avv12", 0, false, {0, 4, 0, 5}}, {"Im_Avv13", 6, false, {0, 0, 0, 3}},
        {"Im_Avv21", -4, false, {0, 1, 0, 1}}, {"Im_Avv22", 0, false, {0, 3, 0, 3}}, {"Im_Avv23", 4, false, {0, 1, 0, 1}},
        {"Im_Avv31", -3, false, {0, 1, 0, 2}}, {"Im_Avv32", 0, false, {0, 1, 0, 1}}, {"Im_Avv33", 3, false, {0, 2, 0, 2}},
    };
    for (const RiderRow& r : riders) {
        const face::Rect& rc = rectOf(r.name);
        const auto [l, t, rr, b] = r.inset;
        Mono m(rc.width, rc.height);
        m.blit(rider(rc.width - l - rr, rc.height - t - b, r.lean, r.player), l, t);
        s[r.name] = m;
    }
    // The horizon rider: one small figure at the bottom of the shared spot.
    Mono horizon(16, 21);
    horizon.stamp(2, 7, kSmallRider);
    for (const char* n : {"Im_Avv41", "Im_Avv42", "Im_Avv43"})
        s[n] = horizon;

    // Stripes along the road edges, thinner toward the horizon.
    const auto left = leftRoadEdge(), right = rightRoadEdge();
    s["Im_Linea1sx"] = stripe("Im_Linea1sx", left, 4.2);
    s["Im_Linea2sx"] = stripe("Im_Linea2sx", left, 3.4);
    s["Im_Linea3sx2"] = stripe("Im_Linea3sx2", left, 2.8);
    s["Im_Linea3sx1"] = stripe("Im_Linea3sx1", left, 2.2);
    s["Im_Linea1dx"] = stripe("Im_Linea1dx", right, 3.6);
    s["Im_Linea2dx"] = stripe("Im_Linea2dx", right, 3.0);
    s["Im_Linea3dx"] = stripe("Im_Linea3dx", right, 2.4, {{137, 157}, {163, 183}});

    // Pit signals.
    s["Im_Pompa1"] = pump(24, false);
    s["Im_Pompa2"] = pump(26, true);
    s["Im_Chiave1"] = wrench(19);
    s["Im_Chiave2"] = wrench(21);

    // Start lights: the housing with its bottom lamp, and the lamp on its own.
    {
        Mono m(15, 31);
        m.rect(3, 0, 9, 2);      // top
        m.rect(2, 1, 2, 27);     // sides
        m.rect(11, 1, 2, 27);
        m.rect(3, 27, 9, 2);     // bottom
        m.rect(0, 3, 2, 1);      // little visors at the sides
        m.rect(13, 3, 2, 1);
        m.stamp(5, 20, kLamp);
        m.rect(6, 29, 3, 1);     // post
        m.rect(0, 30, 15, 1);    // foot
        s["Im_Semaforo3"] = m;
        Mono lamp(5, 6);
        lamp.stamp(0, 0, kLamp);
        s["Im_Semaforo1"] = lamp;
        s["Im_Semaforo2"] = lamp;
    }

    // Speed bar: ten bars rising along an arc, in three pieces.
    {
        auto bars = [](const std::string& name, std::vector<std::array<double, 4>> lines) {
            const face::Rect r = rectOf(name);
            Mono m(r.width, r.height);
            for (auto [x0, y0, x1, y1] : lines)
                m.line(x0 - r.left, y0 - r.top, x1 - r.left, y1 - r.top, 2);
            return m;
        };
        s["Im_Speed1"] = bars("Im_Speed1", {{203, 125, 205, 121}, {207, 123, 209.5, 117.5}, {211, 121, 214, 114}});
        s["Im_Speed2"] = bars("Im_Speed2", {{215.5, 115, 218, 109}, {219.5, 114, 221.5, 107},
                                             {223.5, 113, 225, 105}, {227.5, 112, 228.5, 104}});
        s["Im_Speed3"] = bars("Im_Speed3", {{231.5, 111, 231.5, 104}, {236.5, 111, 236.5, 103.5}, {241.5, 111, 241.5, 103.5}});
    }

    // Fuel needles and the dial with its legends. The needles point at a pivot below
    // the dial, so the dial arc is wide and the pivot's arc sits at its foot.
    {
        Mono f1(7, 10);
        f1.line(5.5, 9, 0.5, 0.5, 2);
        s["Im_Fuel1"] = f1;
        Mono f2(2, 11);
        f2.rect(0, 0, 2, 11);
        s["Im_Fuel2"] = f2;
        Mono f3(6, 9);
        f3.line(0.5, 8, 5, 0.5, 2);
        s["Im_Fuel3"] = f3;

        Mono dial = lifeMark("Im_Cruscotto", [](QPainter& p) {
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(1.3));
            const QPointF pivot(269, 131);
            const double r = 27.5;
            p.drawArc(QRectF(pivot.x() - r, pivot.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
            p.setPen(Qt::NoPen);
        });
        dial.rect(49, 0, 2, 3);                          // the tick at the top of the dial
        dial.set(31, 8);                                 // E and F marks at the arc's ends
        dial.set(68, 8);
        dial.text(43, 19, "FUEL");
        dial.stamp(45, 25, {"..###..", ".#...#.", "#.....#", "#.....#"});   // the arc over the pivot
        dial.text(1, 22, "SPEED");
        dial.rect(0, 28, 20, 1);                         // SPEED's underline
        s["Im_Cruscotto"] = dial;
    }

    // Life marks: one small motocross bike (side view, facing right) in four pieces.
    s["Im_Errori4"] = lifeMark("Im_Errori4", [](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(2.6));
        p.drawEllipse(QPointF(296, 118), 5.3, 5.3);      // knobbly tyres
        p.drawEllipse(QPointF(320.5, 118), 5.3, 5.3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(296, 118), 1.3, 1.3);
        p.drawEllipse(QPointF(320.5, 118), 1.3, 1.3);
        // Side panel under the seat, swing arm, frame to the steering head.
        p.drawPolygon(QPolygonF{QPointF(290, 108.5), QPointF(306, 108.5), QPointF(314.5, 108),
                                QPointF(313, 110.5), QPointF(307, 111), QPointF(303, 112.5), QPointF(296, 112)});
        p.setPen(pen(1.8));
        p.drawLine(QPointF(296, 118), QPointF(307, 116.5));
        p.drawLine(QPointF(307, 116.5), QPointF(313, 110));
    });
    s["Im_Errori3"] = lifeMark("Im_Errori3", [](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(2.0));
        p.drawLine(QPointF(320.5, 116), QPointF(315, 104.5));    // fork
        p.drawLine(QPointF(312, 102.8), QPointF(318.5, 102.8));  // handlebar
        p.setPen(pen(1.5));
        p.drawLine(QPointF(318.5, 110.2), QPointF(325.5, 111.5)); // front mudguard
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(315, 105.5, 3.2, 3.5));                  // number plate
    });
    {
        Mono eng(6, 5);
        eng.stamp(0, 0, {".####.", "######", "#.##.#", "######", ".####."});   // cylinder fins
        s["Im_Errori2"] = eng;
        Mono seat(14, 3);
        seat.stamp(0, 0, {"...###########", "##############", "##############"});
        s["Im_Errori1"] = seat;
    }

    // The bike's pieces and the speed bar's parts go on and off one by one: each
    // pixel belongs to one piece only.
    auto carve = [&](const std::string& from, const std::string& piece) {
        const face::Rect a = rectOf(from), b = rectOf(piece);
        for (int y = 0; y < s[piece].h; ++y)
            for (int x = 0; x < s[piece].w; ++x)
                if (s[piece].at(x, y))
                    s[from].set(b.left + x - a.left, b.top + y - a.top, false);
    };
    carve("Im_Errori4", "Im_Errori2");
    carve("Im_Errori4", "Im_Errori3");
    carve("Im_Speed1", "Im_Speed2");

    // Loudspeaker crossed out.
    {
        Mono m = renderVector(21, 20, [](QPainter& p) {
            p.drawRect(QRectF(1, 7, 4, 6));
            p.drawPolygon(QPolygonF{QPointF(5, 7), QPointF(11, 2), QPointF(11, 18), QPointF(5, 13)});
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(1.4));
            p.drawArc(QRectF(6, 5, 9, 10), -50 * 16, 100 * 16);
            p.drawArc(QRectF(5, 1.5, 14, 17), -50 * 16, 100 * 16);
        });
        m.line(1, 1, 19, 18, 4, false);   // a white border keeps the slash clear
        m.line(1.5, 1.5, 19, 18, 2);
        s["Im_Suoni"] = m;
    }

    // Game over: a figure walking away from a rescue truck marked with a cross,
    // and the words beneath.
    {
        Mono m(38, 31);
        m.stamp(0, 1, {
            "........################",
            "........################",
            ".....##.################",
            "....###.################",
            "...#..#.################",
            "..#...#.################",
            ".#....#.################",
            "########################",
            "########################",
            "########################",
            "########################",
            "########################",
            "#.....................##",
            "##..###.........###..###",
            "...#####.......#####....",
            "...##.##.......##.##....",
            "...#####.......#####....",
            "....###.........###.....",
        });
        m.rect(14, 3, 4, 10, false);    // the cross, white on the box
        m.rect(11, 6, 10, 4, false);
        m.rect(3, 8, 3, 2, false);      // door handle line on the cab
        m.set(23, 0, false);
        // The figure, walking off to the right.
        m.rect(30, 2, 3, 3);            // head
        m.line(30.5, 5, 30, 11, 2);     // body
        m.line(30, 6, 27, 10);          // arm swinging back
        m.line(31, 6, 34, 9);           // arm swinging forward
        m.line(30, 12, 27.5, 17);       // leg behind
        m.line(31, 12, 34.5, 16);       // leg in front
        m.set(26, 17);
        m.set(35, 17);
        m.set(36, 16);
        m.text(1, 23, "GAME");
        m.text(20, 23, "OVER");
        m.rect(1, 29, 35, 1);
        s["Im_GameOver"] = m;
    }
    return s;
}

// The glyphs' segments in an 11 x 19 cell: the upper half (rows 0..9) sits one
// pixel right of the lower half (rows 10..18).
namespace {
enum Seg { Top = 1, UpL = 2, UpR = 4, Mid = 8, LoL = 16, LoR = 32, Bot = 64 };

Mono glyph(int segs)
{
    Mono m(11, 19);
    auto upper = [&](int x, int y, int w, int h) { m.rect(x + 1, y, w, h); };
    if (segs & Top) upper(2, 0, 6, 2);
    if (segs & UpL) upper(0, 1, 2, 8);
    if (segs & UpR) upper(8, 1, 2, 8);
    if (segs & Mid) { upper(2, 9, 6, 1); m.rect(2, 10, 6, 1); }
    if (segs & LoL) m.rect(0, 10, 2, 8);
    if (segs & LoR) m.rect(8, 10, 2, 8);
    if (segs & Bot) m.rect(2, 17, 6, 2);
    return m;
}
} // namespace

std::map<std::string, Mono> drawGlyphs()
{
    const int all = Top | UpL | UpR | Mid | LoL | LoR | Bot;
    const std::pair<const char*, int> table[] = {
        {"Im_Num0", all & ~Mid}, {"Im_Num1", UpR | LoR}, {"Im_Num2", Top | UpR | Mid | LoL | Bot},
        {"Im_Num3", Top | UpR | Mid | LoR | Bot}, {"Im_Num4", UpL | UpR | Mid | LoR},
        {"Im_Num5", Top | UpL | Mid | LoR | Bot}, {"Im_Num6", all & ~UpR}, {"Im_Num7", Top | UpR | LoR},
        {"Im_Num8", all}, {"Im_Num9", all & ~LoL}, {"Im_NumL", UpL | LoL | Bot}, {"Im_NumM", Mid},
        {"Im_NumC", Top | UpL | LoL | Bot}, {"Im_NumN", Top | UpL | UpR | LoL | LoR},
    };
    std::map<std::string, Mono> g;
    for (auto [name, segs] : table)
        g[name] = glyph(segs);
    Mono zeros(24, 19);
    zeros.blit(glyph(all & ~Mid), 0, 0);
    zeros.blit(glyph(all & ~Mid), 13, 0);
    g["Im_Num00"] = zeros;
    return g;
}

Mono composeCompleta(const std::map<std::string, Mono>& pictures)
{
    const face::Rect self = face::element(ElementId::Im_Completa).rect;
    Mono m(self.width, self.height);
    for (const face::Element& e : face::catalogue()) {
        if (e.id == ElementId::Im_Completa || !e.transparent)
            continue;
        const Mono* pic = nullptr;
        if (e.picture == face::PictureKind::TwoColour)
            pic = &pictures.at(std::string(e.name));
        else if (e.picture == face::PictureKind::None && e.kind == face::Kind::Picture)
            pic = &pictures.at("Im_Num8");   // a score position, every segment lit
        if (pic)
            m.blit(*pic, e.rect.left - self.left, e.rect.top - self.top);
    }
    // The side tracks on the far hills: three riders and two curved dashes a side,
    // lit by nothing but this picture.
    for (auto [x, y] : {std::pair{179, 131}, {194, 140}, {209, 131}, {287, 139}, {301, 148}, {316, 137}})
        m.stamp(x - self.left, y - self.top, kHillRider);
    Mono arcs = renderVector(self.width, self.height, [&](QPainter& p) {
        p.translate(-self.left, -self.top);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(1.6));
        p.drawArc(QRectF(176, 148, 20, 10), 20 * 16, 140 * 16);
        p.drawArc(QRectF(198, 150, 18, 9), 20 * 16, 140 * 16);
        p.drawArc(QRectF(284, 158, 18, 10), 200 * 16, 140 * 16);
        p.drawArc(QRectF(306, 160, 20, 10), 200 * 16, 140 * 16);
    });
    m.blit(arcs, 0, 0);
    return m;
}

} // namespace art
