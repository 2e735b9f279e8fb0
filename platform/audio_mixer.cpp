/*
 * Converts decoded clips to one stereo 44.1 kHz format and sums the playing voices into one
 * clipped stream. Each MixerVoice adds its VoiceSlot to the shared list when made and removes it
 * when destroyed. load swaps in a cached conversion, play marks the slot playing from a start
 * frame, and mix, pulled by the device, moves positions on and stops slots at their end. One mutex
 * guards the slots and the start listener; the conversion cache has its own.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace platform {

std::vector<int16_t> convertToMixFormat(const PcmClip& clip)
{
    const int64_t inFrames = clip.frames();
    if (clip.channels <= 0 || clip.sampleRate <= 0 || inFrames <= 0)
        return {};
    const size_t inChannels = static_cast<size_t>(clip.channels);
    // Samples are interleaved, so frame f starts at f * channels. right reads channel 1, or
    // channel 0 again for a mono clip.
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
    // outFrames rounds up: 1000 frames at 22050 Hz give 2000 frames.
    out.resize(static_cast<size_t>(outFrames) * kMixChannels);
    const double step = static_cast<double>(clip.sampleRate) / kMixSampleRate;
    for (int64_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        // With step 0.5, output frame 3 sits at 1.5, midway between input frames 1 and 2. Near the
        // end, b is clamped to the last frame.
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
    // Set and cleared by the output's thread, called on the thread that plays: read
    // under the lock, called after it.
    std::shared_ptr<const std::function<void()>> onStart;

    // Clips already converted to the mix format, for as long as the clip lives (the
    // decoded-file cache keeps the game's sounds alive), so that reopening a file
    // costs no conversion. Only touched by load().
    std::mutex convertedMutex;
    // Keyed by weak_ptr so the cache never keeps a clip alive; expired entries are swept on each
    // lookup.
    std::vector<std::pair<std::weak_ptr<const PcmClip>, std::shared_ptr<const std::vector<int16_t>>>> converted;

    std::shared_ptr<const std::vector<int16_t>> mixFormatOf(const std::shared_ptr<const PcmClip>& clip)
    {
        std::lock_guard lock(convertedMutex);
        std::erase_if(converted, [](const auto& e) { return e.first.expired(); });
        // owner_before both ways compares ownership, so any shared_ptr to the same clip object
        // matches.
        for (const auto& [source, pcm] : converted)
            if (!source.owner_before(clip) && !clip.owner_before(source))
                return pcm;
        // Converting under convertedMutex, not the mix mutex, keeps mix running; concurrent loads
        // wait on each other.
        auto pcm = std::make_shared<const std::vector<int16_t>>(convertToMixFormat(*clip));
        converted.emplace_back(clip, pcm);
        return pcm;
    }
};

namespace {

class MixerVoice final : public AudioVoice {
public:
    explicit MixerVoice(std::shared_ptr<AudioMixer::Shared> shared) : shared_(std::move(shared))
    {
        std::lock_guard lock(shared_->mutex);
        // slot_ is a member, so the address registered here stays valid until the destructor
        // removes it.
        shared_->voices.push_back(&slot_);
    }

    ~MixerVoice() override
    {
        // old is declared before the lock, so the sound it takes is freed after the lock is
        // released.
        std::shared_ptr<const std::vector<int16_t>> old;
        std::lock_guard lock(shared_->mutex);
        auto& voices = shared_->voices;
        voices.erase(std::remove(voices.begin(), voices.end(), &slot_), voices.end());
        old = std::move(slot_.pcm);
    }

    void load(std::shared_ptr<const PcmClip> clip) override
    {
        // Converted here (once per clip), outside the mix lock; the old sound is
        // released outside it too.
        std::shared_ptr<const std::vector<int16_t>> pcm;
        if (clip)
            pcm = shared_->mixFormatOf(clip);
        {
            std::lock_guard lock(shared_->mutex);
            // The swap leaves the previous sound in pcm, which is freed after the lock is
            // released. Loading always stops and rewinds the voice; a null clip leaves it empty
            // with zero frames.
            std::swap(slot_.pcm, pcm);
            slot_.frames = slot_.pcm ? static_cast<int64_t>(slot_.pcm->size()) / kMixChannels : 0;
            slot_.position = 0;
            slot_.playing = false;
        }
    }

    void play(bool rewindAtEnd) override
    {
        std::shared_ptr<const std::function<void()>> listener;
        {
            std::lock_guard lock(shared_->mutex);
            // Play on an empty or already playing voice does nothing, and the listener is not
            // called.
            if (!slot_.pcm || slot_.playing)
                return;
            const int64_t from = playStartFrame(slot_.position, slot_.frames, rewindAtEnd);
            if (from < 0)
                return;
            slot_.position = from;
            slot_.playing = true;
            // The listener is copied under the lock, so a concurrent setStartListener cannot free
            // it mid-call. It is called after the lock so that it may call into the mixer.
            listener = shared_->onStart;
        }
        if (listener && *listener)
            (*listener)();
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
    // A 32-bit accumulator sums each 256-frame chunk, so voices can add past int16 before
    // clipping. The lock is held for the whole pull.
    int32_t acc[kChunkFrames * kMixChannels];
    std::lock_guard lock(shared_->mutex);
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(kChunkFrames, frames - done);
        std::fill(acc, acc + n * kMixChannels, 0);
        for (VoiceSlot* v : shared_->voices) {
            if (!v->playing)
                continue;
            // A voice with 100 frames left adds those 100 to a 256-frame chunk and stops.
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

void AudioMixer::setStartListener(std::function<void()> listener)
{
    // An empty listener is stored as null so play skips it. After the swap the old one sits in
    // next and is freed once the lock is released.
    auto next = listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
    std::lock_guard lock(shared_->mutex);
    std::swap(shared_->onStart, next);
}

} // namespace platform
