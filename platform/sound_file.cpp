#include "platform/sound_file.h"

#include "platform/errors.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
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

// The decoder's text as it reports it, without the line break a system message carries
// on Windows (which would also keep the error box from ending it with a full stop).
std::string decoderText()
{
    const char* text = sf_strerror(nullptr);
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out.empty() ? std::string(kUnknownErrorCode) : out;
}

// libsndfile's own text for opening this path, for the failures it describes
// itself (no such file, no permission, a folder). Only called on paths that
// cannot block the caller.
[[noreturn]] void failWithDecoderText(const std::string& path)
{
    SF_INFO info{};
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info))
        sf_close(file);
    throw PlatformError(decoderText());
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
    if (!file)
        throw PlatformError(decoderText());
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

} // namespace platform
