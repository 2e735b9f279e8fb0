#pragma once
// What a screen reader finds in a window drawn by the program itself: its client area's
// accessible object (answered to WM_GETOBJECT through LresultFromObject, so that a reader
// in another process reaches it through oleacc's marshalling) with one simple child per
// item the window draws: a name, a role, a rectangle and, for what can be pressed, a
// default action. A changed name is announced with EVENT_OBJECT_NAMECHANGE.

#include "face/catalogue.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct AccessibleItem {
    std::string name;
    std::string description;
    long role = 0;               // ROLE_SYSTEM_*
    face::Rect rect{};           // in the client area, designed pixels
    std::string_view action;     // the default action's name; empty: nothing to do
};

class AccessibleClientObject;

class AccessibleClient {
public:
    // `act` does an item's default action (by index); `scale` gives the window's whole
    // display scale (client pixels per designed pixel).
    AccessibleClient(HWND window, std::vector<AccessibleItem> items, std::function<void(size_t)> act,
                     std::function<int()> scale);
    ~AccessibleClient();
    AccessibleClient(const AccessibleClient&) = delete;
    AccessibleClient& operator=(const AccessibleClient&) = delete;

    // The answer to WM_GETOBJECT: the client object for OBJID_CLIENT; 0 otherwise, for
    // DefWindowProc's answer.
    LRESULT answer(WPARAM wParam, LPARAM lParam);
    // True for the message that carries a reader's default action to the window, which
    // is then done (posted, so that it runs from the window's own loop as a click does).
    bool handles(UINT message, WPARAM wParam);
    // Gives an item a new name; a changed one is announced.
    void rename(size_t index, const std::string& name);
    const AccessibleItem& item(size_t index) const;

private:
    AccessibleClientObject* object_;
};

// Child ids are 1-based: the item at `index` is child index + 1.
inline long childIdOf(size_t index) { return static_cast<long>(index) + 1; }

} // namespace win32
