"""Drives the real velmaro binary as a person would, on a private desktop.

A Session starts, all as children of this process:
  - Xvfb on a free display (-displayfd) at a chosen screen size,
  - the accessibility bus launcher (at-spi-bus-launcher), so that Qt publishes its widgets,
  - openbox, so that the window is framed, maximised and closed the way a desktop does it,
  - velmaro itself, in a given folder (it lists its working directory).
Everything runs under one private session bus: main() re-runs the script under dbus-run-session.
Controls are found and read through AT-SPI (pyatspi), clicked with xdotool, screenshots are taken
with ImageMagick's import. Every wait polls and is bounded; every process started here is ended
by its pid when the session ends, also when a check failed.

A script uses it like this:

    import harness

    def scenario(args):
        with harness.Session(screen=(1280, 800)) as session:
            app = session.start_app(args[0], cwd=folder)
            ...
            app.close()

    harness.main(scenario)
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from typing import Callable, Iterable, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from accessibles import (children, describe, extents, is_selected, item_names,  # noqa: E402
                         items, role_name, states, text_of)
from geometry import Rect, layout  # noqa: E402
from processes import (children_of, command_of, end_pid, end_process, log,  # noqa: E402
                       set_child_subreaper)
from processes import run as run_tool  # noqa: E402

__all__ = ["App", "Failure", "Rect", "SKIP_CODE", "Session", "Unavailable", "children",
           "describe", "extents", "is_selected", "item_names", "items", "layout", "log", "main",
           "role_name", "states", "text_of", "wait_for"]

# ctest counts a test that exits with this code as skipped (SKIP_RETURN_CODE).
SKIP_CODE = 77

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "dbus-run-session")

# Set in the environment of the script once it runs under its own session bus.
_INSIDE = "VELMARO_E2E_SESSION_BUS"

# Bounds on every wait, in seconds. Generous: a sanitizer build starts several times slower.
START_TIMEOUT = 30.0
STEP_TIMEOUT = 10.0
EXIT_TIMEOUT = 10.0


class Unavailable(Exception):
    """The machine lacks something a session needs (no X server, no accessibility bus)."""


class Failure(AssertionError):
    """What the program did is not what it should have done."""


# ---------------------------------------------------------------------------------------------
# Entry point and prerequisites


def missing_prerequisites() -> list:
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access(LAUNCHER, os.X_OK):
        missing.append(LAUNCHER)
    import importlib.util

    for module in ("gi", "pyatspi"):
        if importlib.util.find_spec(module) is None:
            missing.append(f"python module {module} (python3-pyatspi)")
    return missing


def main(scenario: Callable[[list], None], overall_timeout: float = 120.0) -> None:
    """Runs scenario(arguments) under a private session bus and exits with its verdict:
    0 when it passed, 1 when it failed, SKIP_CODE when the machine cannot run it."""
    args = sys.argv[1:]
    if os.environ.get(_INSIDE) != str(os.getppid()):
        missing = missing_prerequisites()
        if missing:
            print("SKIP: end-to-end tests need " + ", ".join(missing), flush=True)
            sys.exit(SKIP_CODE)
        # dbus-run-session ends its bus daemon when the script ends; the marker names the
        # dbus-run-session process so that a nested run starts a bus of its own again.
        env = dict(os.environ)
        env[_INSIDE] = str(os.getpid())
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        script = os.path.abspath(sys.argv[0])
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, script] + args,
                   env)

    def on_alarm(signum, frame):
        raise Failure(f"the whole run took longer than {overall_timeout:.0f} s")

    signal.signal(signal.SIGALRM, on_alarm)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(1))
    signal.alarm(int(overall_timeout))
    started = time.monotonic()
    try:
        scenario(args)
    except Unavailable as e:
        print(f"SKIP: {e}", flush=True)
        sys.exit(SKIP_CODE)
    except Failure as e:
        print(f"FAIL: {e}", flush=True)
        traceback.print_exc()
        sys.exit(1)
    except Exception:
        print("FAIL: the harness itself raised", flush=True)
        traceback.print_exc()
        sys.exit(1)
    finally:
        signal.alarm(0)
    log(f"PASS in {time.monotonic() - started:.1f} s")
    sys.exit(0)


def program_of(args: list, usage: str) -> str:
    """The program named first on the command line, which must be there and runnable."""
    if not args:
        raise Failure(f"usage: {usage}")
    binary = args[0]
    if not os.access(binary, os.X_OK):
        raise Failure(f"no program at {binary}")
    return binary


def music_folder() -> tempfile.TemporaryDirectory:
    """A temporary folder for a test's music tree, removed when the test ends."""
    return tempfile.TemporaryDirectory(prefix="velmaro-e2e-music-")


def run_then_close(session: "Session", app: "App", run: Callable[[], None]) -> None:
    """Runs a test's steps, then closes the window as a person would. The first failure is the
    one to report: its screenshot is kept, and the window must still close cleanly."""
    try:
        run()
    except BaseException:
        session.capture_failure()
        if app.process.poll() is None:
            try:
                app.close()
            except Failure as e:
                log(f"and then: {e}")
        raise
    app.close()


