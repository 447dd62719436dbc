# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real velmaro binary as a person would, on a private desktop.

The desktop is a Session (session.py: Xvfb, the accessibility bus, openbox, with audio=True a
private audio server); the program on it an App (program.py: its window, clicks, controls).
Everything runs under one private session bus: main() re-runs the script under dbus-run-session.
Controls are found and read through AT-SPI (pyatspi), clicked with xdotool, screenshots are taken
with ImageMagick's import. Every wait polls and is bounded (waiting.py).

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
import signal
import sys
import tempfile
import time
import traceback
from typing import Callable

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from accessibles import (children, describe, extents, is_selected, item_names,  # noqa: E402
                         items, role_name, states, text_of)
from geometry import Rect, layout  # noqa: E402
from processes import log  # noqa: E402
from program import App  # noqa: E402
from session import Session, missing_prerequisites  # noqa: E402
from waiting import (EXIT_TIMEOUT, START_TIMEOUT, STEP_TIMEOUT, Failure,  # noqa: E402
                     Unavailable, wait_for)

__all__ = ["App", "EXIT_TIMEOUT", "Failure", "Rect", "SKIP_CODE", "START_TIMEOUT", "STEP_TIMEOUT",
           "Session", "Unavailable", "children", "describe", "extents", "is_selected",
           "item_names", "items", "layout", "log", "main", "music_folder", "program_of",
           "role_name", "run_then_close", "states", "text_of", "wait_for"]

# ctest counts a test that exits with this code as skipped (SKIP_RETURN_CODE).
SKIP_CODE = 77

# Set in the environment of the script once it runs under its own session bus.
_INSIDE = "VELMARO_E2E_SESSION_BUS"


# ---------------------------------------------------------------------------------------------
# Entry point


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
