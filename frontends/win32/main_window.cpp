#include "win32/main_window.h"


#include "face/readout.h"
#include "face/windows.h"
#include "win32/error_box.h"
#include "win32/dialog_window.h"
#include "win32/timer_driver.h"

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace win32 {

using face::ElementId;
using game::MouseButton;

namespace {

constexpr char kClassName[] = "DunaclivoMainWindow";
constexpr UINT kActivated = WM_APP + 1;      // the first activation's work, after the activation
constexpr UINT kTakeKeyboard = WM_APP + 2;   // after PLAY, once the splash has gone
constexpr UINT kMenuBase = 100;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;   // icon and close button only
constexpr DWORD kExStyle = 0;

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int windowDpi(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpi && window)
        return static_cast<int>(getDpi(window));
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return dpi;
}

} // namespace

MainWindow::MainWindow(HINSTANCE instance, TimerDriver& timers, ErrorBoxes& errors)
    : instance_(instance), timers_(timers), errors_(errors)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &MainWindow::proc;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(LoadImageA(instance, "IDI_ICON1", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance, "IDI_ICON1", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);

    const face::WindowLayout& layout = face::mainWindow();
    const std::string caption(layout.caption);
    hwnd_ = CreateWindowExA(kExStyle, kClassName, caption.c_str(), kStyle, layout.left, layout.top, layout.clientWidth,
                            layout.clientHeight, nullptr, nullptr, instance, this);
    // The error boxes belong to this window: Windows keeps them above it.
    errors_.setOwner(hwnd_);
    createHints();
    createAccessible();
    updateScale(windowDpi(hwnd_));

    // The popup menu and its shortcut keys, from the menu's description.
    menu_ = CreatePopupMenu();
    std::vector<ACCEL> keys;
    const auto items = face::popupMenu();
    for (size_t i = 0; i < items.size(); ++i) {
        const face::MenuItem& item = items[i];
        const UINT id = kMenuBase + static_cast<UINT>(i);
        if (item.separator) {
            AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string text(item.caption);
        if (!item.shortcutText.empty())
            text.append(1, '\t').append(item.shortcutText);
        AppendMenuA(menu_, MF_STRING, id, text.c_str());
        if (item.isDefault)
            SetMenuDefaultItem(menu_, id, FALSE);
        if (item.shortcutKey)
            keys.push_back(ACCEL{FVIRTKEY, item.shortcutKey, static_cast<WORD>(id)});
    }
    if (!keys.empty())
        accelerators_ = CreateAcceleratorTableA(keys.data(), static_cast<int>(keys.size()));
}

MainWindow::~MainWindow()
{
    accessible_.reset();   // readers holding its objects find them gone
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (menu_)
        DestroyMenu(menu_);
    if (accelerators_)
        DestroyAcceleratorTable(accelerators_);
}

void MainWindow::updateScale(int dpi)
{
    // Whole scales only: 2 from 192 dpi up, otherwise the designed pixels.
    scale_ = dpi >= 192 ? 2 : 1;
    RECT outer{0, 0, face::kClientWidth * scale_, face::kClientHeight * scale_};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    compositor_.setScale(scale_);
}

// The face's hints in one tooltip over the whole client area. Its text is asked for
// when it is about to show: the hint of the element the face's hit test finds under the
// pointer then, and none where that element has no hint (a pressed case button is
// hidden, the case under it). The pointer coming onto another element takes down the
// tip shown, so that the new element's hint comes after the usual delay.
void MainWindow::createHints()
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOFADE | TTS_NOANIMATE,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance_,
                               nullptr);
    if (!tooltip_)
        return;
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND;   // the window's whole client area; the mouse relayed by handle()
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// Hands a mouse message to the tooltip, after taking down its tip when the pointer has
// moved onto another element.
void MainWindow::relayToHints(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!tooltip_)
        return;
    if (message == WM_MOUSEMOVE) {
        const auto under = elementAtPointer();
        if (under != underPointer_) {
            underPointer_ = under;
            SendMessageA(tooltip_, TTM_POP, 0, 0);
        }
    }
    const DWORD pos = GetMessagePos();
    MSG msg{hwnd_, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)}};
    SendMessageA(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

std::optional<ElementId> MainWindow::elementAtPointer() const
{
    if (!form_)
        return std::nullopt;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    return form_->Elements.hitTest(floorDiv(p.x, scale_), floorDiv(p.y, scale_));
}

// The case's key spots as push buttons named as the core names them, pressed as a click
// or their key; the LCD's parts as static texts whose names are what each part shows.
void MainWindow::createAccessible()
{
    std::vector<AccessibleItem> items;
    for (const face::KeySpot& spot : face::keySpots()) {
        const face::Element& e = face::element(spot.id);
        items.push_back({std::string(spot.name), std::string(e.hint), ROLE_SYSTEM_PUSHBUTTON, e.rect, "Press"});
    }
    for (const face::ReadoutPart& part : face::readoutParts()) {
        face::Rect area = face::element(part.elements.front()).rect;
        for (face::ElementId id : part.elements) {
            const face::Rect& r = face::element(id).rect;
            const int right = std::max(area.left + area.width, r.left + r.width);
            const int bottom = std::max(area.top + area.height, r.top + r.height);
            area.left = std::min(area.left, r.left);
            area.top = std::min(area.top, r.top);
            area.width = right - area.left;
            area.height = bottom - area.top;
        }
        items.push_back({std::string(), "LCD " + std::string(part.name), ROLE_SYSTEM_STATICTEXT, area, {}});
    }
    accessible_ = std::make_unique<AccessibleClient>(
        hwnd_, std::move(items),
        [this](size_t index) {
            if (index < face::keySpots().size())
                pressSpot(face::keySpots()[index].id);
        },
        [this] { return scale_; });
}

// Gives each LCD part the text the core reads from the face; a changed one is announced.
void MainWindow::readOut()
{
    if (!readoutPending_ || !form_ || !accessible_)
        return;
    readoutPending_ = false;
    const auto texts = face::lcdReadout(form_->Elements);
    const size_t first = face::keySpots().size();
    for (size_t i = 0; i < texts.size(); ++i)
        accessible_->rename(first + i, texts[i]);
}

// A reader's press of a key spot: its key pressed and released, or a click at its centre.
void MainWindow::pressSpot(ElementId id)
{
    if (!form_)
        return;
    for (const face::KeySpot& spot : face::keySpots()) {
        if (spot.id != id)
            continue;
        if (spot.key) {
            keyboard_->keyDown(spot.key, {});
            keyboard_->keyUp(spot.key, {});
        } else {
            const face::Rect& r = face::element(id).rect;
            const int x = r.left + r.width / 2, y = r.top + r.height / 2;
            game::ShiftState down;
            down.left = true;
            mouse_->press(MouseButton::Left, x, y, down);
            mouse_->release(MouseButton::Left, x, y, {});
        }
        return;
    }
}

void MainWindow::attach(game::TForm1& form, platform::TimerQueue& timers)
{
    form_ = &form;
    mouse_ = std::make_unique<controls::FaceMouse>(form);
    keyboard_ = std::make_unique<controls::KeyboardInput>(form, timers);
    form.Elements.setChangeListener([this](ElementId id) { elementChanged(id); });
    compositor_.setFace(&form.Elements);
    InvalidateRect(hwnd_, nullptr, FALSE);
    readoutPending_ = true;
    readOut();
}

void MainWindow::elementChanged(ElementId id)
{
    const face::Rect& r = face::element(id).rect;
    compositor_.compose(r);
    RECT device{r.left * scale_, r.top * scale_, (r.left + r.width) * scale_, (r.top + r.height) * scale_};
    InvalidateRect(hwnd_, &device, FALSE);
    // The LCD is read once all of this pass's changes are in (readOut, from the message
    // loop): one readout for a tick that shows and hides many segments.
    readoutPending_ = true;
}

void MainWindow::start()
{
    const face::WindowLayout& layout = face::mainWindow();
    SetWindowPos(hwnd_, nullptr, layout.left, layout.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
}

void MainWindow::placeForPlay()
{
    RECT outer;
    GetWindowRect(hwnd_, &outer);
    const int left = face::playLeft(GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left);
    SetWindowPos(hwnd_, nullptr, left, outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Once the splash has gone this window takes the keyboard.
    PostMessageA(hwnd_, kTakeKeyboard, 0, 0);
}

void MainWindow::shellOpen(const std::string& target)
{
    if (target.empty())
        return;
    // The result is ignored: a missing file or handler leaves the program as it was.
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool MainWindow::translateShortcut(MSG* msg)
{
    // The keys work where the menu belongs: in the main window only.
    return accelerators_ && msg->hwnd == hwnd_ && TranslateAcceleratorA(hwnd_, accelerators_, msg);
}

int MainWindow::Left() const
{
    RECT r;
    GetWindowRect(hwnd_, &r);
    return floorDiv(r.left, scale_);
}

int MainWindow::Top() const
{
    RECT r;
    GetWindowRect(hwnd_, &r);
    return floorDiv(r.top, scale_);
}

void MainWindow::setLeft(int left)
{
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, left * scale_, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::setTop(int top)
{
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, r.left, top * scale_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::showSplash()
{
    if (!splash_)
        return;
    splash_->show();
}

game::ShiftState MainWindow::shiftState(bool dbl) const
{
    game::ShiftState s;
    s.shift = GetKeyState(VK_SHIFT) < 0;
    s.ctrl = GetKeyState(VK_CONTROL) < 0;
    s.alt = GetKeyState(VK_MENU) < 0;
    s.left = GetKeyState(VK_LBUTTON) < 0;
    s.right = GetKeyState(VK_RBUTTON) < 0;
    s.middle = GetKeyState(VK_MBUTTON) < 0;
    s.dbl = dbl;
    return s;
}

POINT MainWindow::facePoint(LPARAM lParam) const
{
    return {floorDiv(GET_X_LPARAM(lParam), scale_), floorDiv(GET_Y_LPARAM(lParam), scale_)};
}

// Where the current message's pointer is in the face, from its screen position and
// where the window is now: a drag moves the window between the pointer's messages.
POINT MainWindow::facePointFromMessage() const
{
    const DWORD pos = GetMessagePos();
    POINT p{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ScreenToClient(hwnd_, &p);
    return {floorDiv(p.x, scale_), floorDiv(p.y, scale_)};
}

void MainWindow::press(MouseButton button, LPARAM lParam, bool doubleClick)
{
    if (!form_)
        return;
    if (button == MouseButton::Left)
        SetCapture(hwnd_);
    const POINT at = facePoint(lParam);
    mouse_->press(button, at.x, at.y, shiftState(doubleClick), doubleClick && button == MouseButton::Left);
}

void MainWindow::release(MouseButton button, LPARAM lParam)
{
    if (!form_)
        return;
    const POINT at = mouse_->holder() ? facePointFromMessage() : facePoint(lParam);
    mouse_->release(button, at.x, at.y, shiftState());
    if (!mouse_->holder() && GetCapture() == hwnd_)
        ReleaseCapture();
}

void MainWindow::endLostHold()
{
    if (!mouse_ || !mouse_->holder())
        return;
    const POINT at = facePointFromMessage();
    mouse_->endLostHold(at.x, at.y);
}

void MainWindow::openMenu(POINT screen)
{
    // The open menu takes the mouse: a left release during it never comes here.
    endLostHold();
    if (GetCapture() == hwnd_)
        ReleaseCapture();
    SetForegroundWindow(hwnd_);
    const int chosen = static_cast<int>(TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                       screen.x, screen.y, 0, hwnd_, nullptr));
    PostMessageA(hwnd_, WM_NULL, 0, 0);
    if (chosen >= static_cast<int>(kMenuBase))
        runMenuAction(chosen - static_cast<int>(kMenuBase));
}

void MainWindow::runMenuAction(int index)
{
    const auto items = face::popupMenu();
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    const face::MenuChoice choice = face::menuChoice(items[static_cast<size_t>(index)].action);
    switch (choice.effect) {
    case face::MenuEffect::ShowAbout:
        if (about_)
            about_->show();
        break;
    case face::MenuEffect::OpenDocument: shellOpen(choice.document); break;
    case face::MenuEffect::EndProgram: PostQuitMessage(0); break;
    case face::MenuEffect::Nothing: break;
    }
}

LRESULT CALLBACK MainWindow::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return self ? self->handle(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tooltip sees the pointer's moves and presses first.
    if (message == WM_MOUSEMOVE || (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK))
        relayToHints(message, wParam, lParam);
    if (accessible_ && accessible_->handles(message, wParam))
        return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, compositor_.dc(), r.left, r.top, SRCCOPY);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;   // the face covers the whole client area
    case WM_GETMINMAXINFO: {
        // The face whole at its scale even where the display is smaller than the window:
        // the system would otherwise cut the window to the display's size.
        RECT outer{0, 0, face::kClientWidth * scale_, face::kClientHeight * scale_};
        AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, outer.right - outer.left);
        limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, outer.bottom - outer.top);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            PostMessageA(hwnd_, kActivated, 0, 0);
        break;
    case kActivated:
        // Activated, this window has come to the front: the error boxes go back above
        // it. Owning them keeps them there on Windows; under Wine the window coming on
        // screen at PLAY is put above them all the same.
        errors_.raiseAll();
        if (form_)
            form_->entry([this] { form_->FormActivate(); });
        return 0;
    case WM_GETOBJECT:
        if (const LRESULT answer = accessible_ ? accessible_->answer(wParam, lParam) : 0)
            return answer;
        break;
    case kTakeKeyboard:
        SetForegroundWindow(hwnd_);
        SetActiveWindow(hwnd_);
        SetFocus(hwnd_);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        updateScale(HIWORD(wParam));
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && form_) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd_, &p);
            const auto hit = form_->Elements.hitTest(floorDiv(p.x, scale_), floorDiv(p.y, scale_));
            const face::Cursor kind = hit ? face::element(*hit).cursor : face::Cursor::Default;
            LPCSTR cursor = IDC_ARROW;
            if (kind == face::Cursor::Hand)
                cursor = IDC_HAND;
            else if (kind == face::Cursor::Help)
                cursor = IDC_HELP;
            SetCursor(LoadCursorA(nullptr, cursor));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN: press(MouseButton::Left, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: press(MouseButton::Left, lParam, true); return 0;
    case WM_RBUTTONDOWN: press(MouseButton::Right, lParam, false); return 0;
    case WM_RBUTTONDBLCLK: press(MouseButton::Right, lParam, true); return 0;
    case WM_MBUTTONDOWN: press(MouseButton::Middle, lParam, false); return 0;
    case WM_MBUTTONDBLCLK: press(MouseButton::Middle, lParam, true); return 0;
    case WM_LBUTTONUP: release(MouseButton::Left, lParam); return 0;
    case WM_MBUTTONUP: release(MouseButton::Middle, lParam); return 0;
    case WM_RBUTTONUP: {
        release(MouseButton::Right, lParam);
        const DWORD pos = GetMessagePos();
        openMenu({GET_X_LPARAM(pos), GET_Y_LPARAM(pos)});
        return 0;
    }
    case WM_CONTEXTMENU:
        // The keyboard's request (Menu key, Shift+F10); right clicks open it at their release.
        if (lParam == -1) {
            POINT centre{0, 0};
            ClientToScreen(hwnd_, &centre);
            centre.x += face::kClientWidth * scale_ / 2;
            centre.y += face::kClientHeight * scale_ / 2;
            openMenu(centre);
        }
        return 0;
    case WM_MOUSEMOVE: {
        if (!form_)
            return 0;
        const POINT at = mouse_->holder() ? facePointFromMessage() : facePoint(lParam);
        // The left button as this move found it: a hold without it lost its release
        // somewhere, and the face's mouse ends it.
        game::ShiftState shift = shiftState();
        shift.left = (wParam & MK_LBUTTON) != 0;
        mouse_->move(at.x, at.y, shift);
        if (!mouse_->holder() && GetCapture() == hwnd_)
            ReleaseCapture();
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd_)
            endLostHold();
        return 0;
    case WM_KEYDOWN:
        // Windows repeats a held key's WM_KEYDOWN itself (bit 30: the key was already
        // down) and sends one WM_KEYUP; a held START's repeat is the core's own.
        if (keyboard_)
            keyboard_->keyDown(static_cast<uint16_t>(wParam), shiftState(), (lParam & (1L << 30)) != 0);
        return 0;
    case WM_KEYUP:
        if (keyboard_)
            keyboard_->keyUp(static_cast<uint16_t>(wParam), shiftState());
        return 0;
    case WM_KILLFOCUS:
        // Keys released elsewhere never come back to this window.
        if (keyboard_)
            keyboard_->keyboardLost();
        break;
    case WM_NOTIFY: {
        const auto* note = reinterpret_cast<const NMHDR*>(lParam);
        if (note->hwndFrom != tooltip_)
            break;
        if (note->code == TTN_GETDISPINFOA) {
            // Empty where the element under the pointer has no hint: no tip shows.
            const auto under = elementAtPointer();
            hintShown_ = under ? std::string(face::element(*under).hint) : std::string();
            reinterpret_cast<NMTTDISPINFOA*>(lParam)->lpszText = hintShown_.data();
        } else if (note->code == TTN_SHOW) {
            // The tooltip's window text is the hint it shows, for programs that read
            // windows' texts (screen readers, the tests).
            SetWindowTextA(tooltip_, hintShown_.c_str());
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) >= kMenuBase)
            runMenuAction(LOWORD(wParam) - static_cast<int>(kMenuBase));
        return 0;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE: timers_.setModal(hwnd_, true); break;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE: timers_.setModal(hwnd_, false); break;
    case WM_TIMER:
        if (wParam == TimerDriver::kModalTimerId) {
            timers_.wake();
            readOut();   // the message loop waits for the menu or the move to end
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing the main window ends the program at once, whatever else is on screen.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

} // namespace win32
