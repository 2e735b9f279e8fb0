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

SoundChannel::SoundChannel(AudioOutput& output, bool autoRewind)
    : AutoRewind(autoRewind), voice_(output.createVoice())
{
}

void SoundChannel::Open()
{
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
