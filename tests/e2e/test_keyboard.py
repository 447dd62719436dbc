# SPDX-License-Identifier: GPL-3.0-or-later
"""The whole window from the keyboard alone, as a blind teacher works it with a screen reader,
each step checked by what it does and by what the screen reader is told:

- Tab goes round the controls in the order of the work, and does not stop in the about panel;
- a letter picks the folder in the tree, an arrow the piece, Down and Return the variant, which
  is told as chosen;
- Up on the start point's arrows moves the start point, told at each press;
- F5 plays the chosen variant from there, heard at the monitor, and the focus stays where it
  was; the start, the caption and the Temps readout are told as they happen;
- Escape stops it, told with the notice of the Temps press;
- Space on "Par défaut" renames the variant's files; F9 tells the time;
- Shift+F10 and the Menu key open the lists' menus; the new-variant dialog opens from there and
  closes with Escape.

    /usr/bin/python3 test_keyboard.py path/to/velmaro [--keep]
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
import harness  # noqa: E402
import playing  # noqa: E402
import pulse  # noqa: E402
from harness import Failure, log  # noqa: E402
from playing import RATE, ms  # noqa: E402
from processes import run as run_tool  # noqa: E402
from spoken import focus_moves, notifications_shown  # noqa: E402

SECONDS = 4.0
# The variant's cue file: a caption at 2.0 s, written with signs a screen reader would read.
CUES = b"20 Tournez : \xc3\xa0 droite / et revenez\n"
CAPTION_SPOKEN = "Tournez à droite et revenez"
# Presses of Up on the start point's arrows.
NUDGES = 10

# The controls in the order Tab takes them, from the variant list, which has the focus as the
# window opens; Temps and Par défaut are left out while they are disabled.
ORDER_AT_START = [("push button", "Début"), ("panel", "Point de départ"),
                  ("text", "Dossier choisi"), ("text", "Musique choisie"),
                  ("text", "À propos de Velmaro"), ("tree", "Dossiers"), ("list", "Musiques"),
                  ("list", "Variantes")]
# From Par défaut once a piece is chosen and nothing plays (Temps is disabled), with the
# notice of the Temps press after it.
ORDER_WITH_A_PIECE = [("push button", "Textes de la musique…"), ("push button", "Fermer"),
                      ("text", "Dossier choisi"), ("text", "Musique choisie"),
                      ("tree", "Dossiers"), ("list", "Musiques"), ("list", "Variantes"),
                      ("push button", "Début"), ("panel", "Point de départ"),
                      ("push button", "Par défaut")]
ROWS = {"list item", "tree item", "table cell"}


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_keyboard.py VELMARO_BINARY [--keep]")

    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        frames = int(SECONDS * RATE)
        fixtures.make_tree(music, files=["Valses/Valse.wav", "Tango/Tango.wav"])
        pulse.write_indexed_wav(os.path.join(music, "Valses", "Valse_100.wav"), frames)
        with open(os.path.join(music, "Valses", "Valse_100.txt"), "wb") as f:
            f.write(CUES)
        told, focus = notifications_shown(), focus_moves()
        app = session.start_app(binary, cwd=music)
        try:
            harness.run_then_close(
                session, app, lambda: by_keyboard(session, app, music, frames, told, focus))
        finally:
            told.stop()
            focus.stop()


class Keyboard:
    """Keys as a person presses them, and what each press made the screen reader hear."""

    def __init__(self, app, told, focus):
        self.app, self.told, self.focus = app, told, focus

    def press(self, *keys: str) -> None:
        run_tool("xdotool", "key", "--delay", "40", *keys)

    def tab_to(self, role: str, name: str, backwards: bool = False) -> None:
        """Presses Tab (or Shift+Tab) once and waits for that control to take the focus."""
        start = len(self.focus.values)
        self.press("shift+Tab" if backwards else "Tab")
        self.wait_focus(start, role, name)

    def round(self, expected: list) -> None:
        """Presses Tab once for each control of expected, and checks that the focus went to
        those controls, in that order, and nowhere else (rows aside)."""
        start = len(self.focus.values)
        for role, name in expected:
            self.tab_to(role, name)
        order = [f[:2] for f in self.focus.since(start) if f[0] not in ROWS]
        if order != expected:
            raise Failure(f"Tab went round {order}, not {expected}")
        log(f"Tab round: {' → '.join(name for _, name in order)}")

    def tab_round_to(self, target) -> None:
        """Presses Tab, a focus move at a time, until the accessible target has the focus."""
        import pyatspi

        for _ in range(16):
            if target.getState().contains(pyatspi.STATE_FOCUSED):
                return
            start = len(self.focus.values)
            self.press("Tab")
            harness.wait_for("Tab to move the focus", lambda: len(self.focus.values) > start)
        raise Failure(f"Tab never reached {target.name!r}")

    def wait_focus(self, start: int, role: str, name: str) -> None:
        harness.wait_for(f"the focus to reach the {role} {name!r}",
                         lambda: any(f[:2] == (role, name) for f in self.focus.since(start)),
                         detail=lambda: f"the focus went to {self.focus.since(start)}")

    def told_after(self, start: int, expected: list, what: str) -> None:
        """Waits until exactly `expected` has been told since `start`, each once."""
        harness.wait_for(what, lambda: self.told.since(start) == expected,
                         detail=lambda: f"told {self.told.since(start)}, not {expected}")


def by_keyboard(session, app, music: str, frames: int, told, focus) -> None:
    import pyatspi

    playing.wait_ready(app)
    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))
    keys = Keyboard(app, told, focus)
    variants = app.find(pyatspi.ROLE_LIST, "Variantes")
    harness.wait_for("the variant list to have the focus as the window opens",
                     lambda: variants.getState().contains(pyatspi.STATE_FOCUSED))

    # Tab goes round every control once, through the about panel, and back.
    keys.round(ORDER_AT_START)

    # The folder by its first letter in the tree, the piece by an arrow in the music list.
    keys.tab_to("list", "Musiques", backwards=True)
    keys.tab_to("tree", "Dossiers", backwards=True)
    chosen_folder = app.find(pyatspi.ROLE_TEXT, "Dossier choisi")
    keys.press("v")
    app.wait_for_text(chosen_folder, "Valses/")
    keys.tab_to("list", "Musiques")
    keys.press("Down")
    app.wait_for_text(app.find(pyatspi.ROLE_TEXT, "Musique choisie"), "Valse")

    # The variant list stands on the chosen variant, said to be chosen; Down and Return choose
    # the next one, as a press of the mouse does, and that is told.
    start = len(focus.values)
    keys.tab_to("list", "Variantes")
    harness.wait_for("the variant list to stand on the chosen variant",
                     lambda: ("list item", "Sans variante", "choisie") in focus.since(start),
                     detail=lambda: f"the focus went to {focus.since(start)}")
    title = app.find(pyatspi.ROLE_LABEL, "Valse")
    said = len(told.values)
    keys.press("Down", "Return")
    app.wait_for_name(title, "Valse 100")
    keys.told_after(said, ["100 choisie"], "the chosen variant to be told")

    # Up on the start point's arrows, told at each press.
    debut = app.find(pyatspi.ROLE_PUSH_BUTTON, "Début")
    keys.tab_to("push button", "Début")
    keys.tab_to("panel", "Point de départ")
    said = len(told.values)
    keys.press(*["Up"] * NUDGES)
    harness.wait_for("the start point to move", lambda: len(told.since(said)) == NUDGES,
                     detail=lambda: f"told {told.since(said)}")
    percent = int(debut.name.rstrip("%"))
    steps = [f"Point de départ {int(m.group(1))} pour cent" for m in
             (re.fullmatch(r"Point de départ (\d+) pour cent", t) for t in told.since(said)) if m]
    if len(steps) != NUDGES or steps[-1] != f"Point de départ {percent} pour cent":
        raise Failure(f"the start point at {debut.name} was told as {told.since(said)}")
    bar = app.wait_until_laid_out("ProgressBar", app.find(None, "Position de lecture"))
    # Each press moves the start point by a hundredth of the bar and a pixel.
    debut_px = NUDGES * (bar.width // 100 + 1)
    start_frame = (frames * 1000 // RATE) * debut_px // bar.width * RATE // 1000
    log(f"start point {debut.name}: {debut_px} of {bar.width} pixels, frame {start_frame}")

    # F5 plays the chosen variant from the start point; the focus stays on the arrows.
    heard = playing.Heard(session, "keyboard")
    said, moved = len(told.values), len(focus.values)
    pressed = heard.now()
    keys.press("F5")
    heard.wait_sound(pressed, "the chosen variant at the monitor after F5")
    keys.told_after(said, ["Vous écoutez Valse 100 dans Valses"], "the play to be told")
    # The caption at 2.0 s, then Temps pressed with Space: its readout is told.
    keys.told_after(said, ["Vous écoutez Valse 100 dans Valses", CAPTION_SPOKEN],
                    "the caption to be told as it takes the title")
    if focus.since(moved):
        raise Failure(f"the play started from the keyboard moved the focus: "
                      f"{focus.since(moved)}")
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    keys.tab_to("push button", "Temps")
    said = len(told.values)
    keys.press("space")
    harness.wait_for("the readout to show", lambda: temps.name != "Temps")
    keys.told_after(said, [f"{temps.name} secondes"], "the readout to be told")

    # Escape stops: told with the notice that follows a play with presses of Temps.
    said = len(told.values)
    stopped = heard.now()
    keys.press("Escape")
    keys.told_after(said, ["Lecture arrêtée. 1 temps noté pendant l'écoute."],
                    "the stop to be told with the notice")
    heard.wait_recorded(stopped + RATE // 4)
    playing.check_one_run(heard, pressed, heard.now(), start_frame, None,
                          "what F5 and Escape played")

    # Par défaut with Space renames the chosen variant's files.
    keys.tab_round_to(app.find(pyatspi.ROLE_PUSH_BUTTON, "Par défaut"))
    said = len(told.values)
    keys.press("space")
    expected = sorted(["Valse.wav", "Valse_ 100.wav", "Valse_ 100.txt"])

    def music_files():
        # The beat files the window writes in the background for the pieces chosen aside; one
        # left under the variant's old name would be a file not renamed.
        return sorted(f for f in os.listdir(os.path.join(music, "Valses"))
                      if not f.endswith(".beats") or f == "Valse_100.beats")

    harness.wait_for("the variant's files to be renamed", lambda: music_files() == expected,
                     detail=lambda: f"the folder holds {sorted(os.listdir(os.path.join(music, 'Valses')))}")
    keys.told_after(said, ["100 marquée par défaut"], "the marking to be told")

    # With a piece chosen the about panel is gone, Par défaut is in the round, and the notice
    # after it.
    keys.round(ORDER_WITH_A_PIECE)

    # F9 tells the time.
    said = len(told.values)
    keys.press("F9")
    harness.wait_for("the time to be told",
                     lambda: len(told.since(said)) == 1
                     and re.fullmatch(r"Il est \d{1,2} heures?( \d{1,2})?", told.since(said)[0]),
                     detail=lambda: f"told {told.since(said)}")

    # The Menu key on the variant list and Shift+F10 on the music list open their menus.
    for key, name in (("shift+F10", "Musiques"), ("Menu", "Variantes")):
        keys.tab_round_to(app.find(pyatspi.ROLE_LIST, name))
        shown = set(visible_windows(app))
        keys.press(key)
        menu = harness.wait_for(f"{key} to open the menu of {name}",
                                lambda: (set(visible_windows(app)) - shown or {None}).pop())
        log(f"{key} opened the menu of {name}")
        if name == "Musiques":
            keys.press("Escape")
            harness.wait_for(f"the menu of {name} to close",
                             lambda: menu not in visible_windows(app))
    # The variant's menu from the keyboard: its first entry opens the new-variant dialog, which
    # takes the keyboard and closes with Escape.
    keys.press("Down", "Return")
    dialog = harness.wait_for("the new-variant dialog to open", lambda: next(
        (w for w in harness.children(app.accessible) if w is not None
         and w.name == "Nouvelle variante"
         and w.getState().contains(pyatspi.STATE_SHOWING)), None))
    harness.wait_for("the dialog to take the keyboard",
                     lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE))
    keys.press("Escape")
    harness.wait_for("Escape to close the dialog",
                     lambda: not dialog.getState().contains(pyatspi.STATE_SHOWING))


def visible_windows(app) -> list:
    out = run_tool("xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid),
                   check=False)
    return [int(line) for line in out.split()]


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
