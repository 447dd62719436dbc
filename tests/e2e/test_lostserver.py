# SPDX-License-Identifier: GPL-3.0-or-later
"""The audio server stopped in the middle of a play: the play ends as a stop ends it, the window
(Temps, the bar, the now-playing line) and the media player on the bus say it is stopped, one
line in the window says why, with no box to close, and once the server is back the next click
plays again, heard at the new server's monitor.

    /usr/bin/python3 test_lostserver.py path/to/velmaro [--keep]
"""

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
import remote  # noqa: E402
from accessibles import children  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE  # noqa: E402

SECONDS = 20.0
MESSAGE = "Lecture interrompue : la sortie audio a disparu (serveur audio arrêté ?)."
NOW_PLAYING = "Vous écoutez:"


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_lostserver.py VELMARO_BINARY [--keep]")

    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        playing.make_music(music, SECONDS)
        app = session.start_app(binary, cwd=music)
        harness.run_then_close(session, app, lambda: lose_the_server(session, app))


def labels(app) -> list:
    import pyatspi

    return [node.name for node in app.descendants() if node.getRole() == pyatspi.ROLE_LABEL]


def windows_shown(app) -> int:
    import pyatspi

    return len([w for w in children(app.accessible)
                if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)])


def lose_the_server(session, app) -> None:
    import pyatspi

    stage = playing.Stage(session, app, "before")
    temps, heard = stage.temps, stage.heard
    bar = app.find(pyatspi.ROLE_PROGRESS_BAR, "Position de lecture")

    clicked = heard.now()
    app.click_at(*stage.start_point)
    _, first = heard.wait_sound(clicked, "the music after the click")
    heard.wait_heard(first + RATE // 2, "half a second of the music")
    harness.wait_for("the window to play", lambda: playing.is_playing(temps))
    if remote.playerctl("status") != "Playing":
        raise Failure("the player does not read as playing while the music plays")

    session.audio.stop()
    log("audio server stopped in the middle of the play")
    harness.wait_for("the window to stop", lambda: not playing.is_playing(temps))
    harness.wait_for("the line that says why", lambda: MESSAGE in labels(app),
                     detail=lambda: f"the labels read {labels(app)}")
    harness.wait_for("the player on the bus to read as stopped",
                     lambda: remote.playerctl("status") == "Stopped",
                     detail=lambda: f"it reads {remote.playerctl('status')}")
    harness.wait_for("the bar to empty", lambda: bar.queryValue().currentValue == 0,
                     detail=lambda: f"it reads {bar.queryValue().currentValue}")
    shown = labels(app)
    if any(name.startswith(NOW_PLAYING) for name in shown):
        raise Failure(f"the window still says it plays: {shown}")
    if shown.count(MESSAGE) != 1:
        raise Failure(f"the message is not shown once: {shown}")
    if windows_shown(app) != 1:
        raise Failure(f"{windows_shown(app)} windows are shown: a box came with the message")

    # The server back, the next click plays, on the new server.
    session.audio.start(harness.START_TIMEOUT)
    again = playing.Heard(session, "after")
    clicked = again.now()
    app.click_at(*stage.stop_point)
    _, first = again.wait_sound(clicked, "the music after the server came back")
    log(f"heard again from frame {first}")
    harness.wait_for("the window to play again", lambda: playing.is_playing(temps))
    harness.wait_for("the now-playing line back",
                     lambda: any(name.startswith(NOW_PLAYING) for name in labels(app)),
                     detail=lambda: f"the labels read {labels(app)}")
    if MESSAGE in labels(app):
        raise Failure("the message stays while the music plays again")
    if remote.playerctl("status") != "Playing":
        raise Failure("the player does not read as playing once the music plays again")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
