#include "support/platform_values.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

const char* missingFileText()
{
#ifdef _WIN32
    // Asked as libsndfile asks it (its file_io.c), in the system's default language.
    static const std::string text = [] {
        char* message = nullptr;
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&message), 0, nullptr);
        std::string made = std::string("System error : ") + (message ? message : "");
        LocalFree(message);
        // The program reports it without the message's closing line break.
        while (!made.empty() && (made.back() == '\n' || made.back() == '\r' || made.back() == ' '))
            made.pop_back();
        return made;
    }();
    return text.c_str();
#else
    return "System error : No such file or directory.";
#endif
}

} // namespace testsupport
