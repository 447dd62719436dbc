# SPDX-License-Identifier: GPL-3.0-or-later
"""Waiting in the end-to-end tests: every wait polls with a bound and says what it awaited.

What a test can end with: a Failure (the program did not do what it should) or Unavailable (the
machine cannot run the test, which then counts as skipped).
"""

import subprocess
import sys
import time
from typing import Callable, Optional

__all__ = ["EXIT_TIMEOUT", "Failure", "START_TIMEOUT", "STEP_TIMEOUT", "Unavailable",
           "pump_accessibility_events", "transient_errors", "wait_for"]

# Bounds on every wait, in seconds. Generous: a sanitizer build starts several times slower.
START_TIMEOUT = 30.0
STEP_TIMEOUT = 10.0
EXIT_TIMEOUT = 10.0
# How long a window may take to go after Alt+F4 before the key is taken as missed.
CLOSE_RETRY_AFTER = 3.0


class Unavailable(Exception):
    """The machine lacks something a session needs (no X server, no accessibility bus)."""


class Failure(AssertionError):
    """What the program did is not what it should have done."""


def wait_for(what: str, probe: Callable[[], object], timeout: float = STEP_TIMEOUT,
             interval: float = 0.02, detail: Optional[Callable[[], str]] = None):
    """Polls probe() until it returns something true, and returns that; raises a Failure that
    names what was awaited (and, with detail, what was seen last) when the time is up."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        pump_accessibility_events()
        try:
            value = probe()
            if value:
                return value
        except transient_errors() as e:
            last_error = e
        if time.monotonic() >= deadline:
            message = f"timed out after {timeout:g} s waiting for {what}"
            if detail:
                message += f"; {detail()}"
            if last_error:
                message += f" (last error: {last_error})"
            raise Failure(message)
        time.sleep(interval)


def transient_errors():
    try:
        from gi.repository import GLib

        return (GLib.Error, subprocess.CalledProcessError)
    except ImportError:
        return (subprocess.CalledProcessError,)


def pump_accessibility_events() -> None:
    if "pyatspi" not in sys.modules:
        return
    from gi.repository import GLib

    context = GLib.MainContext.default()
    for _ in range(1000):
        if not context.pending():
            break
        context.iteration(False)
