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
#include "face/catalogue.h"
#include "face/windows.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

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
    if (command == "foreground") {
        std::printf("%s\n", textOf(GetForegroundWindow()).c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: probe catalogue | windows | rects | boxes | zorder | hold-ctrl MS COUNT | foreground | hints | links | tips | write-arg FILE ARG | pixels FILE X Y W H\n");
    return 2;
}
