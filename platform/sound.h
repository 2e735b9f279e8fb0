#pragma once
// Sound channels: a file name, open / play / stop, and AutoRewind, with the rules the
// game relies on. A channel opens its file through platform/sound_file.h and hands the
// decoded clip to an AudioVoice of the front end's audio output (platform/audio_mixer.h
// implements the voices over one mixed stream); tests use fakes.

#include "platform/sound_file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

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

// Where a voice that plays by a clock stands: a play starts where playStartFrame says
// and runs at the sound's rate from the moment it started; a stop leaves the position
// where the play had got to by then; a play that has reached the end is over. An output
// that hands its sound to a server or a browser keeps one per voice and only starts or
// stops the buffer at the frame it gives. Times in microseconds on any one clock.
class Playhead {
public:
    // A new sound of `frames` frames at `rate` frames a second, stopped at its start.
    void load(int64_t frames, int rate);
    // A play at `nowUs`: false when one is still playing (it plays on) or nothing is
    // left to play; true when a play starts, from startFrame().
    bool play(bool rewindAtEnd, int64_t nowUs);
    void stop(int64_t nowUs);
    // Whether a play is running at `nowUs` (one that has reached the end is over).
    bool playing(int64_t nowUs);
    // The frame playing at `nowUs` (where the sound stands when not playing), at most frames().
    int64_t frameAt(int64_t nowUs) const;
    int64_t startFrame() const { return startFrame_; }
    // Whether a play was running when last looked at (no clock read).
    bool running() const { return playing_; }
    int64_t frames() const { return frames_; }

private:
    int64_t frames_ = 0;
    int rate_ = 0;
    bool playing_ = false;
    int64_t position_ = 0;     // while not playing
    int64_t startFrame_ = 0;   // of the running play
    int64_t startedUs_ = 0;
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
