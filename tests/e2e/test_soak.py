# SPDX-License-Identifier: GPL-3.0-or-later
"""Soak runs of the real program against a private null sink, as a long class would wear it.

    /usr/bin/python3 test_soak.py path/to/velmaro plays [CYCLES] [--keep]
    /usr/bin/python3 test_soak.py path/to/velmaro starts [CYCLES] [--keep]

plays (1000 cycles): one program; each cycle is a click on the window's background that starts
the music, which must then be heard at the monitor, and a click that stops it. Its resident
memory is read every 100 cycles; from the 100th cycle to the last it must stay within a few MB.
At the end the program must still play a music properly, and close cleanly.

starts (100 cycles): the program is started, its window awaited on the accessibility bus, a
music picked with the mouse and played until it is heard, and the window closed with Alt+F4
while it plays; the program must exit with code 0 every time.

Both print their figures: cycles per second, memory, failures.
"""

import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE, ms  # noqa: E402

SECONDS = 6.0
# Growth of the resident memory allowed from the 100th play cycle to the last.
RSS_MARGIN_KIB = 8 * 1024
RSS_EVERY = 100
# Stop counting after this many failed cycles: the program is broken, not unlucky.
MAX_FAILURES = 5


def app_env() -> dict:
    # A sanitizer build keeps freed memory in quarantine (256 MB by default) before reusing it,
    # which reads as steady growth over a thousand plays; a small quarantine still catches a
    # use after free of what a cycle frees, and leaves a leak visible.
    options = os.environ.get("ASAN_OPTIONS")
    return {"ASAN_OPTIONS": options + ":quarantine_size_mb=16"} if options is not None else {}


def scenario(args: list) -> None:
    words = [a for a in args if not a.startswith("--")]
    if len(words) < 2 or words[1] not in ("plays", "starts"):
        raise Failure("usage: test_soak.py VELMARO_BINARY plays|starts [CYCLES] [--keep]")
    binary, mode = words[0], words[1]
    cycles = int(words[2]) if len(words) > 2 else (1000 if mode == "plays" else 100)
    if not os.access(binary, os.X_OK):
        raise Failure(f"no program at {binary}")

    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args, audio=True) as session:
        frames = playing.make_music(music, SECONDS)
        if mode == "plays":
            soak_plays(session, binary, music, frames, cycles)
        else:
            soak_starts(session, binary, music, cycles)


# ---------------------------------------------------------------------------------------------
# Play and stop, a thousand times


def soak_plays(session, binary: str, music: str, frames: int, cycles: int) -> None:
    app = session.start_app(binary, cwd=music, env=app_env())
    harness.run_then_close(session, app, lambda: play_cycles(session, app, frames, cycles))


