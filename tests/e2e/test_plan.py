# SPDX-License-Identifier: GPL-3.0-or-later
"""A lesson plan run from the floor: a five-item plan written by hand, opened from the command
line, played item after item by F5, playerctl play-pause and a click on the background, each
heard at the monitor from its own start time; playerctl next and previous move the standby
without a sound and read back in the metadata; a double F5 within 0.2 s toggles once; a stop time
is heard as a fade, then silence, and the plan ends. Then a plan as another player writes it
(byte-order mark, CR LF, file:// URLs, its own lines) opens and plays; its variant marked by
"Par défaut" still plays from the item's start; saved from the editor it keeps every setting and
those lines, and names the variant's file as it is now.

    /usr/bin/python3 test_plan.py path/to/velmaro [--keep]
"""

import array
import os
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
import pulse  # noqa: E402
import remote  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE, ms  # noqa: E402
from processes import run as run_tool  # noqa: E402

SCREEN = (1280, 800)
SECONDS = 8.0
# A play must begin at its item's start time, as heard: the monitor misses the first few ms.
WITHIN_FRAMES = RATE * 20 // 1000
# A GO from a key or a remote within this long of the last one is refused.
GUARD_S = 0.55

# (label, folder, music file, start s, stop s, fade s, how GO is given)
ITEMS = [
    ("Pliés", "Valses", "Valse.wav", 0.5, None, None, "F5"),
    ("Tendus", "Marches", "Marche_100.wav", 1.2, None, None, "play-pause"),
    ("Jetés", "Valses", "Valse.wav", 2.3, None, None, "click"),
    ("Adage", "Marches", "Marche_100.wav", 3.4, None, None, "double F5"),
    ("Révérence", "Valses", "Valse.wav", 4.0, 5.5, 1.0, "play-pause"),
]


def hand_written_plan() -> str:
    lines = ["#EXTM3U", "#PLAYLIST:Lundi"]
    for label, folder, name, start, stop, fade, _ in ITEMS:
        lines.append(f"#EXTINF:8,{label}")
        lines.append(f"#EXTVLCOPT:start-time={start}")
        if stop is not None:
            lines.append(f"#EXTVLCOPT:stop-time={stop}")
        if fade is not None:
            lines.append(f"#VELMARO:fade={fade}")
        lines.append(f"../{folder}/{name}")
    return "\n".join(lines) + "\n"


def other_players_plan(music: str) -> bytes:
    """As another player writes a playlist: a byte-order mark, CR LF, absolute file:// URLs
    with percent-encoding, lines of its own."""
    url = "file://" + urllib.parse.quote(os.path.join(music, "Valses", "Valse lente_90.wav"))
    text = ("#EXTM3U\r\n"
            "#PLAYLIST:Mardi\r\n"
            "#EXTGENRE:Classique\r\n"
            "#EXTINF:8,Pliés\r\n"
            "#EXTVLCOPT:start-time=1.5\r\n"
            "#EXTVLCOPT:network-caching=1000\r\n"
            f"{url}\r\n")
    return b"\xef\xbb\xbf" + text.encode("utf-8")


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_plan.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        frames = int(SECONDS * RATE)
        for path in ("Valses/Valse.wav", "Marches/Marche_100.wav", "Valses/Valse lente_90.wav"):
            pulse.write_indexed_wav(os.path.join(music, path), frames)
        os.makedirs(os.path.join(music, "Cours"))
        monday = os.path.join(music, "Cours", "lundi.m3u8")
        with open(monday, "w", encoding="utf-8") as f:
            f.write(hand_written_plan())
        tuesday = os.path.join(music, "Cours", "mardi.m3u8")
        with open(tuesday, "wb") as f:
            f.write(other_players_plan(music))

        app = session.start_app(binary, cwd=music, args=["Cours/lundi.m3u8"])
        harness.wait_for("the program's player on the bus",
                         lambda: remote.PLAYER in remote.players())
        harness.run_then_close(session, app, lambda: run_monday(session, app))

        app = session.start_app(binary, cwd=music, args=[tuesday])
        harness.run_then_close(session, app, lambda: run_tuesday(session, app, tuesday))


