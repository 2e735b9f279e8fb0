// What a ride costs: the main window and the game machine made as the program makes them
// (countdowns on the real monotonic clock through QtTimerDriver, the libpulse sound
// output, the error boxes), shown under X11 and driven by real X input from xdotool: ON/OFF
// clicked, SOUND clicked (muted) unless --sound, CTRL, then UP twice to speed 3. With
// --sound the game plays its sounds (the traffic tick, the pit chimes) to the sound server
// it finds (PULSE_SERVER); the run fails when the output never reaches it. The time of day is fixed
// at 00:00:00.028, which draws an empty road at every speed: the ride never ends in a crash,
// the stripes scroll as on any ride, the fuel and pit-service cycles run as usual (the tank
// lasts 150 s). Over the measured interval it prints the process's CPU as a share of one
// core and every thread's wake-ups (voluntary and involuntary context switches) per second.
//
// With --bare it measures the reference instead: a bare Qt window of the same size whose
// paint fills its dirty region with one colour, repainting the seven stripe rectangles every
// 100 ms and woken every 350 ms as the traffic tick wakes the game: the least a Qt widget
// window connected to the display as the program is pays for the same repaints here.
//
//   ride_cost [--bare|--sound] [seconds]   (default 30; run through bench/ride_cost.sh, which
//                                          starts a private Xvfb and, for --sound, a private
//                                          sound server, from build/play)

#include "qt/error_box.h"
#include "qt/main_window.h"
#include "qt/plain_x_images.h"
#include "qt/qt_timer_driver.h"
#include "qt/program.h"
#include "qt/pulse_output.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/timers.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

using namespace qt;

using E = face::ElementId;

namespace {

struct ThreadSample {
    std::string name;
    long long switches = 0;   // voluntary + involuntary
    long long cpuNs = 0;      // time on a CPU (schedstat)
};

struct Sample {
    double cpuSeconds = 0;    // CLOCK_PROCESS_CPUTIME_ID
    long long statTicks = 0;  // utime + stime from /proc/self/stat
    long long switches = 0;   // getrusage: every thread, ended ones included
    std::map<int, ThreadSample> threads;
};

QByteArray slurp(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

long long statusField(const QByteArray& status, const char* key)
{
    const int at = status.indexOf(key);
    if (at < 0)
        return 0;
    return status.mid(at + static_cast<int>(strlen(key))).trimmed().split('\n').first().toLongLong();
}

Sample sample()
{
    Sample s;
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    s.cpuSeconds = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QByteArray stat = slurp(QStringLiteral("/proc/self/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12)
        s.statTicks = fields[11].toLongLong() + fields[12].toLongLong();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    s.switches = ru.ru_nvcsw + ru.ru_nivcsw;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = QStringLiteral("/proc/self/task/") + tid;
        const QByteArray status = slurp(dir + QStringLiteral("/status"));
        ThreadSample t;
        t.name = slurp(dir + QStringLiteral("/comm")).trimmed().toStdString();
        t.switches = statusField(status, "voluntary_ctxt_switches:") + statusField(status, "nonvoluntary_ctxt_switches:");
        t.cpuNs = slurp(dir + QStringLiteral("/schedstat")).split(' ').first().toLongLong();
        s.threads[tid.toInt()] = t;
    }
    return s;
}

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int fail(const char* why)
{
    std::printf("ride_cost: %s\n", why);
    return 1;
}

// Sleeps in the event loop for the interval (QTest::qWait polls every 10 ms) and prints
// what the process used meanwhile.
void measure(const char* what, int seconds)
{
    QEventLoop interval;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &interval, &QEventLoop::quit);
    const Sample before = sample();
    interval.exec();
    const Sample after = sample();

    const double cpu = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    const double statCpu = 100.0 * static_cast<double>(after.statTicks - before.statTicks)
                         / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    std::printf("%s, %d s: CPU %.3f %% of a core (utime+stime %.2f %%), %.1f wake-ups/s\n", what, seconds, cpu,
                statCpu, static_cast<double>(after.switches - before.switches) / seconds);
    std::printf("  %-18s %8s %8s\n", "thread", "wakes/s", "CPU %");
    for (const auto& [tid, t] : after.threads) {
        const auto was = before.threads.find(tid);
        const ThreadSample zero;
        const ThreadSample& b = was == before.threads.end() ? zero : was->second;
        std::printf("  %-18s %8.1f %8.3f%s\n", t.name.c_str(), static_cast<double>(t.switches - b.switches) / seconds,
                    100.0 * static_cast<double>(t.cpuNs - b.cpuNs) / 1e9 / seconds,
                    was == before.threads.end() ? "  (started during the interval)" : "");
    }
    for (const auto& [tid, t] : before.threads)
        if (!after.threads.count(tid))
            std::printf("  %-18s ended during the interval\n", t.name.c_str());
}

// The reference window: paints nothing but one colour over whatever is dirty.
class BareWindow : public QWidget {
public:
    BareWindow()
    {
        setFixedSize(face::kClientWidth, face::kClientHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), QColor(0xc0, 0x20, 0x20));
    }
};

int bare(int seconds)
{
    BareWindow window;
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail("the window never showed");
    QTimer stripes, traffic;
    stripes.setTimerType(Qt::PreciseTimer);
    traffic.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stripes, &QTimer::timeout, &window, [&window] {
        for (E id : {E::Im_Linea1sx, E::Im_Linea1dx, E::Im_Linea2sx, E::Im_Linea2dx, E::Im_Linea3sx1,
                     E::Im_Linea3sx2, E::Im_Linea3dx}) {
            const auto& r = face::element(id).rect;
            window.update(r.left, r.top, r.width, r.height);
        }
    });
    QObject::connect(&traffic, &QTimer::timeout, &window, [] {});
    stripes.start(100);
    traffic.start(350);
    QTest::qWait(1000);
    measure("bare Qt window, the stripes' repaints", seconds);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    // Connected to the display as the program connects (the reference window too).
    qt::PlainXImages plainImages;
    QApplication app(argc, argv);
    plainImages.done();
    const bool reference = argc > 1 && QByteArray(argv[1]) == "--bare";
    const bool sound = argc > 1 && QByteArray(argv[1]) == "--sound";
    const int option = reference || sound ? 1 : 0;
    const int seconds = argc > 1 + option ? std::max(1, atoi(argv[1 + option])) : 30;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return fail("needs the X11 platform (run through bench/ride_cost.sh)");
    if (reference)
        return bare(seconds);
    if (!xdotool({QStringLiteral("version")}))
        return fail("xdotool is not available");

