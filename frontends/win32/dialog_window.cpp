/*
 * Builds and runs a small fixed-size dialog from a face::WindowLayout. The window paints labels,
 * links, pictures and bevels itself, and an owner-drawn child window is the push button. The
 * window procedure finds its DialogWindow through GWLP_USERDATA, set at WM_NCCREATE. handle()
 * routes painting, the button, link clicks, keys, raising and closing to the onButton, onLink,
 * onRaised and onClose callbacks. An AccessibleClient, built once the window exists, mirrors the
 * elements for screen readers, and its actions reach the same callbacks. Fonts are made when first
 * needed and kept until destruction.
 */
#include "win32/dialog_window.h"

#include <oleacc.h>

#include <algorithm>

namespace win32 {

namespace {

constexpr char kClassName[] = "DunaclivoDialogWindow";
constexpr int kButtonId = 1;

// COLORREF holds red in its low byte, so the colour is packed with RGB rather than copied.
COLORREF colourOf(face::Colour c) { return RGB(c.r, c.g, c.b); }

DWORD styleFor(face::TitleButtons buttons)
{
    // Only IconAndClose makes an overlapped window; the other two are popups with a caption, and
    // only Close adds the system menu with its close box.
    switch (buttons) {
    case face::TitleButtons::CaptionOnly: return WS_POPUP | WS_CAPTION;
    case face::TitleButtons::Close: return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    case face::TitleButtons::IconAndClose: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    }
    return WS_POPUP | WS_CAPTION;
}

int CALLBACK noteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The first family of the list that the system has, else the first one (the font
// mapper then picks its nearest).
std::string installedFamily(const face::Font& font)
{
    HDC dc = GetDC(nullptr);
    // When no listed family is installed, the first one is kept for the font mapper. An empty list
    // leaves an empty name.
    std::string chosen = font.families.empty() ? std::string() : std::string(font.families.front());
    for (std::string_view family : font.families) {
        LOGFONTA query{};
        query.lfCharSet = DEFAULT_CHARSET;
        const std::string name(family);
        lstrcpynA(query.lfFaceName, name.c_str(), LF_FACESIZE);
        bool found = false;
        EnumFontFamiliesExA(dc, &query, &noteFound, reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            chosen = name;
            break;
        }
    }
    ReleaseDC(nullptr, dc);
    return chosen;
}

} // namespace

DialogWindow::DialogWindow(HINSTANCE instance, const face::WindowLayout& layout, HWND owner) : layout_(layout)
{
    // The class is registered once per process, with the instance of the first DialogWindow made.
    static const bool registered = [instance] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &DialogWindow::proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExA(&wc) != 0;
    }();
    (void)registered;

    // pictures_ runs parallel to layout.elements. Elements without a picture keep an empty bitmap,
    // which paint skips.
    pictures_.resize(layout.elements.size());
    for (size_t i = 0; i < layout.elements.size(); ++i)
        if (!layout.elements[i].picture.empty())
            pictures_[i] = loadPicture(std::string(layout.elements[i].picture));

    const DWORD style = styleFor(layout.titleButtons);
    const DWORD exStyle = layout.titleButtons == face::TitleButtons::IconAndClose ? 0 : WS_EX_DLGMODALFRAME;
    RECT outer{0, 0, layout.clientWidth, layout.clientHeight};
    // The outer size is derived from the wanted client size, so the client area is exactly
    // clientWidth by clientHeight whatever the frame takes.
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const std::string caption(layout.caption);
    // Passing `this` lets proc store it at WM_NCCREATE, so handle() runs and hwnd_ is set before
    // CreateWindowExA returns.
    hwnd_ = CreateWindowExA(exStyle, kClassName, caption.c_str(), style, 0, 0, outer.right - outer.left,
                            outer.bottom - outer.top, owner, nullptr, instance, this);

    // Every Button element gets a child window with id kButtonId, and button_ keeps the last one
    // made, as drawButton draws the last Button element.
    for (const face::WindowElement& e : layout.elements) {
        if (e.kind != face::Widget::Button)
            continue;
        const std::string text(e.text);
        button_ = CreateWindowExA(0, "BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, e.rect.left,
                                  e.rect.top, e.rect.width, e.rect.height, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
        SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(e.font)), FALSE);
    }
    // Comes after CreateWindowExA because the AccessibleClient is given hwnd_.
    createAccessible();
}

