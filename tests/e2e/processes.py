# SPDX-License-Identifier: GPL-3.0-or-later
"""Starting and ending the session's processes, each by its pid."""

import ctypes
import os
import signal
import subprocess
import time

# Bound on one run of a command-line tool (xdotool, xprop, import).
TOOL_TIMEOUT = 10.0


def log(message: str) -> None:
    print(f"[e2e {time.strftime('%H:%M:%S')}] {message}", flush=True)


def set_child_subreaper() -> None:
    # Daemons double-fork (the accessibility bus activates its registry that way); as a
    # subreaper this process inherits such orphans, so it can end them by pid and reap them.
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def children_of(pid: int) -> list:
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold blanks: split after the last ")".
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def command_of(pid: int) -> str:
    # A process that has already exited (a zombie) has no command line left, only its name.
    for name in ("cmdline", "comm"):
        try:
            with open(f"/proc/{pid}/{name}", "rb") as f:
                text = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        if text:
            return text
    return "?"


def end_pid(pid: int, name: str, timeout: float = 3.0) -> None:
    """Ends an orphan that this process inherited (not a Popen child) and reaps it."""
    log(f"ending {name} ({pid}), left behind by its parent")
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            done, _ = os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            return
        if done:
            return
        time.sleep(0.01)
    log(f"{name} ({pid}) ignored SIGTERM; killing it")
    try:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except (ProcessLookupError, ChildProcessError):
        pass


def end_process(process: subprocess.Popen, name: str, timeout: float = 3.0) -> None:
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        log(f"{name} ({process.pid}) ignored SIGTERM; killing it")
        process.kill()
        process.wait()


def run(*command: str, check: bool = True) -> str:
    result = subprocess.run(command, capture_output=True, text=True, timeout=TOOL_TIMEOUT)
    if check and result.returncode != 0:
        raise subprocess.CalledProcessError(result.returncode, command, result.stdout,
                                            result.stderr)
    return result.stdout
