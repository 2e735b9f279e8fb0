// Sound channels: decoding, the open / play / stop rules and their error texts, the
// mixer's voices, and the committed sound files.

#include "platform/errors.h"
#include "platform/audio_mixer.h"
#include "platform/sound.h"
#include "support/platform_values.h"
#include "support/wav_fixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

using platform::AudioMixer;
using platform::PcmClip;
using platform::PlatformError;
using platform::SoundChannel;
using testsupport::TempDir;
using testsupport::WavContent;
using testsupport::writeBytes;
using testsupport::writeWav;

// The text a call throws as PlatformError, or "" when it throws nothing.
template <typename Fn>
std::string errorOf(Fn&& fn)
{
    try {
        fn();
    } catch (const PlatformError& e) {
        return e.what();
    }
    return {};
}

// --- fakes ------------------------------------------------------------------

struct CallLog {
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<const PcmClip>> loaded;
};

class RecordingVoice final : public platform::AudioVoice {
public:
    explicit RecordingVoice(CallLog& log) : log_(log) {}
    void load(std::shared_ptr<const PcmClip> clip) override
    {
        log_.calls.push_back("load " + clip->source);
        log_.loaded.push_back(std::move(clip));
    }
    void play(bool rewindAtEnd) override { log_.calls.push_back(rewindAtEnd ? "play rewind" : "play"); }
    void stop() override { log_.calls.push_back("stop"); }
    void close() override { log_.calls.push_back("close"); }

private:
    CallLog& log_;
};

class RecordingOutput final : public platform::AudioOutput {
public:
    std::unique_ptr<platform::AudioVoice> createVoice() override { return std::make_unique<RecordingVoice>(log); }
    CallLog log;
};

// Files for the channel tests: a good tone, a second good tone, and broken files.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        WavContent tone;
        tone.samples = {1000, 2000, 3000, 4000};
        good = writeWav(dir.file("GOOD.WAV"), tone);
        tone.samples = {-5, -6};
        other = writeWav(dir.file("OTHER.WAV"), tone);
        text = writeBytes(dir.file("TEXT.WAV"), "this is not a sound, only words\n");
        missing = dir.file("MISSING.WAV");
    }

    TempDir dir;
    std::string good, other, text, missing;
};

// --- decoding ---------------------------------------------------------------

