#include "platform/sound.h"

#include "platform/errors.h"

#include <sndfile.h>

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

std::shared_ptr<const PcmClip> loadSoundFile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        const char* text = sf_strerror(nullptr);
        throw PlatformError(text && *text ? text : kUnknownErrorCode);
    }
    auto clip = std::make_shared<PcmClip>();
    clip->source = path;
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    if (info.frames > 0 && info.channels > 0) {
        clip->samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        const sf_count_t got = sf_readf_short(file, clip->samples.data(), info.frames);
        clip->samples.resize(static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(info.channels));
    }
    sf_close(file);
    return clip;
}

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
    auto clip = loadSoundFile(FileName);
    voice_->load(std::move(clip));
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
