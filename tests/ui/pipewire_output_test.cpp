// The PipeWire output: its voices' rules and their placement in time, rendered on a
// test clock (ScheduledMixer), the rendering thread running against voice calls, and
// the output itself where no server answers (none at all; one that takes the
// connection and never replies). Sound reaching a real server is checked by
// e2e_sound_server.

#include "app/pipewire_output.h"
#include "silent_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = platform::kMixSampleRate;
constexpr int64_t kDelayNs = 10'000'000;
constexpr int kBufferFrames = 235;   // what the server asks for at 44.1 kHz in a 256/48000 graph

int64_t frameNs(int64_t frame)
{
    return frame * 1'000'000'000 / kRate;
}
int64_t msNs(double ms)
{
    return static_cast<int64_t>(ms * 1'000'000);
}
int64_t frameAt(int64_t ns)
{
    return (ns * kRate + 500'000'000) / 1'000'000'000;
}

// A clip already in the mix format whose frame i holds sign * (i + 1) on both sides,
// so that every rendered sample says which clip and frame it came from.
std::shared_ptr<const platform::PcmClip> rampClip(int frames, int sign)
{
    auto clip = std::make_shared<platform::PcmClip>();
    clip->source.assign(1, sign > 0 ? 'A' : 'B');
    clip->sampleRate = kRate;
    clip->channels = 2;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(sign * (i + 1));
        clip->samples.push_back(v);
        clip->samples.push_back(v);
    }
    return clip;
}

std::shared_ptr<const platform::PcmClip> constantClip(int frames, int16_t value)
{
    auto clip = std::make_shared<platform::PcmClip>();
    clip->source = "constant";
    clip->sampleRate = kRate;
    clip->channels = 2;
    clip->samples.assign(static_cast<size_t>(frames) * 2, value);
    return clip;
}

// A voice call at a moment of the test clock.
struct Call {
    double atMs;
    int voice;
    enum Kind { LoadA, LoadB, Play, PlayRewind, Stop, Close } kind;
};

// A run of the expected output: from frame `at`, the clip's frames from `firstValue`
// on (ramp values), `length` frames long.
struct Run {
    int64_t at;
    int firstValue;   // negative: clip B
    int64_t length;
};

// Drives a mixer as the server does: buffers of kBufferFrames rendered 4 ms
// before their first frame is heard, with the calls made at their clock times in
// between. Renders from heard time 0 for `totalFrames`; buffers whose render time
// falls in `pauses` (the stream asleep) are skipped, and the frames not rendered
// stay silent. Returns the left channel.
std::vector<int> renderTimeline(const std::vector<Call>& calls, int64_t totalFrames, int clipFrames = 4410,
                                std::vector<std::pair<double, double>> pauses = {})
{
    int64_t clock = 0;
    app::ScheduledMixer mixer(kDelayNs, [&clock] { return clock; });
    std::vector<std::unique_ptr<platform::AudioVoice>> voices;
    voices.push_back(mixer.createVoice());
    voices.push_back(mixer.createVoice());
    const auto a = rampClip(clipFrames, 1);
    const auto b = rampClip(clipFrames, -1);
    const int64_t leadNs = msNs(4);

    std::vector<int> left(static_cast<size_t>(totalFrames), 0);
    std::vector<int16_t> buffer(kBufferFrames * 2);
    size_t next = 0;
    auto callUntil = [&](int64_t ns) {
        for (; next < calls.size() && msNs(calls[next].atMs) <= ns; ++next) {
            const Call& c = calls[next];
            clock = msNs(c.atMs);
            auto& v = *voices[static_cast<size_t>(c.voice)];
            switch (c.kind) {
            case Call::LoadA: v.load(a); break;
            case Call::LoadB: v.load(b); break;
            case Call::Play: v.play(false); break;
            case Call::PlayRewind: v.play(true); break;
            case Call::Stop: v.stop(); break;
            case Call::Close: v.close(); break;
            }
        }
    };
    for (int64_t k = 0; k < totalFrames; k += kBufferFrames) {
        const int64_t renderAt = frameNs(k) - leadNs;
        callUntil(renderAt);
        clock = std::max(clock, renderAt);
        bool paused = false;
        for (const auto& [from, to] : pauses)
            paused |= renderAt >= msNs(from) && renderAt < msNs(to);
        if (paused)
            continue;
        mixer.render(buffer.data(), kBufferFrames, frameNs(k));
        for (int64_t i = 0; i < kBufferFrames && k + i < totalFrames; ++i)
            left[static_cast<size_t>(k + i)] = buffer[static_cast<size_t>(i) * 2];
    }
    return left;
}

