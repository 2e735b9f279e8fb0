#pragma once
// How a platform failure travels: as an exception carrying the text the user sees.
// Every entry into the game (creation, input event, timer tick) catches it and hands
// the text to the application's error display; the program goes on.

#include <stdexcept>
#include <string>

namespace platform {

class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts raised by the platform services.
inline constexpr const char* kNoDeviceOpen = "No MCI device open";
inline constexpr const char* kUnknownErrorCode = "Unknown error code";

// The application's error display: a message box on the desktop, a recorder in tests.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    virtual void showError(const std::string& text) = 0;
};

// The text as the error box shows it: a full stop is added when the last
// character sorts after '.' (so "x" gets one, "x." and "x!" do not).
std::string errorBoxText(const std::string& text);

// Runs fn; a failure it raises is handed to the display and goes no further.
template <typename Fn>
void guarded(ErrorDisplay& display, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        display.showError(e.what());
    }
}

} // namespace platform