def plan_line(app, text: str):
    """Waits for the plan's line to read text."""
    import pyatspi

    return app.find(pyatspi.ROLE_LABEL, text)


def title_of_player() -> str:
    return remote.playerctl("metadata", "--format", "{{title}}|{{album}}")


def go(app, how: str, point) -> None:
    if how == "F5":
        run_tool("xdotool", "key", "F5")
    elif how == "double F5":
        run_tool("xdotool", "key", "--delay", "150", "F5", "F5")
    elif how == "play-pause":
        remote.playerctl("play-pause")
    else:
        app.click_at(*point)


def check_start(heard, asked: int, start_s: float, what: str) -> tuple:
    began, first = heard.wait_sound(asked, what)
    aim = round(start_s * RATE)
    log(f"{what}: GO to sound {ms(began - asked):.0f} ms, from frame {first} (the start time's "
        f"is {aim})")
    if not aim <= first <= aim + WITHIN_FRAMES:
        heard.keep()
        raise Failure(f"{what}: the sound began at frame {first}, {ms(first - aim):.1f} ms from "
                      f"the item's start time (frame {aim})")
    return began, first


def run_monday(session, app) -> None:
    import pyatspi

    playing.wait_ready(app)
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    plan_line(app, "1/5 Pliés")
    heard = playing.Heard(session, "plan")
    # A place to start and another to stop: two clicks at one place would be a double click.
    start_point, stop_point = app.free_points()

    # Next and Previous from afar move the standby, play nothing, and read back.
    asked = heard.now()
    remote.playerctl("next")
    plan_line(app, "2/5 Tendus")
    harness.wait_for("the metadata of the second item",
                     lambda: title_of_player() == "2/5 Tendus — Marche 100|Lundi",
                     detail=lambda: f"it reads {title_of_player()!r}")
    remote.playerctl("previous")
    plan_line(app, "1/5 Pliés")
    harness.wait_for("the metadata of the first item",
                     lambda: title_of_player() == "1/5 Pliés — Valse|Lundi",
                     detail=lambda: f"it reads {title_of_player()!r}")
    heard.wait_recorded(heard.now() + RATE // 5)
    if heard.first_sound(asked):
        heard.keep()
        raise Failure(f"next and previous made a sound: {heard.first_sound(asked)}")

    for number, (label, _, _, start, stop, fade, how) in enumerate(ITEMS, 1):
        what = f"item {number} ({label}, GO by {how})"
        plan_line(app, f"{number}/5 {label}")
        time.sleep(GUARD_S)
        asked = heard.now()
        go(app, how, start_point)
        began, first = check_start(heard, asked, start, what)
        harness.wait_for("the window to play", lambda: playing.is_playing(temps))
        if stop is None:
            # A quarter of a second of it, then GO again stops it (a double F5 toggled once).
            heard.wait_heard(first + RATE // 2, f"{what}: half a second")
            if not playing.is_playing(temps):
                raise Failure(f"{what}: the play stopped by itself")
            time.sleep(GUARD_S if how != "click" else 0)
            go(app, "F5" if how == "double F5" else how, stop_point)
            harness.wait_for("the window to stop", lambda: not playing.is_playing(temps))
        else:
            check_fade(heard, began, first, start, stop, fade, what)
            harness.wait_for("the window to stop at the stop time",
                             lambda: not playing.is_playing(temps))
    plan_line(app, "Programme terminé")
    if remote.playerctl("status") != "Stopped":
        raise Failure("the player does not read as stopped at the end of the plan")


def left_samples(heard, start: int, end: int) -> array.array:
    """The left channel's samples recorded from position start to end."""
    with open(heard.recorder.path, "rb") as f:
        f.seek(start * pulse.FRAME_BYTES)
        data = f.read((end - start) * pulse.FRAME_BYTES)
    samples = array.array("h")
    samples.frombytes(data[:len(data) - len(data) % pulse.FRAME_BYTES])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples[0::2]


def check_fade(heard, began: int, first: int, start: float, stop: float, fade: float,
               what: str) -> None:
    """The item heard in full up to the fade, then fading (the level against the music's own
    samples: half way at the middle of the fade), and silent from the stop time on."""
    stop_frame = round(stop * RATE)
    heard.wait_recorded(began + (stop_frame - first) + RATE // 2, timeout=SECONDS)

    def at(frame: int) -> int:  # the recording's position of a frame of the music
        return began + frame - first

    def level(from_s: float, to_s: float) -> float:
        a, b = round(from_s * RATE), round(to_s * RATE)
        got = left_samples(heard, at(a), at(b))
        own = [i & 0x7FFF for i in range(a, b)]
        return sum(abs(s) for s in got) / max(1, sum(own))

    fade_start = stop - fade
    levels = {name: level(a, b) for name, a, b in [
        ("before", fade_start - 0.3, fade_start - 0.05),
        ("middle", fade_start + fade / 2 - 0.02, fade_start + fade / 2 + 0.02),
        ("late", stop - 0.15, stop - 0.05),
        ("after", stop + 0.02, stop + 0.4),
    ]}
    log(f"{what}: levels against the music's own samples {levels}")
    if abs(levels["before"] - 1) > 0.03 or abs(levels["middle"] - 0.5) > 0.06 \
            or not 0.02 < levels["late"] < 0.2 or levels["after"] > 0.001:
        heard.keep()
        raise Failure(f"{what}: no fade to silence at the stop time: {levels}")


def run_tuesday(session, app, path: str) -> None:
    import pyatspi

    playing.wait_ready(app)
    plan_line(app, "1/1 Pliés")
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    heard = playing.Heard(session, "other")
    asked = heard.now()
    run_tool("xdotool", "key", "F5")
    check_start(heard, asked, 1.5, "the other player's plan")
    time.sleep(GUARD_S)
    run_tool("xdotool", "key", "Escape")
    harness.wait_for("the window to stop", lambda: not playing.is_playing(temps))

    # The plan is over; "Par défaut" on the item's variant renames its file, Page Up brings the
    # item back: the plan finds the variant under its new name and plays it from its start time.
    music = os.path.dirname(os.path.dirname(path))
    marked = os.path.join(music, "Valses", "Valse lente_ 90.wav")
    app.click_control("ButtonDefaut")
    harness.wait_for("the variant's file to be renamed", lambda: os.path.exists(marked))
    run_tool("xdotool", "key", "Prior")
    plan_line(app, "1/1 Pliés")
    time.sleep(GUARD_S)
    asked = heard.now()
    run_tool("xdotool", "key", "F5")
    check_start(heard, asked, 1.5, "the item after Par défaut")
    time.sleep(GUARD_S)
    run_tool("xdotool", "key", "Escape")
    harness.wait_for("the window to stop", lambda: not playing.is_playing(temps))

    # Saved from the editor, it keeps every setting and the other player's lines, and names the
    # variant's file as it is now.
    run_tool("xdotool", "key", "ctrl+p")
    editor = harness.wait_for("the plan's editor", lambda: find_editor(app))
    harness.wait_for("the editor to have the focus",
                     lambda: editor.getState().contains(pyatspi.STATE_ACTIVE))
    run_tool("xdotool", "key", "ctrl+s")
    expected = ("#EXTM3U\n"
                "#PLAYLIST:Mardi\n"
                "#EXTGENRE:Classique\n"
                "#EXTINF:8,Pliés\n"
                "#EXTVLCOPT:start-time=1.5\n"
                "#EXTVLCOPT:network-caching=1000\n"
                "../Valses/Valse lente_ 90.wav\n")

    def saved():
        with open(path, encoding="utf-8", newline="") as f:
            return f.read()

    harness.wait_for("the plan to be saved", lambda: saved() == expected,
                     detail=lambda: f"it reads {saved()!r}")
    if not os.path.exists(path + "~"):
        raise Failure("the plan saved kept no copy of the other player's file")
    log("the other player's plan saved with its lines kept")


def find_editor(app):
    """The editor's window, a window of the program beside the main one."""
    application = app.window.parent
    for i in range(application.childCount):
        window = application.getChildAtIndex(i)
        if window is not None and window.name.startswith("Programme du cours"):
            return window
    return None


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
