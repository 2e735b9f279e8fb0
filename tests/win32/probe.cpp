// A Windows program the tests run under the same Wine as the game, to see and do what
// only Windows can:
//   probe catalogue              the face's elements: "name left top width height"
//   probe windows                the splash and about windows' elements: "window name left top width height"
//   probe rects                  the game's visible windows as Windows places them:
//                                "rect<TAB>title<TAB>left top width height<TAB>client-left client-top
//                                client-width client-height"
//   probe boxes                  every error box: its title, then its text, one per line
//   probe zorder                 the game's visible windows in Windows' z-order, top first:
//                                "window<TAB>title"
//   probe hold-ctrl MS COUNT     CTRL pressed COUNT times MS apart through SendInput (as
//                                Windows repeats a held key), then released
//   probe foreground             the foreground window's title
//   probe hints                  the face's hints: "name<TAB>hint"
//   probe links                  the splash and about windows' links: "name<TAB>target"
//   probe tips                   every tooltip on screen: "tip<TAB>text<TAB>left top width height"
//   probe write-arg FILE ARG     writes ARG to FILE (a stand-in handler for a protocol)
//   probe pixels FILE X Y W H    a picture file's pixels in that block, decoded by the
//                                Windows Imaging Component: "R G B" per pixel, row by row
//   probe read TITLE             what a screen reader finds in the game window of that title
//                                through oleacc: "object<TAB>depth<TAB>role<TAB>name<TAB>
//                                description<TAB>default action<TAB>left top width height"
//   probe press TITLE NAME       the default action of the object so named, through oleacc
//   probe listen TITLE SECONDS   the name changes a reader's out-of-context event hook hears
//                                from that window's program: "heard<TAB>ms<TAB>window<TAB>
//                                object id<TAB>child id<TAB>description<TAB>name"
#include "face/catalogue.h"
#include "face/windows.h"

#include <windows.h>
#include <oleacc.h>
#include <wincodec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::string textOf(HWND window)
{
    char buffer[1024] = {};
    GetWindowTextA(window, buffer, sizeof(buffer));
    return buffer;
}

BOOL CALLBACK listBox(HWND window, LPARAM)
{
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (std::strcmp(cls, "DunaclivoErrorBox") != 0 || !IsWindowVisible(window))
        return TRUE;
    std::printf("box\t%s\t%s\n", textOf(window).c_str(), textOf(GetDlgItem(window, 0xFFFF)).c_str());
    return TRUE;
}

BOOL CALLBACK listRect(HWND window, LPARAM)
{
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (std::strncmp(cls, "Dunaclivo", 9) != 0 || !IsWindowVisible(window))
        return TRUE;
    RECT r;
    GetWindowRect(window, &r);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    RECT area;
    GetClientRect(window, &area);
    std::printf("rect\t%s\t%ld %ld %ld %ld\t%ld %ld %ld %ld\n", textOf(window).c_str(), r.left, r.top, r.right - r.left,
                r.bottom - r.top, client.x, client.y, area.right, area.bottom);
    return TRUE;
}

// EnumWindows goes through the top-level windows from the top of the z-order down.
BOOL CALLBACK listStacked(HWND window, LPARAM)
{
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (std::strncmp(cls, "Dunaclivo", 9) == 0 && IsWindowVisible(window))
        std::printf("window\t%s\n", textOf(window).c_str());
    return TRUE;
}

BOOL CALLBACK listTip(HWND window, LPARAM)
{
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (std::strcmp(cls, "tooltips_class32") != 0 || !IsWindowVisible(window))
        return TRUE;
    RECT r;
    GetWindowRect(window, &r);
    std::printf("tip\t%s\t%ld %ld %ld %ld\n", textOf(window).c_str(), r.left, r.top, r.right - r.left,
                r.bottom - r.top);
    return TRUE;
}

// The picture's pixels in the block as 8-bit RGB, or false.
bool printPixels(const char* file, int x, int y, int w, int h)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    wchar_t path[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, file, -1, path, MAX_PATH);
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
              SUCCEEDED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                           &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                              0.0, WICBitmapPaletteTypeCustom));
    if (ok) {
        std::string buffer(static_cast<size_t>(w) * h * 4, '\0');
        const WICRect rect{x, y, w, h};
        ok = SUCCEEDED(converter->CopyPixels(&rect, static_cast<UINT>(w * 4), static_cast<UINT>(buffer.size()),
                                             reinterpret_cast<BYTE*>(buffer.data())));
        for (int i = 0; ok && i < w * h; ++i)
            std::printf("%u %u %u\n", static_cast<unsigned char>(buffer[i * 4 + 2]),
                        static_cast<unsigned char>(buffer[i * 4 + 1]), static_cast<unsigned char>(buffer[i * 4]));
    }
    for (IUnknown* u : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
        if (u)
            u->Release();
    return ok;
}

void sendCtrl(bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_CONTROL;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(VK_CONTROL, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(INPUT));
}

