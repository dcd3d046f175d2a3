/*
 * Starts an Xvfb server on a free display number, or connects to a display another server runs,
 * then uses Xlib to list a process's mapped windows, find its embedded tray icon and ask windows
 * to close. Helper programs started on the display are kept by key and killed on Stop or
 * destruction, before the connection and server. Usable reflects the open connection; Windows,
 * HoldsTrayIcon and Close use it directly, so they need Usable to be true.
 */
#include "tests/support/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <filesystem>
#include <thread>


// Owns the Xlib connection; resetting the pointer that holds it disconnects.
struct CXDisplay::Connection {
    Display* display = nullptr;
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

namespace {

// Xlib hands format-32 properties back as an array of long, hence the cast; an absent property,
// another format or more than one item gives `missing`.
long CardinalProperty(Display* display, Window window, const char* name, long missing)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long value = missing;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        value = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return value;
}

// Every window below `window`, depth first: the clients sit below a window
// manager's frames.
void Walk(Display* display, Window window, const std::function<void(Window)>& visit)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // A window that vanished makes XQueryTree fail, and its subtree is skipped.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        visit(children[i]);
        Walk(display, children[i], visit);
    }
    if (children)
        XFree(children);
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0; // a window gone between two requests
}

} // namespace

CXDisplay::CXDisplay()
{
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        problem = "Xvfb is not installed (scripts/deps installs it)";
        return;
    }
    // A process-wide handler returning 0 replaces Xlib's default, which exits on errors such as
    // requests on windows closed meanwhile.
    XSetErrorHandler(IgnoreErrors);
    // The first free display number from one of its own.
    for (int number = 100 + getpid() % 400, tries = 0; tries < 20; ++number, ++tries) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        // A number with a socket or lock file is taken by another server.
        if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        name = ":" + std::to_string(number);
        server = std::make_unique<CSpawnedProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            std::vector<std::string>{"PATH=/usr/bin:/bin"}, folder.File("Xvfb.log"));
        auto display = std::make_unique<Connection>();
        // XOpenDisplay is polled every 50 ms until it connects or Xvfb exits, for up to 10
        // seconds.
        Until([&] { return (display->display = XOpenDisplay(name.c_str())) || !server->Running(); },
              std::chrono::seconds(10));
        if (display->display) {
            connection = std::move(display);
            return;
        }
        // Dropping the server kills it, and the next number is tried.
        server.reset();
    }
    problem = "no X display number was free for Xvfb";
}

// No server is owned here; the destructor only closes the connection.
CXDisplay::CXDisplay(const std::string& served) : name(served)
{
    XSetErrorHandler(IgnoreErrors);
    auto display = std::make_unique<Connection>();
    display->display = XOpenDisplay(name.c_str());
    if (display->display)
        connection = std::move(display);
    else
        problem = "cannot open the X display " + name;
}

CXDisplay::~CXDisplay()
{
    // The programs first, the server last.
    while (!programs.empty())
        programs.pop_back();
    connection.reset();
    server.reset();
}

bool CXDisplay::Start(const std::string& key, const std::vector<std::string>& argv,
                      const std::vector<std::string>& env)
{
    // The program is not spawned, and false returned, when argv[0] is not executable.
    if (access(argv[0].c_str(), X_OK) != 0)
        return false;
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "DISPLAY=" + name, "HOME=" + folder.Path(),
                                            "XDG_CONFIG_HOME=" + folder.File("config"),
                                            "XDG_CACHE_HOME=" + folder.File("cache")};
    // The caller's entries follow the defaults in the environment.
    environment.insert(environment.end(), env.begin(), env.end());
    // Each program logs to key.log; keys may repeat, and Stop removes every program under a key.
    programs.emplace_back(key, std::make_unique<CSpawnedProcess>(argv, environment, folder.File(key + ".log")));
    return true;
}

void CXDisplay::Stop(const std::string& key)
{
    // Erasing destroys each CSpawnedProcess, whose destructor kills and reaps it.
    std::erase_if(programs, [&](const auto& program) { return program.first == key; });
}

std::vector<CXDisplay::Shown> CXDisplay::Windows(pid_t pid)
{
    std::vector<Shown> shown;
    Display* display = connection->display;
    // XSync flushes pending requests and waits for replies, so the tree read next reflects them.
    XSync(display, False);
    Walk(display, DefaultRootWindow(display), [&](Window window) {
        XWindowAttributes attributes;
        // Override-redirect windows are not managed by a window manager and are left out.
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.override_redirect ||
            CardinalProperty(display, window, "_NET_WM_PID", -1) != pid)
            return;
        // Only windows with both sides at most 64 are treated as tray icons: 48x48 is skipped,
        // 64x200 kept.
        if (attributes.width <= 64 && attributes.height <= 64)
            return;
        const long state = CardinalProperty(display, window, "WM_STATE", -1);
        const bool iconic = state == IconicState;
        // An unmapped window is kept only when its WM_STATE says iconic.
        if (attributes.map_state != IsViewable && !iconic)
            return;
        int x = 0, y = 0;
        Window child;
        // Position is translated to root coordinates, since clients sit inside window manager
        // frames.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        shown.push_back({window, x, y, attributes.width, attributes.height, iconic});
    });
    return shown;
}

bool CXDisplay::HoldsTrayIcon(pid_t pid)
{
    bool held = false;
    Display* display = connection->display;
    XSync(display, False);
    Walk(display, DefaultRootWindow(display), [&](Window window) {
        XWindowAttributes attributes;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        // Once an icon is found every later window is skipped; a candidate must be viewable, at
        // most 64 wide and carry the pid.
        if (held || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
            attributes.width > 64 || CardinalProperty(display, window, "_NET_WM_PID", -1) != pid ||
            !XQueryTree(display, window, &root, &parent, &children, &count))
            return;
        if (children)
            XFree(children);
        held = parent != root; // embedded into the tray's window
    });
    return held;
}

void CXDisplay::Close(unsigned long id)
{
    Display* display = connection->display;
    // A WM_DELETE_WINDOW request is a WM_PROTOCOLS client message whose first data item is that
    // atom and whose second is a timestamp.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers it to the client owning the window; XSync makes sure it has
    // gone out before returning.
    XSendEvent(display, id, False, NoEventMask, &event);
    XSync(display, False);
}

bool CXDisplay::Until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // done is checked before each deadline test, so it always runs at least once, even with a zero
    // limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
