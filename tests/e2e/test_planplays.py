# SPDX-License-Identifier: GPL-3.0-or-later
"""A plan that runs itself, heard at the monitor: a chain of three items that follow each other
2.0 s after the one before has ended (each first frame 2.0 s, within 20 ms, after the last frame
of the one before: its stop time, without a fade); a fourth item that would follow 4 s later,
started by F5 during the wait, heard once; a fifth item with phrases 2 to 3 repeated twice on a
beat grid written by the test, heard as the frames of phrases 2, 3, 2, 3, then 4, the wrap on
the phrase's frame with no frame missing; a sixth item, the same repeat at a live tempo of 90 %
on a music of clicks just after the beats over a tone of its own for each phrase, heard as
phrases 2, 3, 2, 3, then 4, each beat (the wrap's too) 0.5 / 0.9 s after the one before within
10 ms, the sound never broken. The desktop's remote (playerctl) reads the wait and the repeat's
pass in the metadata's comment, as the window's line says them. Then a plan whose levels are
matched, two musics 9 LU apart: each measured at the monitor (libebur128, through
loudness_probe) within 1 LU of -16 LUFS, none over -1 dBTP.

    /usr/bin/python3 test_planplays.py path/to/velmaro path/to/loudness_probe [--keep]
"""

import math
import os
import subprocess
import sys
import time
import wave

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
import pulse  # noqa: E402
import remote  # noqa: E402
import tempo  # noqa: E402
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
    # The same at 90 %, on the music of tones.
    lines += ["#EXTINF:20,Lent", "#EXTVLCOPT:start-time=4", "#EXTVLCOPT:stop-time=14",
              "#VELMARO:fade=0", f"#EXTVLCOPT:rate={SLOW}", "#VELMARO:repeat=2,3,2",
              "../Grilles/Tons.wav"]
    return "\n".join(lines) + "\n"


# The music of tones: phrase k (from 4 (k - 1) s) a tone of PHRASE_HZ[k - 1] at a quarter of
# full scale, a click (3 ms of 4 kHz at half scale) 20 ms after every beat but the first of
# phrase 4. A wrap late or early moves the click of phrase 2 that follows it; 20 ms after the
# beat, that click is past the wrap's crossfade, which would soften it.
SLOW = 0.9
PHRASE_HZ = (330.0, 440.0, 550.0, 660.0, 770.0)
CLICK_AFTER = RATE * 20 // 1000


