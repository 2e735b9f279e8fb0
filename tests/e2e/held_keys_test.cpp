// Held keys on the real main window under X11 (no window manager), driven by real key
// holds: the scenarios of held_keys.h, with every arrow held three times over busy
// cores (a late read of X events is when the server's auto-repeat pairs arrive split),
// and a held CTRL that stops repeating when another window takes the keyboard.
#include "held_keys.h"

#include "qt/main_window.h"
#include "qt/program.h"
#include "platform/sound.h"

#include <QDir>

#include <memory>
#include <vector>

using namespace held_keys;

namespace {

struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

} // namespace

class HeldKeysTest : public QObject {
    Q_OBJECT

    platform::VirtualTimeline timeline;
    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc{kEmptyRoad};
    Recorder errors;
    std::unique_ptr<qt::Program> program;
    std::unique_ptr<Ride> ride;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X11 platform (run through xvfb.sh)");
        QVERIFY2(xdo({QStringLiteral("version")}), "xdotool is not available");
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
    }

    // A fresh window and game for every case, at the screen's top-left corner with the
    // keyboard, riding.
    void init()
    {
        errors.shown.clear();
        program = std::make_unique<qt::Program>(qt::Services{&timeline.queue(), &audio, &utc, &errors, nullptr, false});
        qt::MainWindow& window = program->window();
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        ride = std::make_unique<Ride>(Ride{timeline, utc, window, program->form(), window.mapToGlobal(QPoint(0, 0))});
        ride->start();
    }

    void cleanup()
    {
        releaseAll();
        QVERIFY(errors.shown.empty());
        ride.reset();
        program.reset();
    }

    void heldArrowActsOnce_data() { heldArrowRows(); }
    void heldArrowActsOnce() { held_keys::heldArrowActsOnce(*ride, HoldPlan{3, 3}); }

    void heldCtrlCollectsTheWrench_data() { heldCtrlRows(true); }
    void heldCtrlCollectsTheWrench()
    {
        held_keys::heldCtrlCollectsTheWrench(*ride, [](QWidget& other) {
            other.setGeometry(600, 100, 100, 100);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
        });
    }
};

QTEST_MAIN(HeldKeysTest)
#include "held_keys_test.moc"
