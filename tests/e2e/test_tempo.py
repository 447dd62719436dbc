# SPDX-License-Identifier: GPL-3.0-or-later
"""The live tempo as the class hears it: a music of clicks every half second over a 440 Hz tone
plays; the desktop's remote sets Rate to 1.10 (MPRIS); at the monitor the clicks come 0.4545 s
apart within two clicks of the change, the tone stays at 440 Hz, nothing falls silent around the
change, and Position stays the music's time; Ctrl+Minus from the keyboard takes the same path.

    /usr/bin/python3 test_tempo.py path/to/velmaro [--keep]
"""

import math
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
import remote  # noqa: E402
import tempo  # noqa: E402
from harness import Failure, log  # noqa: E402
from processes import run as run_tool  # noqa: E402

RATE = tempo.RATE
SECONDS = 12.0
SCREEN = (1280, 800)
NEW_RATE = 1.10


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_tempo.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        playing.make_music(music, 1.0)
        tempo.write_clicks_on_tone(os.path.join(music, playing.FOLDER, playing.MUSIC + ".wav"),
                                   SECONDS)
        app = session.start_app(binary, cwd=music)
        harness.wait_for("the program's player on the bus",
                         lambda: remote.PLAYER in remote.players(),
                         detail=lambda: f"the bus has {remote.players()}")
        harness.run_then_close(session, app, lambda: live_tempo(session, app))


def set_rate(rate: float) -> None:
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.velmaro",
                    "--object-path", "/org/mpris/MediaPlayer2", "--method",
                    "org.freedesktop.DBus.Properties.Set", "org.mpris.MediaPlayer2.Player",
                    "Rate", f"<{rate!r}>"], check=True, capture_output=True, timeout=10)


def position_now() -> int:
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.velmaro",
                          "--object-path", "/org/mpris/MediaPlayer2", "--method",
                          "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player",
                          "Position"], capture_output=True, text=True, timeout=10).stdout
    return int(out.strip().strip("(),<>").replace("int64", "").strip())


def rate_now() -> float:
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.velmaro",
                          "--object-path", "/org/mpris/MediaPlayer2", "--method",
                          "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player",
                          "Rate"], capture_output=True, text=True, timeout=10).stdout
    return float(out.strip().strip("(),<>").strip())


def live_tempo(session, app) -> None:
    import pyatspi

    playing.wait_ready(app)
    playing.choose_music(app)
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    recorder = session.audio.record("tempo")
    recorder.wait_started(harness.STEP_TIMEOUT)
    started = recorder.frames()
    remote.playerctl("play")
    harness.wait_for("the window to play", lambda: playing.is_playing(temps))
    # Three clicks at the variant's own tempo, then the change.
    harness.wait_for("3 s of music", lambda: recorder.frames() - started > 3 * RATE,
                     timeout=10)
    asked = recorder.frames()
    set_rate(NEW_RATE)
    harness.wait_for("the rate to read back", lambda: rate_now() == NEW_RATE,
                     detail=lambda: f"Rate reads {rate_now()}")
    harness.wait_for("4 s at the new tempo", lambda: recorder.frames() - asked > 4 * RATE,
                     timeout=10)
    # The position read from afar against the music time heard at that moment.
    before_read = recorder.frames()
    position_s = position_now() / 1e6
    heard_at = (before_read + recorder.frames()) // 2
    samples = tempo.left_channel(recorder, started, heard_at)
    onsets = tempo.click_onsets(samples)
    change = asked - started
    before = [o for o in onsets if o < change]
    after = [o for o in onsets if o >= change]
    log(f"clicks heard: {len(before)} before the change, {len(after)} after, at "
        f"{[round(o / RATE, 3) for o in onsets]} s (the change at {change / RATE:.3f} s)")
    if len(before) < 2 or len(after) < 6:
        raise Failure(f"clicks found at {[round(o / RATE, 3) for o in onsets]} s")
    want = tempo.CLICK_EVERY_S / NEW_RATE
    gaps = [(b - a) / RATE for a, b in zip(after, after[1:])]
    log(f"spacing after the change: {[round(g, 4) for g in gaps]} (aim {want:.4f} s ± 0.5 %)")
    # Within two clicks of the change, the clicks come at the new tempo: their mean spacing within
    # 0.5 % (a click's onset is found to a millisecond or two, so one gap alone varies more),
    # and no gap far from it (no sound repeated or eaten).
    steady = gaps[2:]
    mean = sum(steady) / len(steady)
    log(f"mean spacing from the third click after the change: {mean:.5f} s")
    if abs(mean - want) > want * 0.005:
        raise Failure(f"the clicks came {mean:.5f} s apart on average, not {want:.4f} s")
    for g in steady:
        if abs(g - want) > want * 0.02:
            raise Failure(f"a click came {g:.4f} s after the one before, not {want:.4f} s")
    old = [(b - a) / RATE for a, b in zip(before, before[1:])]
    if any(abs(g - tempo.CLICK_EVERY_S) > 0.0025 for g in old):
        raise Failure(f"at 100 % the clicks came {old} s apart")
    # The pitch kept: the tone between clicks, after the change.
    stretches = tempo.between_clicks(samples, after[2:])
    hz = [tempo.tone_hz(s) for s in stretches]
    cents = [1200 * math.log2(h / tempo.TONE_HZ) for h in hz if h > 0]
    log(f"tone after the change: {min(hz):.2f} to {max(hz):.2f} Hz")
    if not cents or max(abs(c) for c in cents) > 5:
        raise Failure(f"the tone was {hz} Hz, not {tempo.TONE_HZ} Hz within 5 cents")
    # Nothing falls silent around the change: the tone never stops for 5 ms.
    around = samples[max(0, change - RATE // 2):change + RATE]
    quiet = tempo.longest_quiet_ms(around, 33)  # -60 dBFS
    log(f"longest stretch below -60 dBFS around the change: {quiet:.1f} ms")
    if quiet >= 5:
        raise Failure(f"the sound fell below -60 dBFS for {quiet:.1f} ms around the change")
    # The music time heard when Position was read, from the clicks (the k-th at k half seconds):
    # the last click before the change gives the music's time there; from it, at the new rate,
    # the last click heard is the nearest half second (a click at the switch itself may be lost
    # in its crossfade, which the issue allows within two clicks).
    begin = next(i for i, v in enumerate(samples) if abs(v) > 100)
    last_before = before[-1]
    at_change = round((last_before - begin) / RATE / tempo.CLICK_EVERY_S) * tempo.CLICK_EVERY_S \
        + (change - last_before) / RATE
    last = max(o for o in onsets if o <= heard_at - started)
    estimate = at_change + (last - change) / RATE * NEW_RATE
    last_music = round(estimate / tempo.CLICK_EVERY_S) * tempo.CLICK_EVERY_S
    music_s = last_music + (heard_at - started - last) / RATE * NEW_RATE
    log(f"Position {position_s:.3f} s, music heard then {music_s:.3f} s")
    if abs(position_s - music_s) > 0.050:
        raise Failure(f"MPRIS Position read {position_s:.3f} s while {music_s:.3f} s was heard")
    # The keyboard takes the same path: Ctrl+Minus is 109 %.
    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))
    run_tool("xdotool", "key", "--clearmodifiers", "ctrl+minus")
    app.find(pyatspi.ROLE_LABEL, "Tempo 109 %")
    if rate_now() != 1.09:
        raise Failure(f"after Ctrl+Minus the remote reads Rate {rate_now()}")


if __name__ == "__main__":
    harness.main(scenario)
