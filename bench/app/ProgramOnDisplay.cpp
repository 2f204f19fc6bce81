/*
 * Runs a benchmark again under a virtual X server, then finds the measured program's window there
 * by title and judges from screen pixels when it is painted. The re-run comes first, because the
 * constructor opens whatever display the environment names, and xvfb-run sets that. One Xlib
 * connection and its root window then serve the window search, the pixel sampling and the close
 * request. The wait loop ties these together: it polls until the window is found and lit enough,
 * the deadline passes or the caller's check says stop.
 */
#include "ProgramOnDisplay.h"

#include <QByteArray>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

// Set before the re-run and inherited through exec; finding it set is what stops the benchmark
// from starting itself again without end.
const char kOnDisplay[] = "KAV_BENCH_ON_OWN_DISPLAY";
// The screen counts as black while less than this share of it is lit; the
// splash alone lights about a tenth of it.
constexpr double kBlackShare = 0.02;
// A window counts as painted once most of it shows something.
constexpr double kPaintedShare = 0.5;
constexpr int kRows = 9;
// The pause between looks, so measured times are no finer than this plus the cost of a look.
constexpr int kLookMs = 2;

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so errors are swallowed and callers go by the return values.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Digits only: "12" is a number, while "", "-3" and "2.5" are not.
bool isNumber(const char *text)
{
    return *text && std::strspn(text, "0123456789") == std::strlen(text);
}

} // namespace

void ProgramOnDisplay::runOnOwnDisplay(int argc, char **argv)
{
    if (std::getenv(kOnDisplay))
        return;
    setenv(kOnDisplay, "1", 1);
    // The program's own platform (xcb), not the tests' offscreen one.
    unsetenv("QT_QPA_PLATFORM");
    std::vector<const char *> display{"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"};
    for (int i = 0; i < argc; ++i)
        display.push_back(argv[i]);
    // The namespace's first process only passes on its child's end:
    // xvfb-run as that process would never hear the server's "ready" signal.
    const std::vector<std::vector<const char *>> namespaces{
        {"unshare", "--pid", "--fork", "--mount-proc"},
        {"unshare", "--user", "--map-root-user", "--pid", "--fork", "--mount-proc"}};
    for (const auto &prefix : namespaces) {
        // The namespace is tried with a harmless command first: a successful exec replaces this
        // process, so a failure inside unshare could not come back here to try the next prefix.
        std::string probe;
        for (const char *part : prefix)
            probe += std::string(part) + ' ';
        if (std::system((probe + "true 2>/dev/null").c_str()) != 0)
            continue;
        std::vector<const char *> command = prefix;
        // The shell stays as the namespace's first process, starts the command in the background
        // and ends with its status. The last "sh" fills $0, so the words appended next begin at
        // $1.
        for (const char *part : {"/bin/sh", "-c", "\"$@\" & wait $!", "sh"})
            command.push_back(part);
        command.insert(command.end(), display.begin(), display.end());
        command.push_back(nullptr);
        // Exec discards whatever is still in the stdio buffer.
        std::fflush(stdout);
        execvp(command[0], const_cast<char *const *>(command.data()));
    }
    std::printf("no process namespace of its own here: beside another copy of the program the figures may wait"
                " for it\n");
    // Terminated only now: a null added before the loop would have been copied into each command.
    display.push_back(nullptr);
    std::fflush(stdout);
    // Returns only if the program could not be run, so the lines below are the failure path.
    execvp(display[0], const_cast<char *const *>(display.data()));
    std::printf("cannot run xvfb-run (Debian package xvfb)\n");
    std::exit(1);
}

double ProgramOnDisplay::now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return time.tv_sec * 1000.0 + time.tv_nsec / 1e6;
}

QString ProgramOnDisplay::programFrom(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // A setting of the benchmark's own ("load=4") is no program.
        if (!isNumber(argv[i]) && !std::strchr(argv[i], '='))
            return QString::fromLocal8Bit(argv[i]);
    }
    return QStringLiteral(KAVROLINTH_PROGRAM);
}

int ProgramOnDisplay::runsFrom(int argc, char **argv, int fallback)
{
    for (int i = 1; i < argc; ++i) {
        // "0" gives 1, so a run count given as an argument is at least one.
        if (isNumber(argv[i]))
            return std::max(1, std::atoi(argv[i]));
    }
    return fallback;
}

QProcessEnvironment ProgramOnDisplay::environmentWithHome(const QString &home)
{
    // Starts from this process's environment, so the child inherits the virtual display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    return environment;
}

double ProgramOnDisplay::median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
    return values[values.size() / 2];
}

QByteArray ProgramOnDisplay::machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

