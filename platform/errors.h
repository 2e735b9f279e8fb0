#pragma once
// How a platform failure travels: as an exception carrying the text the user sees.
// Every entry into the game (creation, input event, timer tick) catches it and hands
// the text to the application's error display; the program goes on.

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts raised by the platform services.
inline constexpr const char* kNoDeviceOpen = "No MCI device open";
inline constexpr const char* kUnknownErrorCode = "Unknown error code";

// The application's error display: message boxes on the desktop, a recorder in tests.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    virtual void showError(const std::string& text) = 0;
    // Another window of the program has just come up (the splash): the boxes showing
    // go above it, so that an error raised before it can still be read.
    virtual void windowShown() {}
};

// The text as the error box shows it: a full stop is added when the last
// character sorts after '.' (so "x" gets one, "x." and "x!" do not).
std::string errorBoxText(const std::string& text);

// The error boxes on screen: one per distinct box text while it shows. A new text opens
// a box, which takes the keyboard; a text whose box shows raises that box without
// taking the keyboard, so a step failing on every tick leaves the arrows and CTRL with
// the game and the boxes stay bounded by the distinct texts. A front end only creates,
// raises and closes the boxes it is told about, and reports a box closed.
class ErrorBoxes final : public ErrorDisplay {
public:
    class Windows {
    public:
        virtual ~Windows() = default;
        // A new box with this text, given the keyboard.
        virtual void openBox(const std::string& boxText) = 0;
        // The box with this text to the front, the keyboard left where it is.
        virtual void raiseBox(const std::string& boxText) = 0;
    };

    explicit ErrorBoxes(Windows& windows) : windows_(windows) {}

    // The failure's text as the box shows it (errorBoxText), opened or raised.
    void showError(const std::string& text) override;
    // Every box showing is raised, oldest first, so the newest ends on top.
    void windowShown() override;
    // The box was closed (OK, Return, Escape, its close button): its text may open again.
    void closed(const std::string& boxText);

    // The box texts showing, oldest first.
    const std::vector<std::string>& open() const { return open_; }

private:
    Windows& windows_;
    std::vector<std::string> open_;
};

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
