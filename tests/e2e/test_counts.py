# SPDX-License-Identifier: GPL-3.0-or-later
"""Counted in, as the class hears it: a music of a click on every beat (every half second, a
teacher's beat file beside it) started with Ctrl+F5 from "Début"; at the monitor the four words
come one beat apart (±10 ms) and the music's start beat one beat after the fourth (±10 ms), at
100 % and at a live tempo of 90 % (Ctrl+Minus ten times); the count the window shows, read over
the accessibility bus while it plays, reads "5", "6", "7", "8" on the four words and then the
music's counts from "1", each shown on its own sound heard (±50 ms): the music's "1" on its first
beat.

    /usr/bin/python3 test_counts.py path/to/velmaro [--keep]
"""

import array
import math
import os
import sys
import time
import wave

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
import harness  # noqa: E402
import playing  # noqa: E402
import tempo  # noqa: E402
from accessibles import text_of  # noqa: E402
from harness import Failure, log  # noqa: E402
from processes import run as run_tool  # noqa: E402

RATE = tempo.RATE
SECONDS = 16.0
BEAT_S = 0.5
FIRST_BEAT_S = 0.5
SCREEN = (1280, 800)
# A sound's first sample above -46 dBFS, after at least 60 ms below it: a word's onset as the
# count-in places it (it keeps 80 ms of silence before each beat), or a click's.
LEVEL = 164
QUIET_S = 0.060


def write_music(root: str) -> None:
    """Valses/Valse.wav: silence with a 3 ms burst at 4 kHz and half scale on every beat, and
    the teacher's beat file beside it, in bars of four."""
    folder = os.path.join(root, playing.FOLDER)
    os.makedirs(folder, exist_ok=True)
    frames = int(SECONDS * RATE)
    click = RATE * 3 // 1000
    samples = array.array("h", bytes(2 * 2 * frames))
    beats = []
    t = FIRST_BEAT_S
    while t < SECONDS - 0.5:
        beats.append(t)
        start = round(t * RATE)
        for i in range(click):
            s = int(0.5 * 32767 * math.sin(2 * math.pi * 4000.0 * i / RATE))
            samples[2 * (start + i)] = s
            samples[2 * (start + i) + 1] = s
        t += BEAT_S
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(os.path.join(folder, playing.MUSIC + ".wav"), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())
    with open(os.path.join(folder, playing.MUSIC + ".beats"), "w") as f:
        for k, b in enumerate(beats):
            f.write(f"{b:.3f}\t{k % 4 + 1}\n")
    fixtures.make_tree(root, files=["Tango/Tango.wav"])


def onsets(samples) -> list:
    """Where sounds begin, in samples: above LEVEL after QUIET_S below it."""
    quiet = int(QUIET_S * RATE)
    found = []
    run = quiet
    for i, s in enumerate(samples):
        if abs(s) > LEVEL:
            if run >= quiet:
                found.append(i)
            run = 0
        else:
            run += 1
    return found


def key(app, keys: str) -> None:
    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))
    run_tool("xdotool", "key", "--clearmodifiers", *keys.split())


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_counts.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        write_music(music)
        app = session.start_app(binary, cwd=music)
        harness.run_then_close(session, app, lambda: counted(session, app))


def counted(session, app) -> None:
    import pyatspi

    playing.wait_ready(app)
    playing.choose_music(app)
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    # Found before the first start, so that its reads begin with the count-in.
    count = app.find(pyatspi.ROLE_LABEL, "Compte")
    recorder = session.audio.record("counts")
    recorder.wait_started(harness.STEP_TIMEOUT)
    for percent in (100, 90):
        if percent != 100:
            key(app, " ".join(["ctrl+minus"] * (100 - percent)))
            app.find(pyatspi.ROLE_LABEL, f"Tempo {percent} %")
        one_start(app, recorder, temps, count, percent)


