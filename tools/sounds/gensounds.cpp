// gensounds: writes piezo-beeper style sound effects from note lists.
//
//   gensounds <tunes folder> <output folder>
//
// Every <NAME>.txt in the tunes folder becomes <NAME>.WAV in the output folder:
// plain PCM, 16-bit, mono, 22050 Hz. A note list has one entry per line:
//
//   <pitch> <milliseconds>     a note: C6, F#5, Bb4 ... (A4 = 440 Hz)
//   <from>><to> <milliseconds> a glide from one pitch to the other
//   R <milliseconds>           a rest
//   volume <0..1>              peak level of what follows (default 0.45)
//
// A '#' that starts a word begins a comment. The tone is a square wave built from its first
// odd harmonics with a gentle roll-off, so it buzzes like a piezo without the harsh
// edge; each note fades in and out over a few milliseconds, so there are no clicks
// and repeated notes stay separate.

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kAttackMs = 4.0;
constexpr double kReleaseMs = 14.0;

struct Note {
    double fromHz = 0;   // 0: a rest
    double toHz = 0;
    double ms = 0;
    double volume = 0.45;
};

double pitchToHz(const std::string& name)
{
    static const char* const kLetters = "C D EF G A B";
    if (name.empty())
        throw std::runtime_error("empty pitch");
    const char* letter = std::strchr(kLetters, std::toupper(static_cast<unsigned char>(name[0])));
    if (!letter || name[0] == ' ')
        throw std::runtime_error("bad pitch: " + name);
    int semitone = static_cast<int>(letter - kLetters);
    size_t i = 1;
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i)
        semitone += name[i] == '#' ? 1 : -1;
    if (i >= name.size())
        throw std::runtime_error("pitch without octave: " + name);
    const int octave = std::stoi(name.substr(i));
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<Note> readTune(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<Note> notes;
    double volume = 0.45;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1))
            if (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))) {
                line.resize(hash);
                break;
            }
        std::istringstream words(line);
        std::string pitch;
        double value = 0;
        if (!(words >> pitch))
            continue;
        if (!(words >> value) || value < 0)
            throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": expected a number");
        if (pitch == "volume") {
            volume = value;
            continue;
        }
        Note note;
        note.ms = value;
        note.volume = volume;
        if (pitch != "R") {
            const auto glide = pitch.find('>');
            note.fromHz = pitchToHz(pitch.substr(0, glide));
            note.toHz = glide == std::string::npos ? note.fromHz : pitchToHz(pitch.substr(glide + 1));
        }
        notes.push_back(note);
    }
    return notes;
}

// One sample of the softened square wave at this phase (radians) and frequency.
double piezo(double phase, double hz)
{
    double sum = 0;
    for (int k = 1; k <= 9; k += 2) {
        if (k * hz > 0.45 * kSampleRate)
            break;
        sum += std::sin(k * phase) / std::pow(k, 1.6);
    }
    return sum;
}

std::vector<double> render(const std::vector<Note>& notes)
{
    std::vector<double> out;
    for (const Note& note : notes) {
        const auto frames = static_cast<size_t>(std::lround(note.ms * kSampleRate / 1000.0));
        if (note.fromHz <= 0) {
            out.insert(out.end(), frames, 0.0);
            continue;
        }
        const double attack = kAttackMs * kSampleRate / 1000.0;
        const double release = std::min(kReleaseMs * kSampleRate / 1000.0, frames / 3.0);
        double phase = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double t = frames > 1 ? static_cast<double>(i) / static_cast<double>(frames - 1) : 0.0;
            const double hz = note.fromHz * std::pow(note.toHz / note.fromHz, t);   // even in pitch
            double env = 1.0;
            if (i < attack)
                env = i / attack;
            const double left = static_cast<double>(frames - 1 - i);
            if (left < release)
                env = std::min(env, left / release);
            out.push_back(note.volume * env * piezo(phase, hz));
            phase += 2 * kPi * hz / kSampleRate;
            if (phase > 2 * kPi)
                phase -= 2 * kPi;
        }
    }
    return out;
}

void writeWav(const std::filesystem::path& file, const std::vector<double>& samples)
{
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!out)
        throw std::runtime_error(file.string() + ": " + sf_strerror(nullptr));
    const sf_count_t written = sf_write_short(out, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(out);
    if (written != static_cast<sf_count_t>(pcm.size()))
        throw std::runtime_error("short write to " + file.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <tunes folder> <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path tunes = argv[1];
        const std::filesystem::path outDir = argv[2];
        std::filesystem::create_directories(outDir);
        std::vector<std::filesystem::path> lists;
        for (const auto& entry : std::filesystem::directory_iterator(tunes))
            if (entry.path().extension() == ".txt")
                lists.push_back(entry.path());
        std::sort(lists.begin(), lists.end());
        for (const auto& list : lists) {
            const auto samples = render(readTune(list));
            const auto target = outDir / (list.stem().string() + ".WAV");
            writeWav(target, samples);
            std::printf("%-14s %6.0f ms\n", target.filename().string().c_str(),
                        samples.size() * 1000.0 / kSampleRate);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gensounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