def play_cycles(session, app, frames: int, cycles: int) -> None:
    import pyatspi

    playing.wait_ready(app)
    title = playing.choose_music(app)
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    points = app.free_points()
    heard = playing.Heard(session, "soak")
    clicks = 0

    def click(want_playing: bool) -> None:
        # Two points in turn: clicks at one place in quick succession would be double clicks.
        nonlocal clicks
        app.click_at(*points[clicks % 2])
        clicks += 1
        harness.wait_for("the play to start" if want_playing else "the play to stop",
                         lambda: playing.is_playing(temps) == want_playing)

    rss = [(0, app.rss_kib())]
    failures = []
    started = time.monotonic()
    for cycle in range(1, cycles + 1):
        try:
            before = heard.now()
            click(True)
            heard.wait_sound(before, f"the music at the monitor in cycle {cycle}")
            click(False)
        except Failure as e:
            failures.append(f"cycle {cycle}: {e}")
            log(f"FAILED {failures[-1]}")
            if len(failures) >= MAX_FAILURES:
                break
            # Back to a known state: stopped.
            if playing.is_playing(temps):
                click(False)
        if cycle % RSS_EVERY == 0:
            rss.append((cycle, app.rss_kib()))
            log(f"{cycle} cycles, {rss[-1][1] / 1024:.1f} MB resident, "
                f"{cycle / (time.monotonic() - started):.1f} cycles/s")
    elapsed = time.monotonic() - started
    done = rss[-1][0]

    # Still the same player: a music from its start, in order, stopped by a click.
    clicked = heard.now()
    click(True)
    heard.wait_heard(RATE // 2, "half a second of the music after the soak")
    stopped = heard.now()
    click(False)
    app.wait_for_name(title, playing.MUSIC)
    heard.wait_recorded(stopped + RATE // 5)
    playing.check_one_run(heard, clicked, heard.now(), 1, RATE // 2,
                          "the play after the soak")

    # A sanitizer build's memory wanders by a few MB between two readings: the median of the
    # three readings from the 100th cycle on is compared with that of the last three.
    steady = [k for c, k in rss if c >= RSS_EVERY]
    base = statistics.median(steady[:3]) if steady else rss[0][1]
    end = statistics.median(steady[-3:]) if steady else rss[-1][1]
    log("figures: " + ", ".join([
        f"{cycles} play/stop cycles in {elapsed:.1f} s ({cycles / elapsed:.1f} cycles/s)",
        f"resident memory at start {rss[0][1] / 1024:.1f} MB, from cycle {RSS_EVERY} "
        f"{base / 1024:.1f} MB, at the end {end / 1024:.1f} MB ({(end - base) / 1024:+.1f} MB)",
        f"failures {len(failures)}"]))
    log("resident memory, MB: " + " ".join(f"{c}:{k / 1024:.1f}" for c, k in rss))
    if failures:
        raise Failure(f"{len(failures)} of {cycles} cycles failed:\n" + "\n".join(failures))
    if end - base > RSS_MARGIN_KIB:
        raise Failure(f"the resident memory grew by {(end - base) / 1024:.1f} MB from cycle "
                      f"{RSS_EVERY} to cycle {done} (allowed {RSS_MARGIN_KIB / 1024:.0f} MB)")


# ---------------------------------------------------------------------------------------------
# Start, play, close, a hundred times


def soak_starts(session, binary: str, music: str, cycles: int) -> None:
    import pyatspi

    heard = playing.Heard(session, "soak")
    failures = []
    durations = []
    started = time.monotonic()
    for cycle in range(1, cycles + 1):
        began = time.monotonic()
        app = session.start_app(binary, cwd=music)
        try:
            playing.wait_ready(app)
            playing.choose_music(app)
            temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
            before = heard.now()
            app.click_at(*app.free_points()[0])
            harness.wait_for("the play to start", lambda: playing.is_playing(temps))
            heard.wait_sound(before, "the music at the monitor")
            app.close()
        except Failure as e:
            failures.append(f"cycle {cycle}: {e}")
            log(f"FAILED {failures[-1]}")
            session.capture_failure()
            app.end()
            if len(failures) >= MAX_FAILURES:
                break
        session.apps.remove(app)
        durations.append(time.monotonic() - began)
        if cycle % 10 == 0:
            log(f"{cycle} starts, {cycle / (time.monotonic() - started):.2f} cycles/s")
    elapsed = time.monotonic() - started
    durations.sort()
    log("figures: " + ", ".join([
        f"{len(durations)} start/play/close cycles in {elapsed:.1f} s "
        f"({len(durations) / elapsed:.2f} cycles/s)",
        f"cycle median {durations[len(durations) // 2]:.2f} s, slowest {durations[-1]:.2f} s",
        f"failures {len(failures)}"]))
    if failures:
        raise Failure(f"{len(failures)} of {cycles} cycles failed:\n" + "\n".join(failures))
    if heard.now() == 0:
        raise Failure("nothing was recorded")
    log(f"{ms(heard.now()) / 1000:.0f} s recorded")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=290)