// ---- what a screen reader reads, through oleacc (from this separate process) ----------

struct GameWindow {
    const char* title;
    HWND found = nullptr;
};

BOOL CALLBACK findTitled(HWND window, LPARAM param)
{
    auto* want = reinterpret_cast<GameWindow*>(param);
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (std::strncmp(cls, "Dunaclivo", 9) == 0 && textOf(window) == want->title) {
        want->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND gameWindow(const char* title)
{
    GameWindow want{title};
    EnumWindows(&findTitled, reinterpret_cast<LPARAM>(&want));
    return want.found;
}

std::string narrow(BSTR text)
{
    if (!text)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    SysFreeString(text);
    return out;
}

VARIANT childId(long id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// One object as a reader sees it: role, name, description, default action, place.
struct Seen {
    std::string role, name, description, action;
    long left = 0, top = 0, width = 0, height = 0;
};

Seen look(IAccessible* acc, long id)
{
    Seen s;
    const VARIANT v = childId(id);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(acc->get_accRole(v, &role)) && role.vt == VT_I4) {
        char text[128] = {};
        GetRoleTextA(static_cast<DWORD>(role.lVal), text, sizeof(text));
        s.role = text;
    }
    VariantClear(&role);
    BSTR b = nullptr;
    if (acc->get_accName(v, &b) == S_OK)
        s.name = narrow(b);
    b = nullptr;
    if (acc->get_accDescription(v, &b) == S_OK)
        s.description = narrow(b);
    b = nullptr;
    if (acc->get_accDefaultAction(v, &b) == S_OK)
        s.action = narrow(b);
    acc->accLocation(&s.left, &s.top, &s.width, &s.height, v);
    return s;
}

// Calls `visit` for each object under `acc` (its children found by AccessibleChildren,
// as readers walk), depth first, with the object and the child id that names it there.
// A child that is a window is entered through its client area, as readers do.
template <typename Visit>
bool walk(IAccessible* acc, int depth, Visit&& visit)
{
    long count = 0;
    if (FAILED(acc->get_accChildCount(&count)) || count <= 0 || depth > 4)
        return true;
    std::vector<VARIANT> children(static_cast<size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(acc, 0, count, children.data(), &got)))
        return true;
    bool more = true;
    for (long i = 0; i < got; ++i) {
        VARIANT& c = children[static_cast<size_t>(i)];
        if (more && c.vt == VT_I4) {
            more = visit(acc, c.lVal, depth);
        } else if (more && c.vt == VT_DISPATCH && c.pdispVal) {
            IAccessible* child = nullptr;
            if (SUCCEEDED(c.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child)))) {
                HWND window = nullptr;
                VARIANT self = childId(CHILDID_SELF);
                VARIANT role;
                VariantInit(&role);
                child->get_accRole(self, &role);
                IAccessible* client = nullptr;
                if (role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_WINDOW && SUCCEEDED(WindowFromAccessibleObject(child, &window))
                    && SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                            reinterpret_cast<void**>(&client)))) {
                    more = visit(client, CHILDID_SELF, depth) && walk(client, depth + 1, visit);
                    client->Release();
                } else {
                    more = visit(child, CHILDID_SELF, depth) && walk(child, depth + 1, visit);
                }
                child->Release();
            }
        }
        VariantClear(&c);
    }
    return more;
}

IAccessible* clientOf(const char* title)
{
    HWND window = gameWindow(title);
    IAccessible* acc = nullptr;
    if (!window || FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&acc))))
        return nullptr;
    return acc;
}

// "read TITLE": every object in the window's client area, one a line:
// "object<TAB>depth<TAB>role<TAB>name<TAB>description<TAB>default action<TAB>left top width height"
int readWindow(const char* title)
{
    IAccessible* acc = clientOf(title);
    if (!acc) {
        std::fprintf(stderr, "no accessible client area in a window titled %s\n", title);
        return 1;
    }
    walk(acc, 0, [](IAccessible* parent, long id, int depth) {
        const Seen s = look(parent, id);
        std::printf("object\t%d\t%s\t%s\t%s\t%s\t%ld %ld %ld %ld\n", depth, s.role.c_str(), s.name.c_str(),
                    s.description.c_str(), s.action.c_str(), s.left, s.top, s.width, s.height);
        return true;
    });
    acc->Release();
    return 0;
}

// "press TITLE NAME": the default action of the object of that name that has one.
int pressNamed(const char* title, const char* name)
{
    IAccessible* acc = clientOf(title);
    if (!acc) {
        std::fprintf(stderr, "no accessible client area in a window titled %s\n", title);
        return 1;
    }
    HRESULT done = E_FAIL;
    walk(acc, 0, [&](IAccessible* parent, long id, int) {
        const Seen s = look(parent, id);
        if (s.name != name || s.action.empty())
            return true;
        done = parent->accDoDefaultAction(childId(id));
        return false;
    });
    acc->Release();
    if (FAILED(done))
        std::fprintf(stderr, "no object named %s was pressed (0x%lx)\n", name, static_cast<unsigned long>(done));
    return SUCCEEDED(done) ? 0 : 1;
}

