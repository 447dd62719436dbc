# SPDX-License-Identifier: GPL-3.0-or-later
"""The music started and stopped from afar, as the desktop's play key, its sound menu or a
phone do it: playerctl play-pause is heard from the start point; the status and the music's
title, folder and length read back; a second play-pause silences it; a position set while it
plays is heard from there; the end of the music reads as stopped; the program's name leaves
the bus with its window.

    /usr/bin/python3 test_remote.py path/to/velmaro [--keep]
"""

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
import remote  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE, ms  # noqa: E402

SECONDS = 5.0
SCREEN = (1280, 800)
# The music must fall silent, or be heard from a new place, this soon after playerctl returns.
WITHIN_MS = 300


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_remote.py VELMARO_BINARY [--keep]")

    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        frames = playing.make_music(music, SECONDS)
        app = session.start_app(binary, cwd=music)
        harness.wait_for("the program's player on the bus",
                         lambda: remote.PLAYER in remote.players(),
                         detail=lambda: f"the bus has {remote.players()}")
        harness.run_then_close(session, app, lambda: from_afar(session, app, frames))
        harness.wait_for("the program's name to leave the bus",
                         lambda: remote.PLAYER not in remote.players(),
                         detail=lambda: f"the bus has {remote.players()}")


def from_afar(session, app, frames: int) -> None:
    import pyatspi

    playing.wait_ready(app)
    if remote.playerctl("status") != "Stopped":
        raise Failure("the player does not read as stopped before a music is chosen")
    playing.choose_music(app)
    debut = app.find(pyatspi.ROLE_PUSH_BUTTON, "Début")
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    bar = app.wait_until_laid_out("ProgressBar", app.find(None, "Position de lecture"))
    length_ms = frames * 1000 // RATE

    # The start point at a quarter, by a press on the bar as a teacher sets it.
    x = (25 * bar.width + 99) // 100
    app.click_at(bar.x + x, bar.y + bar.height // 2)
    app.wait_for_name(debut, "25%")
    quarter = length_ms * x // bar.width * RATE // 1000

    metadata = remote.playerctl("metadata", "--format",
                                "{{title}}|{{album}}|{{mpris:length}}|{{xesam:url}}")
    title, album, length, url = metadata.split("|")
    if (title, album, length) != (playing.MUSIC, playing.FOLDER, str(length_ms * 1000)) \
            or not url.startswith("file:///") or not url.endswith("/Valses/Valse.wav"):
        raise Failure(f"the metadata reads {metadata!r}")

    heard = playing.Heard(session, "remote")
    asked = heard.now()
    remote.playerctl("play-pause")
    _, first = playing.wait_heard_from(heard, asked, quarter, "play-pause",
                                       "the start point's")
    harness.wait_for("the window to play", lambda: playing.is_playing(temps))
    if remote.playerctl("status") != "Playing":
        raise Failure("the player does not read as playing while the music plays")

    # A second play-pause silences it.
    heard.wait_heard(first + RATE // 4, "a quarter of a second of the music")
    asked = heard.now()
    remote.playerctl("play-pause")
    harness.wait_for("the window to stop", lambda: not playing.is_playing(temps))
    playing.check_silenced(heard, asked, WITHIN_MS, "the second play-pause")
    if remote.playerctl("status") != "Stopped":
        raise Failure("the player does not read as stopped after the second play-pause")

    # Started again, a position set from afar is heard from there.
    asked = heard.now()
    remote.playerctl("play")
    began, first = heard.wait_sound(asked, "the music after play")
    heard.wait_heard(first + RATE // 4, "a quarter of a second of the music")
    target_s = 3
    asked = heard.now()
    remote.playerctl("position", str(target_s))
    aim = target_s * RATE - frames // bar.width - 1

    def jumped():
        indices = heard.indices()
        for i in range(asked, len(indices)):
            if indices[i] >= aim:
                return i, indices[i]
        return None

    landed, index = harness.wait_for("the music to go on from 3 s", jumped, interval=0.005,
                                     detail=lambda: f"last heard {heard.last_sound()}")
    log(f"position to sound: {ms(landed - asked):.0f} ms, from frame {index} (3 s is frame "
        f"{target_s * RATE})")
    if not aim <= index <= target_s * RATE + playing.MISSED_FRAMES:
        heard.keep()
        raise Failure(f"after the position was set to 3 s the music went on from frame {index}")
    if landed - asked > RATE * WITHIN_MS // 1000:
        heard.keep()
        raise Failure(f"the new place was heard {ms(landed - asked):.0f} ms after playerctl")
    # The start point at that very time, not at the bar's pixel before it.
    app.wait_for_name(debut, f"{target_s * 1000 * 100 // length_ms}%")

    # Played to its end, the music reads as stopped.
    harness.wait_for("the end of the music to read as stopped",
                     lambda: remote.playerctl("status") == "Stopped",
                     timeout=SECONDS + harness.STEP_TIMEOUT)
    heard.wait_heard(frames - 1, "the music's last frame")
    if playing.is_playing(temps):
        raise Failure("the window still plays when the player reads as stopped")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
