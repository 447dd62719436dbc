# SPDX-License-Identifier: GPL-3.0-or-later
"""Captions written while listening: a music without a cue file plays, Temps is pressed three
times at moments read from what the monitor heard, the play is stopped, the notice in the window
opens the caption editor, which holds three rows at the times of the presses; captions are typed
into them and saved, and the next play shows those captions at those times.

    /usr/bin/python3 test_captions.py path/to/velmaro [--keep]
"""

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
from harness import Failure, children, extents, log  # noqa: E402
from playing import RATE, ms  # noqa: E402
from processes import run as run_tool  # noqa: E402

SECONDS = 8.0
# The presses of Temps, once this much of the music was heard, and the captions typed on them.
PRESSES = [1.5, 3.0, 4.5]
CAPTIONS = ["Un", "Deux", "Trois"]
STOP_AT = 5.5
# A row's time is the position of the press rounded to a tenth; the press lands between two
# readings of the monitor, which lags the program's clock by a few ms: one tick either way.
TICK_MS = 100


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_captions.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        playing.make_music(music, SECONDS)
        app = session.start_app(binary, cwd=music)
        harness.run_then_close(session, app, lambda: write_captions(session, app, music))


def centre_of(accessible) -> tuple:
    return extents(accessible).centre


def find_in(root, role, name=None, what=None):
    """The first accessible below root (depth first) with that role and, when given, name."""

    def search():
        stack = [root]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            if node.getRole() == role and (name is None or node.name == name):
                return node
            stack.extend(reversed(children(node)))
        return None

    return harness.wait_for(what or f"{name!r}", search,
                            detail=lambda: harness.describe(root))


def editor_window(app):
    def probe():
        for window in children(app.accessible):
            if window is not None and window.name.startswith("Textes de la musique"):
                return window
        return None

    return harness.wait_for("the caption editor's window", probe,
                            detail=lambda: harness.describe(app.accessible, limit=1))


def table_cells(table) -> list:
    """The editor's rows, each as its [time, caption, note] cells."""
    import pyatspi

    cells = [c for c in children(table)
             if c is not None and c.getRole() == pyatspi.ROLE_TABLE_CELL]
    return [cells[i:i + 3] for i in range(0, len(cells) - len(cells) % 3, 3)]


def seconds_of(readout: str) -> float:
    return float(readout.replace(",", "."))


def write_captions(session, app, music: str) -> None:
    import pyatspi

    stage = playing.Stage(session, app, "taps")
    title, temps, heard = stage.title, stage.temps, stage.heard
    start_point, stop_point = stage.start_point, stage.stop_point

    clicked = heard.now()
    app.click_at(*start_point)
    heard.wait_sound(clicked, "the music at the monitor after the click")
    harness.wait_for("the time readout to be enabled while playing",
                     lambda: playing.is_playing(temps))

    # Each press, between two readings of the last frame heard.
    pressed = []
    for i, at in enumerate(PRESSES):
        heard.wait_heard(int(at * RATE), f"{at} s of the music to be heard")
        before = heard.last_sound()[1]
        # Each press a little beside the last: xdotool's synchronous move to where the pointer
        # already is loses the click that follows it.
        x, y = centre_of(temps)
        app.click_at(x - 10 + 10 * i, y)
        harness.wait_for("the readout to change after the press",
                         lambda: temps.name not in ("Temps",) + tuple(p[2] for p in pressed),
                         detail=lambda: f"it reads {temps.name!r}, playing "
                                        f"{playing.is_playing(temps)}, heard {heard.last_sound()}")
        after = heard.last_sound()[1]
        pressed.append((before, after, temps.name))
        log(f"Temps pressed with frames {before}..{after} heard: it reads {temps.name}")

    heard.wait_heard(int(STOP_AT * RATE), f"{STOP_AT} s of the music to be heard")
    app.click_at(*stop_point)
    harness.wait_for("the time readout to be disabled once stopped",
                     lambda: not playing.is_playing(temps))

    # The notice in the window, which a click opens into the editor.
    notice = app.find(pyatspi.ROLE_LABEL, f"{len(PRESSES)} temps notés pendant l'écoute.")
    log(f"notice shown: {notice.name!r}")
    app.click_at(*centre_of(app.find(pyatspi.ROLE_PUSH_BUTTON, "Textes de la musique…")))
    editor = editor_window(app)
    table = find_in(editor, pyatspi.ROLE_TABLE, "Textes")
    def three_rows():
        rows = table_cells(table)
        return rows if len(rows) == len(PRESSES) else None

    rows = harness.wait_for("three rows in the editor", three_rows,
                            detail=lambda: harness.describe(table))
    for (before, after, readout), (time_cell, caption_cell, _) in zip(pressed, rows):
        shown = seconds_of(time_cell.name)
        low, high = before / RATE - TICK_MS / 1000, after / RATE + TICK_MS / 1000
        log(f"row at {time_cell.name} s; the press was heard at {ms(before):.0f}.."
            f"{ms(after):.0f} ms")
        if time_cell.name != readout or not low <= shown <= high:
            raise Failure(f"a row reads {time_cell.name} s for a press that read {readout} "
                          f"with {ms(before):.0f}..{ms(after):.0f} ms heard")
        if caption_cell.name != "":
            raise Failure(f"a noted time came with the caption {caption_cell.name!r}")

    # Captions typed as a person types them: a click on the cell, the text, Return. Each change
    # lays the rows out anew, so each row is looked up again.
    for row, caption in enumerate(CAPTIONS):
        app.click_at(*centre_of(table_cells(table)[row][1]))
        run_tool("xdotool", "type", "--delay", "20", caption)
        run_tool("xdotool", "key", "Return")
        harness.wait_for(f"the caption {caption!r} in its row",
                         lambda: caption in [r[1].name for r in table_cells(table)],
                         detail=lambda: harness.describe(table))
    app.click_at(*centre_of(find_in(editor, pyatspi.ROLE_PUSH_BUTTON, "Enregistrer")))
    cue_path = os.path.join(playing.FOLDER, playing.MUSIC + ".txt")
    find_in(editor, pyatspi.ROLE_LABEL, f"Enregistré dans « {cue_path} ».",
            "the editor to say the file was saved")
    with open(os.path.join(music, cue_path), "rb") as f:
        written = f.read()
    # A readout turns into a cue time by dropping its decimal separator.
    expected = b"".join(b"%d %s\n" % (round(seconds_of(readout) * 10), caption.encode())
                        for (_, _, readout), caption in zip(pressed, CAPTIONS))
    if written != expected:
        raise Failure(f"the cue file holds {written!r}, not {expected!r}")
    log(f"cue file written: {written!r}")
    app.click_at(*centre_of(find_in(editor, pyatspi.ROLE_PUSH_BUTTON, "Fermer")))
    harness.wait_for("the editor to close", lambda: not any(
        w is not None and w.name.startswith("Textes de la musique")
        for w in children(app.accessible)))

    # The next play shows the captions at the times of the presses.
    replay = playing.Heard(session, "replay")
    clicked = replay.now()
    app.click_at(*start_point)
    replay.wait_sound(clicked, "the music at the monitor after the second play's click")
    playing.wait_captions(replay, title, [(round(seconds_of(readout) * 10), caption)
                                          for (_, _, readout), caption in zip(pressed, CAPTIONS)])
    app.click_at(*stop_point)
    harness.wait_for("the time readout to be disabled once stopped",
                     lambda: not playing.is_playing(temps))


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=120)
