// Milliseconds from starting a program to its first window of a given size
// being mapped on the X display, as a person would see it appear:
//
//   zarnwell_map_time WIDTH HEIGHT PROGRAM [ARGUMENT...]
//
// The program is ended (SIGTERM) once its window shows, or after 30 s.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: zarnwell_map_time WIDTH HEIGHT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "zarnwell_map_time: no X display\n");
        return 1;
    }
    // Without a window manager top-level windows are the root's children.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[3], argv + 3);
        _exit(127);
    }
    const int connection = ConnectionNumber(display);
    long shownAfter = -1;
    while (shownAfter < 0) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::seconds(30))
            break;
        if (!XPending(display)) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(connection, &readable);
            timeval step{0, 100000};
            select(connection + 1, &readable, nullptr, nullptr, &step);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify)
            continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width == width &&
            attributes.height == height)
            shownAfter = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (shownAfter < 0) {
        std::fprintf(stderr, "zarnwell_map_time: no %dx%d window within 30 s\n", width, height);
        return 1;
    }
    std::printf("%ld\n", shownAfter);
    return 0;
}