std::vector<int> expectedTimeline(const std::vector<Run>& runs, int64_t totalFrames)
{
    std::vector<int> out(static_cast<size_t>(totalFrames), 0);
    for (const Run& r : runs)
        for (int64_t i = 0; i < r.length && r.at + i < totalFrames; ++i)
            out[static_cast<size_t>(r.at + i)] = r.firstValue + static_cast<int>(r.firstValue > 0 ? i : -i);
    return out;
}

// Where two timelines first differ, for the failure message.
QString firstDifference(const std::vector<int>& got, const std::vector<int>& want)
{
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return QStringLiteral("frame %1: got %2, expected %3").arg(i).arg(got[i]).arg(want[i]);
    return {};
}

// The heard frame of a call at `ms`.
int64_t at(double ms)
{
    return frameAt(msNs(ms) + kDelayNs);
}

// Plays the game's pattern many times over and returns the longest single call, in ms.
qint64 driveVoices(platform::AudioOutput& output)
{
    auto effects = output.createVoice();
    auto tick = output.createVoice();
    const auto clip = constantClip(22050, 1000);
    qint64 longest = 0;
    QElapsedTimer t;
    for (int i = 0; i < 200; ++i) {
        t.start();
        effects->load(i % 2 ? clip : constantClip(100, 5));
        effects->stop();
        effects->play(false);
        tick->load(clip);
        tick->play(true);
        effects->stop();
        longest = std::max(longest, t.elapsed());
    }
    effects->close();
    return longest;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Call>)
Q_DECLARE_METATYPE(std::vector<Run>)

class PipeWireOutputTest : public QObject {
    Q_OBJECT

private slots:
    // Each call takes effect kDelayNs after it, to the frame, wherever the buffers
    // begin; the voices' rules hold on that timeline.
    void callsTakeEffectAtTheirTimePlusTheDelay_data()
    {
        QTest::addColumn<std::vector<Call>>("calls");
        QTest::addColumn<std::vector<Run>>("runs");
        using C = Call;
        const int64_t whole = 4410;
        QTest::newRow("a play at the first buffer") << std::vector<C>{{0, 0, C::LoadA}, {0, 0, C::Play}}
                                                    << std::vector<Run>{{at(0), 1, whole}};
        QTest::newRow("a play between buffer boundaries")
            << std::vector<C>{{0, 0, C::LoadA}, {13.37, 0, C::Play}} << std::vector<Run>{{at(13.37), 1, whole}};
        QTest::newRow("a play just after a buffer was rendered")
            << std::vector<C>{{0, 0, C::LoadA}, {frameNs(3 * kBufferFrames) / 1e6 - 3.99, 0, C::Play}}
            << std::vector<Run>{{at(frameNs(3 * kBufferFrames) / 1e6 - 3.99), 1, whole}};
        QTest::newRow("a stop, then a play resumes where it stopped")
            << std::vector<C>{{0, 0, C::LoadA}, {2, 0, C::Play}, {22, 0, C::Stop}, {50, 0, C::Play}}
            << std::vector<Run>{{at(2), 1, at(22) - at(2)}, {at(50), 1 + static_cast<int>(at(22) - at(2)), whole - (at(22) - at(2))}};
        QTest::newRow("a play while playing plays on")
            << std::vector<C>{{0, 0, C::LoadA}, {1, 0, C::Play}, {30, 0, C::Play}, {31, 0, C::PlayRewind}}
            << std::vector<Run>{{at(1), 1, whole}};
        QTest::newRow("at the end a play stays silent")
            << std::vector<C>{{0, 0, C::LoadA}, {1, 0, C::Play}, {150, 0, C::Play}}
            << std::vector<Run>{{at(1), 1, whole}};
        QTest::newRow("at the end a rewinding play starts again")
            << std::vector<C>{{0, 0, C::LoadA}, {1, 0, C::PlayRewind}, {150, 0, C::PlayRewind}}
            << std::vector<Run>{{at(1), 1, whole}, {at(150), 1, whole}};
        QTest::newRow("a load ends the sound and waits for a play")
            << std::vector<C>{{0, 0, C::LoadA}, {1, 0, C::Play}, {20, 0, C::LoadB}}
            << std::vector<Run>{{at(1), 1, at(20) - at(1)}};
        QTest::newRow("a sound replaced by the next follows without a gap")
            << std::vector<C>{{0, 0, C::LoadA}, {1, 0, C::Play}, {20, 0, C::LoadB}, {20, 0, C::Stop}, {20, 0, C::Play}}
            << std::vector<Run>{{at(1), 1, at(20) - at(1)}, {at(20), -1, whole}};
        QTest::newRow("a close silences")
            << std::vector<C>{{0, 0, C::LoadA}, {1, 0, C::Play}, {20, 0, C::Close}, {40, 0, C::Play}}
            << std::vector<Run>{{at(1), 1, at(20) - at(1)}};
        QTest::newRow("calls within one buffer: only the last is heard, from the first one's time")
            << std::vector<C>{{0, 0, C::LoadA}, {1, 0, C::Play}, {30, 0, C::Stop}, {30.5, 0, C::LoadB}, {31, 0, C::Play}}
            << std::vector<Run>{{at(1), 1, at(30) - at(1)}, {at(31), -1, whole}};
        QTest::newRow("two voices add up")
            << std::vector<C>{{0, 0, C::LoadA}, {0, 1, C::LoadA}, {0, 0, C::Play}, {0, 1, C::Play}}
            << std::vector<Run>{{at(0), 1, whole}, {at(0), 1, whole}};
    }

