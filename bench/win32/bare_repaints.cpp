// The least a Windows program does for a ride's visible work: a window of the main
// window's size and style that repaints the rectangles a ride repaints, at the moments
// it repaints them (ride_repaints.exe's lines), painted with GDI from one off-screen
// bitmap, woken by one waitable timer armed for the next moment. The plan starts again
// from its beginning when it ends. Windows' own libraries only.
//
//   bare_repaints.exe PLAN_FILE [seconds]   (default: until the window is closed)

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr int kWidth = 465, kHeight = 739;   // the main window's client area
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

struct Moment {
    long long ms;
    std::vector<RECT> rects;
};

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

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_repaints.exe PLAN_FILE [seconds]\n");
        return 2;
    }
    std::vector<Moment> plan;
    long long end = 0;
    if (FILE* f = std::fopen(argv[1], "r")) {
        char word[16];
        long long ms;
        while (std::fscanf(f, "%15s %lld", word, &ms) == 2) {
            if (word[0] == 'e') {
                end = ms;
                continue;
            }
            int l, t, w, h;
            if (std::fscanf(f, "%d %d %d %d", &l, &t, &w, &h) != 4)
                break;
            if (plan.empty() || plan.back().ms != ms)
                plan.push_back({ms, {}});
            plan.back().rects.push_back({l, t, l + w, t + h});
        }
        std::fclose(f);
    }
    if (plan.empty() || end <= 0) {
        std::fprintf(stderr, "no repaints in %s\n", argv[1]);
        return 2;
    }
    const ULONGLONG stopAt = argc > 2 ? GetTickCount64() + std::strtoull(argv[2], nullptr, 10) * 1000 : ~0ULL;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "BareRepaints";
    RegisterClassA(&wc);
    RECT outer{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    // Where PLAY puts the main window: centred across the screen, at its top.
    const int outerWidth = outer.right - outer.left;
    HWND window = CreateWindowExA(0, wc.lpszClassName, "Bare repaints", kStyle,
                                  (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2, 0, outerWidth,
                                  outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);

    // One off-screen bitmap, drawn once: the case's red with a darker band where the LCD is.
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
    auto* pixels = static_cast<unsigned*>(bits);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = (y > 150 && y < 450 && x > 60 && x < 400) ? 0xFFB4B89Cu : 0xFFC02020u;

    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer)
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    const ULONGLONG start = GetTickCount64();
    long long round = 0;   // how many times the plan has been played through
    size_t next = 0;
    auto arm = [&] {
        const long long due = round * end + plan[next].ms;
        const long long wait = due - static_cast<long long>(GetTickCount64() - start);
        LARGE_INTEGER when;
        when.QuadPart = wait > 0 ? -wait * 10000 : -1;
        SetWaitableTimer(timer, &when, 0, nullptr, nullptr, FALSE);
    };
    arm();
    int status = 0;
    for (;;) {
        if (GetTickCount64() >= stopAt)
            break;
        const DWORD left = stopAt == ~0ULL ? INFINITE : static_cast<DWORD>(stopAt - GetTickCount64());
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            for (const RECT& r : plan[next].rects)
                InvalidateRect(window, &r, FALSE);
            if (++next == plan.size()) {
                next = 0;
                ++round;
            }
            arm();
            continue;
        }
        MSG msg;
        bool quit = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                status = static_cast<int>(msg.wParam);
            }
            DispatchMessageA(&msg);
        }
        if (quit)
            break;
    }
    CloseHandle(timer);
    SelectObject(backDc, old);
    DeleteDC(backDc);
    DeleteObject(bitmap);
    DestroyWindow(window);
    return status;
}
