// genart: draws the face's pictures into assets/pictures and the desktop icons into
// assets/icons.
//
//   genart [--root DIR] [--redraw-segments]   write every picture
//   genart [--root DIR] --preview OUTDIR      compose screenshots from the written files
//
// The segment pictures (plain PBM) are sources once written: genart keeps the files
// that exist, so hand edits survive, and draws them afresh only when they are
// missing or with --redraw-segments. The glyphs, the all-segments picture and every
// colour picture are always drawn again.

#include "art.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>

using namespace art;

namespace {

bool saveJpeg(const QImage& img, const QString& path)
{
    // Every image is converted to RGB32 before writing, so indexed or alpha images reach the JPEG
    // encoder as plain RGB. A failure prints the writer's own error string and returns false, so
    // callers can fold it into their status with &= and go on.
    QImageWriter w(path, "jpg");
    w.setQuality(92);
    w.setOptimizedWrite(true);
    if (!w.write(img.convertToFormat(QImage::Format_RGB32))) {
        std::fprintf(stderr, "genart: cannot write %s: %s\n", qPrintable(path), qPrintable(w.errorString()));
        return false;
    }
    return true;
}

bool savePng(const QImage& img, const QString& path)
{
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "genart: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A Windows icon file holding the given images as PNG entries (the program file's icon).
bool saveIco(const std::vector<QImage>& images, const QString& path)
{
    // The ICO layout is a 6-byte header (reserved 0, type 1, image count), then one 16-byte
    // directory entry per image, then the PNG data back to back. offset starts just past the
    // header and directory, so with two images the first PNG begins at byte 6 + 32 = 38 and the
    // second at 38 plus the first PNG's size.
    QByteArray header, body;
    // These are little-endian writers: put16 stores the low byte first, and put32 stores the low
    // 16 bits first.
    auto put16 = [](QByteArray& b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto put32 = [&](QByteArray& b, int v) { put16(b, v & 0xffff); put16(b, (v >> 16) & 0xffff); };
    put16(header, 0);
    put16(header, 1);   // icon
    put16(header, int(images.size()));
    int offset = 6 + 16 * int(images.size());
    for (const QImage& img : images) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // The size bytes hold only 0 to 255, so a side of 256 or more is stored as 0, which ICO
        // readers take as 256.
        header.append(char(img.width() >= 256 ? 0 : img.width()));
        header.append(char(img.height() >= 256 ? 0 : img.height()));
        header.append(char(0)).append(char(0));   // no palette, reserved
        put16(header, 1);                         // planes
        put16(header, 32);                        // bits per pixel
        put32(header, int(png.size()));
        put32(header, offset);
        offset += int(png.size());
        body += png;
    }
    QFile f(path);
    // Success needs the open to work and every byte of header plus body to be written in one call.
    if (!f.open(QIODevice::WriteOnly) || f.write(header + body) != header.size() + body.size()) {
        std::fprintf(stderr, "genart: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The name must be one that face::findByName finds, since its result is dereferenced with no
// check.
const face::Rect& rectOf(const std::string& name) { return face::element(*face::findByName(name)).rect; }

// The segment pictures: from their files where they exist, drawn otherwise.
bool segmentSources(const QDir& pictures, bool redraw, std::map<std::string, Mono>& out)
{
    bool ok = true;
    for (auto& [name, drawn] : drawSegments()) {
        const QString path = pictures.filePath(QString::fromStdString(name) + ".pbm");
        const face::Rect& r = rectOf(name);
        // An existing file wins unless redraw is set. A file whose size differs from its element's
        // rectangle is reported and makes the result false, yet its picture is still stored in
        // out, so the later steps see what is on disk.
        if (!redraw && QFileInfo::exists(path)) {
            Mono m = readPbm(path);
            if (m.w != r.width || m.h != r.height) {
                std::fprintf(stderr, "genart: %s is %dx%d, its element is %dx%d\n", qPrintable(path), m.w, m.h,
                             r.width, r.height);
                ok = false;
            }
            out[name] = m;
        } else {
            // For a missing or redrawn segment, the drawn picture is written and kept in out even
            // if the write fails; a failed write only clears ok.
            ok &= writePlainPbm(drawn, path);
            out[name] = drawn;
        }
    }
    return ok;
}

// Segments that can be on screen together must not overlap: prints each pair that
// shares a black pixel. Pairs never shown together (one bike lane at a time, the
// one horizon rider, the three fuel needles) are skipped.
void reportCollisions(const std::map<std::string, Mono>& mono)
{
    // Names starting with one of these prefixes fold into the prefix (rfind at 0 is a prefix
    // test), so Im_Moto1 and Im_Moto3 count as one group and are not compared. Any other name is a
    // group of its own.
    auto group = [](const std::string& n) -> std::string {
        for (const char* g : {"Im_Moto", "Im_Avv4", "Im_Fuel"})
            if (n.rfind(g, 0) == 0)
                return g;
        return n;
    };
    // Each unordered pair is checked once, since b always starts after a.
    for (auto a = mono.begin(); a != mono.end(); ++a)
        for (auto b = std::next(a); b != mono.end(); ++b) {
            if (group(a->first) == group(b->first))
                continue;
            const face::Rect ra = rectOf(a->first), rb = rectOf(b->first);
            int hits = 0;
            // Each black pixel of a is moved into b's frame through the two element rectangles:
            // with a's left at 10 and b's at 14, a's column 5 lands on b's column 1.
            for (int y = 0; y < a->second.h; ++y)
                for (int x = 0; x < a->second.w; ++x)
                    if (a->second.at(x, y) && b->second.at(ra.left + x - rb.left, ra.top + y - rb.top))
                        ++hits;
            // Collisions are only printed; they never change generate's exit status.
            if (hits)
                std::printf("genart: %s and %s share %d black pixels\n", a->first.c_str(), b->first.c_str(), hits);
        }
}

int generate(const QDir& root, bool redraw)
{
    QDir pictures(root.filePath("assets/pictures")), icons(root.filePath("assets/icons"));
    root.mkpath("assets/pictures");
    root.mkpath("assets/icons");
    bool ok = true;

    // The scenery comes first because the case and buttons are drawn on it, and the case and
    // buttons in turn feed drawFace.
    const QImage scenery = drawScenery();
    const QString bmp = pictures.filePath("Im_Principale2.bmp");
    // A null image from toIndexed means the scenery would not fit a 256-colour palette; the save
    // is then skipped and the run fails.
    const QImage indexed = toIndexed(scenery);
    if (indexed.isNull())
        std::fprintf(stderr, "genart: the scenery has more than 256 colours\n");
    ok &= !indexed.isNull() && indexed.save(bmp, "BMP");
    // Reading the file back checks that it is still an 8-bit indexed bitmap of the scenery's size.
    const QImage back(bmp);
    if (back.format() != QImage::Format_Indexed8 || back.size() != scenery.size()) {
        std::fprintf(stderr, "genart: %s does not read back as an 8-bit indexed bitmap\n", qPrintable(bmp));
        ok = false;
    }

    const QImage caseImg = drawCase(scenery);
    ok &= saveJpeg(caseImg, pictures.filePath("Im_Principale.jpg"));
    std::map<std::string, QImage> buttons;
    // Each of the four buttons is written at 1x and 2x; only the 1x picture is kept in buttons for
    // the face composed below.
    for (face::ElementId id : {face::ElementId::Im_OnOff, face::ElementId::Im_Sound, face::ElementId::Im_ACL,
                               face::ElementId::Im_Start}) {
        const std::string name(face::element(id).name);
        buttons[name] = drawButton(scenery, id);
        ok &= saveJpeg(buttons[name], pictures.filePath(QString::fromStdString(name) + ".jpg"));
        ok &= saveJpeg(drawButton(scenery, id, 2), pictures.filePath(QString::fromStdString(name) + "@2x.jpg"));
    }
    ok &= saveJpeg(drawCase(scenery, 2), pictures.filePath("Im_Principale@2x.jpg"));

    std::map<std::string, Mono> mono;
    // Segments are loaded and checked for overlap before the glyphs join mono, so glyphs never
    // take part in the collision report.
    ok &= segmentSources(pictures, redraw, mono);
    reportCollisions(mono);
    for (auto& [name, g] : drawGlyphs()) {
        ok &= writePlainPbm(g, pictures.filePath(QString::fromStdString(name) + ".pbm"));
        mono[name] = g;
    }
    // Im_Completa is composed from every segment and glyph gathered so far, so it follows hand
    // edits to the segment files.
    ok &= writePlainPbm(composeCompleta(mono), pictures.filePath("Im_Completa.pbm"));

    const QImage faceImg = drawFace(caseImg, buttons);
    // The small face is scaled to exactly 86x136 regardless of aspect ratio; the 2x version below
    // uses 172x272.
    ok &= saveJpeg(faceImg.scaled(86, 136, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                   pictures.filePath("Im_Piccina.jpg"));
    ok &= saveJpeg(drawPhoto(), pictures.filePath("Im_Foto.jpg"));
    ok &= saveJpeg(drawPhoto(2), pictures.filePath("Im_Foto@2x.jpg"));
    {
        std::map<std::string, QImage> buttons2x;
        // The 2x buttons are drawn afresh at scale 2 for the same four names, with each id found
        // again by name.
        for (const auto& [name, pic] : buttons)
            buttons2x[name] = drawButton(scenery, *face::findByName(name), 2);
        const QImage face2x = drawFace(drawCase(scenery, 2), buttons2x, 2);
        ok &= saveJpeg(face2x.scaled(172, 272, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                       pictures.filePath("Im_Piccina@2x.jpg"));
    }
    ok &= savePng(drawIcon(16), pictures.filePath("Icon16.png"));
    ok &= savePng(drawIcon(32), pictures.filePath("Icon32.png"));
    for (int size : {16, 32, 48, 64, 128, 256})
        ok &= savePng(drawIcon(size), icons.filePath(QStringLiteral("dunaclivo-%1.png").arg(size)));
    // The .ico file holds only the 16 and 32 pixel icons.
    ok &= saveIco({drawIcon(16), drawIcon(32)}, icons.filePath("dunaclivo.ico"));

    // Every picture element of the catalogue has its file.
    for (const face::Element& e : face::catalogue()) {
        // Only JPEG, 256-colour bitmap and two-colour elements have a file to check; any other
        // picture kind gives nullptr and is skipped.
        const char* ext = e.picture == face::PictureKind::Jpeg        ? ".jpg"
                          : e.picture == face::PictureKind::Bitmap256 ? ".bmp"
                          : e.picture == face::PictureKind::TwoColour ? ".pbm"
                                                                      : nullptr;
        // The name is converted using its explicit size, so the code does not rely on a
        // terminating zero.
        if (ext && !QFileInfo::exists(pictures.filePath(QString::fromUtf8(e.name.data(), int(e.name.size())) + ext))) {
            std::fprintf(stderr, "genart: no picture for %.*s\n", int(e.name.size()), e.name.data());
            ok = false;
        }
    }
    std::printf("genart: pictures written to %s\n", qPrintable(pictures.absolutePath()));
    // Any failed write or check above gives exit status 1, though every step still runs.
    return ok ? 0 : 1;
}

// Composes screenshots only from files already on disk, so hand edits show. The case and scenery
// are required, while a missing button file just yields a null QImage.
int preview(const QDir& root, const QDir& out)
{
    const QDir pictures(root.filePath("assets/pictures"));
    QImage faceImg(pictures.filePath("Im_Principale.jpg"));
    const QImage scenery(pictures.filePath("Im_Principale2.bmp"));
    if (faceImg.isNull() || scenery.isNull()) {
        std::fprintf(stderr, "genart: run genart first: no pictures in %s\n", qPrintable(pictures.absolutePath()));
        return 1;
    }
    std::map<std::string, QImage> buttons;
    for (const char* b : {"Im_OnOff", "Im_Sound", "Im_ACL", "Im_Start"})
        buttons[b] = QImage(pictures.filePath(QString::fromLatin1(b) + ".jpg"));
    const QImage full = drawFace(faceImg, buttons);
    std::map<std::string, Mono> mono;
    // Every .pbm in the folder, Im_Completa included, is keyed by its base name; for example,
    // Im_Num00.pbm is stored under Im_Num00.
    for (const QFileInfo& f : pictures.entryInfoList({"*.pbm"}))
        mono[f.completeBaseName().toStdString()] = readPbm(f.filePath());

    // Each scene pairs an output file with the element names composeScreenshot shows; entries
    // holding '=' are handed over unchanged.
    const std::vector<std::pair<QString, std::vector<std::string>>> scenes{
        {"idle.png", {"Im_GameOver", "Im_Cruscotto", "Im_Num00"}},
        {"ride.png", {"Im_Moto2", "Im_Avv22", "Im_Avv13", "Im_Avv31", "Im_Avv42", "Im_Linea2sx", "Im_Linea2dx",
                      "Im_Linea3sx1", "Im_Linea3dx", "Im_Speed1", "Im_Speed2", "Im_Fuel3", "Im_Cruscotto",
                      "Im_Errori4", "Im_Errori3", "Im_Errori2", "Im_Errori1", "Im_Pompa1", "Im_Chiave2",
                      "Im_Num00", "Im_NumPos3=Im_Num1", "Im_NumPos4=Im_Num2"}},
        {"start.png", {"Im_Moto1", "Im_Semaforo3", "Im_Semaforo2", "Im_Semaforo1", "Im_Suoni", "Im_Linea1sx",
                       "Im_Linea1dx", "Im_Linea3sx2", "Im_Cruscotto", "Im_Speed1", "Im_Fuel1", "Im_Errori4",
                       "Im_Pompa2", "Im_Chiave1", "Im_Avv11", "Im_Avv23", "Im_Avv33", "Im_Moto3",
                       "Im_NumPos2=Im_NumL", "Im_NumPos3=Im_NumM", "Im_NumPos4=Im_Num3"}},
        {"acl.png", {"Im_Completa"}},
    };
    out.mkpath(".");
    bool ok = true;
    // Every two-colour picture at 6x on one sheet, in catalogue order.
    {
        // Pictures are laid out left to right, each scaled by z and followed by pad pixels,
        // wrapping to a new row when the next would pass sheetW. A 20-pixel-wide picture takes 120
        // + 8 pixels, so at x 1300 it wraps, since 1300 + 128 > 1400.
        const int z = 6, pad = 8, sheetW = 1400;
        std::vector<std::pair<QPoint, const Mono*>> placed;
        int x = pad, y = pad, rowH = 0;
        for (const face::Element& e : face::catalogue()) {
            const auto it = mono.find(std::string(e.name));
            // Elements without a two-colour file are skipped, as is Im_Completa, which acl.png
            // shows on its own.
            if (it == mono.end() || e.id == face::ElementId::Im_Completa)
                continue;
            const Mono& m = it->second;
            if (x + m.w * z + pad > sheetW)
                x = pad, y += rowH + pad, rowH = 0;
            placed.push_back({QPoint(x, y), &m});
            x += m.w * z + pad;
            rowH = std::max(rowH, m.h * z);
        }
        // The height is known only after layout: the last row's top plus its tallest picture plus
        // a pad.
        QImage sheet(sheetW, y + rowH + pad, QImage::Format_RGB32);
        sheet.fill(qRgb(200, 210, 200));
        // Each source pixel becomes a z by z block walked by b, at column b % z and row b / z.
        // Black pixels fill the block; white ones are white with a light grey top row and left
        // column, which draws a grid of pixel cells.
        for (auto [at, m] : placed)
            for (int j = 0; j < m->h; ++j)
                for (int i = 0; i < m->w; ++i)
                    for (int b = 0; b < z * z; ++b)
                        sheet.setPixel(at.x() + i * z + b % z, at.y() + j * z + b / z,
                                       m->at(i, j) ? qRgb(0, 0, 0) : ((b % z == 0 || b / z == 0) ? qRgb(225, 225, 225) : qRgb(255, 255, 255)));
        ok &= savePng(sheet, out.filePath("sheet.png"));
    }
    for (const auto& [file, shown] : scenes) {
        const QImage shot = composeScreenshot(full, scenery, mono, shown);
        ok &= savePng(shot, out.filePath(file));
        // The LCD alone at 4x, to judge the segments pixel by pixel.
        const QImage lcd = shot.copy(2 * 117, 2 * 92, 2 * 226, 2 * 174);
        // FastTransformation doubles the crop by repeating pixels, so segment edges stay hard
        // instead of blending. The file name gains _lcd, so idle.png becomes idle_lcd.png.
        ok &= savePng(lcd.scaled(lcd.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                      out.filePath(QString(file).replace(".png", "_lcd.png")));
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);   // fonts for the case's lettering
    // The root defaults to the source folder fixed at build time.
    QString root = QStringLiteral(DUNACLIVO_SOURCE_DIR), previewDir;
    bool redraw = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // --root and --preview need a following value; if either is given last, or any unknown
        // word appears, parsing falls through to the usage message and exit status 2. A repeated
        // option keeps its last value.
        if (args[i] == "--root" && i + 1 < args.size())
            root = args[++i];
        else if (args[i] == "--preview" && i + 1 < args.size())
            previewDir = args[++i];
        else if (args[i] == "--redraw-segments")
            redraw = true;
        else {
            std::fprintf(stderr, "usage: genart [--root DIR] [--redraw-segments] [--preview OUTDIR]\n");
            return 2;
        }
    }
    // A preview folder selects preview mode, in which --redraw-segments has no effect.
    return previewDir.isEmpty() ? generate(QDir(root), redraw) : preview(QDir(root), QDir(previewDir));
}
