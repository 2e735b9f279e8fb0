#pragma once
// Sound-file fixtures for the tests: a temporary folder that goes away with the test,
// and a writer of plain PCM WAV files byte by byte, so that broken headers can be
// made on purpose.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary directory, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct WavContent {
    int sampleRate = 22050;
    int channels = 1;
    int bitsPerSample = 16;   // 8 (unsigned) or 16 (signed little-endian)
    // Interleaved samples as signed 16-bit values; 8-bit files store the top byte
    // offset by 128.
    std::vector<int16_t> samples;
    // When set, the data chunk's size field claims this many bytes whatever follows.
    int64_t claimedDataBytes = -1;
};

// Writes the WAV file and returns its path.
std::string writeWav(const std::string& path, const WavContent& wav);
// Writes the bytes as they are.
std::string writeBytes(const std::string& path, const std::string& bytes);

// The text libsndfile gives for opening this path for reading, as the program reports it
// (without a closing line break), or "" if it opens.
std::string sndfileOpenError(const std::string& path);

} // namespace testsupport