DWORD listenStart = 0;

void CALLBACK heard(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    IAccessible* acc = nullptr;
    VARIANT id;
    VariantInit(&id);
    std::string name = "?", description;
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child), &acc, &id))) {
        BSTR b = nullptr;
        name = acc->get_accName(id, &b) == S_OK ? narrow(b) : std::string();
        b = nullptr;
        if (acc->get_accDescription(id, &b) == S_OK)
            description = narrow(b);
        acc->Release();
    }
    std::printf("heard\t%lu\t%s\t%ld\t%ld\t%s\t%s\n", GetTickCount() - listenStart, textOf(window).c_str(), object,
                child, description.c_str(), name.c_str());
    std::fflush(stdout);
}

// "listen TITLE SECONDS": the name changes of the window's objects, as a reader's
// out-of-context hook hears them, each read back from the object at once:
// "heard<TAB>ms<TAB>window<TAB>object id<TAB>child id<TAB>description<TAB>name"
int listen(const char* title, int seconds)
{
    HWND window = gameWindow(title);
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process)) {
        std::fprintf(stderr, "no window titled %s\n", title);
        return 1;
    }
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &heard, process, 0,
                                         WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        std::fprintf(stderr, "SetWinEventHook failed\n");
        return 1;
    }
    listenStart = GetTickCount();
    std::printf("listening\n");
    std::fflush(stdout);
    MSG msg;
    while (GetTickCount() - listenStart < static_cast<DWORD>(seconds) * 1000) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    UnhookWinEvent(hook);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "catalogue") {
        for (const face::Element& e : face::catalogue())
            std::printf("%.*s %d %d %d %d\n", static_cast<int>(e.name.size()), e.name.data(), e.rect.left, e.rect.top,
                        e.rect.width, e.rect.height);
        return 0;
    }
    if (command == "windows") {
        for (const face::WindowLayout* w : {&face::splashWindow(), &face::aboutWindow()})
            for (const face::WindowElement& e : w->elements)
                std::printf("%.*s %.*s %d %d %d %d\n", static_cast<int>(w->name.size()), w->name.data(),
                            static_cast<int>(e.name.size()), e.name.data(), e.rect.left, e.rect.top, e.rect.width,
                            e.rect.height);
        return 0;
    }
    if (command == "rects") {
        EnumWindows(&listRect, 0);
        return 0;
    }
    if (command == "boxes") {
        EnumWindows(&listBox, 0);
        return 0;
    }
    if (command == "zorder") {
        EnumWindows(&listStacked, 0);
        return 0;
    }
    if (command == "hold-ctrl" && argc > 3) {
        const int ms = std::atoi(argv[2]);
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            sendCtrl(true);
            Sleep(static_cast<DWORD>(ms));
        }
        sendCtrl(false);
        return 0;
    }
    if (command == "hints") {
        for (const face::Element& e : face::catalogue())
            if (!e.hint.empty())
                std::printf("%.*s\t%.*s\n", static_cast<int>(e.name.size()), e.name.data(),
                            static_cast<int>(e.hint.size()), e.hint.data());
        return 0;
    }
    if (command == "links") {
        for (const face::WindowLayout* w : {&face::splashWindow(), &face::aboutWindow()})
            for (const face::WindowElement& e : w->elements)
                if (e.kind == face::Widget::Link)
                    std::printf("%.*s\t%.*s\n", static_cast<int>(e.name.size()), e.name.data(),
                                static_cast<int>(e.target.size()), e.target.data());
        return 0;
    }
    if (command == "tips") {
        EnumWindows(&listTip, 0);
        return 0;
    }
    if (command == "write-arg" && argc > 3) {
        FILE* f = std::fopen(argv[2], "w");
        if (!f)
            return 1;
        std::fputs(argv[3], f);
        std::fclose(f);
        return 0;
    }
    if (command == "pixels" && argc > 6)
        return printPixels(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])) ? 0 : 1;
    if ((command == "read" && argc > 2) || (command == "press" && argc > 3) || (command == "listen" && argc > 3)) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const int status = command == "read"    ? readWindow(argv[2])
                           : command == "press" ? pressNamed(argv[2], argv[3])
                                                : listen(argv[2], std::atoi(argv[3]));
        CoUninitialize();
        return status;
    }
    if (command == "foreground") {
        std::printf("%s\n", textOf(GetForegroundWindow()).c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: probe catalogue | windows | rects | boxes | zorder | hold-ctrl MS COUNT | foreground | hints | links | tips | write-arg FILE ARG | pixels FILE X Y W H | read TITLE | press TITLE NAME | listen TITLE SECONDS\n");
    return 2;
}
