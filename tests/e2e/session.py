# SPDX-License-Identifier: GPL-3.0-or-later
"""The private desktop that an end-to-end test runs the program on.

A Session starts, all as children of this process: Xvfb on a free display (-displayfd) at a
chosen screen size, the accessibility bus launcher (at-spi-bus-launcher), so that Qt publishes its
widgets, openbox, so that the window is framed, maximised and closed the way a desktop does it,
and with audio=True a private audio server (pulse.py). start_app() runs the program on it
(program.py). Every process started here is ended by its pid when the session ends, also when a
check failed.
"""

import os
import select
import shutil
import subprocess
import tempfile
import time
from typing import Iterable, Optional

from geometry import Rect
from processes import children_of, command_of, end_pid, end_process, log, set_child_subreaper
from processes import run as run_tool
from program import App
from waiting import START_TIMEOUT, STEP_TIMEOUT, Failure, Unavailable, wait_for

__all__ = ["LAUNCHER", "Session", "TOOLS", "missing_prerequisites"]

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "dbus-run-session")


def missing_prerequisites() -> list:
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access(LAUNCHER, os.X_OK):
        missing.append(LAUNCHER)
    import importlib.util

    for module in ("gi", "pyatspi"):
        if importlib.util.find_spec(module) is None:
            missing.append(f"python module {module} (python3-pyatspi)")
    return missing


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
        except (RuntimeError, subprocess.TimeoutExpired) as e:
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
        if self.audio:
            self.audio.stop()  # after its recorders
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

    def start_app(self, binary: str, cwd: str, env: Optional[dict] = None,
                  args: Optional[list] = None) -> App:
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
        process = self._spawn(name, [os.path.abspath(binary), *(args or [])], app_env, cwd=cwd)
        log(f"started {binary} in {cwd} (pid {process.pid})")
        app = App(self, process, name)
        self.apps.append(app)
        app.wait_until_shown()
        return app
