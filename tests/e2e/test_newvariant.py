# SPDX-License-Identifier: GPL-3.0-or-later
"""A new speed variant made in the window, as a teacher makes it: a right press on a variant
chooses it and opens its menu, "Nouvelle variante…" opens the dialog, the tempo is typed, the
progress bar fills with the time left beside it, and the new variant is then listed,
chosen, and heard at the monitor at its own length. A second render cancelled with "Annuler"
leaves no file.

    /usr/bin/python3 test_newvariant.py path/to/velmaro [--keep]
"""

import math
import os
import sys
import wave

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE, ms  # noqa: E402
from processes import run as run_tool  # noqa: E402

FOLDER, MUSIC = "Valses", "Valse"
SECONDS = 10.0  # the source, Valse_100.wav; the variant at 50 % lasts twice as long
# How far the sound heard may be from the variant's length: the first milliseconds of a stream
# are missing at the monitor, the last tick may cut a little.
LENGTH_TOLERANCE_MS = 300
# The middle of a menu's first entry, from the menu's top edge.
FIRST_ENTRY_Y = 12


def write_tone(path: str, seconds: float) -> None:
    """A 440 Hz tone, stereo, 16-bit at the sink's own rate, so that nothing resamples it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = int(seconds * RATE)
    samples = bytearray()
    for i in range(frames):
        v = int(12000 * math.sin(2 * math.pi * 440 * i / RATE)).to_bytes(2, "little", signed=True)
        samples += v + v
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(samples))


def anywhere(app, role, name=None, timeout=harness.STEP_TIMEOUT):
    """An accessible of any of the program's windows (menus and dialogs are windows of their
    own), depth first."""
    return app.find_anywhere(role, name, timeout)


def visible_windows(app) -> list:
    out = run_tool("xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid),
                   check=False)
    return [int(line) for line in out.split()]


def window_geometry(xid: int) -> tuple:
    out = run_tool("xdotool", "getwindowgeometry", "--shell", str(xid))
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click_middle(app, accessible) -> None:
    app.click_at(*harness.extents(accessible).centre)


def open_dialog(app, variants, row: str):
    """Right press on a variant row, then the menu's entry; returns the dialog's controls."""
    import pyatspi

    shown = set(visible_windows(app))
    app.click_item(app.item(variants, row), "ListBoxVitesse", button=3)
    # Qt does not publish a popup menu on the accessibility bus: the menu is found as the new
    # window on the display, and its first entry, "Nouvelle variante…", clicked there.
    menu = harness.wait_for("the variant's menu to open",
                            lambda: (set(visible_windows(app)) - shown or {None}).pop())
    x, y, width, _ = window_geometry(menu)
    app.click_at(x + width // 2, y + FIRST_ENTRY_Y)
    dialog = anywhere(app, pyatspi.ROLE_DIALOG, "Nouvelle variante")
    tempo = anywhere(app, pyatspi.ROLE_SPIN_BUTTON)
    return dialog, tempo


def set_tempo(app, tempo, percent: int) -> None:
    """Types the tempo into its field as a person would, again if the keys went elsewhere: on a
    loaded machine a new dialog can get the keyboard a moment after the click that showed it."""
    import pyatspi

    def reads_percent():
        return harness.text_of(tempo).startswith(str(percent))

    for attempt in range(3):
        click_middle(app, tempo)
        try:
            harness.wait_for("the tempo field to take the keyboard",
                             lambda: tempo.getState().contains(pyatspi.STATE_FOCUSED), 2.0)
        except Failure:
            log("the tempo field did not say it has the keyboard; typing all the same")
        run_tool("xdotool", "key", "--delay", "0", "ctrl+a")
        run_tool("xdotool", "type", "--delay", "20", str(percent))
        try:
            harness.wait_for(f"the tempo to read {percent}", reads_percent, 3.0)
            return
        except Failure:
            log(f"the tempo reads {harness.text_of(tempo)!r} after typing {percent}: again")
    harness.wait_for(f"the tempo to read {percent}", reads_percent,
                     detail=lambda: f"it reads {harness.text_of(tempo)!r}")


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_newvariant.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        write_tone(os.path.join(music, FOLDER, MUSIC + "_100.wav"), SECONDS)
        with open(os.path.join(music, FOLDER, MUSIC + "_100.txt"), "wb") as f:
            f.write(b"10 Un\r\n")
        app = session.start_app(binary, cwd=music)
        harness.run_then_close(session, app,
                               lambda: make_hear_and_cancel(session, app,
                                                            os.path.join(music, FOLDER)))


def make_hear_and_cancel(session, app, folder: str) -> None:
    import pyatspi

    playing.wait_ready(app)
    tree = app.find(pyatspi.ROLE_TREE, "Dossiers")
    node = app.item(tree, FOLDER)
    app.click_item(node, "Repertoires")
    app.wait_selected(node)
    app.click_item(app.item(app.find(pyatspi.ROLE_LIST, "Musiques"), MUSIC), "Fichiers")
    # The music's only variant is chosen, and the title names it.
    title = app.find(pyatspi.ROLE_LABEL, "Valse 100")
    variants = app.find(pyatspi.ROLE_LIST, "Variantes")
    app.wait_for_items(variants, ["100"])

    # The right press chooses the variant as any press does, then the menu offers the render.
    dialog, tempo = open_dialog(app, variants, "100")
    set_tempo(app, tempo, 50)
    name = anywhere(app, pyatspi.ROLE_TEXT, None)
    harness.wait_for("the proposed name 50", lambda: harness.text_of(name) == "50",
                     detail=lambda: f"it reads {harness.text_of(name)!r}")
    bar = anywhere(app, pyatspi.ROLE_PROGRESS_BAR)
    click_middle(app, anywhere(app, pyatspi.ROLE_PUSH_BUTTON, "Créer"))

    # The progress fills and the time left shows.
    seen = {"values": set(), "left": None}

    def progress_then_closed():
        try:
            value = bar.queryValue().currentValue
            seen["values"].add(int(value))
            for label in harness.children(dialog):
                if label is not None and label.name.startswith("Temps restant : "):
                    seen["left"] = label.name
        except Exception:
            pass  # the dialog went away: the render has ended
        return "50" in harness.item_names(variants)

    harness.wait_for("the new variant to be listed", progress_then_closed, 120, interval=0.02,
                     detail=lambda: f"progress values seen: {sorted(seen['values'])}")
    partial = [v for v in seen["values"] if 0 < v < 1000]
    log(f"progress seen: {len(seen['values'])} values, {seen['left']!r}")
    if not partial:
        raise Failure(f"no progress between empty and full was shown: {sorted(seen['values'])}")
    if seen["left"] is None:
        raise Failure("the time left was never shown")

    rows = app.wait_for_items(variants, ["100", "50"])
    app.wait_selected(rows[1])
    app.wait_for_name(title, "Valse 50")
    with open(os.path.join(folder, "Valse_50.txt"), "rb") as f:
        if f.read() != b"20 Un\r\n":
            raise Failure("the cue file was not carried over at the new tempo")

    # Heard at the monitor, at the variant's own length: twice the source's.
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    heard = playing.Heard(session, "variant")
    clicked = heard.now()
    start_point, _ = app.free_points()
    app.click_at(*start_point)
    began, _ = heard.wait_sound(clicked, "the new variant at the monitor")
    harness.wait_for("the variant to play to its end", lambda: not playing.is_playing(temps),
                     2 * SECONDS + 20)
    heard.wait_recorded(heard.now() + RATE // 5)
    ended, _ = heard.last_sound(began)
    length = ms(ended - began)
    log(f"heard for {length:.0f} ms")
    if abs(length - 2 * SECONDS * 1000) > LENGTH_TOLERANCE_MS:
        heard.keep()
        raise Failure(f"the variant sounded for {length:.0f} ms, not {2 * SECONDS * 1000:.0f}")

    # Cancelled: nothing left, hidden or not, and the list as it was.
    before = sorted(os.listdir(folder))
    dialog, tempo = open_dialog(app, variants, "100")
    set_tempo(app, tempo, 25)
    click_middle(app, anywhere(app, pyatspi.ROLE_PUSH_BUTTON, "Créer"))
    click_middle(app, anywhere(app, pyatspi.ROLE_PUSH_BUTTON, "Annuler"))

    def dialog_gone():
        for w in harness.children(app.accessible):
            if w is not None and w.getRole() == pyatspi.ROLE_DIALOG:
                return False
        return True

    harness.wait_for("the dialog to close once cancelled", dialog_gone, 60)
    after = sorted(os.listdir(folder))
    if after != before:
        raise Failure(f"the cancel left files: {sorted(set(after) - set(before))}")
    app.wait_for_items(variants, ["100", "50"])


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=170)
