/*
 * Makes, raises and destroys the modeless error boxes that list_ asks for. openBox builds a box
 * with create, records it in boxes_ under its text and gives the keyboard to OK; if creation
 * fails, list_ is told at once that the box closed. Each box carries a heap BoxData that the
 * window procedure picks up at WM_NCCREATE and frees at WM_NCDESTROY. On that last message
 * closed() drops the box from boxes_ and reports it to list_. dialogMessage routes the boxes'
 * keyboard messages through dialog handling, and raiseBox brings one box up without taking the
 * keyboard.
 */
#include "win32/error_box.h"

#include "face/windows.h"
#include "win32/accessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <memory>

namespace win32 {

namespace {

constexpr char kClassName[] = "DunaclivoErrorBox";
constexpr int kOkId = IDOK;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

constexpr int kTextId = 0xFFFF;   // the id a message box gives its text

// Per-box state, made in create and reached through GWLP_USERDATA for the window's whole life.
struct BoxData {
    ErrorBoxes* owner;
    std::unique_ptr<AccessibleClient> accessible;   // the text and OK, for screen readers
};

} // namespace

ErrorBoxes::ErrorBoxes(HINSTANCE instance) : instance_(instance)
{
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    // If the metrics cannot be read, font_ stays null and every later use falls back to
    // DEFAULT_GUI_FONT.
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font_ = CreateFontIndirectA(&metrics.lfMessageFont);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ErrorBoxes::proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
}

ErrorBoxes::~ErrorBoxes()
{
    // Moving the map out first leaves boxes_ empty, so each box's WM_NCDESTROY finds nothing in
    // closed() and never erases from the map being looped over.
    auto boxes = std::move(boxes_);
    boxes_.clear();
    for (auto& [text, box] : boxes)
        DestroyWindow(box);
    if (font_)
        DeleteObject(font_);
}

void ErrorBoxes::raiseBox(const std::string& text)
{
    auto it = boxes_.find(text);
    if (it != boxes_.end())
        SetWindowPos(it->second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ErrorBoxes::openBox(const std::string& text)
{
    HWND box = create(text);
    if (!box) {
        list_.closed(text);
        return;
    }
    boxes_[text] = box;
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetFocus(GetDlgItem(box, kOkId));
}

HWND ErrorBoxes::create(const std::string& text)
{
    // The text's extent decides the box's size, as a message box's does.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    // The width is capped at 400 so the text wraps, and DT_CALCRECT fills in the height. Example:
    // a text measuring 250 by 45 gives textLeft 56, textHeight 45, clientWidth max(56+250+12,
    // 75+24+100) = 318, clientHeight 12+45+12+23+12 = 104.
    RECT measure{0, 0, 400, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);

    const int textLeft = kMargin + kIconSize + kMargin;
    // Never shorter than the icon; a shorter text is centred against the icon by the label's
    // offset of (textHeight - measure.bottom) / 2.
    const int textHeight = std::max<int>(measure.bottom, kIconSize);
    const int clientWidth = std::max<int>(textLeft + measure.right + kMargin, kButtonWidth + 2 * kMargin + 100);
    const int clientHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // Centred on the primary screen, and clamped to 0 when the box is larger than the screen.
    const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);

    // The state reaches the window procedure as the creation parameter; once a window exists,
    // WM_NCDESTROY frees it.
    auto* data = new BoxData{this, nullptr};
    const std::string title(face::kApplicationTitle);
    HWND box = CreateWindowExA(exStyle, kClassName, title.c_str(), style, x, y, width, height, owner_, nullptr,
                               instance_, data);
    if (!box) {
        delete data;
        return nullptr;
    }
    // The text in a static control, as a message box has it (screen readers and the
    // tests read it from there).
    HWND label = CreateWindowExA(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft,
                                 kMargin + (textHeight - measure.bottom) / 2, measure.right, measure.bottom, box,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance_, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                              (clientWidth - kButtonWidth) / 2, clientHeight - kMargin - kButtonHeight, kButtonWidth,
                              kButtonHeight, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkId)), instance_,
                              nullptr);
    SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    // Offered as the box's own objects: Wine's standard objects for its child windows are
    // neither listed as the box's children nor read as a text and a push button.
    const face::Rect textRect{textLeft, kMargin + (textHeight - measure.bottom) / 2, measure.right, measure.bottom};
    const face::Rect okRect{(clientWidth - kButtonWidth) / 2, clientHeight - kMargin - kButtonHeight, kButtonWidth,
                            kButtonHeight};
    // Item 1 is OK, and pressing it posts the same WM_COMMAND a click would send. The last
    // argument gives a fixed factor of 1, where the main window passes its scale.
    data->accessible = std::make_unique<AccessibleClient>(
        box,
        std::vector<AccessibleItem>{{text, std::string(), ROLE_SYSTEM_STATICTEXT, textRect, {}},
                                    {"OK", std::string(), ROLE_SYSTEM_PUSHBUTTON, okRect, "Press"}},
        [box](size_t index) {
            if (index == 1)
                PostMessageA(box, WM_COMMAND, kOkId, 0);
        },
        [] { return 1; });
    return box;
}

void ErrorBoxes::closed(HWND box)
{
    // The map is keyed by text, so the handle is found by a linear search.
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
        if (it->second == box) {
            list_.closed(it->first);
            boxes_.erase(it);
            return;
        }
    }
}

bool ErrorBoxes::dialogMessage(MSG* msg)
{
    // A message for a box or any of its children goes to that box's dialog handling, which reports
    // whether it consumed the message.
    for (const auto& [text, box] : boxes_)
        if (msg->hwnd == box || IsChild(box, msg->hwnd))
            return IsDialogMessageA(box, msg);
    return false;
}

LRESULT CALLBACK ErrorBoxes::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data is zero until WM_NCCREATE stores it, so data is null for the earliest
    // messages.
    auto* data = reinterpret_cast<BoxData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (data && data->accessible && data->accessible->handles(message, wParam))
        return 0;
    switch (message) {
    case WM_GETOBJECT:
        if (const LRESULT answer = data && data->accessible ? data->accessible->answer(wParam, lParam) : 0)
            return answer;
        break;
    case WM_NCCREATE: {
        auto* created = static_cast<BoxData*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        DrawIconEx(dc, kMargin, kMargin, LoadIcon(nullptr, IDI_ERROR), kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        // IDCANCEL is what Escape produces through dialog handling, so Enter, Escape and OK all
        // close the box.
        if (LOWORD(wParam) == kOkId || LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(window);
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    // After closed() has told list_, the user data is cleared so that no later lookup reaches the
    // freed BoxData.
    case WM_NCDESTROY:
        if (data) {
            data->owner->closed(window);
            delete data;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace win32