def write_phrase_tones(path: str, seconds: float) -> None:
    import array

    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = int(seconds * RATE)
    beat = RATE // 2
    click = RATE * tempo.CLICK_MS // 1000
    samples = array.array("h", bytes(2 * 2 * frames))
    phase = 0.0
    for i in range(frames):
        phrase = min(i // round(PHRASE_S * RATE), len(PHRASE_HZ) - 1)
        phase += 2 * math.pi * PHRASE_HZ[phrase] / RATE
        v = 0.25 * math.sin(phase)
        at = i % beat - CLICK_AFTER
        if 0 <= at < click and i // beat != 24:  # beat 24: the first of phrase 4, at 12 s
            v += 0.5 * math.sin(2 * math.pi * 4000.0 * at / RATE)
        samples[2 * i] = samples[2 * i + 1] = int(v * 32767)
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


# The levels: two musics 9 LU apart, both away from the target, played one after the other.
TARGET_LUFS = -16.0
LEVELS = [("Doux", "Niveaux/Doux.wav", -22.0), ("Fort", "Niveaux/Fort.wav", -13.0)]
LEVEL_S = 5.0


def write_sine(path: str, seconds: float, lufs: float) -> None:
    """A 1 kHz sine on both channels at the amplitude that reads `lufs` (0 LUFS at full scale,
    the K-weighting's gain at 1 kHz being none), faded in and out over 20 ms: the first frames
    of a stream that the monitor misses make no step, whose true peak would read higher."""
    import array

    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = int(seconds * RATE)
    amplitude = 10 ** (lufs / 20) * 32767
    samples = array.array("h", bytes(2 * 2 * frames))
    ramp = RATE // 50
    for i in range(frames):
        v = amplitude * math.sin(2 * math.pi * 1000 * i / RATE) * min(1, i / ramp,
                                                                     (frames - i) / ramp)
        samples[2 * i] = samples[2 * i + 1] = int(v)
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def levels_plan_text() -> str:
    lines = ["#EXTM3U", "#PLAYLIST:Niveaux", "#VELMARO:levels=matched"]
    for n, (label, path, _) in enumerate(LEVELS):
        lines += [f"#EXTINF:{int(LEVEL_S)},{label}", "#VELMARO:fade=0"]
        if n > 0:
            lines.append("#VELMARO:follow=1")
        lines.append(f"../{path}")
    return "\n".join(lines) + "\n"


def loudness(probe: str, path: str) -> tuple:
    """(integrated LUFS, true peak dBTP) of a WAV file, as libebur128 measures it."""
    done = subprocess.run([probe, path], capture_output=True, text=True, timeout=30)
    words = done.stdout.split()
    if done.returncode != 0 or len(words) != 4 or words[0] != "LUFS":
        raise Failure(f"loudness_probe {path}: {done.stdout.strip()} {done.stderr.strip()}")
    return float(words[1]), float(words[3])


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
    usage = "test_planplays.py VELMARO_BINARY LOUDNESS_PROBE [--keep]"
    binary = harness.program_of(args, usage)
    probe = harness.program_of(args[1:], usage)
    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        frames = int(SECONDS * RATE)
        for path in ("Valses/Valse.wav", "Marches/Marche.wav", "Tangos/Tango.wav",
                     "Grilles/Phrases.wav"):
            pulse.write_indexed_wav(os.path.join(music, path), frames)
        write_beats(os.path.join(music, "Grilles", "Phrases.wav"))
        write_phrase_tones(os.path.join(music, "Grilles", "Tons.wav"), SECONDS)
        write_beats(os.path.join(music, "Grilles", "Tons.wav"))
        for _, path, lufs in LEVELS:
            write_sine(os.path.join(music, path), LEVEL_S, lufs)
        os.makedirs(os.path.join(music, "Cours"))
        with open(os.path.join(music, "Cours", "suite.m3u8"), "w", encoding="utf-8") as f:
            f.write(plan_text())
        with open(os.path.join(music, "Cours", "niveaux.m3u8"), "w", encoding="utf-8") as f:
            f.write(levels_plan_text())
        app = session.start_app(binary, cwd=music, args=["Cours/suite.m3u8"])
        harness.wait_for("the program's player on the bus",
                         lambda: remote.PLAYER in remote.players())
        harness.run_then_close(session, app, lambda: run(session, app))

        app = session.start_app(binary, cwd=music, args=["Cours/niveaux.m3u8"])
        harness.run_then_close(session, app, lambda: matched_levels(session, app, music, probe))


def plan_line(app, text: str):
    import pyatspi

    return app.find(pyatspi.ROLE_LABEL, text)


def comment() -> str:
    """The comment of the metadata, as the desktop's remote reads it."""
    return remote.playerctl("metadata", "--format", "{{xesam:comment}}")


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
    plan_line(app, "1/6 Un")
    heard = playing.Heard(session, "chain")
    asked = heard.now()
    run_tool("xdotool", "key", "F5")
    # The chain plays by itself: the third item's end, then the wait before the fourth.
    plan_line(app, "4/6 Quatre — suivant dans 4 s")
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
    plan_line(app, "4/6 Quatre — suivant dans 3 s")
    # The desktop's remote reads the countdown as the line says it (a second may have gone).
    said = comment()
    log(f"the remote's comment in the wait: {said!r}")
    if said not in ("suivant dans 3 s", "suivant dans 2 s"):
        raise Failure(f"during the wait the remote's comment reads {said!r}")
    asked = heard.now()
    run_tool("xdotool", "key", "F5")
    began, first = heard.wait_sound(asked, "the fourth item after F5 in the wait")
    log(f"the fourth item: F5 to sound {ms(began - asked):.0f} ms")
    if ms(began - asked) > 500:
        raise Failure(f"the fourth item began {ms(began - asked):.0f} ms after F5")
    harness.wait_for("the fourth item's end", lambda: not playing.is_playing(temps))
    plan_line(app, "5/6 Pirouettes")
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

    slow_repeat(session, app, temps)


def phrase_of(hz: float) -> int:
    """The phrase (1-based) whose tone is heard, 0 for none."""
    for k, tone in enumerate(PHRASE_HZ, 1):
        if abs(hz - tone) < tone * 0.02:
            return k
    return 0


def slow_repeat(session, app, temps) -> None:
    """Phrases 2 and 3 twice, then 4, at 90 %: on the beat at every wrap, the sound unbroken."""
    plan_line(app, "6/6 Lent")
    import pyatspi

    app.find(pyatspi.ROLE_LABEL, "Tempo 90 %")
    recorder = session.audio.record("slow")
    recorder.wait_started(harness.STEP_TIMEOUT)
    started = recorder.frames()
    run_tool("xdotool", "key", "F5")
    harness.wait_for("the slow item to play", lambda: playing.is_playing(temps))
    # The remote reads the second pass while it plays (8.9 s long).
    harness.wait_for("the remote to read the second pass",
                     lambda: comment() == "répétition 2/2", timeout=20, interval=0.2,
                     detail=lambda: f"it reads {comment()!r}")
    harness.wait_for("the slow item's end", lambda: not playing.is_playing(temps), timeout=30)
    time.sleep(0.3)
    samples = tempo.left_channel(recorder, started, recorder.frames())
    begin = next((i for i, v in enumerate(samples) if abs(v) > 100), None)
    if begin is None:
        raise Failure("the slow item was not heard")
    end = max(i for i, v in enumerate(samples) if abs(v) > 100)
    music = samples[begin:end + 1]
    onsets = tempo.click_onsets(music)
    beat = RATE * tempo.CLICK_EVERY_S / SLOW
    # Between two clicks: one beat of one phrase's tone, or two where phrase 4's first beat has
    # no click (its tone then half phrase 3's, half phrase 4's).
    gaps = [b - a for a, b in zip(onsets, onsets[1:])]
    beats = [max(1, round(gap / beat)) for gap in gaps]
    errors = [(gap - n * beat) * 1000 / RATE for gap, n in zip(gaps, beats)]
    tones = [tempo.tone_hz(stretch) for stretch in tempo.between_clicks(music, onsets)]
    phrases = [phrase_of(hz) if n == 1 else None for hz, n in zip(tones, beats)]
    log(f"at {SLOW:.0%}: {len(onsets)} clicks, the phrases between them {phrases}")
    heard = [k for k in phrases if k is not None]
    order = [k for n, k in enumerate(heard) if n == 0 or heard[n - 1] != k]
    if order != [2, 3, 2, 3, 4] or beats.count(2) != 1 or max(beats) > 2:
        recorder.save_wav(os.path.join(session.dir, "slow.wav"))
        raise Failure(f"at {SLOW:.0%} the phrases were heard as {order} (beats between the "
                      f"clicks {beats}), not 2, 3, 2, 3, 4")
    # The wrap: where phrase 3 turns to phrase 2, the click of phrase 2's first beat.
    wraps = [n + 1 for n in range(len(phrases) - 1) if phrases[n] == 3 and phrases[n + 1] == 2]
    log(f"beat {beat * 1000 / RATE:.1f} ms; off by {min(errors):+.2f} to {max(errors):+.2f} ms; "
        f"the click after the wrap {[round(errors[w - 1], 2) for w in wraps]} ms")
    if len(wraps) != 1 or any(abs(e) > 10 for e in errors):
        recorder.save_wav(os.path.join(session.dir, "slow.wav"))
        raise Failure(f"beats off by {[round(e, 1) for e in errors]} ms (wraps at {wraps})")
    quiet = tempo.longest_quiet_ms(music, 33)  # -60 dBFS
    log(f"longest stretch below -60 dBFS while it played: {quiet:.2f} ms")
    if quiet >= 1:
        recorder.save_wav(os.path.join(session.dir, "slow.wav"))
        raise Failure(f"the sound fell below -60 dBFS for {quiet:.2f} ms")


def stretches(samples, gap_frames: int) -> list:
    """(first, last) frames of the sound in samples, split where it is silent for gap_frames."""
    found = []
    block = RATE // 100
    first = last = None
    for at in range(0, len(samples), block):
        if any(samples[at:at + block]):
            if first is not None and at - last > gap_frames:
                found.append((first, last))
                first = None
            if first is None:
                first = at
            last = at + block
    if first is not None:
        found.append((first, last))
    return found


def matched_levels(session, app, music: str, probe: str) -> None:
    """Two items 9 LU apart with the plan's levels matched: each heard at the target."""
    import pyatspi

    playing.wait_ready(app)
    plan_line(app, "1/2 Doux")
    # Measured as the plan opened, kept beside the music; the GO waits for it.
    for _, path, _ in LEVELS:
        kept = os.path.join(music, path[:-len(".wav")] + ".loudness")
        harness.wait_for(f"{path} measured", lambda: os.path.exists(kept))
    reference = [loudness(probe, os.path.join(music, path)) for _, path, _ in LEVELS]
    recorder = session.audio.record("levels")
    recorder.wait_started(harness.STEP_TIMEOUT)
    started = recorder.frames()
    run_tool("xdotool", "key", "F5")
    # Both musics to their end, the second a second after the first.
    app.find(pyatspi.ROLE_LABEL, "Programme terminé", timeout=2 * LEVEL_S + 15)
    time.sleep(0.3)
    samples = tempo.left_channel(recorder, started, recorder.frames())
    found = stretches(samples, RATE // 2)
    if len(found) != 2:
        recorder.save_wav(os.path.join(session.dir, "levels.wav"))
        raise Failure(f"heard {len(found)} stretches of sound, not 2: {found}")
    with open(recorder.path, "rb") as f:
        data = f.read()
    for (label, _, _), (lufs, peak), (first, last) in zip(LEVELS, reference, found):
        part = os.path.join(session.dir, f"{label}.wav")
        with wave.open(part, "wb") as w:
            w.setnchannels(pulse.CHANNELS)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(data[(started + first) * pulse.FRAME_BYTES:
                               (started + last) * pulse.FRAME_BYTES])
        heard_lufs, heard_peak = loudness(probe, part)
        log(f"{label}: the file {lufs:.2f} LUFS, {peak:.2f} dBTP; heard at the monitor "
            f"{heard_lufs:.2f} LUFS, {heard_peak:.2f} dBTP ({(last - first) / RATE:.2f} s)")
        if abs(heard_lufs - TARGET_LUFS) > 1 or heard_peak > -1:
            recorder.save_wav(os.path.join(session.dir, "levels.wav"))
            raise Failure(f"{label} heard at {heard_lufs:.2f} LUFS, {heard_peak:.2f} dBTP, not "
                          f"{TARGET_LUFS} LUFS within 1 LU and at most -1 dBTP")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=240)
