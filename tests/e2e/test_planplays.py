# SPDX-License-Identifier: GPL-3.0-or-later
"""A plan that runs itself, heard at the monitor: a chain of three items that follow each other
2.0 s after the one before has ended (each first frame 2.0 s, within 20 ms, after the last frame
of the one before: its stop time, without a fade); a fourth item that would follow 4 s later,
started by F5 during the wait, heard once; a fifth item with phrases 2 to 3 repeated twice on a
beat grid written by the test, heard as the frames of phrases 2, 3, 2, 3, then 4, the wrap on
the phrase's frame with no frame missing.

    /usr/bin/python3 test_planplays.py path/to/velmaro [--keep]
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
import pulse  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE, ms  # noqa: E402
from processes import run as run_tool  # noqa: E402

SCREEN = (1280, 800)
SECONDS = 20.0
FOLLOW_S = 2.0
WITHIN_FRAMES = RATE * 20 // 1000
PHRASE_S = 4.0  # a beat every half second in bars of four: eight counts

# (label, file, start s, stop s, follow s)
ITEMS = [
    ("Un", "Valses/Valse.wav", 0.5, 1.5, None),
    ("Deux", "Marches/Marche.wav", 2.0, 3.0, FOLLOW_S),
    ("Trois", "Tangos/Tango.wav", 4.0, 5.0, FOLLOW_S),
    ("Quatre", "Valses/Valse.wav", 6.0, 7.0, 4.0),
]


def plan_text() -> str:
    lines = ["#EXTM3U", "#PLAYLIST:Enchaînements"]
    for label, path, start, stop, follow in ITEMS:
        lines += [f"#EXTINF:20,{label}", f"#EXTVLCOPT:start-time={start}",
                  f"#EXTVLCOPT:stop-time={stop}", "#VELMARO:fade=0"]
        if follow is not None:
            lines.append(f"#VELMARO:follow={follow}")
        lines.append(f"../{path}")
    # Phrases 2 and 3 twice, from the start of phrase 2 to the middle of phrase 4.
    lines += ["#EXTINF:20,Pirouettes", "#EXTVLCOPT:start-time=4", "#EXTVLCOPT:stop-time=14",
              "#VELMARO:fade=0", "#VELMARO:repeat=2,3,2", "../Grilles/Phrases.wav"]
    return "\n".join(lines) + "\n"


def write_beats(wav: str) -> None:
    """A beat file as a teacher writes one: a beat and its place in the bar on each line."""
    path = wav[:-len(".wav")] + ".beats"
    with open(path, "w", encoding="utf-8") as f:
        for i in range(int(SECONDS * 2)):
            f.write(f"{i * 0.5:.3f}\t{i % 4 + 1}\n")
    # Not older than its music.
    stamp = os.stat(wav).st_mtime
    os.utime(path, (stamp + 1, stamp + 1))


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_planplays.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        frames = int(SECONDS * RATE)
        for path in ("Valses/Valse.wav", "Marches/Marche.wav", "Tangos/Tango.wav",
                     "Grilles/Phrases.wav"):
            pulse.write_indexed_wav(os.path.join(music, path), frames)
        write_beats(os.path.join(music, "Grilles", "Phrases.wav"))
        os.makedirs(os.path.join(music, "Cours"))
        with open(os.path.join(music, "Cours", "suite.m3u8"), "w", encoding="utf-8") as f:
            f.write(plan_text())
        app = session.start_app(binary, cwd=music, args=["Cours/suite.m3u8"])
        harness.run_then_close(session, app, lambda: run(session, app))


def plan_line(app, text: str):
    import pyatspi

    return app.find(pyatspi.ROLE_LABEL, text)


def run_of(heard, after: int, first_index: int, what: str) -> tuple:
    """The stretch of sound at or after a position that begins at the frame first_index (within
    WITHIN_FRAMES): (position, index, length)."""
    for run in heard.runs(after):
        if first_index <= run[1] <= first_index + WITHIN_FRAMES:
            return run
    heard.keep()
    raise Failure(f"{what}: no sound from frame {first_index}; heard {heard.runs(after)[:8]}")


def run(session, app) -> None:
    import pyatspi

    playing.wait_ready(app)
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    plan_line(app, "1/5 Un")
    heard = playing.Heard(session, "chain")
    asked = heard.now()
    run_tool("xdotool", "key", "F5")
    # The chain plays by itself: the third item's end, then the wait before the fourth.
    plan_line(app, "4/5 Quatre — suivant dans 4 s")
    heard.wait_heard(round(ITEMS[2][3] * RATE) - RATE // 100, "the third item's end")
    runs = []
    for label, _, start, stop, _ in ITEMS[:3]:
        found = run_of(heard, runs[-1][0] + runs[-1][2] if runs else asked, round(start * RATE),
                       f"item {label}")
        runs.append(found)
        last = found[1] + found[2] - 1
        if abs(last - (round(stop * RATE) - 1)) > WITHIN_FRAMES:
            heard.keep()
            raise Failure(f"item {label}: its last frame is {last}, not its stop time's")
    for (before, after, item) in zip(runs, runs[1:], ITEMS[1:]):
        end = before[0] + before[2]  # the position of the first frame of silence
        gap = ms(after[0] - end) / 1000
        log(f"item {item[0]}: first frame {gap:.4f} s after the end of the one before")
        if abs(gap - FOLLOW_S) > 0.020:
            heard.keep()
            raise Failure(f"item {item[0]}: {gap:.4f} s after the one before, not {FOLLOW_S}")

    # F5 during the wait: the fourth plays at once, once.
    plan_line(app, "4/5 Quatre — suivant dans 3 s")
    asked = heard.now()
    run_tool("xdotool", "key", "F5")
    began, first = heard.wait_sound(asked, "the fourth item after F5 in the wait")
    log(f"the fourth item: F5 to sound {ms(began - asked):.0f} ms")
    if ms(began - asked) > 500:
        raise Failure(f"the fourth item began {ms(began - asked):.0f} ms after F5")
    harness.wait_for("the fourth item's end", lambda: not playing.is_playing(temps))
    plan_line(app, "5/5 Pirouettes")
    # Past the time the wait would have ended: nothing else starts.
    heard.wait_recorded(asked + 4 * RATE, timeout=8)
    starts = [r for r in heard.runs(asked) if abs(r[1] - round(ITEMS[3][2] * RATE)) < RATE // 10]
    if len(starts) != 1 or playing.is_playing(temps):
        heard.keep()
        raise Failure(f"the fourth item started {len(starts)} times: {heard.runs(asked)[:8]}")

    # Phrases 2 and 3 twice, then 4.
    time.sleep(0.6)
    asked = heard.now()
    run_tool("xdotool", "key", "F5")
    phrase = round(PHRASE_S * RATE)
    heard.wait_heard(round(13.5 * RATE), "the repeat's end, in phrase 4", timeout=25)
    stretches = [r for r in heard.runs(asked) if r[2] > RATE // 10]
    log(f"the repeat heard as {[(r[1], r[2]) for r in stretches]}")
    if len(stretches) != 2:
        heard.keep()
        raise Failure(f"the repeat is not two stretches of sound: {stretches}")
    one, two = stretches
    # The first from phrase 2 to the end of phrase 3, the second from phrase 2 (the crossfade's
    # frames aside) on into phrase 4.
    one_last = one[1] + one[2] - 1
    if not (phrase <= one[1] <= phrase + WITHIN_FRAMES and 3 * phrase - RATE // 50 <= one_last
            < 3 * phrase):
        heard.keep()
        raise Failure(f"the first pass is frames {one[1]} to {one_last}")
    if not (phrase <= two[1] <= phrase + RATE // 50 and two[1] + two[2] > 3 * phrase):
        heard.keep()
        raise Failure(f"the second pass is frames {two[1]} to {two[1] + two[2] - 1}")
    # No frame missing at the wrap: where frame 3 * phrase would have been heard is where the
    # second pass's frame `phrase` is.
    wrap = one[0] + (3 * phrase - one[1])
    again = two[0] - (two[1] - phrase)
    log(f"the wrap: {again - wrap} frames between the end of phrase 3 and phrase 2 again")
    if abs(again - wrap) > 2:
        heard.keep()
        raise Failure(f"{again - wrap} frames between the end of phrase 3 and phrase 2 again")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=120)
