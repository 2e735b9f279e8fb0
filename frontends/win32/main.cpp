// Start-up: the clocks, the timer queue with its waitable-timer driver, the error
// boxes and the sound output; the main window and the game on it, with its creation
// handler; the splash and about windows owned by the main window (hidden); then the
// main window shown off screen at -480, 0, whose first activation brings up the splash.
// The message loop waits on the window messages and the timer together.

#include "face/windows.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "win32/error_box.h"
#include "win32/main_window.h"
#include "win32/dialog_window.h"
#include "win32/timer_driver.h"
#include "win32/wasapi_output.h"
#include "win32/wave_output.h"

#include <objbase.h>
#include <windows.h>

#include <memory>

namespace {

// Per-monitor DPI awareness where the manifest is not honoured (the manifest asks too).
void becomeDpiAware()
{
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    HMODULE user = GetModuleHandleA("user32.dll");
    if (auto set = reinterpret_cast<SetContextFn>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))) {
        if (set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))))   // per monitor, version 2
            return;
    }
    using SetAwareFn = BOOL(WINAPI*)();
    if (auto aware = reinterpret_cast<SetAwareFn>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware"))))
        aware();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    becomeDpiAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);   // the picture decoder is a COM object

    platform::SystemMonotonicClock monotonic;
    platform::SystemUtcClock utc;
    platform::TimerQueue timers(monotonic);
    win32::ErrorBoxes errors(instance);
    timers.setErrorDisplay(&errors);
    win32::TimerDriver driver(timers);
    // WASAPI where the system has it (Vista on), waveOut before.
    std::unique_ptr<platform::AudioOutput> audio;
    if (win32::WasapiOutput::available())
        audio = std::make_unique<win32::WasapiOutput>();
    else
        audio = std::make_unique<win32::WaveOutput>();

    win32::MainWindow window(instance, driver, errors);
    game::TForm1 Form1(game::Platform{timers, *audio, utc, errors, &window});
    window.attach(Form1, timers);
    Form1.entry([&] { Form1.FormCreate(); });

    win32::DialogWindow splash(instance, face::splashWindow(), window.hwnd());
    win32::DialogWindow about(instance, face::aboutWindow(), window.hwnd());
    // However the splash goes (PLAY, Alt+F4), the main window comes into view.
    splash.onClose = [&window] { window.placeForPlay(); };
    splash.onButton = [&splash] { PostMessageA(splash.hwnd(), WM_CLOSE, 0, 0); };
    splash.onLink = &win32::MainWindow::shellOpen;
    // The error boxes stay above the splash and the about window whenever they come up
    // (a box raised while the program starts is there before the splash).
    splash.onRaised = about.onRaised = [&errors] { errors.raiseAll(); };
    window.setSplash(&splash);
    window.setAbout(&about);

    window.start();

    HANDLE timer = driver.handle();
    MSG msg;
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            driver.wake();
            window.readOut();
            continue;
        }
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                CoUninitialize();
                return static_cast<int>(msg.wParam);
            }
            if (window.translateShortcut(&msg) || errors.dialogMessage(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // A tick due while messages were handled is delivered before waiting again.
        if (WaitForSingleObject(timer, 0) == WAIT_OBJECT_0)
            driver.wake();
        window.readOut();
    }
}
