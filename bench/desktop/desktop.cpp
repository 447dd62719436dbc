// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include "children.h"
#include "measure.h"

#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Bounds, in ms.
constexpr int StartTimeout = 20000;
// A window counts as painted once the screen has not changed for this long.
constexpr double SettleMs = 1000;

// Xlib's default handler ends the process on an X error. With this one a failed request shows only
// in what the call itself returns, so callers check for an empty list or a null image.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0; // a window may vanish between two questions about it
}

// A window property as a list of 32-bit items (Xlib hands them over as longs).
std::vector<long> property(Display *d, ::Window w, Atom name, Atom type)
{
    // An empty result stands for a missing property, one of another type or format, and a window
    // that is gone. At most 4096 items are read.
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(d, w, name, 0, 4096, False, type, &actual, &format, &count, &after,
                           &data)
            == Success
        && data && format == 32) {
        const long *items = reinterpret_cast<const long *>(data);
        values.assign(items, items + count);
    }
    // Xlib allocated the data, and it is freed even when its format was not the one wanted.
    if (data)
        XFree(data);
    return values;
}

} // namespace

// The connection is closed while its server still runs, and the manager ends before the server it
// draws on. A start() that failed half-way needs no other cleanup: end() returns at once for a pid
// still at -1.
Desktop::~Desktop()
{
    if (m_display)
        XCloseDisplay(m_display);
    end(m_manager);
    end(m_server);
}

unsigned long Desktop::atom(const char *name) const
{
    return XInternAtom(m_display, name, False);
}

// The steps depend on each other: the server reports its display number, the number gives the
// connection and the manager's DISPLAY, and the blank picture is taken once the manager is up. One
// deadline covers both programs.
bool Desktop::start(const QByteArray &logDir, int width, int height, QByteArray *why)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        *why = "no pipe";
        return false;
    }
    // With -displayfd the server picks a free display number and writes it to that descriptor,
    // which is why fds[1] is also keepFd. The parent then closes its own copy, so that the read
    // below meets end of file if Xvfb dies.
    m_server = spawn({{"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0",
                       QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24",
                       "-nolisten", "tcp", "-br", "-noreset"},
                      {},
                      {},
                      logDir + "/Xvfb.log",
                      fds[1]});
    ::close(fds[1]);
    QByteArray number;
    const double deadline = nowMs() + StartTimeout;
    // The newline tells that the number is complete, since it may arrive in pieces. The short poll
    // lets the deadline be checked ten times a second.
    while (!number.endsWith('\n') && nowMs() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char chunk[16];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        number.append(chunk, n);
    }
    ::close(fds[0]);
    if (number.trimmed().isEmpty()) {
        *why = "Xvfb did not start (see " + logDir + "/Xvfb.log)";
        return false;
    }
    // "12\n" from the server becomes ":12".
    m_name = ':' + number.trimmed();
    m_display = XOpenDisplay(m_name.constData());
    if (!m_display) {
        *why = "cannot open the display " + m_name;
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    m_manager =
        spawn({{"openbox", "--sm-disable"}, {"DISPLAY=" + m_name}, {}, logDir + "/openbox.log"});
    // A window manager that follows EWMH sets this property on the root window, so its presence
    // shows that openbox has taken charge.
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    while (property(m_display, DefaultRootWindow(m_display), check, XA_WINDOW).empty()) {
        if (nowMs() > deadline || !running(m_manager)) {
            *why = "openbox did not manage the screen (see " + logDir + "/openbox.log)";
            return false;
        }
        QThread::msleep(10);
    }
    // waitUntilPainted() and waitUntilBlank() compare against this picture, so no client window
    // may be open yet.
    m_blank = sampleRows();
    return true;
}

QRect Desktop::workArea() const
{
    const auto area =
        property(m_display, DefaultRootWindow(m_display), atom("_NET_WORKAREA"), XA_CARDINAL);
    if (area.size() >= 4)
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    // Without the property the whole screen counts as the work area.
    const Screen *s = DefaultScreenOfDisplay(m_display);
    return QRect(0, 0, s->width, s->height);
}

