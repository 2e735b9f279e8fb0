#include "platform/sound.h"

#include "platform/errors.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <utility>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

namespace {

// What identifies a file's contents for reuse: a file replaced or rewritten differs in
// at least one of these.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

[[noreturn]] void failOpen(const std::string& path, const std::string& why)
{
    throw PlatformError("Cannot open the sound file " + path + ": " + why);
}

// libsndfile's own text for opening this path, for the failures it describes
// itself (no such file, no permission, a folder). Only called on paths that
// cannot block the caller.
[[noreturn]] void failWithDecoderText(const std::string& path)
{
    SF_INFO info{};
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info))
        sf_close(file);
    const char* text = sf_strerror(nullptr);
    throw PlatformError(text && *text ? text : kUnknownErrorCode);
}

// Reads the whole file, refusing what is not a regular file (a FIFO would block the
// game for ever) and what is larger than any sound the game needs.
std::string readSoundBytes(const std::string& path, FileStamp* stamp)
{
#ifdef _WIN32
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || std::filesystem::is_directory(status))
        failWithDecoderText(path);
    if (!std::filesystem::is_regular_file(status))
        failOpen(path, "it is not a regular file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        failWithDecoderText(path);
    if (size > kMaxSoundFileBytes)
        failOpen(path, "it is larger than 64 MB");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        failWithDecoderText(path);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (stamp) {
        stamp->size = static_cast<int64_t>(size);
        stamp->modifiedNs = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    }
    return bytes;
#else
    // Non-blocking, so that opening a FIFO returns at once; the type is then checked
    // on the open file itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        failWithDecoderText(path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        failOpen(path, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        failWithDecoderText(path);
    if (!S_ISREG(st.st_mode))
        failOpen(path, "it is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > kMaxSoundFileBytes)
        failOpen(path, "it is larger than 64 MB");
    if (stamp) {
        stamp->device = static_cast<uint64_t>(st.st_dev);
        stamp->inode = static_cast<uint64_t>(st.st_ino);
        stamp->size = static_cast<int64_t>(st.st_size);
        stamp->modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    // Read what is there, up to the limit: a file growing meanwhile is cut there.
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failOpen(path, std::strerror(errno));
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    return bytes;
#endif
}

// Only the containers a WAV file can be reach the decoder.
bool looksLikeWav(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    const std::string riff = bytes.substr(0, 4);
    return riff == "RIFF" || riff == "RIFX" || riff == "RF64";
}

// libsndfile reading from memory.
struct MemoryFile {
    const std::string* bytes;
    sf_count_t position = 0;

    static sf_count_t length(void* self) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes->size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* self)
    {
        auto& m = *static_cast<MemoryFile*>(self);
        const sf_count_t size = length(self);
        sf_count_t to = offset;
        if (whence == SEEK_CUR)
            to += m.position;
        else if (whence == SEEK_END)
            to += size;
        if (to < 0)
            return -1;
        m.position = to;
        return to;
    }
    static sf_count_t read(void* dest, sf_count_t count, void* self)
    {
        auto& m = *static_cast<MemoryFile*>(self);
        const sf_count_t size = length(self);
        if (count <= 0 || m.position >= size)
            return 0;
        const sf_count_t n = std::min(count, size - m.position);
        std::memcpy(dest, m.bytes->data() + m.position, static_cast<size_t>(n));
        m.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return static_cast<MemoryFile*>(self)->position; }
};

std::shared_ptr<const PcmClip> decodeSoundFile(const std::string& path, FileStamp* stamp)
{
    const std::string bytes = readSoundBytes(path, stamp);
    if (!looksLikeWav(bytes))
        throw PlatformError(sf_error_number(SF_ERR_UNRECOGNISED_FORMAT));

    MemoryFile memory{&bytes};
    SF_VIRTUAL_IO io{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file) {
        const char* text = sf_strerror(nullptr);
        throw PlatformError(text && *text ? text : kUnknownErrorCode);
    }
    struct Closer {
        SNDFILE* file;
        ~Closer() { sf_close(file); }
    } closer{file};

    auto clip = std::make_shared<PcmClip>();
    clip->source = path;
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    if (info.channels <= 0 || info.samplerate <= 0)
        return clip;
    if (info.samplerate < kMinSampleRate)
        failOpen(path, "its sample rate of " + std::to_string(info.samplerate) + " Hz is below " +
                           std::to_string(kMinSampleRate) + " Hz");
    // Read in blocks until the data ends rather than trusting the frame count: a file
    // cut short yields what it holds, and a header that claims more reserves nothing
    // beyond what the file could hold.
    constexpr sf_count_t kBlockFrames = 8192;
    const size_t channels = static_cast<size_t>(info.channels);
    if (info.frames > 0)
        clip->samples.reserve(std::min(static_cast<uint64_t>(info.frames) * channels, static_cast<uint64_t>(bytes.size())));
    const int64_t maxFrames = int64_t{kMaxSoundSeconds} * info.samplerate;
    std::vector<int16_t> block(static_cast<size_t>(kBlockFrames) * channels);
    for (;;) {
        const sf_count_t got = sf_readf_short(file, block.data(), kBlockFrames);
        if (got <= 0)
            break;
        clip->samples.insert(clip->samples.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(got) * channels));
        if (clip->frames() > maxFrames)
            failOpen(path, "it lasts longer than " + std::to_string(kMaxSoundSeconds / 60) + " minutes");
    }
    return clip;
}