    void callsTakeEffectAtTheirTimePlusTheDelay()
    {
        QFETCH(std::vector<Call>, calls);
        QFETCH(std::vector<Run>, runs);
        const int64_t total = 44100 / 2;
        const auto got = renderTimeline(calls, total);
        std::vector<int> want(static_cast<size_t>(total), 0);
        for (const Run& r : runs) {
            const auto one = expectedTimeline({r}, total);
            for (size_t i = 0; i < want.size(); ++i)
                want[i] += one[i];
        }
        QVERIFY2(got == want, qPrintable(firstDifference(got, want)));
    }

    // A play whose time has passed when the stream first renders it (waking from
    // sleep, or a server that was late) starts at once and whole when a little
    // late, and where it would be by now when much later.
    void aLatePlayStartsWholeOrInTime_data()
    {
        QTest::addColumn<double>("resumeMs");
        QTest::addColumn<bool>("whole");
        QTest::newRow("30 ms late") << 30.0 << true;
        QTest::newRow("90 ms late") << 90.0 << true;
        QTest::newRow("300 ms late") << 300.0 << false;
    }

    void aLatePlayStartsWholeOrInTime()
    {
        QFETCH(double, resumeMs);
        QFETCH(bool, whole);
        const int64_t clipFrames = 44100;
        const std::vector<Call> calls{{0, 0, Call::LoadA}, {0, 0, Call::Play}};
        // Nothing is rendered from the play until its sound is `resumeMs` late.
        const double pauseEndMs = resumeMs + 10 - 4;
        const auto got = renderTimeline(calls, 44100, static_cast<int>(clipFrames), {{0, pauseEndMs}});
        int64_t resumeFrame = 0;
        while (frameNs(resumeFrame) - msNs(4) < msNs(pauseEndMs))
            resumeFrame += kBufferFrames;
        QCOMPARE(got[static_cast<size_t>(resumeFrame - 1)], 0);
        const int first = got[static_cast<size_t>(resumeFrame)];
        if (whole) {
            QCOMPARE(first, 1);
        } else {
            // In time: the frame that would be heard there, had it started on time.
            QCOMPARE(first, static_cast<int>(resumeFrame - at(0)) + 1);
        }
        QCOMPARE(got[static_cast<size_t>(resumeFrame + 100)], first + 100);
    }

    void theMixIsClippedToSixteenBits()
    {
        int64_t clock = 0;
        app::ScheduledMixer mixer(kDelayNs, [&clock] { return clock; });
        auto v1 = mixer.createVoice();
        auto v2 = mixer.createVoice();
        auto v3 = mixer.createVoice();
        v1->load(constantClip(4410, 30000));
        v2->load(constantClip(4410, 30000));
        v3->load(constantClip(4410, -30000));
        v1->play(false);
        v2->play(false);
        std::vector<int16_t> out(2 * 1000);
        mixer.render(out.data(), 1000, kDelayNs);
        QCOMPARE(out[0], int16_t{32767});
        v3->play(false);
        v1->stop();
        v2->stop();
        mixer.render(out.data(), 1000, kDelayNs + frameNs(1000));
        QCOMPARE(out[0], int16_t{-30000});
    }

    void voicesPastTheLimitAreSilent()
    {
        int64_t clock = 0;
        app::ScheduledMixer mixer(kDelayNs, [&clock] { return clock; });
        std::vector<std::unique_ptr<platform::AudioVoice>> voices;
        for (int i = 0; i <= app::ScheduledMixer::kMaxVoices; ++i)
            voices.push_back(mixer.createVoice());
        voices.back()->load(constantClip(4410, 100));
        voices.back()->play(false);
        std::vector<int16_t> out(2 * 1000, 7);
        QVERIFY(!mixer.render(out.data(), 1000, kDelayNs));
        QCOMPARE(std::count(out.begin(), out.end(), 0), 2000);
        // A freed voice's place is taken by the next one.
        voices.erase(voices.begin());
        auto again = mixer.createVoice();
        again->load(constantClip(4410, 100));
        again->play(false);
        mixer.render(out.data(), 1000, kDelayNs);
        QCOMPARE(out[0], int16_t{100});
    }

