// Starts a program and watches the X server for its first frame: the first drawing into a
// mapped top-level window of a given size. Prints the time from just before the program
// was started to that drawing, then the program's peak resident memory (VmHWM) a settle
// time later, and ends the program.
//   first_frame WIDTH HEIGHT SETTLE_MS PROGRAM [ARGS...]
// Output (one line): "<ms> <peak KB>"; exit status 1 if no frame came within 10 s.
//
// Seen from outside, through the server: top-level windows are redirected (Composite), so
// each keeps its own contents wherever it is placed (the game waits off screen), and a
// Damage object on each new window reports the drawing into it. On map the server fills
// the window's new storage from what lay beneath (Qt's windows have no background), which
// also reports damage; that comes before the window's first Expose, and the program draws
// only after its Expose, so only damage after the first Expose counts.

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long peakKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct Window_ {
    int width = 0, height = 0;
    bool mapped = false;
    bool exposed = false;
    unsigned long watchedFrom = 0;   // serial of our first request about the window
    Damage damage = 0;
};

}   // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT SETTLE_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const double settleMs = std::atof(argv[3]);

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError) ||
        !XCompositeQueryExtension(dpy, &major, &minor)) {
        std::fprintf(stderr, "the X server lacks Damage or Composite\n");
        return 2;
    }
    const ::Window root = DefaultRootWindow(dpy);
    XCompositeRedirectSubwindows(dpy, root, CompositeRedirectAutomatic);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[4], argv + 4);
        std::perror(argv[4]);
        _exit(127);
    }

    std::map<::Window, Window_> windows;
    double frame = -1;
    const double giveUp = start + 10000;
    for (;;) {
        const double now = nowMs();
        if (frame < 0 ? now >= giveUp : now >= frame + settleMs)
            break;
        if (!XPending(dpy)) {
            const double until = frame < 0 ? giveUp : frame + settleMs;
            pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
            poll(&pfd, 1, static_cast<int>(until - now) + 1);
            if (!XPending(dpy))
                continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
            auto& w = windows[e.xcreatewindow.window];
            w.width = e.xcreatewindow.width;
            w.height = e.xcreatewindow.height;
            w.watchedFrom = NextRequest(dpy);
            XSelectInput(dpy, e.xcreatewindow.window, ExposureMask);
            w.damage = XDamageCreate(dpy, e.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (e.type == ConfigureNotify) {
            if (auto it = windows.find(e.xconfigure.window); it != windows.end()) {
                it->second.width = e.xconfigure.width;
                it->second.height = e.xconfigure.height;
            }
        } else if (e.type == MapNotify) {
            if (auto it = windows.find(e.xmap.window); it != windows.end()) {
                it->second.mapped = true;
                // Mapped before the server took our requests to watch it: its Expose and
                // the server's fill went by unseen, so the next damage is the program's.
                if (e.xmap.serial < it->second.watchedFrom)
                    it->second.exposed = true;
            }
        } else if (e.type == UnmapNotify) {
            if (auto it = windows.find(e.xunmap.window); it != windows.end())
                it->second.mapped = false;
        } else if (e.type == Expose) {
            if (auto it = windows.find(e.xexpose.window); it != windows.end())
                it->second.exposed = true;
        } else if (e.type == DestroyNotify) {
            windows.erase(e.xdestroywindow.window);
        } else if (e.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            if (auto it = windows.find(d.drawable); it != windows.end()) {
                XDamageSubtract(dpy, d.damage, None, None);
                const Window_& w = it->second;
                if (frame < 0 && w.mapped && w.exposed && w.width == width && w.height == height)
                    frame = nowMs();
            }
        }
    }

    const long peak = peakKb(child);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (frame < 0) {
        std::fprintf(stderr, "no frame of a %dx%d window within 10 s\n", width, height);
        return 1;
    }
    std::printf("%.1f %ld\n", frame - start, peak);
    return 0;
}
