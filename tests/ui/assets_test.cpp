// The pictures compiled into the program: one per picture element, of its size and
// kind; glyphs that light exactly their segments; button pictures over a lighter
// pressed look; the scenery in the case's window; the all-segments picture.

#include "face/catalogue.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtTest>

#include <cmath>

using face::Element;
using face::ElementId;
using face::PictureKind;

namespace {

// The name is built from its data and explicit size, so the element's name needs no terminator for
// the conversion.
QString name(const Element& e) { return QString::fromLatin1(e.name.data(), int(e.name.size())); }

// The resource path comes from the picture kind: Jpeg gives ".jpg", Bitmap256 gives ".bmp", and
// any other kind gives ".pbm". A Jpeg element named X maps to ":/pictures/X.jpg".
QString pathOf(const Element& e)
{
    const char* ext = e.picture == PictureKind::Jpeg        ? ".jpg"
                      : e.picture == PictureKind::Bitmap256 ? ".bmp"
                                                            : ".pbm";
    return QStringLiteral(":/pictures/") + name(e) + QLatin1String(ext);
}

// A missing resource gives a null QImage; callers check isNull where it matters.
QImage load(ElementId id) { return QImage(pathOf(face::element(id))); }

// A pixel counts as black when its grey level is below 128, so an anti-aliased or JPEG-softened
// edge still sorts one way or the other.
bool black(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// This takes the mean grey level over the rectangle, edges included. For a 2 x 2 block with grey
// levels 0, 0, 255 and 255 the sum is 510, and 510 / 4 gives 127.5.
double luma(const QImage& img, QRect r)
{
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(img.pixel(x, y));
    return sum / (r.width() * r.height());
}

// Glyph segments, and one pixel in the middle of each in the 11 x 19 cell: the
// upper half sits one pixel right of the lower half.
enum Seg { Top = 1, UpL = 2, UpR = 4, Mid = 8, LoL = 16, LoR = 32, Bot = 64 };
struct Probe { Seg seg; int x, y; };
// Upper verticals are probed at x 1 and 10, and lower ones at x 0 and 9; Top sits at x 5 and Bot
// at x 4. This is the one-pixel slant between the halves.
constexpr Probe kProbes[] = {
    {Top, 5, 1}, {UpL, 1, 5}, {UpR, 10, 5}, {Mid, 5, 9}, {LoL, 0, 14}, {LoR, 9, 14}, {Bot, 4, 18},
};
// kAll is 127, all seven segment bits set.
constexpr int kAll = Top | UpL | UpR | Mid | LoL | LoR | Bot;

} // namespace

class AssetsTest : public QObject {
    Q_OBJECT
private slots:
    // Elements with no picture kind have no file and get no row; each row carries the element id,
    // named after the element.
    void everyPictureElementHasItsFile_data()
    {
        QTest::addColumn<int>("index");
        for (const Element& e : face::catalogue())
            if (e.picture != PictureKind::None)
                QTest::newRow(e.name.data()) << int(e.id);
    }
    void everyPictureElementHasItsFile()
    {
        QFETCH(int, index);
        // The catalogue is indexed by the id value, so this relies on each element's position
        // matching its id.
        const Element& e = face::catalogue()[size_t(index)];
        QImageReader reader(pathOf(e));
        // The format is taken before read() and comes from the file's bytes, so a file whose
        // contents do not match its extension fails the format comparison below.
        const QByteArray format = reader.format();   // from the file's content
        const QImage img = reader.read();
        QVERIFY2(!img.isNull(), qPrintable(pathOf(e) + ": " + reader.errorString()));
        QCOMPARE(img.size(), QSize(e.rect.width, e.rect.height));
        switch (e.picture) {
        case PictureKind::Jpeg:
            QCOMPARE(format, QByteArray("jpeg"));
            break;
        case PictureKind::Bitmap256:
            QCOMPARE(format, QByteArray("bmp"));
            QCOMPARE(img.format(), QImage::Format_Indexed8);
            QVERIFY(img.colorCount() <= 256);
            break;
        case PictureKind::TwoColour: {
            QCOMPARE(format, QByteArray("pbm"));
            // A two-colour picture must load at 1 bit per pixel, with a colour table holding only
            // pure black and pure white.
            QCOMPARE(img.depth(), 1);
            for (QRgb c : img.colorTable())
                QVERIFY(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
            QFile f(pathOf(e));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // "P1" is the magic number of plain ASCII PBM, as opposed to binary "P4".
            QCOMPARE(f.read(2), QByteArray("P1"));   // plain, hand-editable
            break;
        }
        case PictureKind::None:
            break;
        }
    }

    void windowPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparentGround");
        QTest::newRow("splash miniature") << ":/pictures/Im_Piccina.jpg" << QSize(86, 136) << false;
        QTest::newRow("about photograph") << ":/pictures/Im_Foto.jpg" << QSize(252, 200) << false;
        QTest::newRow("icon 16") << ":/pictures/Icon16.png" << QSize(16, 16) << true;
        QTest::newRow("icon 32") << ":/pictures/Icon32.png" << QSize(32, 32) << true;
    }
    void windowPictures()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(bool, transparentGround);
        const QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
        QCOMPARE(img.size(), size);
        if (transparentGround) {
            QVERIFY(img.hasAlphaChannel());
            QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
            int opaqueBlack = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    opaqueBlack += qAlpha(img.pixel(x, y)) == 255 && qGray(img.pixel(x, y)) < 40;
            // More than an eighth of the pixels must be opaque and nearly black (grey below 40);
            // for the 16 x 16 icon that means more than 32 pixels.
            QVERIFY2(opaqueBlack > img.width() * img.height() / 8, "the rider is drawn in black");
            // A small window icon of the old kind: hard-edged transparency and the 16
            // standard colours only.
            const QSet<QRgb> sixteen{qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),
                                     qRgb(128, 128, 0),   qRgb(0, 0, 128),     qRgb(128, 0, 128),
                                     qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(128, 128, 128),
                                     qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
                                     qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),
                                     qRgb(255, 255, 255)};
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb c = img.pixel(x, y);
                    // Any partial alpha fails here, so the icon's transparency must be hard-edged.
                    QVERIFY2(qAlpha(c) == 0 || qAlpha(c) == 255, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
                    if (qAlpha(c) == 255)
                        QVERIFY2(sixteen.contains(c | 0xff000000u),
                                 qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(c, 0, 16)));
                }
        }
    }

    void glyphsLightExactlyTheirSegments_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("segments");
        // Each glyph maps to its lit segment mask. Im_Num1 is UpR | LoR, which is 4 + 32 = 36, so
        // only the probes at 10,5 and 9,14 may be black.
        const std::pair<ElementId, int> table[] = {
            {ElementId::Im_Num0, kAll & ~Mid}, {ElementId::Im_Num1, UpR | LoR},
            {ElementId::Im_Num2, Top | UpR | Mid | LoL | Bot}, {ElementId::Im_Num3, Top | UpR | Mid | LoR | Bot},
            {ElementId::Im_Num4, UpL | UpR | Mid | LoR}, {ElementId::Im_Num5, Top | UpL | Mid | LoR | Bot},
            {ElementId::Im_Num6, kAll & ~UpR}, {ElementId::Im_Num7, Top | UpR | LoR}, {ElementId::Im_Num8, kAll},
            {ElementId::Im_Num9, kAll & ~LoL}, {ElementId::Im_NumL, UpL | LoL | Bot}, {ElementId::Im_NumM, Mid},
            {ElementId::Im_NumC, Top | UpL | LoL | Bot}, {ElementId::Im_NumN, Top | UpL | UpR | LoL | LoR},
        };
        for (auto [id, segs] : table)
            QTest::newRow(face::element(id).name.data()) << int(id) << segs;
    }
    void glyphsLightExactlyTheirSegments()
    {
        QFETCH(int, index);
        QFETCH(int, segments);
        const QImage img = load(ElementId(index));
        QVERIFY(!img.isNull());
        // Every probe is checked both ways: a segment in the mask must be black, and any other
        // must not be.
        for (const Probe& p : kProbes)
            QVERIFY2(black(img, p.x, p.y) == bool(segments & p.seg),
                     qPrintable(QStringLiteral("segment %1 at %2,%3").arg(int(p.seg)).arg(p.x).arg(p.y)));
    }

    void glyphsAreSlanted()
    {
        // In an 8 the upper verticals stand one column right of the lower ones.
        const QImage eight = load(ElementId::Im_Num8);
        // Row 5 must be white at column 0 and black at columns 1 and 10, while row 14 must be
        // black at columns 0 and 9 and white at column 10.
        QVERIFY(!black(eight, 0, 5) && black(eight, 1, 5) && black(eight, 10, 5));
        QVERIFY(black(eight, 0, 14) && black(eight, 9, 14) && !black(eight, 10, 14));
    }

    void twoZerosShowTwoZeros()
    {
        const QImage zeros = load(ElementId::Im_Num00);
        // The second cell starts 13 pixels right of the first; in both cells every segment except
        // Mid must be black.
        for (int dx : {0, 13})
            for (const Probe& p : kProbes)
                QCOMPARE(black(zeros, p.x + dx, p.y), p.seg != Mid);
    }

    void blackBottomLeftPixels_data()
    {
        QTest::addColumn<int>("index");
        // Each of these eight pictures must have a black bottom-left pixel.
        for (ElementId id : {ElementId::Im_Cruscotto, ElementId::Im_Errori1, ElementId::Im_Fuel2, ElementId::Im_Fuel3,
                             ElementId::Im_Linea3sx1, ElementId::Im_Linea3sx2, ElementId::Im_Pompa1,
                             ElementId::Im_Semaforo3})
            QTest::newRow(face::element(id).name.data()) << int(id);
    }
    void blackBottomLeftPixels()
    {
        QFETCH(int, index);
        const QImage img = load(ElementId(index));
        QVERIFY(black(img, 0, img.height() - 1));
        // ...and every one of them has white ground too, except the solid needle.
        int white = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                white += !black(img, x, y);
        // Im_Fuel2 must contain no white pixel at all; every other picture here needs at least
        // one.
        if (ElementId(index) == ElementId::Im_Fuel2)
            QCOMPARE(white, 0);
        else
            QVERIFY(white > 0);
    }

    void sharedPictures()
    {
        // Comparing QImage values compares their pixels, so these elements must load identical
        // pictures.
        QCOMPARE(load(ElementId::Im_Avv41), load(ElementId::Im_Avv42));
        QCOMPARE(load(ElementId::Im_Avv41), load(ElementId::Im_Avv43));
        QCOMPARE(load(ElementId::Im_Semaforo1), load(ElementId::Im_Semaforo2));
    }

    void pressedLookUnderEachButton_data()
    {
        QTest::addColumn<int>("index");
        for (ElementId id : {ElementId::Im_OnOff, ElementId::Im_Sound, ElementId::Im_ACL, ElementId::Im_Start})
            QTest::newRow(face::element(id).name.data()) << int(id);
    }
    void pressedLookUnderEachButton()
    {
        QFETCH(int, index);
        // The button's rectangle within the case picture is copied, so its pressed look can be
        // compared pixel for pixel with the raised picture.
        const face::Rect r = face::element(ElementId(index)).rect;
        const QImage caseImg = load(ElementId::Im_Principale);
        const QImage button = load(ElementId(index));
        const QImage under = caseImg.copy(r.left, r.top, r.width, r.height);
        // The middle of the button: the case shows it lighter than the raised picture.
        const QRect middle(r.width / 4, r.height / 4, r.width / 2, r.height / 2);
        // The pressed look under the button must be more than 15 grey levels lighter than the
        // raised picture.
        QVERIFY2(luma(under, middle) > luma(button, middle) + 15,
                 qPrintable(QStringLiteral("pressed %1, raised %2").arg(luma(under, middle)).arg(luma(button, middle))));
        // The corners are the same red case, so showing the picture leaves no seam.
        for (QPoint c : {QPoint(0, 0), QPoint(r.width - 2, 0), QPoint(0, r.height - 2), QPoint(r.width - 2, r.height - 2)}) {
            const QRect corner(c, QSize(2, 2));
            QVERIFY(std::abs(luma(under, corner) - luma(button, corner)) < 12);
        }
    }

    void caseShowsTheSceneryInItsWindow()
    {
        const QImage caseImg = load(ElementId::Im_Principale);
        const QImage scenery = load(ElementId::Im_Principale2).convertToFormat(QImage::Format_RGB32);
        const face::Rect w = face::kLcdRect;
        // The scenery picture must start at the LCD window's left edge, so scenery pixel x matches
        // case pixel w.left + x.
        QCOMPARE(face::element(ElementId::Im_Principale2).rect.left, w.left);
        // Block by block, the average colours agree within the JPEG's loss.
        const int bw = 19, bh = 158 / 8;
        for (int by = 0; by + bh <= w.height; by += bh)
            for (int bx = 0; bx + bw <= w.width; bx += bw) {
                // The first index picks the image, 0 for the case and 1 for the scenery; the
                // second picks red, green or blue.
                long sum[2][3] = {};
                for (int y = by; y < by + bh; ++y)
                    for (int x = bx; x < bx + bw; ++x) {
                        const QRgb a = caseImg.pixel(w.left + x, w.top + y), b = scenery.pixel(x, y);
                        sum[0][0] += qRed(a), sum[0][1] += qGreen(a), sum[0][2] += qBlue(a);
                        sum[1][0] += qRed(b), sum[1][1] += qGreen(b), sum[1][2] += qBlue(b);
                    }
                // The summed difference is divided by the block's pixel count, giving a mean per
                // channel, which must stay below 6.
                for (int ch = 0; ch < 3; ++ch)
                    QVERIFY2(std::abs(sum[0][ch] - sum[1][ch]) / double(bw * bh) < 6,
                             qPrintable(QStringLiteral("block at %1,%2").arg(bx).arg(by)));
            }
    }

    void completaHoldsEverySegment()
    {
        const QImage all = load(ElementId::Im_Completa);
        const face::Rect self = face::element(ElementId::Im_Completa).rect;
        const QImage eight = load(ElementId::Im_Num8);
        int checked = 0;
        for (const Element& e : face::catalogue()) {
            // Only transparent picture elements are checked against Im_Completa, which itself is
            // left out.
            if (!e.transparent || e.id == ElementId::Im_Completa || e.kind != face::Kind::Picture)
                continue;
            // A score position lights as an 8.
            const QImage pic = e.picture == PictureKind::None ? eight : QImage(pathOf(e));
            for (int y = 0; y < pic.height(); ++y)
                for (int x = 0; x < pic.width(); ++x) {
                    // Element pixel x,y is moved into Im_Completa's coordinates. White pixels and
                    // pixels that fall outside Im_Completa are skipped.
                    const int cx = e.rect.left + x - self.left, cy = e.rect.top + y - self.top;
                    if (!black(pic, x, y) || cx < 0 || cy < 0 || cx >= self.width || cy >= self.height)
                        continue;
                    ++checked;
                    QVERIFY2(black(all, cx, cy), qPrintable(name(e) + QStringLiteral(" at %1,%2").arg(x).arg(y)));
                }
        }
        // Requiring more than 2000 checked pixels keeps the test from passing because everything
        // was skipped.
        QVERIFY(checked > 2000);
    }
};

QTEST_MAIN(AssetsTest)
#include "assets_test.moc"
