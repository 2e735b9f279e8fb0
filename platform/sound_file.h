#pragma once
// Sound files: read whole, checked, decoded by libsndfile (whose error texts are the
// sound system's texts) into 16-bit PCM, and decoded once while the file stays unchanged.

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

} // namespace platform
