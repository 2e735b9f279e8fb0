// Held keys without a window: X11 repeat pairs held back and delivered as repeats, a
// release that was real delivered. (A held START's own repeat is the core's.)
#include "qt/key_repeat.h"

#include <QSet>
#include <QTest>

using namespace qt;

namespace {

struct Log {
    QStringList events;
    QSet<quint32> down;   // scan codes the "server" reports down
    qt::KeyRepeat keys{[this](bool press, int qtKey, Qt::KeyboardModifiers, bool autoRepeat) {
                           events << QStringLiteral("%1 %2").arg(press ? (autoRepeat ? "repeat" : "down") : "up").arg(qtKey);
                       },
                       [this](quint32 scanCode) -> std::optional<bool> { return down.contains(scanCode); }};
};

constexpr int kRight = Qt::Key_Right;
constexpr quint32 kRightCode = 114;
QString down(int key) { return QStringLiteral("down %1").arg(key); }
QString repeat(int key) { return QStringLiteral("repeat %1").arg(key); }
QString up(int key) { return QStringLiteral("up %1").arg(key); }

} // namespace

class KeyRepeatTest : public QObject {
    Q_OBJECT

private slots:
    // Each row: a sequence of events from the platform and what the game is given.
    void arrowKeys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        // p<t> press at timestamp t, r<t> release at t, R<t> release while the server
        // still has the key down, a<t> a press Qt marked as a repeat.
        QTest::newRow("plain press and release") << "p1 r2" << QStringList{down(kRight), up(kRight)};
        QTest::newRow("repeat pair, press with the release's timestamp")
            << "p1 R5 p5 R9 p9 r12" << QStringList{down(kRight), repeat(kRight), repeat(kRight), up(kRight)};
        QTest::newRow("held back, then a press of its own: the key went up between")
            << "p1 R5 p8" << QStringList{down(kRight), up(kRight), down(kRight)};
        QTest::newRow("pairs Qt marked as repeats") << "p1 a5 a9 r12"
                                                     << QStringList{down(kRight), repeat(kRight), repeat(kRight), up(kRight)};
    }
    void arrowKeys()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        Log log;
        for (const QString& step : script.split(QLatin1Char(' '))) {
            const quint64 t = step.mid(1).toULongLong();
            const QChar kind = step.at(0);
            if (kind == QLatin1Char('R'))
                log.down.insert(kRightCode);
            else
                log.down.remove(kRightCode);
            const qt::KeyRepeat::Key key{kRight, kRightCode, t, Qt::NoModifier, kind == QLatin1Char('a')};
            if (kind == QLatin1Char('p') || kind == QLatin1Char('a'))
                log.keys.press(key);
            else
                log.keys.release(key);
        }
        QCOMPARE(log.events, expected);
    }

    void keyboardLostDeliversTheHeldBackRelease()
    {
        Log log;
        log.down.insert(kRightCode);
        log.keys.press({kRight, kRightCode, 1, Qt::NoModifier, false});
        log.keys.release({kRight, kRightCode, 5, Qt::NoModifier, false});
        QCOMPARE(log.keys.heldBack(), 1);
        log.keys.keyboardLost();
        QCOMPARE(log.events, (QStringList{down(kRight), up(kRight)}));
        QCOMPARE(log.keys.heldBack(), 0);
    }
};

QTEST_MAIN(KeyRepeatTest)
#include "key_repeat_test.moc"
