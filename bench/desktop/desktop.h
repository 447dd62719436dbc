// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QRect>

#include <sys/types.h>

struct _XDisplay;

// A private X display (Xvfb) with a window manager (openbox), as a teacher's desktop would be,
// and what the benchmark asks of it about the windows of the processes it starts.
class Desktop
{
public:
    using Window = unsigned long;

    Desktop() = default;
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // Starts Xvfb at width by height and openbox on it, their logs in logDir; false (with the
    // reason in *why) when either does not come up.
    bool start(const QByteArray &logDir, int width, int height, QByteArray *why);
    QByteArray displayName() const { return m_name; }

    // The screen's area for windows, as the window manager gives it.
    QRect workArea() const;
    // The window that the window manager manages for process pid, or 0.
    Window clientOf(pid_t pid) const;
    bool isMaximised(Window window) const;
    // The window's client area on the screen, and the window manager's frame around it.
    QRect clientRect(Window window) const;
    QMargins frameExtents(Window window) const;

    // The pixels of the work area's middle row and of a row near its bottom: a window that
    // covers the work area shows in both.
    QByteArray sampleRows() const;

    // Waits until a window of process pid is shown and has stopped changing on the screen, at
    // most timeoutMs; returns when (on nowMs()'s clock) the screen first looked as it finally
    // does, or -1 (with the reason in *why). The screen must have been blank at the start.
    double waitUntilPainted(pid_t pid, int timeoutMs, Window *window, QByteArray *why) const;
    // Waits until the screen is blank again (the last window gone), at most timeoutMs.
    bool waitUntilBlank(int timeoutMs) const;

private:
    unsigned long atom(const char *name) const;
    QByteArray m_name;
    _XDisplay *m_display = nullptr;
    pid_t m_server = -1;
    pid_t m_manager = -1;
    QByteArray m_blank;
};
