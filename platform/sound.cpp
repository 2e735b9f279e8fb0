/*
 * Implements the silent output and the two pieces every voice builds on. Playhead tracks the
 * position by clock arithmetic: load resets it, play starts where playStartFrame allows, stop
 * keeps the frame reached, and playing() ends a play that has passed the end. SoundChannel loads
 * decoded clips into one voice, and Play and Stop require a successful Open first.
 */
#include "platform/sound.h"

#include "platform/errors.h"

namespace platform {

namespace {

class SilentVoice final : public AudioVoice {
public:
    void load(std::shared_ptr<const PcmClip>) override {}
    void play(bool) override {}
    void stop() override {}
    void close() override {}
};

} // namespace

std::unique_ptr<AudioVoice> SilentAudioOutput::createVoice() { return std::make_unique<SilentVoice>(); }

void Playhead::load(int64_t frames, int rate)
{
    frames_ = frames;
    rate_ = rate;
    playing_ = false;
    position_ = 0;
}

bool Playhead::play(bool rewindAtEnd, int64_t nowUs)
{
    // Checking playing() first ends a finished play and moves position_ to frames_, so a rewind
    // can apply.
    if (playing(nowUs))
        return false;
    const int64_t from = playStartFrame(position_, frames_, rewindAtEnd);
    if (from < 0)
        return false;
    position_ = from;
    startFrame_ = from;
    startedUs_ = nowUs;
    playing_ = true;
    return true;
}

void Playhead::stop(int64_t nowUs)
{
    if (playing(nowUs))
        position_ = frameAt(nowUs);
    playing_ = false;
}

bool Playhead::playing(int64_t nowUs)
{
    if (playing_ && frameAt(nowUs) >= frames_) {
        playing_ = false;
        position_ = frames_;
    }
    return playing_;
}

int64_t Playhead::frameAt(int64_t nowUs) const
{
    if (!playing_)
        return position_;
    // Multiplying before dividing keeps sub-second precision: 500000 µs at 44100 Hz from frame 0
    // gives frame 22050.
    const int64_t played = startFrame_ + (nowUs - startedUs_) * rate_ / 1000000;
    return played < frames_ ? played : frames_;
}

SoundChannel::SoundChannel(AudioOutput& output, bool autoRewind)
    : AutoRewind(autoRewind), voice_(output.createVoice())
{
}

void SoundChannel::Open()
{
    // Closing first means a failing openSoundFile leaves the channel closed, with opened_ empty.
    if (open_) {
        voice_->close();
        open_ = false;
        opened_.clear();
    }
    auto clip = openSoundFile(FileName);
    try {
        voice_->load(std::move(clip));
    } catch (const std::bad_alloc&) {
        throw PlatformError("Cannot open the sound file " + FileName + ": there is not enough memory");
    }
    open_ = true;
    opened_ = FileName;
}

void SoundChannel::Play()
{
    if (!open_)
        throw PlatformError(kNoDeviceOpen);
    voice_->play(AutoRewind);
}

void SoundChannel::Stop()
{
    if (!open_)
        throw PlatformError(kNoDeviceOpen);
    voice_->stop();
}

} // namespace platform
