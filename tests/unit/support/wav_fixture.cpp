/*
 * Builds sound test fixtures. TempDir makes a uniquely named folder under the system temporary
 * directory and removes it with its contents on destruction. writeWav packs samples and a 44-byte
 * PCM header byte by byte in little-endian order, then hands the bytes to writeBytes.
 * sndfileOpenError asks libsndfile to open a path and returns its error text with trailing line
 * breaks and spaces trimmed, or an empty string if the open succeeds.
 */
#include "support/wav_fixture.h"

#include <sndfile.h>

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace {

// Appends the low 16 bits in little-endian order, so 0x1234 goes out as 0x34 then 0x12; higher
// bits are dropped.
void put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

// Writes the low half first, so 0x00010002 becomes the bytes 02 00 01 00.
void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

TempDir::TempDir()
{
    // The shared counter keeps names distinct within one process even if random_device repeats a
    // value. create_directory returns false for a folder that already exists, so a clash just
    // tries another name, up to 100 times.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("dunaclivo-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string writeWav(const std::string& path, const WavContent& wav)
{
    std::string data;
    // 8-bit WAV samples are unsigned: the top byte plus 128. So -32768 becomes 0, 0 becomes 128
    // and 32767 becomes 255.
    for (int16_t s : wav.samples) {
        if (wav.bitsPerSample == 8)
            data.push_back(static_cast<char>(static_cast<uint8_t>((s >> 8) + 128)));
        else
            put16(data, static_cast<uint16_t>(s));
    }
    // Bytes per frame: 2 channels at 16 bits gives 4. The byte rate below is this times the sample
    // rate.
    const uint32_t blockAlign = static_cast<uint32_t>(wav.channels * wav.bitsPerSample / 8);
    // A claimed size lets the header disagree with the data actually appended. The RIFF size is
    // derived from it as well: 36 header bytes after that field, plus the data.
    const uint32_t dataSize = wav.claimedDataBytes >= 0 ? static_cast<uint32_t>(wav.claimedDataBytes)
                                                        : static_cast<uint32_t>(data.size());
    std::string out = "RIFF";
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);   // PCM
    put16(out, static_cast<uint32_t>(wav.channels));
    put32(out, static_cast<uint32_t>(wav.sampleRate));
    put32(out, static_cast<uint32_t>(wav.sampleRate) * blockAlign);
    put16(out, blockAlign);
    put16(out, static_cast<uint32_t>(wav.bitsPerSample));
    out += "data";
    put32(out, dataSize);
    out += data;
    return writeBytes(path, out);
}

std::string writeBytes(const std::string& path, const std::string& bytes)
{
    // Truncates any existing file. The stream check after the write catches both a failed open and
    // a short write.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string sndfileOpenError(const std::string& path)
{
    SF_INFO info{};
    // Only whether the open succeeds matters, so the file is closed at once. On failure,
    // sf_strerror with a null handle gives the error of the last failed open.
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file) {
        sf_close(file);
        return {};
    }
    // As the program reports it: without the line break a system message ends with on
    // Windows.
    std::string text = sf_strerror(nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace testsupport