// Each element the window draws as an object of its own, named by its text: labels as
// static text, links (opened by their default action), the photographs, and the push
// button, pressed as a click. The button is offered here rather than through its child
// window, whose standard object Wine neither lists among the window's children nor
// gives a push button's role and action.
void DialogWindow::createAccessible()
{
    std::vector<AccessibleItem> items;
    std::vector<const face::WindowElement*> elements;
    for (const face::WindowElement& e : layout_.elements) {
        long role = 0;
        std::string_view action;
        switch (e.kind) {
        case face::Widget::Label: role = ROLE_SYSTEM_STATICTEXT; break;
        case face::Widget::Link: role = ROLE_SYSTEM_LINK; action = "Jump"; break;
        case face::Widget::Picture: role = ROLE_SYSTEM_GRAPHIC; break;
        case face::Widget::Button: role = ROLE_SYSTEM_PUSHBUTTON; action = "Press"; break;
        // Bevels are skipped, so item indices can differ from element indices; `elements` records
        // which element each item came from. Example: Label, Bevel, Link gives items 0 and 1 for
        // elements 0 and 2.
        case face::Widget::Bevel: continue;
        }
        items.push_back({std::string(e.text), std::string(), role, e.rect, action});
        elements.push_back(&e);
    }
    accessible_ = std::make_unique<AccessibleClient>(
        hwnd_, std::move(items),
        [this, elements](size_t index) {
            const face::WindowElement& e = *elements[index];
            if (e.kind == face::Widget::Link && onLink)
                onLink(std::string(e.target));
            else if (e.kind == face::Widget::Button && onButton)
                onButton();
        },
        [] { return 1; });
}

DialogWindow::~DialogWindow()
{
    // The accessible object is disconnected while hwnd_ is still valid. Clearing GWLP_USERDATA
    // before DestroyWindow sends the destruction messages to DefWindowProc instead of to this
    // half-destroyed object.
    accessible_.reset();
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    for (const FontSlot& slot : fonts_)
        DeleteObject(slot.handle);
}

HFONT DialogWindow::fontFor(const face::Font& font)
{
    // Families are compared by the address of their storage, not by content, so equal lists held
    // in different places get separate handles.
    for (const FontSlot& slot : fonts_)
        if (slot.font->families.data() == font.families.data() && slot.font->pixelSize == font.pixelSize
            && slot.font->bold == font.bold && slot.font->underline == font.underline)
            return slot.handle;
    LOGFONTA lf{};
    lf.lfHeight = -font.pixelSize;   // the character height in pixels, at any dpi
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = font.underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Non-antialiased text keeps the pixel look of the layout.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    const std::string family = installedFamily(font);
    lstrcpynA(lf.lfFaceName, family.c_str(), LF_FACESIZE);
    HFONT made = CreateFontIndirectA(&lf);
    // The cache keeps a pointer to `font`, so that Font must outlive this window.
    fonts_.push_back({&font, made});
    return made;
}