ProgramOnDisplay::ProgramOnDisplay()
{
    XSetErrorHandler(ignoreErrors);
    m_display = XOpenDisplay(nullptr);
    // Without a display the root stays 0, and the window methods use the connection unchecked: ask
    // isOpen() first.
    if (m_display)
        m_root = DefaultRootWindow(m_display);
}

ProgramOnDisplay::~ProgramOnDisplay()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool ProgramOnDisplay::isMainWindow(unsigned long window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    char *name = nullptr;
    if (!XFetchName(m_display, window, &name) || !name)
        return false;
    // The title is the program's name and its version.
    const QByteArray title(name);
    XFree(name);
    // The prefix is 11 characters long, so index 11 is the first one after the space: "Kavrolinth
    // 2.1" passes, "Kavrolinth Settings" does not.
    return title.startsWith("Kavrolinth ") && title.size() > 11 && std::isdigit(static_cast<unsigned char>(title[11]));
}

unsigned long ProgramOnDisplay::mainWindowMapped(unsigned long except)
{
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // Lists direct children of the root only, which is where top-level windows are while no window
    // manager puts them into frames.
    if (!XQueryTree(m_display, m_root, &root, &parent, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (children[i] != except && isMainWindow(children[i]))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

double ProgramOnDisplay::litShare(unsigned long window)
{
    // Read from the screen, where the window is seen (and clipped), not from
    // the window's own contents.
    XWindowAttributes screen{};
    XGetWindowAttributes(m_display, m_root, &screen);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return 0;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child);
    // Clipped to the screen, since XGetImage fails for an area outside it: a window at x = -100
    // and 500 wide is read from 0 to 400.
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(screen.width, x + attributes.width);
    const int bottom = std::min(screen.height, y + attributes.height);
    if (right <= left || bottom <= top)
        return 0;
    long lit = 0, looked = 0;
    for (int row = 0; row < kRows; ++row) {
        // The middle of each of the equal bands: for a height of 1080 the rows are 60, 180 and so
        // on to 1020.
        const int at = top + int((row + 0.5) * (bottom - top) / kRows);
        XImage *image = XGetImage(m_display, m_root, left, at, unsigned(right - left), 1, AllPlanes, ZPixmap);
        if (!image)
            continue;
        // Every fourth pixel is enough for a share: 480 looks in a row of 1920.
        for (int column = 0; column < right - left; column += 4) {
            ++looked;
            // Only the low 24 bits hold colour here; anything above them must not make a black
            // pixel count as lit.
            if ((XGetPixel(image, column, 0) & 0xFFFFFF) != 0)
                ++lit;
        }
        XDestroyImage(image);
    }
    return looked ? double(lit) / double(looked) : 0;
}

ProgramOnDisplay::Shown ProgramOnDisplay::waitForMainWindow(double deadline, unsigned long except,
                                                            const std::function<bool()> &alive)
{
    // The null pointer turns off the sampling of the whole screen, which would slow each look.
    return waitWatchingScreen(deadline, except, nullptr, alive);
}

ProgramOnDisplay::Shown ProgramOnDisplay::waitWatchingScreen(double deadline, unsigned long except,
                                                             double *longestBlack,
                                                             const std::function<bool()> &alive)
{
    Shown shown;
    double blackSince = -1;
    if (longestBlack)
        *longestBlack = 0;
    while (now() < deadline && (!alive || alive())) {
        if (longestBlack) {
            const double at = now();
            if (litShare(m_root) < kBlackShare) {
                // A stretch runs from its first black look to its latest: black at 100, 104 and
                // 110 ms gives 10, and a single black look gives 0.
                if (blackSince < 0)
                    blackSince = at;
                *longestBlack = std::max(*longestBlack, at - blackSince);
            } else {
                blackSince = -1;
            }
        }
        // The server hands the ids of a client that has gone to the next
        // one: once the old window has gone, its id may be the new one's.
        if (except && !isMainWindow(except))
            except = 0;
        // Once found, the window is kept and its mapped time stays that of the first sighting,
        // while later looks check only the painting.
        if (!shown.window) {
            shown.window = mainWindowMapped(except);
            if (shown.window)
                shown.mapped = now();
        }
        if (shown.window && litShare(shown.window) >= kPaintedShare) {
            shown.painted = now();
            return shown;
        }
        QThread::msleep(kLookMs);
    }
    // Deadline passed or `alive` said no: the window and its mapped time may be set, but painted
    // is still -1, which callers test.
    return shown;
}

void ProgramOnDisplay::close(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = m_display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the message to the client that created the window.
    XSendEvent(m_display, window, False, 0, &event);
    // Xlib queues requests; without the flush this one could sit unsent while the caller waits for
    // the program to end.
    XFlush(m_display);
}