    // The stream may sleep only after a quiet spell with nothing playing and every
    // call picked up; the first play after it wakes the stream, once.
    void sleepsOnlyWhenQuietAndWakesOnThePlay()
    {
        int64_t clock = 0;
        int wakes = 0;
        app::ScheduledMixer mixer(kDelayNs, [&clock] { return clock; }, [&wakes] { ++wakes; });
        const int64_t quiet = msNs(100);
        auto voice = mixer.createVoice();
        voice->load(rampClip(4410, 1));   // 100 ms
        std::vector<int16_t> out(2 * kBufferFrames);
        voice->play(false);                // heard from 10 to 110 ms
        QVERIFY(!mixer.trySleep(quiet));   // just played
        QVERIFY(mixer.render(out.data(), kBufferFrames, msNs(30)));
        clock = msNs(105);
        QVERIFY(!mixer.trySleep(quiet));   // still heard
        clock = msNs(111);
        QVERIFY(mixer.trySleep(quiet));
        QCOMPARE(wakes, 0);
        voice->play(false);   // at the end: nothing to play, nothing to wake
        QCOMPARE(wakes, 0);
        voice->play(true);
        voice->stop();
        voice->play(true);
        QCOMPARE(wakes, 1);
        clock = msNs(400);
        QVERIFY(!mixer.trySleep(quiet));   // the last calls were never picked up
        mixer.render(out.data(), kBufferFrames, msNs(400));
        QVERIFY(mixer.trySleep(quiet));
    }

    // The rendering thread against voice calls from another: every sample rendered
    // comes from a clip that was loaded (freed clips, torn reads or races would show
    // as other values, or to the sanitizers).
    void renderingRunsAgainstVoiceCalls()
    {
        app::ScheduledMixer mixer(msNs(2), [] {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
        });
        auto voice = mixer.createVoice();
        std::atomic<bool> done{false};
        std::atomic<int> foreign{0};
        std::atomic<int64_t> heard{0};
        std::thread renderer([&] {
            std::vector<int16_t> out(2 * kBufferFrames);
            timespec ts{};
            while (!done) {
                clock_gettime(CLOCK_MONOTONIC, &ts);
                mixer.render(out.data(), kBufferFrames, int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec);
                for (size_t i = 0; i < out.size(); i += 2) {
                    const int v = std::abs(out[i]);
                    if (v > 200 || out[i] != out[i + 1])
                        ++foreign;
                    heard += v != 0;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        QElapsedTimer t;
        t.start();
        for (int i = 0; t.elapsed() < 1500; ++i) {
            voice->load(rampClip(200, i % 2 ? 1 : -1));   // a new clip each time: the old one is freed
            voice->play(i % 3 == 0);
            std::this_thread::sleep_for(std::chrono::microseconds(i % 7 * 300));
            if (i % 5 == 0)
                voice->stop();
        }
        done = true;
        renderer.join();
        QCOMPARE(foreign.load(), 0);
        QVERIFY(heard > 0);
    }

    void withNoServerEverythingReturnsAndNothingPlays()
    {
        qputenv("PIPEWIRE_REMOTE", "/nonexistent/dunaclivo-test/pipewire-0");
        QElapsedTimer lifetime;
        lifetime.start();
        {
            app::PipeWireOutput output;
            QVERIFY(!output.reachable());
            QVERIFY(driveVoices(output) < 100);
            QTest::qWait(100);
            QVERIFY(!output.ready());
        }
        QVERIFY(lifetime.elapsed() < 5000);
    }

    void aServerThatNeverAnswersHoldsUpNothing()
    {
        const SilentServerSocket server("dunaclivo-pw-hung");
        QVERIFY(server.listening());
        qputenv("PIPEWIRE_REMOTE", server.path().c_str());

        QElapsedTimer lifetime;
        lifetime.start();
        {
            app::PipeWireOutput output;
            QVERIFY(output.reachable());   // the connection itself was taken
            QTest::qWait(200);
            QVERIFY(driveVoices(output) < 100);
            QVERIFY(!output.ready());
        }
        QVERIFY(lifetime.elapsed() < 5000);
    }
};

QTEST_GUILESS_MAIN(PipeWireOutputTest)
#include "pipewire_output_test.moc"
