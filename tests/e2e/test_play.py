# SPDX-License-Identifier: GPL-3.0-or-later
"""Play and stop as a teacher does it: a folder and a music are picked with the mouse, a click on
the window's background starts the music, the captions of its cue file take the title in turn,
and a second click silences it and gives the title back to the music's name.

What is heard is read from the monitor of a private null sink: the music's every frame encodes
its own index, so the recording tells which frame was heard when.

    /usr/bin/python3 test_play.py path/to/velmaro [--keep]
"""

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE, ms  # noqa: E402

SECONDS = 6.0
# (time in tenths of a second, caption), as the cue file beside the music holds them.
CUES = [(5, "Un"), (20, "Deux"), (35, "Trois")]
# Stop once this much of the music was heard, after the last caption.
STOP_AT = 4.2
# The sound must end this soon after the click that stops it.
SILENT_WITHIN_MS = 200


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_play.py VELMARO_BINARY [--keep]")
    cues = b"".join(b"%d %s\n" % (t, c.encode()) for t, c in CUES)

    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        frames = playing.make_music(music, SECONDS, cues)
        app = session.start_app(binary, cwd=music)
        harness.run_then_close(session, app, lambda: play_and_stop(session, app, frames))


def play_and_stop(session, app, frames: int) -> None:
    stage = playing.Stage(session, app, "play")
    title, temps, heard = stage.title, stage.temps, stage.heard
    start_point, stop_point = stage.start_point, stage.stop_point

    # Nothing plays before the click.
    silent_until = heard.now() + RATE // 5
    heard.wait_recorded(silent_until)
    if heard.first_sound(0):
        raise Failure(f"sound before any click: {playing.describe_runs(heard.runs())}")

    clicked = heard.now()
    app.click_at(*start_point)
    began, first = heard.wait_sound(clicked, "the music at the monitor after the click")
    log(f"click to sound: {ms(began - clicked):.0f} ms (first frame heard: {first})")
    harness.wait_for("the time readout to be enabled while playing",
                     lambda: playing.is_playing(temps))

    # The captions take the title in turn, each at about its time in the music.
    playing.wait_captions(heard, title, CUES)

    # A second click silences it; the title shows the music's name again.
    heard.wait_heard(int(STOP_AT * RATE), f"{STOP_AT} s of the music to be heard")
    stopped = heard.now()
    app.click_at(*stop_point)
    harness.wait_for("the title to show the music's name again",
                     lambda: title.name == playing.MUSIC,
                     detail=lambda: f"it shows {title.name!r}")
    harness.wait_for("the time readout to be disabled once stopped",
                     lambda: not playing.is_playing(temps))
    heard.wait_recorded(stopped + RATE // 2)
    position, index = heard.last_sound(0)
    log(f"click to silence: {ms(position - stopped):.0f} ms (last frame heard: {index})")
    if position - stopped > RATE * SILENT_WITHIN_MS // 1000:
        heard.keep()
        raise Failure(f"the music went on for {ms(position - stopped):.0f} ms after the "
                      f"click that stops it")
    harness.wait_for("the program to close its stream on the audio server once stopped",
                     lambda: session.audio.playing_streams() == 0)

    # From the first click to the second: the music's own frames, from its start, in order.
    playing.check_one_run(heard, clicked, heard.now(), 1, int(STOP_AT * RATE),
                          "what was heard")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
