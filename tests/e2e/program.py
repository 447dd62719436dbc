# SPDX-License-Identifier: GPL-3.0-or-later
"""The program under test, running on a session's desktop: its process, its X window (geometry,
clicks as a person gives them) and its accessible tree (controls found and read through AT-SPI),
and closing it as a person would.
"""

import subprocess
from typing import Callable, Optional

from accessibles import children, describe, extents, is_selected, item_names, items, text_of
from geometry import Rect, layout
from processes import end_process, log
from processes import run as run_tool
from waiting import (CLOSE_RETRY_AFTER, EXIT_TIMEOUT, START_TIMEOUT, STEP_TIMEOUT, Failure,
                     transient_errors, wait_for)

__all__ = ["App"]


class App:
    """The running program: its process, its X window and its accessible tree."""

    def __init__(self, session, process: subprocess.Popen, name: str):
        self.session = session
        self.process = process
        self.name = name
        self.accessible = None  # the application on the accessibility bus
        self.window = None  # its top-level accessible
        self.xid = None  # its X window

    def output(self) -> str:
        return self.session.log_of(self.name)

    def _check_running(self) -> None:
        code = self.process.poll()
        if code is not None:
            raise Failure(f"velmaro exited with code {code} before it showed its window:\n"
                          f"{self.output()}")

    def wait_until_shown(self) -> None:
        pid = self.process.pid

        def on_bus():
            self._check_running()
            desktop = self.session.desktop
            for i in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(i)
                if candidate is not None and candidate.get_process_id() == pid:
                    return candidate
            return None

        self.accessible = wait_for("velmaro to appear on the accessibility bus", on_bus,
                                   START_TIMEOUT, detail=self.output)
        import pyatspi

        def window():
            self._check_running()
            for child in children(self.accessible):
                if child is not None and child.getState().contains(pyatspi.STATE_SHOWING) \
                        and child.childCount > 0:
                    return child
            return None

        self.window = wait_for("velmaro's window to show on the accessibility bus", window,
                               START_TIMEOUT,
                               detail=lambda: describe(self.accessible, limit=1))

        def xwindow():
            self._check_running()
            out = run_tool("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
            ids = [int(line) for line in out.split()]
            return ids[0] if ids else None

        self.xid = wait_for("velmaro's window to be mapped on the X display", xwindow,
                            START_TIMEOUT)
        log(f"window {self.window.name!r} shown (X window {self.xid:#x})")

    # -- the X window

    def _xprop(self, prop: str) -> str:
        return run_tool("xprop", "-display", self.session.display, "-id", str(self.xid), prop)

    def client_rect(self) -> Rect:
        """The window's client area on the screen."""
        out = run_tool("xwininfo", "-display", self.session.display, "-id", str(self.xid))
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return Rect(int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                    int(values["Width"]), int(values["Height"]))

    def frame_extents(self) -> tuple:
        """(left, right, top, bottom) of the window manager's frame."""
        out = self._xprop("_NET_FRAME_EXTENTS")
        if "=" not in out:
            return (0, 0, 0, 0)
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def outer_rect(self) -> Rect:
        """The window's outer place and size, frame and caption included."""
        client = self.client_rect()
        left, right, top, bottom = self.frame_extents()
        return Rect(client.x - left, client.y - top, client.width + left + right,
                    client.height + top + bottom)

    def window_states(self) -> set:
        out = self._xprop("_NET_WM_STATE")
        if "=" not in out:
            return set()
        return {s.strip() for s in out.split("=", 1)[1].split(",") if s.strip()}

    def is_maximised(self) -> bool:
        s = self.window_states()
        return "_NET_WM_STATE_MAXIMIZED_VERT" in s and "_NET_WM_STATE_MAXIMIZED_HORZ" in s

    def layout(self) -> dict:
        """Where the controls should be on the screen for the window's present outer size."""
        outer = self.outer_rect()
        client = self.client_rect()
        return {name: rect.moved(client.x, client.y)
                for name, rect in layout(outer.width, outer.height).items()}

    def wait_until_laid_out(self, name: str, accessible) -> Rect:
        """Waits until an accessible sits where the layout puts the control `name`, and
        returns that place."""
        seen = {}

        def placed():
            expected = self.layout()[name]
            seen["expected"], seen["actual"] = expected, extents(accessible)
            return expected if seen["actual"] == expected else None

        return wait_for(f"{name} to be laid out for the window's size", placed,
                        detail=lambda: f"layout says {seen.get('expected')}, "
                                       f"AT-SPI says {seen.get('actual')}")

    def wait_until_painted(self) -> None:
        """Waits until the window's background shows where the X server's black root was."""
        client = self.client_rect()
        x, y = client.x + 2, client.y + client.height - 3
        wait_for("the window to be painted", lambda: self.session.pixel(x, y) != (0, 0, 0))

    # -- input, as a person gives it

    def click_at(self, x: int, y: int, button: int = 1) -> None:
        """Clicks at a point of the screen."""
        # xdotool waits 100 ms after a click unless told otherwise.
        run_tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "--delay", "0",
                 str(button))

    def click_in_window(self, x: int, y: int, button: int = 1) -> None:
        """Clicks at a point of the window's client area."""
        client = self.client_rect()
        self.click_at(client.x + x, client.y + y, button)

    def click_control(self, control: str, x: Optional[int] = None, y: Optional[int] = None,
                      button: int = 1) -> None:
        """Clicks a control where the layout puts it for the window's outer size: at (x, y)
        inside it, or in its middle."""
        box = self.layout()[control]
        cx, cy = box.centre
        self.click_at(box.x + x if x is not None else cx, box.y + y if y is not None else cy,
                      button)

    def click_item(self, item, control: str, button: int = 1) -> None:
        """Clicks the middle of a list or tree row, after checking that the row lies inside
        the control as the layout places it."""
        where = extents(item)
        box = self.layout()[control]
        x, y = where.centre
        # A long name's row can reach past the visible list; click inside it.
        x = min(x, box.x + box.width - 4)
        if not box.contains(x, y):
            raise Failure(f"row {item.name!r} at {where} is not inside {control} at {box}")
        self.click_at(x, y, button)

    # -- accessibles

    def find(self, role, name: Optional[str] = None, timeout: float = STEP_TIMEOUT):
        """The first accessible of the window (depth first) with that role (any role when it is
        None) and, when given, that accessible name; waits for it."""

        def search():
            stack = [self.window]
            while stack:
                node = stack.pop()
                if node is None:
                    continue
                if (role is None or node.getRole() == role) and (name is None
                                                                 or node.name == name):
                    return node
                stack.extend(reversed(children(node)))
            return None

        label = f"a {getattr(role, 'value_nick', role)}" if role is not None else "a control"
        return wait_for(f"{label} named {name!r}" if name is not None else label, search,
                        timeout, detail=lambda: "the window holds:\n" + describe(self.window))

    def find_anywhere(self, role, name: Optional[str] = None, timeout: float = STEP_TIMEOUT):
        """An accessible of any of the program's windows (menus and dialogs are windows of
        their own), depth first, with that role and, when given, that name; waits for it."""

        def search():
            stack = list(children(self.accessible))
            while stack:
                node = stack.pop()
                if node is None:
                    continue
                try:
                    if node.getRole() == role and (name is None or node.name == name):
                        return node
                    stack.extend(reversed(children(node)))
                except Exception:
                    continue  # a window that went away meanwhile
            return None

        return wait_for(f"{getattr(role, 'value_nick', role)} {name!r}", search, timeout,
                        detail=lambda: "the program's windows hold:\n"
                        + describe(self.accessible, limit=3))

    @staticmethod
    def _wait_to_read(what: str, read: Callable[[], object], expected, timeout: float,
                      verb: str = "reads") -> None:
        """Waits until read() gives expected; a failure tells what it gave last."""
        seen = {}

        def probe():
            seen["value"] = read()
            return seen["value"] == expected

        wait_for(what, probe, timeout, detail=lambda: f"it {verb} {seen.get('value')!r}")

    def wait_for_text(self, accessible, expected: str, timeout: float = STEP_TIMEOUT) -> None:
        self._wait_to_read(f"{accessible.name!r} to read {expected!r}",
                           lambda: text_of(accessible), expected, timeout)

    def wait_for_name(self, accessible, expected: str, timeout: float = STEP_TIMEOUT) -> None:
        """Waits until an accessible's name (a label's or a button's caption) reads expected."""
        self._wait_to_read(f"a caption to read {expected!r}", lambda: accessible.name, expected,
                           timeout)

    def wait_for_items(self, container, expected: list, timeout: float = STEP_TIMEOUT) -> list:
        self._wait_to_read(f"{container.name!r} to list {expected!r}",
                           lambda: item_names(container), expected, timeout, verb="lists")
        return items(container)

    def item(self, container, name: str, timeout: float = STEP_TIMEOUT):
        def probe():
            for i in items(container):
                if i.name == name:
                    return i
            return None

        return wait_for(f"a row {name!r} in {container.name!r}", probe, timeout,
                        detail=lambda: f"it lists {item_names(container)!r}")

    def free_points(self) -> list:
        """Points of the window's background, on the screen, that no control covers: the gap
        between the two edit fields and the lists, at the left margin and between the folder
        tree and the music list. They lie more than a double click's distance apart, so that
        clicks there in turn are single clicks however fast they come."""
        place = self.layout()
        tree, musics = place["Repertoires"], place["Fichiers"]
        y = tree.y - 4
        points = [(tree.x - 4, y), (musics.x - 4, y)]
        covered = []
        for node in self.descendants():
            try:
                if node.getState().contains(self.session.atspi.STATE_SHOWING):
                    covered.append((describe(node, limit=0), extents(node)))
            except transient_errors() + (NotImplementedError,):
                pass  # no place on the screen (a tree's hidden column header)
        for x, y in points:
            for what, where in covered:
                if where.contains(x, y):
                    raise Failure(f"the background point ({x}, {y}) is covered by {what}")
        return points

    def descendants(self) -> list:
        """Every accessible below the window."""
        found, stack = [], children(self.window)
        while stack:
            node = stack.pop()
            if node is not None:
                found.append(node)
                stack.extend(children(node))
        return found

    def rss_kib(self) -> int:
        """The program's resident memory, in KiB."""
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failure("velmaro has no resident memory to read (has it exited?)")

    def wait_selected(self, item, timeout: float = STEP_TIMEOUT) -> None:
        wait_for(f"row {item.name!r} to be selected", lambda: is_selected(item), timeout)

    # -- closing

    def close(self, timeout: float = EXIT_TIMEOUT) -> int:
        """Closes the window as a person would (Alt+F4, which openbox turns into the window
        manager's close) and checks that the program then exits by itself with code 0."""
        self._check_running()
        run_tool("xdotool", "windowactivate", "--sync", str(self.xid))
        run_tool("xdotool", "key", "--clearmodifiers", "alt+F4")
        # On a loaded machine the window manager can miss a key that arrives with the focus; a
        # person whose window stays open presses again. A window that is gone while the program
        # goes on running is still a failure below.
        if not self._window_gone(CLOSE_RETRY_AFTER):
            log("the window is still open after Alt+F4: pressing it again")
            run_tool("xdotool", "windowactivate", "--sync", str(self.xid))
            run_tool("xdotool", "key", "--clearmodifiers", "alt+F4")
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"velmaro did not exit within {timeout:g} s of closing its window:\n"
                          f"{self.output()}")
        if code != 0:
            raise Failure(f"velmaro exited with code {code} after closing its window:\n"
                          f"{self.output()}")
        log("window closed; velmaro exited with code 0")
        return code

    def _window_gone(self, timeout: float) -> bool:
        """Whether the window is unmapped or destroyed within timeout seconds."""
        def gone():
            if self.process.poll() is not None:
                return True
            probe = subprocess.run(["xwininfo", "-display", self.session.display,
                                    "-id", str(self.xid)], capture_output=True, text=True)
            return probe.returncode != 0 or "IsViewable" not in probe.stdout
        try:
            wait_for("the window to close", gone, timeout)
            return True
        except Failure:
            return False

    def end(self) -> None:
        end_process(self.process, self.name)
