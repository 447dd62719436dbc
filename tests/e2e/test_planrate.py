# SPDX-License-Identifier: GPL-3.0-or-later
"""A plan's item with its own tempo, heard at the monitor: `#EXTVLCOPT:rate=0.9` on an item that
starts at 2.2 s of a music of clicks every half second over a 440 Hz tone. GO (F5) plays it at
0.9 from its start: its first click (the music's at 2.5 s) comes (2.5 - 2.2) / 0.9 s after its
first sound, within 10 ms; the clicks after it come 0.5 / 0.9 s apart (their mean within 0.5 %);
the tone stays at 440 Hz (within 5 cents).

    /usr/bin/python3 test_planrate.py path/to/velmaro [--keep]
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
import tempo  # noqa: E402
from harness import Failure, log  # noqa: E402
from processes import run as run_tool  # noqa: E402

RATE = tempo.RATE
SCREEN = (1280, 800)
SECONDS = 8.0
START_S = 2.2
ITEM_RATE = 0.9
FIRST_CLICK_S = 2.5  # the music's first click after the start


def plan_text() -> str:
    return "\n".join(["#EXTM3U", "#PLAYLIST:Au ralenti", "#EXTINF:8,Lente",
                      f"#EXTVLCOPT:start-time={START_S}", f"#EXTVLCOPT:rate={ITEM_RATE}",
                      "../Valses/Lente.wav"]) + "\n"


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_planrate.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        tempo.write_clicks_on_tone(os.path.join(music, "Valses", "Lente.wav"), SECONDS)
        os.makedirs(os.path.join(music, "Cours"))
        with open(os.path.join(music, "Cours", "lent.m3u8"), "w", encoding="utf-8") as f:
            f.write(plan_text())
        app = session.start_app(binary, cwd=music, args=["Cours/lent.m3u8"])
        harness.run_then_close(session, app, lambda: run(session, app))


def run(session, app) -> None:
    import pyatspi

    playing.wait_ready(app)
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    app.find(pyatspi.ROLE_LABEL, "1/1 Lente")
    recorder = session.audio.record("rate")
    recorder.wait_started(harness.STEP_TIMEOUT)
    asked = recorder.frames()
    run_tool("xdotool", "key", "F5")
    harness.wait_for("the item to play", lambda: playing.is_playing(temps))
    harness.wait_for("4 s of the item", lambda: recorder.frames() - asked > 4 * RATE, timeout=10)
    samples = tempo.left_channel(recorder, asked, recorder.frames())
    begin = next((i for i, v in enumerate(samples) if abs(v) > 100), None)
    if begin is None:
        raise Failure("nothing heard after F5")
    onsets = [o for o in tempo.click_onsets(samples) if o > begin]
    log(f"first sound {begin / RATE:.3f} s after F5; clicks "
        f"{[round((o - begin) / RATE, 4) for o in onsets]} s after it")
    if len(onsets) < 5:
        raise Failure(f"clicks heard at {[round((o - begin) / RATE, 4) for o in onsets]} s")
    # The first frames of a new stream do not reach the monitor: the first sound heard may be a
    # few ms late, which the 10 ms allow.
    want = (FIRST_CLICK_S - START_S) / ITEM_RATE
    first = (onsets[0] - begin) / RATE
    log(f"the first click {first:.4f} s after the first sound (aim {want:.4f} s)")
    if abs(first - want) > 0.010:
        raise Failure(f"the first click came {first:.4f} s after the item's first sound, "
                      f"not {want:.4f} s")
    spacing = tempo.CLICK_EVERY_S / ITEM_RATE
    gaps = [(b - a) / RATE for a, b in zip(onsets, onsets[1:])]
    mean = sum(gaps) / len(gaps)
    log(f"clicks {[round(g, 4) for g in gaps]} s apart, mean {mean:.5f} (aim {spacing:.4f})")
    if abs(mean - spacing) > spacing * 0.005 or any(abs(g - spacing) > spacing * 0.02
                                                   for g in gaps):
        raise Failure(f"the clicks came {gaps} s apart, not {spacing:.4f} s")
    hz = [tempo.tone_hz(s) for s in tempo.between_clicks(samples, onsets)]
    cents = [1200 * math.log2(h / tempo.TONE_HZ) for h in hz if h > 0]
    log(f"tone {min(hz):.2f} to {max(hz):.2f} Hz")
    if not cents or max(abs(c) for c in cents) > 5:
        raise Failure(f"the tone was {hz} Hz, not {tempo.TONE_HZ} Hz within 5 cents")


if __name__ == "__main__":
    harness.main(scenario)