# ---------------------------------------------------------------------------------------------
# Waiting


def wait_for(what: str, probe: Callable[[], object], timeout: float = STEP_TIMEOUT,
             interval: float = 0.02, detail: Optional[Callable[[], str]] = None):
    """Polls probe() until it returns something true, and returns that; raises a Failure that
    names what was awaited (and, with detail, what was seen last) when the time is up."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        _pump_accessibility_events()
        try:
            value = probe()
            if value:
                return value
        except _transient_errors() as e:
            last_error = e
        if time.monotonic() >= deadline:
            message = f"timed out after {timeout:g} s waiting for {what}"
            if detail:
                message += f"; {detail()}"
            if last_error:
                message += f" (last error: {last_error})"
            raise Failure(message)
        time.sleep(interval)


def _transient_errors():
    try:
        from gi.repository import GLib

        return (GLib.Error, subprocess.CalledProcessError)
    except ImportError:
        return (subprocess.CalledProcessError,)


def _pump_accessibility_events() -> None:
    if "pyatspi" not in sys.modules:
        return
    from gi.repository import GLib

    context = GLib.MainContext.default()
    for _ in range(1000):
        if not context.pending():
            break
        context.iteration(False)


# ---------------------------------------------------------------------------------------------
# The session


class Session:
    """A private X display with a window manager and an accessibility bus."""

    def __init__(self, screen=(1280, 800), keep_files: bool = False, audio: bool = False):
        self.screen = screen
        self.keep_files = keep_files
        self.want_audio = audio
        self.audio = None  # the private audio server (pulse.AudioServer) when audio is asked
        self.dir = None
        self.display = None
        self.env = None
        self.apps = []
        self._processes = []  # (name, Popen), in the order started

    # -- start and end

    def __enter__(self) -> "Session":
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb) -> None:
        if exc_type is not None:
            self.capture_failure()
        self.close()
        if self.keep_files and self.dir:
            log(f"session files kept in {self.dir}")

    def capture_failure(self) -> None:
        """Keeps the session's folder, with what each process wrote, and a picture of the screen
        as it is now (once: the first failure is the one that tells)."""
        if not self.dir:
            return
        self.keep_files = True
        path = os.path.join(self.dir, "failed.png")
        if self.display and not os.path.exists(path):
            try:
                self.screenshot(path)
            except Exception as e:
                log(f"no screenshot of the failure: {e}")

    def _spawn(self, name: str, command: list, env: dict, cwd: Optional[str] = None,
               pass_fds: Iterable[int] = ()) -> subprocess.Popen:
        logfile = open(os.path.join(self.dir, f"{name}.log"), "wb")
        try:
            process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                       stdout=logfile, stderr=subprocess.STDOUT,
                                       pass_fds=tuple(pass_fds))
        finally:
            logfile.close()
        self._processes.append((name, process))
        return process

    spawn = _spawn

    def exited(self, name: str) -> bool:
        """Whether the session's process of that name has ended."""
        return any(n == name and p.poll() is not None for n, p in self._processes)

    def log_of(self, name: str, tail: int = 4000) -> str:
        try:
            with open(os.path.join(self.dir, f"{name}.log"), "rb") as f:
                return f.read().decode(errors="replace")[-tail:]
        except OSError:
            return ""

    def _start(self) -> None:
        set_child_subreaper()
        self.dir = tempfile.mkdtemp(prefix="velmaro-e2e-")
        env = dict(os.environ)
        # The desktop's own files (openbox's, the accessibility bus's) stay in the session's
        # folder; the runtime folder is kept, since a private audio server may live there.
        for variable in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
            path = os.path.join(self.dir, variable.lower())
            os.makedirs(path)
            env[variable] = path
        for variable in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
            env.pop(variable, None)
        self._start_x(env)
        self.env = env
        self._start_accessibility_bus()
        self._start_window_manager()
        self._connect_accessibility()
        if self.want_audio:
            self._start_audio()

    def _start_audio(self) -> None:
        import pulse

        missing = pulse.missing_tools()
        if missing:
            raise Unavailable("playing tests need " + ", ".join(missing) + " (pulseaudio-utils)")
        self.audio = pulse.AudioServer(self, os.path.join(self.dir, "pulse"))
        try:
            self.audio.start(START_TIMEOUT)
        except RuntimeError as e:
            raise Unavailable(str(e))
        log(f"audio server at {self.audio.socket}")

    def _start_x(self, env: dict) -> None:
        width, height = self.screen
        read_end, write_end = os.pipe()
        try:
            xvfb = self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                        f"{width}x{height}x24", "-nolisten", "tcp", "-br",
                                        "-noreset"], env, pass_fds=[write_end])
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + START_TIMEOUT
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(0.0, left))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        if not number.strip().isdigit():
            raise Unavailable(f"Xvfb did not start (exit code {xvfb.poll()}): "
                              f"{self.log_of('Xvfb', 600)}")
        self.display = ":" + number.decode().strip()
        env["DISPLAY"] = self.display
        # xdotool and the accessibility client of this process use the same display.
        os.environ["DISPLAY"] = self.display
        log(f"Xvfb on {self.display} at {width}x{height}")

    def _start_accessibility_bus(self) -> None:
        # The launcher keeps its bus socket in its runtime folder: a private one, so that two
        # sessions never share it.
        env = dict(self.env)
        env["XDG_RUNTIME_DIR"] = os.path.join(self.dir, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        self._spawn("at-spi-bus-launcher", [LAUNCHER, "--launch-immediately"], env)
        # Only once the launcher owns its name may anyone ask for the bus; asking earlier makes
        # the session bus start a second launcher.
        from gi.repository import Gio, GLib

        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def owned():
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "NameHasOwner",
                                  GLib.Variant("(s)", ("org.a11y.Bus",)),
                                  GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 2000, None)
            return reply.unpack()[0]

        try:
            wait_for("the accessibility bus launcher", owned, START_TIMEOUT)
        except Failure as e:
            raise Unavailable(f"{e}: {self.log_of('at-spi-bus-launcher', 600)}")

    def _start_window_manager(self) -> None:
        self._spawn("openbox", ["openbox", "--sm-disable"], self.env)
        wait_for("openbox to manage the screen",
                 lambda: "window id" in run_tool("xprop", "-display", self.display, "-root",
                                                 "_NET_SUPPORTING_WM_CHECK"),
                 START_TIMEOUT, detail=lambda: self.log_of("openbox", 600))

    def _connect_accessibility(self) -> None:
        import pyatspi
        from gi.repository import Atspi

        self.atspi = pyatspi
        desktop = wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0),
                           START_TIMEOUT)
        # The client-side cache follows the program only through events; reading every value
        # from the program itself keeps the checks honest.
        desktop.set_cache_mask(Atspi.Cache.NONE)
        self.desktop = desktop

    def close(self) -> None:
        """Ends every process of the session by its pid, the program first and the X server
        last, then whatever orphans this process inherited from them."""
        for app in self.apps:
            app.end()
        for name, process in reversed(self._processes):
            if name == "Xvfb":
                continue
            end_process(process, name)
        self._end_orphans()
        for name, process in self._processes:
            if name == "Xvfb":
                end_process(process, name)
        self._end_orphans()
        self._processes.clear()
        if self.dir and not self.keep_files:
            shutil.rmtree(self.dir, ignore_errors=True)

    def _end_orphans(self) -> None:
        known = {process.pid for _, process in self._processes}
        for _ in range(3):
            orphans = [pid for pid in children_of(os.getpid()) if pid not in known]
            if not orphans:
                return
            for pid in orphans:
                end_pid(pid, command_of(pid))

    # -- the screen

    def workarea(self) -> Rect:
        """The screen's available area, as the window manager gives it."""
        out = run_tool("xprop", "-display", self.display, "-root", "_NET_WORKAREA")
        if "=" not in out:
            width, height = self.screen
            return Rect(0, 0, width, height)
        values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
        return Rect(*values[:4])

    def screenshot(self, path: str) -> str:
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       check=True, timeout=STEP_TIMEOUT, capture_output=True)
        log(f"screenshot {path}")
        return path

    def pixel(self, x: int, y: int) -> tuple:
        out = run_tool("import", "-display", self.display, "-window", "root", "-crop",
                       f"1x1+{x}+{y}", "-depth", "8", "txt:-")
        # "0,0: (236,233,216)  #ECE9D8  srgb(236,233,216)"
        values = out.splitlines()[-1].split("(", 1)[1].split(")", 1)[0]
        return tuple(int(float(v)) for v in values.split(",")[:3])

    # -- the program

    def start_app(self, binary: str, cwd: str, env: Optional[dict] = None) -> "App":
        app_env = dict(self.env)
        app_env["QT_QPA_PLATFORM"] = "xcb"
        app_env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        app_env.setdefault("XDG_RUNTIME_DIR", os.path.join(self.dir, "runtime"))
        if self.audio:
            app_env.update(self.audio.env)
        app_env.update(env or {})
        if "ASAN_OPTIONS" in app_env:
            # libxkbcommon-x11 strndup()s X atom names that are not NUL-terminated while Qt
            # connects to the display; strict string checks take that for an overflow.
            app_env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        name = f"velmaro-{len(self.apps) + 1}"
        process = self._spawn(name, [os.path.abspath(binary)], app_env, cwd=cwd)
        log(f"started {binary} in {cwd} (pid {process.pid})")
        app = App(self, process, name)
        self.apps.append(app)
        app.wait_until_shown()
        return app


class App:
    """The running program: its process, its X window and its accessible tree."""

    def __init__(self, session: Session, process: subprocess.Popen, name: str):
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
            except _transient_errors() + (NotImplementedError,):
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

    def end(self) -> None:
        end_process(self.process, self.name)
