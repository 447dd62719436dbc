# SPDX-License-Identifier: GPL-3.0-or-later
"""The start point as a teacher sets it: a press on the progress bar at a quarter of its width
while nothing plays makes the next play begin a quarter into the music; a press at three
quarters while it plays makes the music go on from there, to its end.

    /usr/bin/python3 test_seek.py path/to/velmaro [--keep]
"""

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
from harness import Failure, extents, log  # noqa: E402
from playing import RATE, ms  # noqa: E402

SECONDS = 6.0
# A width that leaves the bar 1251 pixels wide: a quarter of it falls between two pixels.
SCREEN = (1283, 800)
# The old place must fall silent and the new one be heard this soon after the press.
JUMP_WITHIN_MS = 200


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_seek.py VELMARO_BINARY [--keep]")

    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        frames = playing.make_music(music, SECONDS)
        app = session.start_app(binary, cwd=music)
        harness.run_then_close(session, app, lambda: seek(session, app, frames))


def pixel_for(percent: int, width: int) -> int:
    """The first pixel of the bar whose start point reads as that percentage."""
    x = (percent * width + 99) // 100
    assert x * 100 // width == percent
    return x


def seek(session, app, frames: int) -> None:
    import pyatspi

    playing.wait_ready(app)
    title = playing.choose_music(app)
    bar = app.find(None, "Position de lecture")
    debut = app.find(pyatspi.ROLE_PUSH_BUTTON, "Début")
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    where = app.wait_until_laid_out("ProgressBar", bar)
    width = where.width
    length_ms = frames * 1000 // RATE
    start_point = app.free_points()[0]

    def press_bar(percent: int) -> int:
        """Presses the bar where its start point reads `percent`; returns the frame that the
        program seeks to for that pixel (the length in ms times pixel over width)."""
        x = pixel_for(percent, width)
        app.click_at(where.x + x, where.y + where.height // 2)
        app.wait_for_name(debut, f"{percent}%")
        return length_ms * x // width * RATE // 1000

    def near(percent: int, index: int) -> bool:
        """Whether a frame lies within one pixel of the bar of that percentage of the music,
        allowing the frames a new stream may miss."""
        pixel = frames // width + 1
        aim = frames * percent // 100
        return aim - pixel <= index <= aim + pixel + playing.MISSED_FRAMES

    heard = playing.Heard(session, "seek")

    # While stopped, a press at a quarter only sets the start point; nothing plays.
    pressed = heard.now()
    quarter = press_bar(25)
    heard.wait_recorded(heard.now() + RATE // 5)
    if heard.first_sound(pressed):
        raise Failure(f"a press on the bar played while stopped: "
                      f"{playing.describe_runs(heard.runs(pressed))}")

    # The click plays from the start point.
    clicked = heard.now()
    app.click_at(*start_point)
    began, first = heard.wait_sound(clicked, "the music at the monitor after the click")
    log(f"click to sound: {ms(began - clicked):.0f} ms, from frame {first} (the pixel's is "
        f"{quarter}, a quarter {frames // 4}; the bar is {width} px, one pixel "
        f"{frames / width:.0f} frames)")
    if not near(25, first) or not quarter <= first <= quarter + playing.MISSED_FRAMES:
        heard.keep()
        raise Failure(f"the play began at frame {first}, not at a quarter of the music "
                      f"(frame {quarter} for that pixel)")
    harness.wait_for("the time readout to be enabled while playing",
                     lambda: playing.is_playing(temps))

    # While it plays, a press at three quarters jumps there.
    heard.wait_heard(first + RATE // 2, "half a second of the music")
    jumped = heard.now()
    three_quarters = press_bar(75)
    landed, index = wait_for_jump(heard, jumped, frames * 3 // 4 - frames // width - 1)
    log(f"press to new place: {ms(landed - jumped):.0f} ms, from frame {index} (the pixel's "
        f"is {three_quarters}, three quarters {frames * 3 // 4})")
    if not near(75, index) or not three_quarters <= index <= \
            three_quarters + playing.MISSED_FRAMES:
        heard.keep()
        raise Failure(f"after the press at 75 % the music went on from frame {index}, not "
                      f"from frame {three_quarters}")
    if landed - jumped > RATE * JUMP_WITHIN_MS // 1000:
        heard.keep()
        raise Failure(f"the jump was heard {ms(landed - jumped):.0f} ms after the press")

    # The music plays on from there to its end; the window then shows it stopped.
    harness.wait_for("the end of the music to stop the play", lambda: not playing.is_playing(temps),
                     timeout=SECONDS + harness.STEP_TIMEOUT)
    end = heard.wait_heard(frames - 1, "the music's last frame")
    heard.wait_recorded(end + RATE // 5)
    playing.check_one_run(heard, clicked, landed, quarter, None, "before the jump")
    playing.check_one_run(heard, landed, heard.now(), three_quarters, frames - 1,
                          "after the jump")
    app.wait_for_name(debut, "75%")
    app.wait_for_name(title, playing.MUSIC)


def wait_for_jump(heard, after: int, beyond: int):
    """(position, index) of the first frame heard after a position whose index lies at or
    beyond `beyond`: the first sound of the new place."""
    def probe():
        indices = heard.indices()
        for i in range(after, len(indices)):
            if indices[i] >= beyond:
                return i, indices[i]
        return None

    return harness.wait_for("the music to go on from the new place", probe, interval=0.005,
                            detail=lambda: f"the last frame heard is {heard.last_sound()}")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
