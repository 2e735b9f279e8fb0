// Two-colour canvas helpers, the tiny capitals font and plain PBM files.

#include "art.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// 3 x 5 capitals: enough letters for the LCD's printed words.
const std::map<char, std::array<const char*, 5>>& font()
{
    // Each letter is five rows of three characters, with '#' for a set pixel. Only these capitals,
    // '-' and space are known; text leaves any other character blank.
    static const std::map<char, std::array<const char*, 5>> f{
        {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
        {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
        {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
        {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
        {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
        {'L', {"#..", "#..", "#..", "#..", "###"}}, {'M', {"#.#", "###", "###", "#.#", "#.#"}},
        {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}}, {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
        {'P', {"##.", "#.#", "##.", "#..", "#.."}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
        {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
        {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", ".#.", ".#."}},
        {'-', {"...", "...", "###", "...", "..."}}, {' ', {"...", "...", "...", "...", "..."}},
    };
    return f;
}

} // namespace

void Mono::rect(int x, int y, int rw, int rh, bool on)
{
    // Fills the half-open box from x to x + rw and from y to y + rh; a zero or negative size draws
    // nothing.
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i)
            set(i, j, on);
}

void Mono::line(double x0, double y0, double x1, double y1, double thick, bool on)
{
    // Stamps a square brush at points spaced a quarter pixel apart along the segment, with at
    // least two points even for a zero-length line.
    const double len = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, int(std::ceil(len * 4)));
    const double r = (thick - 1) / 2.0;
    for (int s = 0; s <= steps; ++s) {
        const double t = double(s) / steps;
        const double cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
        // The brush spans the centre plus or minus r, rounded to pixels: thick 3 gives r 1, so a
        // centre at 5.0 covers pixels 4 to 6, while thick 1 gives r 0, the single nearest pixel.
        for (int j = int(std::floor(cy - r + 0.5)); j <= int(std::floor(cy + r + 0.5)); ++j)
            for (int i = int(std::floor(cx - r + 0.5)); i <= int(std::floor(cx + r + 0.5)); ++i)
                set(i, j, on);
    }
}

void Mono::stamp(int x, int y, const std::vector<std::string>& rows, bool on)
{
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#')
                set(x + int(i), y + int(j), on);
}

void Mono::text(int x, int y, const std::string& s, bool on)
{
    for (char c : s) {
        const auto it = font().find(c);
        if (it != font().end())
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 3; ++i)
                    if (it->second[size_t(j)][i] == '#')
                        set(x + i, y + j, on);
        // The advance is 4 (three columns plus a one-pixel gap), even for characters with no
        // glyph.
        x += 4;
    }
}

void Mono::blit(const Mono& src, int x, int y)
{
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (src.at(i, j))
                set(x + i, y + j);
}

// Drops the trailing gap, so AB is 2 * 4 - 1 = 7 pixels wide.
int textWidth(const std::string& s) { return s.empty() ? 0 : int(s.size()) * 4 - 1; }

Mono renderVector(int w, int h, const std::function<void(QPainter&)>& draw, double threshold)
{
    // Draws at 8x into a white grayscale image, then sets each pixel whose 8x8 block's total
    // darkness reaches threshold as a fraction of full black. With threshold 0.5, the sum must
    // reach 0.5 * 255 * 64 = 8160.
    constexpr int ss = 8;
    QImage big(w * ss, h * ss, QImage::Format_Grayscale8);
    big.fill(255);
    {
        // The painter lives in its own block so it is finished before the pixels are read.
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale lets draw work in target pixel units.
        p.scale(ss, ss);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        draw(p);
    }
    Mono m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int j = 0; j < ss; ++j) {
                // Format_Grayscale8 stores one byte per pixel, so x * ss bytes into the row is the
                // block's first column.
                const uchar* row = big.constScanLine(y * ss + j) + x * ss;
                for (int i = 0; i < ss; ++i)
                    sum += 255 - row[i];
            }
            m.set(x, y, sum >= threshold * 255.0 * ss * ss);
        }
    return m;
}

QImage toImage(const Mono& m)
{
    QImage img(m.w, m.h, QImage::Format_Mono);
    // Index 0 is black and index 1 is white, so a set pixel takes index 0.
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            img.setPixel(x, y, m.at(x, y) ? 0 : 1);
    return img;
}

Mono fromImage(const QImage& img)
{
    Mono m(img.width(), img.height());
    // A pixel counts as set when its grey level is below 128.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            m.set(x, y, qGray(img.pixel(x, y)) < 128);
    return m;
}

// Plain PBM, one picture row per text line, bits separated by spaces (the form
// Qt's reader takes): easy to edit by hand.
bool writePlainPbm(const Mono& m, const QString& path)
{
    // Writes P1 text in which 1 means a set (black) pixel. It returns false only when the file
    // cannot be opened, and Truncate drops any longer old content.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "P1\n" << m.w << ' ' << m.h << '\n';
    for (int y = 0; y < m.h; ++y) {
        QString row;
        row.reserve(m.w * 2);
        for (int x = 0; x < m.w; ++x) {
            if (x)
                row += ' ';
            row += m.at(x, y) ? '1' : '0';
        }
        out << row << '\n';
    }
    return true;
}

Mono readPbm(const QString& path)
{
    QImage img(path, "PBM");
    // A file Qt cannot read as PBM gives a default Mono rather than an error.
    return img.isNull() ? Mono() : fromImage(img);
}

} // namespace art
