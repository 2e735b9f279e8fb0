// The least a Windows program does to show what the game's start shows: a window of the
// main window's size and style with the case photograph (a JPEG file, decoded by WIC
// into one off-screen bitmap) and a caption drawn over it with the system's font. Next to
// the game it gives the floor for the first frame and the peak working set. Windows' own
// libraries only.
//
//   bare_photo.exe PHOTOGRAPH.jpg

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr int kWidth = 465, kHeight = 739;   // the main window's client area
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr char kCaption[] = "Dunaclivo 2.00";

HDC backDc;

LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, backDc, r.left, r.top, SRCCOPY);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The photograph's pixels (premultiplied BGRA, top-down) into `pixels`, kWidth x kHeight.
bool decode(const char* path, void* pixels)
{
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH))
        return false;
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                         reinterpret_cast<void**>(&factory)))
           && SUCCEEDED(factory->CreateDecoderFromFilename(wide, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                           &decoder))
           && SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter))
           && SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                              WICBitmapPaletteTypeCustom));
    UINT width = 0, height = 0;
    ok = ok && SUCCEEDED(converter->GetSize(&width, &height)) && width >= kWidth && height >= kHeight;
    if (ok) {
        const WICRect area{0, 0, kWidth, kHeight};
        ok = SUCCEEDED(converter->CopyPixels(&area, kWidth * 4, kWidth * kHeight * 4, static_cast<BYTE*>(pixels)));
    }
    for (IUnknown* p : {static_cast<IUnknown*>(converter), static_cast<IUnknown*>(frame),
                        static_cast<IUnknown*>(decoder), static_cast<IUnknown*>(factory)})
        if (p)
            p->Release();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_photo.exe PHOTOGRAPH.jpg\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    backDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(backDc, bitmap);
    if (!decode(argv[1], bits)) {
        std::fprintf(stderr, "cannot decode %s\n", argv[1]);
        return 2;
    }
    // The caption over the photograph, in the system's message font.
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectA(&metrics.lfMessageFont);
    HGDIOBJ oldFont = SelectObject(backDc, font);
    SetBkMode(backDc, TRANSPARENT);
    SetTextColor(backDc, RGB(255, 255, 255));
    RECT band{0, 8, kWidth, 40};
    DrawTextA(backDc, kCaption, -1, &band, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    SelectObject(backDc, oldFont);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "BarePhoto";
    RegisterClassA(&wc);
    RECT outer{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    const int outerWidth = outer.right - outer.left;
    HWND window = CreateWindowExA(0, wc.lpszClassName, "Bare photograph", kStyle,
                                  (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2, 0, outerWidth,
                                  outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);

    DestroyWindow(window);
    SelectObject(backDc, old);
    DeleteDC(backDc);
    DeleteObject(bitmap);
    DeleteObject(font);
    CoUninitialize();
    return 0;
}