    platform::FixedUtcClock utc(28);   // an empty road at speeds 1, 2 and 3
    qt::PulseAudioOutput audio;
    qt::Services services;
    services.utc = &utc;
    services.audio = &audio;
    services.splashAtFirstActivation = false;
    qt::Program program(services);
    MainWindow& window = program.window();
    game::TForm1& form = program.form();
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail("the window never showed");
    window.activateWindow();
    if (!QTest::qWaitFor([&] { return window.isActiveWindow(); }, 3000))
        return fail("the window never became active");

    const auto click = [&](E id) {
        const auto& r = face::element(id).rect;
        // xdotool speaks the X server's pixels: the window sits at 0, 0, so those are the
        // window's own coordinates times the display scale.
        const QPoint at = window.mapToGlobal(QPoint(r.left + r.width / 2, r.top + r.height / 2))
                        * window.devicePixelRatioF();
        return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    };
    const auto key = [&](const char* name) { return xdotool({QStringLiteral("key"), QString::fromLatin1(name)}); };

    if (!click(E::Im_OnOff) || !QTest::qWaitFor([&] { return form.Acceso; }, 3000))
        return fail("ON/OFF did not switch the game on");
    if (sound) {
        if (!form.Suono)
            return fail("the game started muted");
        if (!QTest::qWaitFor([&] { return audio.streamsReady(); }, 5000))
            return fail("the sound output never reached a server (run through bench/ride_cost.sh)");
    } else if (!click(E::Im_Sound) || !QTest::qWaitFor([&] { return !form.Suono; }, 3000)) {
        return fail("SOUND did not mute");
    }
    if (!key("ctrl") || !QTest::qWaitFor([&] { return form.Timer_Pista.Enabled(); }, 20000))
        return fail("CTRL did not start a ride");
    for (int speed = 2; speed <= 3; ++speed)
        if (!key("Up") || !QTest::qWaitFor([&] { return form.Velocita == speed; }, 3000))
            return fail("UP did not speed up");
    // Let the key's repaint and the X server settle before counting.
    QTest::qWait(1000);

    measure(sound ? "riding at speed 3, sound on" : "riding at speed 3, sound muted", seconds);
    if (!form.In_Gioco || form.Velocita != 3)
        return fail("the ride did not last the interval");
    if (sound && !audio.connected())
        return fail("the sound server went away during the ride");
    return 0;
}
