# SPDX-License-Identifier: GPL-3.0-or-later
"""The program as the desktop's media keys, its sound menu and phones reach it: playerctl on the
session's bus."""

import subprocess

from harness import Failure

PLAYER = "velmaro"


def playerctl(*args: str, player: str = PLAYER) -> str:
    """What playerctl prints for a command to the program's player; a failure says why."""
    command = ["playerctl", f"--player={player}", *args]
    done = subprocess.run(command, capture_output=True, text=True, timeout=10)
    if done.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout.strip()


def players() -> list:
    """The media players on the bus, as playerctl names them."""
    done = subprocess.run(["playerctl", "--list-all"], capture_output=True, text=True,
                          timeout=10)
    return done.stdout.split()
