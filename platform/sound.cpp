#include "platform/sound.h"

#include "platform/errors.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <utility>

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
    if (info.channels > 0) {
        // Read in blocks until the data ends rather than trusting the frame count:
        // a file cut short yields what it holds.
        constexpr sf_count_t kBlockFrames = 8192;
        const size_t channels = static_cast<size_t>(info.channels);
        if (info.frames > 0 && info.frames < (sf_count_t{1} << 26))
            clip->samples.reserve(static_cast<size_t>(info.frames) * channels);
        std::vector<int16_t> block(static_cast<size_t>(kBlockFrames) * channels);
        for (;;) {
            const sf_count_t got = sf_readf_short(file, block.data(), kBlockFrames);
            if (got <= 0)
                break;
            clip->samples.insert(clip->samples.end(), block.begin(),
                                 block.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(got) * channels));
        }
    }
    sf_close(file);
    return clip;
}

// ---------------------------------------------------------------------------
// Clip conversion

std::vector<int16_t> convertToMixFormat(const PcmClip& clip)
{
    const int64_t inFrames = clip.frames();
    if (clip.channels <= 0 || clip.sampleRate <= 0 || inFrames <= 0)
        return {};
    const size_t inChannels = static_cast<size_t>(clip.channels);
    const auto left = [&](int64_t f) { return clip.samples[static_cast<size_t>(f) * inChannels]; };
    const auto right = [&](int64_t f) {
        return clip.samples[static_cast<size_t>(f) * inChannels + (inChannels > 1 ? 1 : 0)];
    };

    std::vector<int16_t> out;
    if (clip.sampleRate == kMixSampleRate) {
        out.resize(static_cast<size_t>(inFrames) * kMixChannels);
        for (int64_t f = 0; f < inFrames; ++f) {
            out[static_cast<size_t>(f) * 2] = left(f);
            out[static_cast<size_t>(f) * 2 + 1] = right(f);
        }
        return out;
    }

    // Output frame i sits at input position i * inRate / outRate.
    const int64_t outFrames = (inFrames * kMixSampleRate + clip.sampleRate - 1) / clip.sampleRate;
    out.resize(static_cast<size_t>(outFrames) * kMixChannels);
    const double step = static_cast<double>(clip.sampleRate) / kMixSampleRate;
    for (int64_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const int64_t a = std::min<int64_t>(static_cast<int64_t>(pos), inFrames - 1);
        const int64_t b = std::min<int64_t>(a + 1, inFrames - 1);
        const double frac = pos - static_cast<double>(a);
        const auto lerp = [frac](int16_t x, int16_t y) {
            return static_cast<int16_t>(std::lround(x + (y - x) * frac));
        };
        out[static_cast<size_t>(i) * 2] = lerp(left(a), left(b));
        out[static_cast<size_t>(i) * 2 + 1] = lerp(right(a), right(b));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Mixer

namespace {

// One voice's sound and place, guarded by the mixer's lock.
struct VoiceSlot {
    std::shared_ptr<const std::vector<int16_t>> pcm;   // mix format
    int64_t frames = 0;
    int64_t position = 0;
    bool playing = false;
};

} // namespace

struct AudioMixer::Shared {
    std::mutex mutex;
    std::vector<VoiceSlot*> voices;
    std::function<void()> onStart;   // set once, before any voice plays
};

namespace {

class MixerVoice final : public AudioVoice {
public:
    explicit MixerVoice(std::shared_ptr<AudioMixer::Shared> shared) : shared_(std::move(shared))
    {
        std::lock_guard lock(shared_->mutex);
        shared_->voices.push_back(&slot_);
    }

    ~MixerVoice() override
    {
        std::shared_ptr<const std::vector<int16_t>> old;
        std::lock_guard lock(shared_->mutex);
        auto& voices = shared_->voices;
        voices.erase(std::remove(voices.begin(), voices.end(), &slot_), voices.end());
        old = std::move(slot_.pcm);
    }

    void load(std::shared_ptr<const PcmClip> clip) override
    {
        // Converted here, outside the lock; the old sound is released outside it too.
        std::shared_ptr<const std::vector<int16_t>> pcm;
        if (clip)
            pcm = std::make_shared<const std::vector<int16_t>>(convertToMixFormat(*clip));
        {
            std::lock_guard lock(shared_->mutex);
            std::swap(slot_.pcm, pcm);
            slot_.frames = slot_.pcm ? static_cast<int64_t>(slot_.pcm->size()) / kMixChannels : 0;
            slot_.position = 0;
            slot_.playing = false;
        }
    }

    void play(bool rewindAtEnd) override
    {
        bool started = false;
        {
            std::lock_guard lock(shared_->mutex);
            if (!slot_.pcm || slot_.playing)
                return;
            if (slot_.position >= slot_.frames && rewindAtEnd)
                slot_.position = 0;
            slot_.playing = slot_.position < slot_.frames;
            started = slot_.playing;
        }
        if (started && shared_->onStart)
            shared_->onStart();
    }

    void stop() override
    {
        std::lock_guard lock(shared_->mutex);
        slot_.playing = false;
    }

    void close() override
    {
        std::shared_ptr<const std::vector<int16_t>> old;
        std::lock_guard lock(shared_->mutex);
        old = std::move(slot_.pcm);
        slot_.frames = 0;
        slot_.position = 0;
        slot_.playing = false;
    }

private:
    std::shared_ptr<AudioMixer::Shared> shared_;
    VoiceSlot slot_;
};

} // namespace

AudioMixer::AudioMixer() : shared_(std::make_shared<Shared>()) {}

std::unique_ptr<AudioVoice> AudioMixer::createVoice()
{
    return std::make_unique<MixerVoice>(shared_);
}

void AudioMixer::mix(int16_t* out, int64_t frames)
{
    constexpr int64_t kChunkFrames = 256;
    int32_t acc[kChunkFrames * kMixChannels];
    std::lock_guard lock(shared_->mutex);
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(kChunkFrames, frames - done);
        std::fill(acc, acc + n * kMixChannels, 0);
        for (VoiceSlot* v : shared_->voices) {
            if (!v->playing)
                continue;
            const int64_t take = std::min(n, v->frames - v->position);
            const int16_t* src = v->pcm->data() + v->position * kMixChannels;
            for (int64_t i = 0; i < take * kMixChannels; ++i)
                acc[i] += src[i];
            v->position += take;
            if (v->position >= v->frames)
                v->playing = false;
        }
        int16_t* dst = out + done * kMixChannels;
        for (int64_t i = 0; i < n * kMixChannels; ++i)
            dst[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], INT16_MIN, INT16_MAX));
        done += n;
    }
}

bool AudioMixer::playing() const
{
    std::lock_guard lock(shared_->mutex);
    return std::any_of(shared_->voices.begin(), shared_->voices.end(), [](const VoiceSlot* v) { return v->playing; });
}

void AudioMixer::setStartListener(std::function<void()> listener) { shared_->onStart = std::move(listener); }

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