void DialogWindow::show()
{
    // The window is placed only on the first show, so later shows keep wherever it was moved.
    if (!shownBefore_) {
        shownBefore_ = true;
        RECT outer;
        GetWindowRect(hwnd_, &outer);
        const int width = outer.right - outer.left;
        const int height = outer.bottom - outer.top;
        const face::Point at =
            face::placedAt(layout_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
        SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
    SetFocus(hwnd_);
}

const face::WindowElement* DialogWindow::elementAt(int x, int y) const
{
    // Searched from the back, so the element painted last, and so on top, wins. Bevels never
    // match.
    for (auto it = layout_.elements.rbegin(); it != layout_.elements.rend(); ++it)
        if (it->rect.contains(x, y) && it->kind != face::Widget::Bevel)
            return &*it;
    return nullptr;
}

void DialogWindow::paint(HDC dc)
{
    RECT client{0, 0, layout_.clientWidth, layout_.clientHeight};
    HBRUSH background = CreateSolidBrush(colourOf(layout_.background));
    FillRect(dc, &client, background);
    DeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < layout_.elements.size(); ++i) {
        const face::WindowElement& e = layout_.elements[i];
        RECT r{e.rect.left, e.rect.top, e.rect.left + e.rect.width, e.rect.top + e.rect.height};
        switch (e.kind) {
        case face::Widget::Picture: {
            const Bitmap& b = pictures_[i];
            if (b.empty())
                break;
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = b.width;
            info.bmiHeader.biHeight = -b.height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            // The picture is drawn unscaled and clipped to the smaller of its own size and the
            // element's rectangle.
            SetDIBitsToDevice(dc, r.left, r.top, std::min(b.width, e.rect.width), std::min(b.height, e.rect.height), 0,
                              0, 0, static_cast<UINT>(b.height), b.pixels.data(), &info, DIB_RGB_COLORS);
            break;
        }
        case face::Widget::Label:
        case face::Widget::Link: {
            HGDIOBJ old = SelectObject(dc, fontFor(e.font));
            SetTextColor(dc, e.systemLightText ? GetSysColor(COLOR_3DLIGHT) : colourOf(e.colour));
            UINT align = DT_LEFT;
            if (e.align == face::Align::Centre)
                align = DT_CENTER;
            else if (e.align == face::Align::Right)
                align = DT_RIGHT;
            const std::string text(e.text);
            // With DT_NOPREFIX an ampersand is drawn as itself. With DT_NOCLIP, text longer than
            // the rectangle still shows in full.
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            SelectObject(dc, old);
            break;
        }
        case face::Widget::Bevel: {
            // Light up the left edge and along the top, dark down the right and along the bottom.
            const int right = r.right - 1, bottom = r.bottom - 1;
            HBRUSH light = GetSysColorBrush(COLOR_3DHILIGHT);
            HBRUSH dark = GetSysColorBrush(COLOR_3DSHADOW);
            RECT part{r.left, r.top, r.left + 1, bottom + 1};
            FillRect(dc, &part, light);
            part = {r.left, r.top, right, r.top + 1};
            FillRect(dc, &part, light);
            part = {right, r.top, right + 1, bottom + 1};
            FillRect(dc, &part, dark);
            part = {r.left + 1, bottom, right + 1, bottom + 1};
            FillRect(dc, &part, dark);
            break;
        }
        case face::Widget::Button: break;   // a child window
        }
    }
}

void DialogWindow::drawButton(const DRAWITEMSTRUCT& item)
{
    const face::WindowElement* e = nullptr;
    // Takes the last Button element, the same one button_ was made from.
    for (const face::WindowElement& el : layout_.elements)
        if (el.kind == face::Widget::Button)
            e = &el;
    if (!e)
        return;
    RECT r = item.rcItem;
    UINT state = DFCS_BUTTONPUSH;
    if (item.itemState & ODS_SELECTED)
        state |= DFCS_PUSHED;
    DrawFrameControl(item.hDC, &r, DFC_BUTTON, state);
    HGDIOBJ old = SelectObject(item.hDC, fontFor(e->font));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, e->systemLightText ? GetSysColor(COLOR_3DLIGHT) : colourOf(e->colour));
    if (item.itemState & ODS_SELECTED)
        OffsetRect(&r, 1, 1);
    const std::string text(e->text);
    DrawTextA(item.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(item.hDC, old);
}

LRESULT CALLBACK DialogWindow::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message carrying the create parameters. Messages before it find no
    // pointer and go to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<DialogWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = window;
    }
    auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return self ? self->handle(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT DialogWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Checked before the switch because the action message's number is registered at run time, not
    // a constant.
    if (accessible_ && accessible_->handles(message, wParam))
        return 0;
    switch (message) {
    case WM_GETOBJECT:
        // A zero answer falls through to DefWindowProc.
        if (const LRESULT answer = accessible_ ? accessible_->answer(wParam, lParam) : 0)
            return answer;
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    // Claiming the background is erased avoids a flash: paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_DRAWITEM:
        drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED && onButton)
            onButton();
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            // wParam is the window under the cursor, which may be the button child. The point is
            // taken into that window's coordinates before elementAt tests it.
            ScreenToClient(reinterpret_cast<HWND>(wParam), &p);
            if (reinterpret_cast<HWND>(wParam) == button_) {
                SetCursor(LoadCursor(nullptr, IDC_HAND));
                return TRUE;
            }
            const face::WindowElement* e = elementAt(p.x, p.y);
            SetCursor(LoadCursor(nullptr, e && e->cursor == face::Cursor::Hand ? IDC_HAND : IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN: {
        // The casts to short keep negative coordinates, which arrive while the mouse is captured
        // outside the window.
        const face::WindowElement* e = elementAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // Capture lets the release be seen even if it happens outside the window.
        pressedLink_ = e && e->kind == face::Widget::Link ? e : nullptr;
        if (pressedLink_)
            SetCapture(hwnd_);
        return 0;
    }
    case WM_LBUTTONUP: {
        const face::WindowElement* pressed = pressedLink_;
        pressedLink_ = nullptr;
        if (GetCapture() == hwnd_)
            ReleaseCapture();
        const face::WindowElement* e = elementAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // A link opens only when press and release fall on the same link.
        if (pressed && e == pressed && onLink)
            onLink(std::string(pressed->target));
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        // What the window data says the key does: press the default button, or close.
        switch (face::dialogKey(layout_, static_cast<uint16_t>(wParam), GetKeyState(VK_SHIFT) < 0,
                                GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0)) {
        case face::DialogKey::PressDefault:
            if (button_ && onButton)
                onButton();
            return 0;
        case face::DialogKey::Close:
            PostMessageA(hwnd_, WM_CLOSE, 0, 0);
            return 0;
        case face::DialogKey::None:
            break;
        }
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Fires when the window is shown or its z-order may have changed. Example: only
        // SWP_NOZORDER set gives no call, while SWP_SHOWWINDOW set, or neither flag set, gives
        // one.
        if (onRaised && IsWindowVisible(hwnd_) && (pos->flags & (SWP_SHOWWINDOW | SWP_NOZORDER)) != SWP_NOZORDER)
            onRaised();
        break;
    }
    case WM_CLOSE:
        if (onClose)
            onClose();
        // Closing hides the window rather than destroying it, so show() can bring it back.
        ShowWindow(hwnd_, SW_HIDE);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

} // namespace win32