// Matches on the pid that a client states in _NET_WM_PID. A window without that property is passed
// over, and so is one that belongs to a child of pid.
Desktop::Window Desktop::clientOf(pid_t pid) const
{
    const Atom pidAtom = atom("_NET_WM_PID");
    for (const long w :
         property(m_display, DefaultRootWindow(m_display), atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
        const auto owner = property(m_display, ::Window(w), pidAtom, XA_CARDINAL);
        if (!owner.empty() && owner[0] == pid)
            return Window(w);
    }
    return 0;
}

bool Desktop::isMaximised(Window window) const
{
    const Atom vert = atom("_NET_WM_STATE_MAXIMIZED_VERT"),
               horz = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    // Both states are needed: a window maximised in one direction only gives false.
    bool v = false, h = false;
    for (const long s : property(m_display, window, atom("_NET_WM_STATE"), XA_ATOM)) {
        v = v || Atom(s) == vert;
        h = h || Atom(s) == horz;
    }
    return v && h;
}

QRect Desktop::clientRect(Window window) const
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_display, window, &a))
        return {};
    // The attributes' own x and y are relative to the parent, which can be the manager's frame, so
    // the window's corner is translated to root coordinates instead.
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

QMargins Desktop::frameExtents(Window window) const
{
    const auto e = property(m_display, window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (e.size() < 4)
        return {};
    // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
    // bottom: 1, 2, 20, 5 becomes QMargins(1, 20, 2, 5).
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

QByteArray Desktop::sampleRows() const
{
    const QRect area = workArea();
    QByteArray rows;
    // For a work area 800 high that starts at 0, bottom() is 799, so the rows are 399 and 789.
    for (const int y : {area.center().y(), area.bottom() - 10}) {
        XImage *image = XGetImage(m_display, DefaultRootWindow(m_display), area.x(), y,
                                  unsigned(area.width()), 1, AllPlanes, ZPixmap);
        if (!image)
            continue;
        // These are raw scan lines in the server's pixel layout, meant for comparing with another
        // sample and not for reading colours.
        rows.append(image->data, image->bytes_per_line);
        XDestroyImage(image);
    }
    return rows;
}

// Samples the screen over and over and notes each change with its time. Once the picture has held
// for SettleMs, it looks back for the first moment that same picture was seen, so the settling
// time is not part of the result.
double Desktop::waitUntilPainted(pid_t pid, int timeoutMs, Window *window, QByteArray *why) const
{
    std::vector<std::pair<double, QByteArray>> seen;
    const double deadline = nowMs() + timeoutMs;
    double changed = nowMs();
    *window = 0;
    while (nowMs() < deadline) {
        // running() reaps a child that has exited, so a later end() on this pid has no exit status
        // to give.
        if (!running(pid)) {
            *why = "the program exited before it showed its window";
            return -1;
        }
        const QByteArray rows = sampleRows();
        const double t = nowMs();
        if (seen.empty() || seen.back().second != rows) {
            seen.push_back({t, rows});
            changed = t;
        }
        if (!*window)
            *window = clientOf(pid);
        // A still screen is not enough: it must also differ from the blank one, and the window
        // must be known. If picture B shows at 300 ms, C at 400 and B again from 500 on, the wait
        // ends at about 1500 and returns 300.
        if (*window && rows != m_blank && t - changed >= SettleMs) {
            // The first moment the screen showed what it finally shows.
            for (const auto &[when, what] : seen)
                if (what == rows)
                    return when;
        }
        QThread::msleep(1);
    }
    *why = *window ? "the window never settled on the screen" : "no window appeared";
    return -1;
}

bool Desktop::waitUntilBlank(int timeoutMs) const
{
    const double deadline = nowMs() + timeoutMs;
    // The screen is compared before the time is checked, so one that is already blank gives true
    // even with a timeout of 0.
    while (sampleRows() != m_blank) {
        if (nowMs() > deadline)
            return false;
        QThread::msleep(5);
    }
    return true;
}
