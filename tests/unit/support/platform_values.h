#pragma once
// What the unit suite expects that differs by the platform it runs on, written once:
// the sound folder's separator, libsndfile's text for a missing file (the system's own
// text), whether the file system has FIFOs, and how the environment is changed.

#include <cerrno>
#include <cstdlib>
#include <string>
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <sys/stat.h>
#endif

// The sound folder as the game names it, as a string literal so that it joins other
// literals: "MP1 load " TEST_SOUND_DIR "INIZIO.WAV @0".
#ifdef _WIN32
#define TEST_SOUND_DIR ".\\SOUND\\"
#else
#define TEST_SOUND_DIR "./SOUND/"
#endif

namespace testsupport {

// libsndfile's text for opening a file that does not exist: "System error : " and the
// system's own words. On Windows that is FormatMessage's text for ERROR_FILE_NOT_FOUND,
// line break included (Wine: "File not found.", Windows: "The system cannot find the
// file specified."); elsewhere strerror(ENOENT) with a full stop.
const char* missingFileText();

#if defined(_WIN32) || defined(__EMSCRIPTEN__)
inline constexpr bool kHasFifos = false;
#else
inline constexpr bool kHasFifos = true;
#endif

// Makes a FIFO at path (0 on success); fails with ENOSYS where there are none.
inline int makeFifo(const std::string& path)
{
    if constexpr (kHasFifos) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
        return ::mkfifo(path.c_str(), 0600);
#endif
    }
    (void)path;
    errno = ENOSYS;
    return -1;
}

// Sets or removes an environment variable (the C runtime's own table, which tzset reads).
inline void setEnv(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}
inline void unsetEnv(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");   // an empty value removes it
#else
    ::unsetenv(name);
#endif
}

// "INIZIO" -> the path the game opens for it.
inline std::string soundPath(const std::string& name) { return TEST_SOUND_DIR + name + ".WAV"; }

} // namespace testsupport
