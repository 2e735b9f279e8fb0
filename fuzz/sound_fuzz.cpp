// Feeds arbitrary bytes to a sound channel as a sound file: open, play, pull the mix,
// stop, open again (the reuse path), as the game does with a file it cannot trust.
// Expected failures are PlatformError; anything else (a crash, a sanitizer report,
// another exception, a hang) is a finding.

#include "platform/errors.h"
#include "platform/audio_mixer.h"
#include "platform/sound.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A new name for every input: a file rewritten within the file system's timestamp
// granularity with the same size would otherwise be taken as unchanged and reused.
std::string scratchFile()
{
    static unsigned long long serial = 0;
    const auto name = "dunaclivo-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".WAV";
    return (std::filesystem::temp_directory_path() / name).string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    platform::AudioMixer mixer;
    platform::SoundChannel channel(mixer, size % 2 == 0);
    channel.FileName = path;
    std::vector<int16_t> buffer(4096 * platform::kMixChannels);
    for (int round = 0; round < 2; ++round) {
        try {
            channel.Open();
            channel.Play();
            mixer.mix(buffer.data(), 4096);
            channel.Stop();
            channel.Play();
            mixer.mix(buffer.data(), 1024);
        } catch (const platform::PlatformError&) {
            // a refused file: the expected outcome for most inputs
        }
    }
    std::remove(path.c_str());
    return 0;
}