// Decodes, turning an allocation failure into a sentence the player can read.
std::shared_ptr<const PcmClip> loadWithStamp(const std::string& path, FileStamp* stamp)
{
    try {
        return decodeSoundFile(path, stamp);
    } catch (const std::bad_alloc&) {
        failOpen(path, "there is not enough memory");
    }
}

// The decoded files, reused while each is unchanged on disk (same device, inode, size
// and modification time). Bounded: the least recently used entries go first.
class DecodedFiles {
public:
    std::shared_ptr<const PcmClip> open(const std::string& path)
    {
        FileStamp now;
        if (stampOf(path, now)) {
            std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->path == path && it->stamp == now) {
                    entries_.splice(entries_.begin(), entries_, it);
                    return it->clip;
                }
            }
        }
        FileStamp stamp;
        auto clip = loadWithStamp(path, &stamp);
        std::lock_guard lock(mutex_);
        entries_.remove_if([&](const Entry& e) { return e.path == path; });
        entries_.push_front(Entry{path, stamp, clip});
        if (entries_.size() > kMaxEntries)
            entries_.pop_back();
        return clip;
    }

private:
    static bool stampOf(const std::string& path, FileStamp& stamp)
    {
#ifdef _WIN32
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return false;
        stamp.size = static_cast<int64_t>(std::filesystem::file_size(path, ec));
        stamp.modifiedNs = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
        return !ec;
#else
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        stamp.device = static_cast<uint64_t>(st.st_dev);
        stamp.inode = static_cast<uint64_t>(st.st_ino);
        stamp.size = static_cast<int64_t>(st.st_size);
        stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return true;
#endif
    }

    struct Entry {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const PcmClip> clip;
    };
    static constexpr size_t kMaxEntries = 16;
    std::mutex mutex_;
    std::list<Entry> entries_;
};

DecodedFiles& decodedFiles()
{
    static DecodedFiles files;
    return files;
}

} // namespace

std::shared_ptr<const PcmClip> loadSoundFile(const std::string& path)
{
    return loadWithStamp(path, nullptr);
}

std::shared_ptr<const PcmClip> openSoundFile(const std::string& path)
{
    return decodedFiles().open(path);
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
    // Set and cleared by the output's thread, called on the thread that plays: read
    // under the lock, called after it.
    std::shared_ptr<const std::function<void()>> onStart;

    // Clips already converted to the mix format, for as long as the clip lives (the
    // decoded-file cache keeps the game's sounds alive), so that reopening a file
    // costs no conversion. Only touched by load().
    std::mutex convertedMutex;
    std::vector<std::pair<std::weak_ptr<const PcmClip>, std::shared_ptr<const std::vector<int16_t>>>> converted;

    std::shared_ptr<const std::vector<int16_t>> mixFormatOf(const std::shared_ptr<const PcmClip>& clip)
    {
        std::lock_guard lock(convertedMutex);
        std::erase_if(converted, [](const auto& e) { return e.first.expired(); });
        for (const auto& [source, pcm] : converted)
            if (!source.owner_before(clip) && !clip.owner_before(source))
                return pcm;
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
        // Converted here (once per clip), outside the mix lock; the old sound is
        // released outside it too.
        std::shared_ptr<const std::vector<int16_t>> pcm;
        if (clip)
            pcm = shared_->mixFormatOf(clip);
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
        std::shared_ptr<const std::function<void()>> listener;
        {
            std::lock_guard lock(shared_->mutex);
            if (!slot_.pcm || slot_.playing)
                return;
            const int64_t from = playStartFrame(slot_.position, slot_.frames, rewindAtEnd);
            if (from < 0)
                return;
            slot_.position = from;
            slot_.playing = true;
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

void AudioMixer::setStartListener(std::function<void()> listener)
{
    auto next = listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
    std::lock_guard lock(shared_->mutex);
    std::swap(shared_->onStart, next);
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