def one_start(app, recorder, temps, count, percent: int) -> None:
    period = BEAT_S * 100 / percent
    asked = recorder.frames()
    key(app, "ctrl+F5")
    # The count as the bus reads it, with the moment each new text is first seen.
    seen = []
    until = asked + int((4 * period + 5.0) * RATE)
    while recorder.frames() < until:
        try:
            text = text_of(count)
        except Exception:
            text = ""
        now = recorder.frames()
        if not seen or seen[-1][1] != text:
            seen.append((now, text))
        time.sleep(0.002)
    if not playing.is_playing(temps):
        raise Failure(f"at {percent} % Ctrl+F5 started no play")
    key(app, "Escape")
    harness.wait_for("the play to end", lambda: not playing.is_playing(temps))
    samples = tempo.left_channel(recorder, asked, recorder.frames())
    found = onsets(samples)
    log(f"{percent} %: sounds begin at {[round(o / RATE, 4) for o in found[:12]]} s")
    if len(found) < 10:
        raise Failure(f"at {percent} % only {len(found)} sounds were heard")
    words, music = found[:4], found[4:]
    gaps = [(b - a) / RATE for a, b in zip(words, words[1:])]
    first_beat = (music[0] - words[3]) / RATE
    log(f"{percent} %: the words {[round(g, 4) for g in gaps]} s apart, the music's start beat "
        f"{first_beat:.4f} s after the fourth (a beat: {period:.4f} s)")
    for g in gaps:
        if abs(g - period) > 0.010:
            raise Failure(f"at {percent} % two words came {g:.4f} s apart, not {period:.4f} s")
    if abs(first_beat - period) > 0.010:
        raise Failure(f"at {percent} % the music's start beat came {first_beat:.4f} s after the "
                      f"fourth word, not {period:.4f} s")
    beats_heard = [asked + m for m in music]
    music_gaps = [round((b - a) / RATE, 4) for a, b in zip(music, music[1:])]
    log(f"{percent} %: the music's beats {music_gaps} s apart")
    # Stretched, a click's onset moves by a few ms with the stretcher's windows: the count is
    # judged against the beats as heard.
    if percent == 100 and any(abs(g - period) > 0.010 for g in music_gaps):
        raise Failure(f"at {percent} % the beats came {music_gaps} s apart, not {period:.4f} s")
    # Every count shown, from the count-in's "5" to the music's, is shown on its own sound: the
    # four words, then the music's beats one by one (the music's "1" on its first beat).
    shown = [(at, text) for at, text in seen if text]
    log(f"{percent} %: counts shown {[t for _, t in seen]}")
    # The music's 1: its first beat heard, and the count-in over.
    one = next((at for at, text in shown if text == "1"), None)
    if one is None:
        raise Failure(f"at {percent} % the music's 1 was never shown: {seen}")
    one_ms = round((one - beats_heard[0]) / RATE * 1000, 1)
    log(f"{percent} %: the music's 1 shown {one_ms} ms after its first beat was heard")
    if abs(one_ms) > 50:
        raise Failure(f"at {percent} % the music's 1 was shown {one_ms} ms off its first beat")
    texts = [t for _, t in shown]
    want = ["5", "6", "7", "8"] + [str(k % 8 + 1) for k in range(len(texts) - 4)]
    if len(shown) < 10 or texts != want:
        raise Failure(f"at {percent} % the counts read {texts}, not 5 6 7 8 1 2 …")
    sounds = [asked + w for w in words] + beats_heard
    offsets = [round((at - sound) / RATE * 1000, 1) for (at, _), sound in zip(shown, sounds)]
    log(f"{percent} %: each count shown against its sound heard, ms: {offsets} (the count-in's "
        f"four, then the music's from its first beat)")
    if any(abs(o) > 50 for o in offsets):
        raise Failure(f"at {percent} % a count was shown {max(offsets, key=abs)} ms off its "
                      f"sound")


if __name__ == "__main__":
    harness.main(scenario)
