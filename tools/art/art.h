#pragma once
// Shared pieces of the picture generator: a two-colour canvas, the LCD's road
// geometry, and the drawing entry points of each family of pictures.

#include "face/catalogue.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QPainter;

namespace art {

// A two-colour picture: true = black (a lit segment pixel).
struct Mono {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Mono() = default;
    Mono(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && px[size_t(y) * w + x]; }
    void set(int x, int y, bool on = true)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y) * w + x] = on;
    }
    void rect(int x, int y, int rw, int rh, bool on = true);
    // A line of the given thickness (square brush, centred on the path).
    void line(double x0, double y0, double x1, double y1, double thick = 1, bool on = true);
    // Rows of text, '#' black, anything else white, placed at x, y.
    void stamp(int x, int y, const std::vector<std::string>& rows, bool on = true);
    // Text in the 3 x 5 pixel capitals font, one blank column between letters.
    void text(int x, int y, const std::string& s, bool on = true);
    void blit(const Mono& src, int x, int y);   // ORs the black pixels of src in
};

int textWidth(const std::string& s);

// Renders vector drawing at 8x and keeps the pixels at least `threshold` covered:
// clean pixel art at sizes where plain rasterising would be ragged.
Mono renderVector(int w, int h, const std::function<void(QPainter&)>& draw, double threshold = 0.5);

QImage toImage(const Mono& m);                 // Format_Mono, entry 0 black, entry 1 white
Mono fromImage(const QImage& img);             // dark pixels are black
bool writePlainPbm(const Mono& m, const QString& path);
Mono readPbm(const QString& path);             // through Qt's reader: what the app sees

// LCD geometry in client coordinates. The road edges pass through the stripe
// rectangles' diagonals, so the stripes lie on the printed road.
std::vector<QPointF> leftRoadEdge();           // from the bottom to the horizon
std::vector<QPointF> rightRoadEdge();
std::vector<QPointF> smooth(const std::vector<QPointF>& pts, int steps = 12);

QImage drawScenery();                          // 209 x 158, RGB, few flat colours
QImage toIndexed(const QImage& rgb);           // 8-bit palette, exact colours

// Two-colour pictures.
std::map<std::string, Mono> drawSegments();    // every LCD segment picture, by element name
std::map<std::string, Mono> drawGlyphs();      // Im_Num0..9, L, M, C, N and Im_Num00
Mono composeCompleta(const std::map<std::string, Mono>& segments);

// The case and its buttons.
// scale 2 gives the @2x pictures for displays scaled twice.
QImage drawCase(const QImage& scenery, int scale = 1);   // 465 x 739, all four buttons pressed
QImage drawButton(const QImage& scenery, face::ElementId id, int scale = 1); // raised, cropped to its rect
QImage drawFace(const QImage& caseImg, const std::map<std::string, QImage>& buttons, int scale = 1);

QImage drawPhoto(int scale = 1);                 // 252 x 200 (times scale)
QImage drawIcon(int size);

// Screenshots: the face with the named segments shown, at 2x.
QImage composeScreenshot(const QImage& face, const QImage& scenery,
                         const std::map<std::string, Mono>& pictures,
                         const std::vector<std::string>& shown);

} // namespace art
