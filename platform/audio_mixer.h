#pragma once
// The voices summed into one stream that a sound device pulls: the voices' rules on a
// mixed stream, for outputs that play one stream (and for tests that read the mix).

#include "platform/sound.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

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

} // namespace platform
