// What painting the face costs: a full repaint of the window, and the repaint of one
// segment's rectangle (what showing or hiding an element asks for), on the offscreen
// platform with the real pictures. Prints the median and p99 per paint in microseconds.
//
//   QT_QPA_PLATFORM=offscreen paint_cost [rounds]      (default 2000)

#include "qt/main_window.h"
#include "qt/program.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace qt;

namespace {

// Swallows every error message the program passes to it, so nothing is shown while painting is
// timed.
struct Silent : platform::ErrorDisplay {
    void showError(const std::string&) override {}
};

// Times each call of fn on the steady clock, sorts the samples and prints the values at index
// size/2 and size*99/100: with 200 rounds those are samples 100 and 198. It needs at least one
// round.
template <typename Fn>
void measure(const char* what, int rounds, Fn&& fn)
{
    std::vector<double> us;
    us.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn(i);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("%-36s %8.1f %8.1f\n", what, us[us.size() / 2], us[us.size() * 99 / 100]);
}

} // namespace

int main(int argc, char* argv[])
{
    // Keeps a platform the caller set and otherwise picks offscreen; it has to be set before
    // QApplication exists.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // At least 10 rounds, so the full repaint's rounds/10 is never zero.
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;

    platform::VirtualTimeline timeline;
    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc;
    Silent errors;
    // The virtual timeline is never advanced here, so the game's countdowns stay still while
    // painting is timed.
    qt::Program program(qt::Services{&timeline.queue(), &audio, &utc, &errors, nullptr, false});
    MainWindow& window = program.window();
    game::TForm1& form = program.form();
    // A busy picture: the hand-held on, mid-level.
    for (auto id : {face::ElementId::Im_Cruscotto, face::ElementId::Im_Num00, face::ElementId::Im_Moto2,
                    face::ElementId::Im_Speed1, face::ElementId::Im_Fuel3, face::ElementId::Im_Errori1,
                    face::ElementId::Im_Errori2, face::ElementId::Im_Errori3, face::ElementId::Im_Errori4,
                    face::ElementId::Im_Avv22, face::ElementId::Im_Avv13, face::ElementId::Im_Linea2sx,
                    face::ElementId::Im_Linea2dx})
        form.Show(id);

    // An image of the window's client size that render draws into in place of the screen.
    QImage target(face::kClientWidth, face::kClientHeight, QImage::Format_ARGB32_Premultiplied);
    std::printf("paint cost over %d rounds (microseconds)\n%-36s %8s %8s\n", rounds, "", "median", "p99");
    // A tenth of the rounds for the full repaint: 2000 gives 200.
    measure("full face (465 x 739)", rounds / 10, [&](int) {
        QPainter p(&target);
        window.render(&p);
    });
    const auto& moto = face::element(face::ElementId::Im_Moto1).rect;
    const QRegion segment(moto.left, moto.top, moto.width, moto.height);
    // Im_Moto1 flips between shown and hidden each round, and the region limits render to its
    // rectangle, drawn at its place in the target.
    measure("one segment's rectangle (Im_Moto1)", rounds, [&](int i) {
        form.SetVisible(face::ElementId::Im_Moto1, i % 2 == 0);
        QPainter p(&target);
        window.render(&p, QPoint(moto.left, moto.top), segment);
    });
    return 0;
}