TEST_F(SoundFiles, ValidPcmFilesDecodeToTheirSamples)
{
    // Multiples of 256 survive the 8-bit round trip exactly.
    const std::vector<int16_t> mono = {0, 256, -256, 16384, -16384, 32512, -32768};
    const std::vector<int16_t> stereo = {0, 512, -512, 1024, 32512, -32768};
    struct Case {
        const char* name;
        int bits, channels, rate;
        std::vector<int16_t> samples;
    } cases[] = {
        {"U8_MONO.WAV", 8, 1, 11025, mono},
        {"U8_STEREO.WAV", 8, 2, 22050, stereo},
        {"S16_MONO.WAV", 16, 1, 22050, mono},
        {"S16_STEREO.WAV", 16, 2, 44100, stereo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavContent wav;
        wav.bitsPerSample = c.bits;
        wav.channels = c.channels;
        wav.sampleRate = c.rate;
        wav.samples = c.samples;
        const auto clip = platform::loadSoundFile(writeWav(dir.file(c.name), wav));
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_EQ(clip->samples, c.samples);
        EXPECT_EQ(clip->frames(), static_cast<int64_t>(c.samples.size()) / c.channels);
    }
}

TEST_F(SoundFiles, TruncatedDataYieldsWhatIsThere)
{
    // The header claims 1000 frames; only 3 follow. The file opens with those 3.
    WavContent wav;
    wav.samples = {7, 8, 9};
    wav.claimedDataBytes = 2000;
    const auto clip = platform::loadSoundFile(writeWav(dir.file("SHORT.WAV"), wav));
    EXPECT_EQ(clip->samples, wav.samples);
}

TEST_F(SoundFiles, EmptyButValidWavOpensWithNoFrames)
{
    const std::string empty = writeWav(dir.file("SILENT.WAV"), WavContent{});
    const auto clip = platform::loadSoundFile(empty);
    EXPECT_EQ(clip->frames(), 0);

    RecordingOutput out;
    SoundChannel channel(out, true);
    channel.FileName = empty;
    channel.Open();
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(errorOf([&] { channel.Play(); }), "");
}

// Every file that cannot be opened fails with libsndfile's own text for that file.
TEST_F(SoundFiles, FailedOpenThrowsTheDecodersText)
{
    WavContent wav;
    wav.samples = {1, 2, 3, 4};
    const std::string whole = writeWav(dir.file("WHOLE.WAV"), wav);
    std::string cut(44, '\0');
    {
        std::ifstream in(whole, std::ios::binary);
        in.read(cut.data(), 24);   // stops inside the format chunk
        cut.resize(24);
    }
    struct Case {
        const char* what;
        std::string path;
        const char* checkedText;   // what libsndfile 1.2 says, checked by hand
    } cases[] = {
        {"missing file", missing, testsupport::missingFileText()},
        {"empty file", writeBytes(dir.file("EMPTY.WAV"), ""), "Format not recognised."},
        {"text renamed .wav", text, "Format not recognised."},
        {"header cut short", writeBytes(dir.file("CUT.WAV"), cut), nullptr},
        {"a folder", dir.path().string(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = testsupport::sndfileOpenError(c.path);
        ASSERT_FALSE(expected.empty()) << "libsndfile opened it";
        if (c.checkedText) {
            EXPECT_EQ(expected, c.checkedText);
        }

        EXPECT_EQ(errorOf([&] { platform::loadSoundFile(c.path); }), expected);

        RecordingOutput out;
        SoundChannel channel(out, false);
        channel.FileName = c.path;
        EXPECT_EQ(errorOf([&] { channel.Open(); }), expected);
        EXPECT_FALSE(channel.isOpen());
        EXPECT_EQ(channel.openedFile(), "");
        EXPECT_EQ(errorOf([&] { channel.Play(); }), platform::kNoDeviceOpen);
        EXPECT_EQ(errorOf([&] { channel.Stop(); }), platform::kNoDeviceOpen);
        EXPECT_TRUE(out.log.calls.empty());
    }
}

// Files that are not what they claim: each fails at its open, at once, with a text
// that names the file, and takes no more memory than the file holds.
TEST_F(SoundFiles, HostileFilesFailAtOnceWithAClearText)
{
    WavContent slow;   // 100 KB of samples said to play at one per second
    slow.sampleRate = 1;
    slow.samples.assign(50000, 100);
    const std::string oneHertz = writeWav(dir.file("SLOW.WAV"), slow);

    WavContent crawl;   // a short file at 2 Hz: within the length limit, yet minutes at the mix rate
    crawl.sampleRate = 2;
    crawl.samples.assign(500, 100);
    const std::string twoHertz = writeWav(dir.file("CRAWL.WAV"), crawl);

    WavContent long8;   // just over five minutes at the lowest rate accepted (1.2 MB)
    long8.sampleRate = platform::kMinSampleRate;
    long8.bitsPerSample = 8;
    long8.samples.assign(static_cast<size_t>(platform::kMaxSoundSeconds) * platform::kMinSampleRate + 8192, 256);
    const std::string tooLong = writeWav(dir.file("LONG.WAV"), long8);

    const std::string huge = dir.file("HUGE.WAV");
    writeBytes(huge, "");
    std::filesystem::resize_file(huge, platform::kMaxSoundFileBytes + 1);   // sparse

    struct Case {
        std::string path;
        std::string why;
    };
    std::vector<Case> cases{
        {oneHertz, "its sample rate of 1 Hz is below 4000 Hz"},
        {twoHertz, "its sample rate of 2 Hz is below 4000 Hz"},
        {tooLong, "it lasts longer than 5 minutes"},
        {huge, "it is larger than 64 MB"},
    };
    if constexpr (testsupport::kHasFifos) {
        const std::string fifo = dir.file("FIFO.WAV");
        ASSERT_EQ(testsupport::makeFifo(fifo), 0);
        cases.push_back({fifo, "it is not a regular file"});   // would block a plain open for ever
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingOutput out;
        SoundChannel channel(out, false);
        channel.FileName = c.path;
        EXPECT_EQ(errorOf([&] { channel.Open(); }), "Cannot open the sound file " + c.path + ": " + c.why);
        EXPECT_FALSE(channel.isOpen());
        EXPECT_TRUE(out.log.calls.empty());
    }
}

TEST_F(SoundFiles, OnlyWavContainersReachTheDecoder)
{
    // An Ogg page header (the decoder library leaks on some broken Ogg files), and a
    // file that is RIFF but not WAVE.
    const std::string ogg = writeBytes(dir.file("OGG.WAV"), std::string("OggS\0\2", 6) + std::string(60, '\x01'));
    const std::string avi = writeBytes(dir.file("AVI.WAV"), std::string("RIFF\x24\0\0\0AVI LIST", 16) + std::string(40, '\0'));
    for (const std::string& path : {ogg, avi}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(errorOf([&] { platform::loadSoundFile(path); }), "Format not recognised.");
    }
}

TEST_F(SoundFiles, AHeaderClaimingMoreReservesOnlyWhatTheFileHolds)
{
    WavContent wav;
    wav.channels = 8;
    wav.samples.assign(8 * 20, 300);
    wav.claimedDataBytes = ((int64_t{1} << 26) - 1) * 8 * 2;   // 1 GiB of frames claimed
    const std::string path = writeWav(dir.file("LIAR.WAV"), wav);
    const auto clip = platform::loadSoundFile(path);
    EXPECT_EQ(clip->samples, wav.samples);
    EXPECT_LE(clip->samples.capacity() * sizeof(int16_t), 2 * std::filesystem::file_size(path));
}

TEST_F(SoundFiles, AnAllocationFailureReadsAsASentence)
{
    class StarvedVoice final : public platform::AudioVoice {
    public:
        void load(std::shared_ptr<const PcmClip>) override { throw std::bad_alloc(); }
        void play(bool) override {}
        void stop() override {}
        void close() override {}
    };
    class StarvedOutput final : public platform::AudioOutput {
    public:
        std::unique_ptr<platform::AudioVoice> createVoice() override { return std::make_unique<StarvedVoice>(); }
    } out;
    SoundChannel channel(out, false);
    channel.FileName = good;
    EXPECT_EQ(errorOf([&] { channel.Open(); }), "Cannot open the sound file " + good + ": there is not enough memory");
    EXPECT_FALSE(channel.isOpen());
}

// A file opened again unchanged gives the same decoded sound; a changed one is read
// again; a removed one fails as any missing file does.
TEST_F(SoundFiles, ReopeningReusesTheSoundOnlyWhileTheFileIsUnchanged)
{
    RecordingOutput out;
    SoundChannel channel(out, false);
    channel.FileName = good;
    channel.Open();
    channel.Open();
    ASSERT_EQ(out.log.loaded.size(), 2u);
    EXPECT_EQ(out.log.loaded[0], out.log.loaded[1]) << "decoded again though unchanged";

    // Same size, new samples, a later modification time.
    WavContent changed;
    changed.samples = {-1, -2, -3, -4};
    writeWav(good, changed);
    std::filesystem::last_write_time(good, std::filesystem::last_write_time(good) + std::chrono::seconds(2));
    channel.Open();
    ASSERT_EQ(out.log.loaded.size(), 3u);
    EXPECT_EQ(out.log.loaded[2]->samples, changed.samples);

    std::filesystem::remove(good);
    EXPECT_EQ(errorOf([&] { channel.Open(); }), testsupport::missingFileText());
    EXPECT_FALSE(channel.isOpen());
}

// --- channel rules ----------------------------------------------------------

TEST_F(SoundFiles, SettingFileNameOnlyStoresIt)
{
    RecordingOutput out;
    SoundChannel channel(out, false);
    channel.FileName = missing;
    EXPECT_EQ(channel.FileName, missing);
    EXPECT_FALSE(channel.isOpen());
    EXPECT_TRUE(out.log.calls.empty());
}

TEST_F(SoundFiles, PlayAndStopBeforeAnyOpenRaiseNoDeviceOpen)
{
    RecordingOutput out;
    SoundChannel channel(out, true);
    channel.FileName = good;   // named but not opened
    EXPECT_EQ(errorOf([&] { channel.Play(); }), "No MCI device open");
    EXPECT_EQ(errorOf([&] { channel.Stop(); }), "No MCI device open");
    EXPECT_TRUE(out.log.calls.empty());
}

TEST_F(SoundFiles, OpenLoadsTheFileAndReopenEndsTheOldSoundFirst)
{
    RecordingOutput out;
    SoundChannel channel(out, false);
    channel.FileName = good;
    channel.Open();
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(channel.openedFile(), good);
    ASSERT_EQ(out.log.loaded.size(), 1u);
    EXPECT_EQ(out.log.loaded[0]->samples, (std::vector<int16_t>{1000, 2000, 3000, 4000}));

    channel.Play();
    channel.FileName = other;
    channel.Open();
    EXPECT_EQ(out.log.calls, (std::vector<std::string>{"load " + good, "play", "close", "load " + other}));
    EXPECT_EQ(channel.openedFile(), other);
}

TEST_F(SoundFiles, FailedOpenAfterGoodOneEndsTheOldSoundAndLeavesTheChannelClosed)
{
    RecordingOutput out;
    SoundChannel channel(out, false);
    channel.FileName = good;
    channel.Open();
    channel.Play();

    channel.FileName = text;
    EXPECT_EQ(errorOf([&] { channel.Open(); }), testsupport::sndfileOpenError(text));
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(channel.openedFile(), "");
    EXPECT_EQ(out.log.calls, (std::vector<std::string>{"load " + good, "play", "close"}));
    EXPECT_EQ(errorOf([&] { channel.Play(); }), platform::kNoDeviceOpen);
    EXPECT_EQ(errorOf([&] { channel.Stop(); }), platform::kNoDeviceOpen);

    // A later good open works again, without a second close.
    channel.FileName = other;
    channel.Open();
    channel.Stop();
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(out.log.calls, (std::vector<std::string>{"load " + good, "play", "close", "load " + other, "stop"}));
}

TEST_F(SoundFiles, PlayPassesTheChannelsAutoRewindAsItIsThen)
{
    RecordingOutput out;
    SoundChannel effects(out, false);
    SoundChannel tick(out, true);
    effects.FileName = tick.FileName = good;
    effects.Open();
    tick.Open();
    out.log.calls.clear();
    effects.Play();
    tick.Play();
    effects.AutoRewind = true;
    effects.Play();
    EXPECT_EQ(out.log.calls, (std::vector<std::string>{"play", "play rewind", "play rewind"}));
}

// --- mixer: the voices' rules on the stream a sound device pulls ------------

// A clip already in the mix format, so that the mix shows its samples unchanged.
std::shared_ptr<const PcmClip> mixClip(std::initializer_list<int16_t> leftSamples)
{
    auto clip = std::make_shared<PcmClip>();
    clip->source = "clip";
    clip->sampleRate = platform::kMixSampleRate;
    clip->channels = platform::kMixChannels;
    for (int16_t s : leftSamples) {
        clip->samples.push_back(s);
        clip->samples.push_back(static_cast<int16_t>(-s));
    }
    return clip;
}

// The left side of `frames` pulled frames.
std::vector<int16_t> pull(AudioMixer& mixer, int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * platform::kMixChannels, 12345);
    mixer.mix(out.data(), frames);
    std::vector<int16_t> left;
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(out[static_cast<size_t>(i) * 2 + 1], static_cast<int16_t>(-out[static_cast<size_t>(i) * 2]));
        left.push_back(out[static_cast<size_t>(i) * 2]);
    }
    return left;
}

using Samples = std::vector<int16_t>;

TEST(AudioMixer, TwoVoicesSoundTogether)
{
    AudioMixer mixer;
    auto effect = mixer.createVoice();
    auto tick = mixer.createVoice();
    effect->load(mixClip({100, 200, 300, 400}));
    tick->load(mixClip({1, 2}));
    EXPECT_EQ(pull(mixer, 2), (Samples{0, 0})) << "loading alone plays nothing";
    effect->play(false);
    tick->play(true);
    EXPECT_EQ(pull(mixer, 5), (Samples{101, 202, 300, 400, 0}));
}

TEST(AudioMixer, SumIsClippedTo16Bits)
{
    AudioMixer mixer;
    auto a = mixer.createVoice();
    auto b = mixer.createVoice();
    a->load(mixClip({30000, -30000}));
    b->load(mixClip({30000, -30000}));
    a->play(false);
    b->play(false);
    Samples out(4);
    mixer.mix(out.data(), 2);
    EXPECT_EQ(out, (Samples{32767, -32768, -32768, 32767}));
}

TEST(AudioMixer, StopKeepsThePositionAndPlayGoesOnFromIt)
{
    AudioMixer mixer;
    auto voice = mixer.createVoice();
    voice->load(mixClip({1, 2, 3, 4, 5}));
    voice->play(false);
    EXPECT_EQ(pull(mixer, 2), (Samples{1, 2}));
    voice->stop();
    EXPECT_EQ(pull(mixer, 2), (Samples{0, 0}));
    voice->play(false);
    EXPECT_EQ(pull(mixer, 4), (Samples{3, 4, 5, 0}));
}

TEST(AudioMixer, PlayWhilePlayingPlaysOn)
{
    for (bool rewind : {false, true}) {
        SCOPED_TRACE(rewind ? "rewind" : "no rewind");
        AudioMixer mixer;
        auto voice = mixer.createVoice();
        voice->load(mixClip({1, 2, 3, 4}));
        voice->play(rewind);
        EXPECT_EQ(pull(mixer, 2), (Samples{1, 2}));
        voice->play(rewind);
        EXPECT_EQ(pull(mixer, 3), (Samples{3, 4, 0}));
    }
}

TEST(AudioMixer, PlayAtTheEndRewindsOnlyWithAutoRewind)
{
    AudioMixer mixer;
    auto voice = mixer.createVoice();
    voice->load(mixClip({1, 2}));
    voice->play(false);
    EXPECT_EQ(pull(mixer, 3), (Samples{1, 2, 0}));
    voice->play(false);
    EXPECT_EQ(pull(mixer, 2), (Samples{0, 0})) << "without rewind the end stays the end";
    voice->play(true);
    EXPECT_EQ(pull(mixer, 3), (Samples{1, 2, 0}));
}

TEST(AudioMixer, LoadAndCloseEndTheSound)
{
    AudioMixer mixer;
    auto voice = mixer.createVoice();
    voice->load(mixClip({1, 2, 3}));
    voice->play(false);
    EXPECT_EQ(pull(mixer, 1), (Samples{1}));
    voice->load(mixClip({7, 8}));
    EXPECT_EQ(pull(mixer, 1), (Samples{0})) << "a newly loaded sound waits for play";
    voice->play(false);
    EXPECT_EQ(pull(mixer, 1), (Samples{7}));
    voice->close();
    EXPECT_EQ(pull(mixer, 1), (Samples{0}));
    voice->play(true);   // nothing loaded: nothing to hear
    EXPECT_EQ(pull(mixer, 1), (Samples{0}));
}

TEST(AudioMixer, EmptyClipPlaysSilence)
{
    AudioMixer mixer;
    auto voice = mixer.createVoice();
    auto empty = std::make_shared<PcmClip>();
    empty->sampleRate = 22050;
    empty->channels = 1;
    voice->load(empty);
    voice->play(true);
    EXPECT_EQ(pull(mixer, 2), (Samples{0, 0}));
}

TEST(AudioMixer, DestroyedVoiceLeavesTheMix)
{
    AudioMixer mixer;
    auto voice = mixer.createVoice();
    voice->load(mixClip({5, 5, 5}));
    voice->play(false);
    voice.reset();
    EXPECT_EQ(pull(mixer, 1), (Samples{0}));
}

TEST(AudioMixer, ChannelOnMixerFollowsTheGamesPattern)
{
    // The effect channel reopened before each play starts its sound from the top;
    // the tick channel, opened once, rewinds at each play after it has finished.
    TempDir dir;
    WavContent wav;
    wav.sampleRate = platform::kMixSampleRate;
    wav.channels = platform::kMixChannels;
    wav.samples = {10, -10, 20, -20};
    const std::string file = writeWav(dir.file("T.WAV"), wav);
    AudioMixer mixer;
    SoundChannel tick(mixer, true);
    SoundChannel effect(mixer, false);
    tick.FileName = effect.FileName = file;
    tick.Open();
    tick.Play();
    EXPECT_EQ(pull(mixer, 3), (Samples{10, 20, 0}));
    tick.Play();
    EXPECT_EQ(pull(mixer, 1), (Samples{10}));
    effect.Open();
    effect.Play();
    EXPECT_EQ(pull(mixer, 2), (Samples{30, 20}));
    effect.Play();   // at the end, no rewind: nothing
    EXPECT_EQ(pull(mixer, 1), (Samples{0}));
}

TEST(ConvertToMixFormat, MonoAtHalfRateDoublesFramesAndSides)
{
    PcmClip clip;
    clip.sampleRate = platform::kMixSampleRate / 2;
    clip.channels = 1;
    clip.samples = {0, 100, 200};
    const auto out = platform::convertToMixFormat(clip);
    // Frames at input positions 0, 0.5, 1, 1.5, 2, 2.5 (the last one holds).
    EXPECT_EQ(out, (Samples{0, 0, 50, 50, 100, 100, 150, 150, 200, 200, 200, 200}));
}

TEST(ConvertToMixFormat, ExtraChannelsAreDroppedAndBadClipsAreEmpty)
{
    PcmClip quad;
    quad.sampleRate = platform::kMixSampleRate;
    quad.channels = 4;
    quad.samples = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(platform::convertToMixFormat(quad), (Samples{1, 2, 5, 6}));

    PcmClip noRate = quad;
    noRate.sampleRate = 0;
    EXPECT_TRUE(platform::convertToMixFormat(noRate).empty());
}

// --- the committed sound files ----------------------------------------------

TEST(SoundAssets, EachFileIsPlainPcmAndEndsBeforeItsTimer)
{
    const auto folder = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets" / "SOUND";
    struct Case {
        const char* name;
        int limitMs;   // the timer that waits for the sound
    } cases[] = {
        {"INIZIO.WAV", 4125}, {"SEMAFORO.WAV", 3600}, {"TEMPO.WAV", 350},  {"ERRORE.WAV", 2000},
        {"SERVIZ1.WAV", 1000}, {"SERVIZ2.WAV", 1000}, {"LIVELLO.WAV", 4500}, {"GAMEOVER.WAV", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        sf_close(file);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        const int sub = info.format & SF_FORMAT_SUBMASK;
        EXPECT_TRUE(sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_U8) << std::hex << sub;
        ASSERT_GT(info.samplerate, 0);
        EXPECT_GT(info.frames, 0);
        EXPECT_LT(info.frames * 1000 / info.samplerate, c.limitMs);
        // The channel opens it too.
        EXPECT_EQ(platform::loadSoundFile(path)->frames(), info.frames);
    }
}

} // namespace

namespace {

// A rewinding voice stopped part-way, or played again part-way, goes on from where it
// was; only a play that finds it at the end starts it over. The tick channel, stopped
// and played again mid-sound, does the same.
TEST(AudioMixer, AutoRewindRewindsOnlyAtTheEndOfTheSound)
{
    AudioMixer mixer;
    auto voice = mixer.createVoice();
    voice->load(mixClip({1, 2, 3, 4}));
    voice->play(true);
    EXPECT_EQ(pull(mixer, 1), (Samples{1}));
    voice->stop();
    EXPECT_EQ(pull(mixer, 1), (Samples{0}));
    voice->play(true);
    EXPECT_EQ(pull(mixer, 2), (Samples{2, 3})) << "stopped part-way: on from there";
    voice->play(true);
    EXPECT_EQ(pull(mixer, 2), (Samples{4, 0})) << "playing: on to the end";
    voice->play(true);
    EXPECT_EQ(pull(mixer, 2), (Samples{1, 2})) << "at the end: from the start";

    TempDir dir;
    WavContent wav;
    wav.sampleRate = platform::kMixSampleRate;
    wav.channels = platform::kMixChannels;
    wav.samples = {10, -10, 20, -20, 30, -30};
    AudioMixer channelMixer;
    SoundChannel tick(channelMixer, true);
    tick.FileName = writeWav(dir.file("T.WAV"), wav);
    tick.Open();
    tick.Play();
    EXPECT_EQ(pull(channelMixer, 1), (Samples{10}));
    tick.Stop();
    tick.Play();
    EXPECT_EQ(pull(channelMixer, 3), (Samples{20, 30, 0}));
    tick.Play();
    EXPECT_EQ(pull(channelMixer, 1), (Samples{10}));
}

// A voice that follows a clock: a 1000-frame sound at 1000 frames a second, so a frame
// is a millisecond. Each step: the time in ms, the call, and what it gives.
TEST(Playhead, PlaysStopsAndEndsByTheClock)
{
    const struct {
        int64_t ms;
        const char* call;   // "play", "play rewind", "stop", "frame"
        int64_t expected;   // play: 1 started, 0 not; stop: the frame it stands at; frame: frameAt
    } steps[] = {
        {0, "play", 1},            // from the start
        {250, "frame", 250},
        {300, "play", 0},          // still playing: plays on
        {400, "stop", 400},
        {900, "frame", 400},       // stopped: stays
        {1000, "play", 1},         // on from where it stopped
        {1000, "frame", 400},
        {1599, "frame", 999},
        {1600, "frame", 1000},     // the end: over
        {1700, "play", 0},         // nothing left without rewinding
        {1700, "play rewind", 1},  // from the start again
        {1800, "stop", 100},
        {1800, "play rewind", 1},  // not at the end: on from 100, not the start
        {1810, "frame", 110},
    };
    platform::Playhead head;
    head.load(1000, 1000);
    for (const auto& s : steps) {
        const std::string call = s.call;
        const int64_t us = s.ms * 1000;
        int64_t got = -1;
        if (call == "frame")
            got = head.frameAt(us);
        else if (call == "stop") {
            head.stop(us);
            got = head.frameAt(us);
        } else
            got = head.play(call == "play rewind", us) ? 1 : 0;
        EXPECT_EQ(got, s.expected) << s.ms << " ms: " << call;
    }
    head.load(500, 1000);
    EXPECT_EQ(head.frameAt(2000000), 0) << "a new sound stands at its start";
    EXPECT_FALSE(head.playing(2000000));
}

} // namespace

