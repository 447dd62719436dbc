# SPDX-License-Identifier: GPL-3.0-or-later
"""Orca, the desktop's screen reader, on a session's desktop, and what it speaks, read from its
own debug log ("SPEECH OUTPUT: '...'" lines): the text it hands the speech server, before the
server reads any sign of it aloud. Orca speaks through speech-dispatcher and espeak-ng into the
session's audio server."""

import os
import re
import shutil
import sys

import harness
from waiting import Unavailable

# Runs Orca with its debug log written line by line (Orca opens it with a buffer, which would
# hold back what it spoke until it exits). Orca also refuses to start while another Orca of the
# same user runs anywhere, on any display; each test session is a desktop of its own, so two
# sessions at once may each have theirs.
_LAUNCH = """
import builtins, runpy, sys
log = sys.argv[sys.argv.index("--debug-file") + 1]
real_open = builtins.open
def opened(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return real_open(file, mode, *args, **kwargs)
builtins.open = opened
program = sys.argv.pop(1)
sys.argv[0] = program
main = runpy.run_path(program, run_name="orca_launcher")["main"]
main.__globals__["otherOrcas"] = lambda: []
sys.exit(main())
"""

_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")


class ScreenReader:
    """Orca running on the session; `spoken()` is what it said so far, in order."""

    def __init__(self, session):
        orca = shutil.which("orca")
        if orca is None or shutil.which("speech-dispatcher") is None:
            raise Unavailable("the screen reader test needs orca and speech-dispatcher")
        if session.audio is None:
            raise Unavailable("the screen reader speaks into an audio server: Session(audio=True)")
        prefs = os.path.join(session.dir, "orca")
        os.makedirs(prefs)
        self.log = os.path.join(session.dir, "orca-debug.log")
        env = dict(session.env)
        env["XDG_RUNTIME_DIR"] = os.path.join(session.dir, "runtime")
        env.update(session.audio.env)
        # The words Orca adds of its own ("push button", "notification") in one language.
        env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LANGUAGE": ""})
        session.spawn("orca", [sys.executable, "-c", _LAUNCH, orca, "-u", prefs,
                               "--debug-file", self.log], env)
        self.wait_spoken("the screen reader to start", [re.escape("Screen reader on.")], 0,
                         timeout=harness.START_TIMEOUT)

    def spoken(self) -> list:
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            return []
        return [m.group(1) for m in map(_SPOKEN.search, lines) if m]

    def wait_spoken(self, what: str, expected: list, start: int,
                    timeout: float = harness.STEP_TIMEOUT) -> list:
        """Waits until texts matching the patterns of `expected` (regular expressions, whole
        texts) have been spoken since `start`, in that order (others may come between); returns
        what was spoken since."""
        patterns = [re.compile(p) for p in expected]

        def found():
            said = self.spoken()[start:]
            at = 0
            for text in said:
                if at < len(patterns) and patterns[at].fullmatch(text):
                    at += 1
            return said if at == len(expected) else None

        return harness.wait_for(what, found, timeout,
                                detail=lambda: f"it said {self.spoken()[start:]}")
