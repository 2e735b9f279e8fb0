#pragma once
// Sound channels: a file name, open / play / stop, and AutoRewind, with the rules
// the game relies on. Decoding is done here (libsndfile, whose error texts are the
// sound system's texts); the samples go to an AudioVoice, which the application
// implements on the sound server off the UI thread and tests implement as fakes.

#include <cstdint>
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

// Reads a sound file into 16-bit PCM. Throws PlatformError with the decoder's own
// text, or "Unknown error code" where it has none.
std::shared_ptr<const PcmClip> loadSoundFile(const std::string& path);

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
