#pragma once
// Sound channels: a file name, open / play / stop, and AutoRewind, with the rules
// the game relies on. Decoding is done here (libsndfile, whose error texts are the
// sound system's texts); the samples go to an AudioVoice. AudioMixer implements the
// voices' rules over one mixed stream, which the application hands to the sound
// server off the UI thread; tests drive it directly or use fakes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A decoded sound: interleaved signed 16-bit samples.
struct PcmClip {
    std::string source;   // the file it came from
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// One voice of the audio output. Every call returns at once.
class AudioVoice {
public:
    virtual ~AudioVoice() = default;
    // Ends the current sound and takes a new one, positioned at its start.
    virtual void load(std::shared_ptr<const PcmClip> clip) = 0;
    // Starts playing from the current position. A sound still playing plays on.
    // At the end of the sound: starts again from the beginning when rewindAtEnd,
    // otherwise nothing is heard.
    virtual void play(bool rewindAtEnd) = 0;
    // Stops playing; the position stays where it was.
    virtual void stop() = 0;
    // Ends the sound and drops it.
    virtual void close() = 0;
};

// Where a play on a voice that is not playing starts: at `position`, or at the
// beginning again when it stands at the end and `rewindAtEnd`; -1 when there is
// nothing left to play. Every output's voices apply the play rule through this.
constexpr int64_t playStartFrame(int64_t position, int64_t frames, bool rewindAtEnd)
{
    if (position >= frames && rewindAtEnd)
        position = 0;
    return position < frames ? position : -1;
}

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual std::unique_ptr<AudioVoice> createVoice() = 0;
};

// An output where nothing is heard: every call accepted, nothing reported.
class SilentAudioOutput final : public AudioOutput {
public:
    std::unique_ptr<AudioVoice> createVoice() override;
};

// The format the mixer produces and every clip is converted to when it is loaded.
inline constexpr int kMixSampleRate = 44100;
inline constexpr int kMixChannels = 2;

// Converts a decoded clip to the mix format (interleaved stereo int16 at
// kMixSampleRate): mono goes to both sides, channels past the second are dropped,
// and the rate is converted by linear interpolation. A clip already in the mix
// format comes back unchanged.
std::vector<int16_t> convertToMixFormat(const PcmClip& clip);

// An output whose voices are summed into one stream that a sound device pulls with
// mix(). Copies share one mixer. A voice's position moves on only as the stream is
// pulled. Voice calls and mix() may come from different threads; each holds one
// lock briefly, and a voice call never waits for anything else.
class AudioMixer final : public AudioOutput {
public:
    AudioMixer();

    std::unique_ptr<AudioVoice> createVoice() override;

    // Writes `frames` frames of interleaved mix-format samples: the sum of every
    // playing voice, clipped to 16 bits, silence where none plays. The voices that
    // play move on by as many frames; a voice that reaches the end of its sound stops
    // there.
    void mix(int16_t* out, int64_t frames);
    // True while some voice plays.
    bool playing() const;
    // Called whenever a voice starts to play, on the thread that started it, after the
    // mixer's lock is released (the output uses it to wake a sleeping device). May be
    // set or cleared from any thread while voices play.
    void setStartListener(std::function<void()> listener);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// The largest sound file and the longest sound an open accepts: far beyond any
// effect, small enough that a hostile file costs bounded time and memory.
inline constexpr uint64_t kMaxSoundFileBytes = uint64_t{64} << 20;
inline constexpr int kMaxSoundSeconds = 300;
// Below this a "sound" is a few samples stretched over minutes: converting it to the
// mix rate would cost the UI thread far more than the file suggests.
inline constexpr int kMinSampleRate = 4000;

// Reads a sound file into 16-bit PCM. Only regular files up to kMaxSoundFileBytes
// with a WAV container reach the decoder, and a sound longer than kMaxSoundSeconds or
// slower than kMinSampleRate is refused. Throws PlatformError with the decoder's own text where it has one
// ("Unknown error code" where it has none), or a sentence naming the file.
std::shared_ptr<const PcmClip> loadSoundFile(const std::string& path);

// As loadSoundFile, but a file opened before and unchanged on disk since (same
// size, modification time and identity) gives back the same clip without decoding
// it again. Every call still looks at the file: one removed or broken meanwhile fails.
std::shared_ptr<const PcmClip> openSoundFile(const std::string& path);

class SoundChannel {
public:
    SoundChannel(AudioOutput& output, bool autoRewind);

    std::string FileName;   // stores the path, nothing more
    bool AutoRewind;

    // Closes the open device (ending its sound), then opens FileName. On failure
    // throws the sound system's text and the channel stays closed.
    void Open();
    // Starts playback and returns at once; "No MCI device open" when not open.
    void Play();
    // Stops playback; "No MCI device open" when not open.
    void Stop();

    bool isOpen() const { return open_; }
    // The file that was last opened successfully (empty when closed).
    const std::string& openedFile() const { return opened_; }

private:
    std::unique_ptr<AudioVoice> voice_;
    bool open_ = false;
    std::string opened_;
};

} // namespace platform
