# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the window: every control over the accessibility bus, with a
sensible role and a name, after a folder and a music were chosen; the tree's and the lists'
rows; the progress bar's value. When an audio server answers, a short music is also played to
its end: the bar's value can be read while it plays, and the bar never announces it.

    /usr/bin/python3 test_accessibility.py path/to/velmaro [--keep]
"""

import os
import re
import subprocess
import sys
from dataclasses import dataclass
from typing import Callable, Optional

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
import harness  # noqa: E402
from harness import Failure, log  # noqa: E402
from spoken import Told, notifications_shown  # noqa: E402

SCREEN = (1280, 800)

# The variant that plays first, long enough for a dozen ticks: 1.5 s.
PLAYED = ("Valses/Valse.wav", 12000, 8000)


def exactly(expected: str) -> Callable[[str], bool]:
    rule = lambda name: name == expected  # noqa: E731
    rule.__doc__ = repr(expected)
    return rule


def matching(pattern: str) -> Callable[[str], bool]:
    rule = lambda name: re.fullmatch(pattern, name) is not None  # noqa: E731
    rule.__doc__ = f"/{pattern}/"
    return rule


@dataclass
class Control:
    key: str  # the control's name in the program, and its place in the layout
    role: str  # the role as AT-SPI names it
    name: Callable[[str], bool]
    described: bool = False  # has a description beside its name
    showing: bool = True  # after a music was chosen
    placed: bool = False  # sits exactly where the layout puts it (labels size to their text)


# The window's controls once a folder and a music are chosen. Labels and buttons are named by
# their caption; the other controls by what they hold.
CONTROLS = [
    Control("Label_Nom_de_la_musique", "label", exactly("Valse"), described=True),
    Control("Label_Joue", "label", exactly("   "), showing=False),
    Control("LabelHorloge", "label", matching(r"\d{1,2}:\d\d"), described=True),
    Control("ListBoxVitesse", "list", exactly("Variantes"), placed=True),
    Control("ProgressBar", "progress bar", exactly("Position de lecture"), described=True,
            placed=True),
    Control("ButtonDebut", "push button", exactly("Début"), described=True, placed=True),
    Control("ButtonDefaut", "push button", exactly("Par défaut"), described=True, placed=True),
    Control("Publicite", "text", exactly("À propos de Velmaro"), showing=False),
    Control("Edit_fichiers", "text", exactly("Musique choisie"), placed=True),
    Control("Edit_repertoire", "text", exactly("Dossier choisi"), placed=True),
    Control("UpDownDebut", "panel", exactly("Point de départ"), described=True, placed=True),
    Control("ButtonTemps", "push button", exactly("Temps"), described=True, placed=True),
    Control("Repertoires", "tree", exactly("Dossiers"), placed=True),
    Control("Fichiers", "list", exactly("Musiques"), placed=True),
    # The lesson plan's line: which item is on standby or plays; hidden while no plan is open.
    Control("Label_Programme", "label", exactly(""), described=True, showing=False),
    # The live tempo; hidden while it is the variant's own.
    Control("Label_Tempo", "label", exactly(""), described=True, showing=False),
    # The count of the phrase, while a piece with a beat grid plays; its name never changes.
    Control("Label_Compte", "label", exactly("Compte"), described=True, showing=False),
    # A line about the beats (none found in this tiny music), shown for a few seconds.
    Control("Label_Avis_Temps", "label", exactly("Avis sur les temps"), showing=True),
    Control("Label_Avis_Temps", "label", exactly("Avis sur les temps"), showing=False),
    # What is told (a play's start and end, a plan's standby) comes as notifications of their
    # own, each made as it is told: none stands in the window before then.
]

# Roles that tell a screen reader nothing about what a control is.
VAGUE_ROLES = {"filler", "unknown", "invalid", "redundant object"}


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_accessibility.py VELMARO_BINARY [--keep]")

    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:]) as session:
        fixtures.make_class_tree(music)
        path, frames, rate = PLAYED
        fixtures.write_wav(os.path.join(music, path), frames=frames, rate=rate)
        # Listening before the program starts: it asks the registry once who listens to what.
        announcements = bar_values()
        notifications = notifications_shown()
        app = session.start_app(binary, cwd=music)

        def run():
            try:
                check_window(app)
                choose_folder_and_music(app)
                found = check_controls(app)
                check_contents(app, found)
                if audio_server_answers():
                    play_to_the_end(app, found, announcements, notifications,
                                    frames * 1000 // rate)
                    check_notifications(notifications)
                else:
                    log("no audio server answers: the bar is not checked while a music plays")
            finally:
                announcements.stop()
                notifications.stop()

        harness.run_then_close(session, app, run)


# ---------------------------------------------------------------------------------------------


def bar_values() -> Told:
    """The progress bar's value changes as the accessibility bus tells them."""
    import pyatspi

    return Told("object:property-change:accessible-value",
                 lambda e: e.source.queryValue().currentValue
                 if e.source.getRole() == pyatspi.ROLE_PROGRESS_BAR else None)


def check_notifications(notifications: Told) -> None:
    """The start of the play was told with the now-playing line, its end in words."""
    expected = ["Vous écoutez Valse sans variante dans Valses", "Fin de la musique"]
    harness.wait_for("the end of the play to be told",
                     lambda: notifications.values == expected,
                     detail=lambda: f"told {notifications.values}, not {expected}")
    log(f"told {notifications.values}")


def audio_server_answers() -> bool:
    try:
        return subprocess.run(["pactl", "info"], capture_output=True, timeout=5).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def check_window(app) -> None:
    """The window is announced as a window under its title, and says how playback starts."""
    role, name = harness.role_name(app.window), app.window.name
    if (role, name) != ("frame", "Velmaro"):
        raise Failure(f"the window reads as {role} {name!r}, not as the frame 'Velmaro'")
    if not app.window.description:
        raise Failure("the window has no description of how a music is started")
    if "F5" not in app.window.description or "Échap" not in app.window.description:
        raise Failure(f"the window's description names no playback key: "
                      f"{app.window.description!r}")


def choose_folder_and_music(app) -> None:
    import pyatspi

    tree = app.find(pyatspi.ROLE_TREE, "Dossiers")
    app.wait_until_laid_out("Repertoires", tree)
    app.wait_until_painted()
    valses = app.item(tree, "Valses")
    app.click_item(valses, "Repertoires")
    app.wait_selected(valses)
    musics = app.find(pyatspi.ROLE_LIST, "Musiques")
    valse = app.item(musics, "Valse")
    app.click_item(valse, "Fichiers")
    app.wait_selected(valse)
    app.wait_for_text(app.find(pyatspi.ROLE_TEXT, "Musique choisie"), "Valse")


def check_controls(app) -> dict:
    """Each child of the window is one control of the table, and each control of the table is
    there, with its role, its name, its description and where the layout puts it."""
    seen = {}

    def match():
        import pyatspi

        found, problems = {}, []
        for child in harness.children(app.window):
            if child is None:
                continue
            role, name = harness.role_name(child), child.name
            showing = child.getState().contains(pyatspi.STATE_SHOWING)
            if role in VAGUE_ROLES:
                problems.append(f"a {role} {name!r} says nothing of what it is")
                continue
            if showing and not name.strip():
                problems.append(f"a showing {role} has no name")
            rows = [c for c in CONTROLS if c.role == role and c.name(name)
                    and c.showing == showing and c.key not in found]
            if not rows:
                problems.append(f"no control of the table reads as {role} {name!r}"
                                f"{'' if showing else ' (hidden)'}")
                continue
            control = rows[0]
            if control.described and not child.description:
                problems.append(f"{control.key} has no description")
            found[control.key] = child
        for control in CONTROLS:
            if control.key not in found:
                problems.append(f"{control.key} ({control.role} {control.name.__doc__}) "
                                "is missing")
        seen["problems"] = problems
        return found if not problems else None

    found = harness.wait_for("every control to read as the table says", match,
                             detail=lambda: "\n  ".join(seen.get("problems", []))
                             + "\nthe window holds:\n" + harness.describe(app.window, limit=1))
    for control in CONTROLS:
        if control.placed:
            app.wait_until_laid_out(control.key, found[control.key])
    return found


def check_contents(app, found: dict) -> None:
    """What the controls hold: the fields' texts, the rows, the arrows, the bar's value."""
    import pyatspi

    for key in ("Edit_repertoire", "Edit_fichiers"):
        if not found[key].getState().contains(pyatspi.STATE_READ_ONLY):
            raise Failure(f"{key} is not read-only for a screen reader")
    app.wait_for_text(found["Edit_repertoire"], "Valses/")
    app.wait_for_text(found["Edit_fichiers"], "Valse")
    about = harness.text_of(found["Publicite"])
    if not about.startswith(" Velmaro\n"):
        raise Failure(f"the about text reads {about!r}")

    # The rows, each with the role of a row and its own text; the plain file's empty row and
    # the default's leading blank in words.
    rows = {"Repertoires": ["Tango", "Valses"], "Fichiers": ["Valse"],
            "ListBoxVitesse": ["Sans variante", "120 par défaut", "100"]}
    for key, expected in rows.items():
        container = found[key]
        harness.wait_for(f"{key} to show its rows", lambda: harness.items(container))
        names = harness.item_names(container)
        if key == "Repertoires":
            names.sort()  # the roots come in the file system's order
        if names != expected:
            raise Failure(f"{key} lists {names!r}, not {expected!r}")
        for row in harness.items(container):
            if row.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM,
                                     pyatspi.ROLE_TABLE_CELL):
                raise Failure(f"a row of {key} reads as {harness.role_name(row)}")

    arrows = [(harness.role_name(c), c.name) for c in harness.children(found["UpDownDebut"])]
    if arrows != [("push button", "Avancer le début"), ("push button", "Reculer le début")]:
        raise Failure(f"the arrows read as {arrows!r}")

    check_value(found["ProgressBar"], 0, 100)


def check_value(bar, current: Optional[float], maximum: float):
    value = bar.queryValue()
    got = (value.currentValue, value.minimumValue, value.maximumValue)
    if got[1:] != (0, maximum) or (current is not None and got[0] != current):
        raise Failure(f"the bar's value reads {got}, not ({current}, 0, {maximum})")
    return got[0]


def play_to_the_end(app, found: dict, announcements: Told, notifications: Told,
                    length: int) -> None:
    """A click on the window's background plays the chosen variant to its end."""
    import pyatspi

    bar = found["ProgressBar"]
    announcements.values.clear()
    client = app.client_rect()
    # The margin left of every control is the window's background.
    app.click_in_window(3, client.height // 2)
    now_playing = found["Label_Joue"]
    harness.wait_for("the now-playing line to show", lambda: now_playing.getState().contains(
        pyatspi.STATE_SHOWING) and now_playing.name.startswith("Vous écoutez:"),
        detail=lambda: f"it reads {now_playing.name!r}")

    # Read on demand while it plays: the position in milliseconds over the music's length.
    positions = []

    def playing():
        positions.append(check_value(bar, None, length))
        return 0 < positions[-1] < length

    harness.wait_for("the bar to move while the music plays", playing,
                     detail=lambda: f"it read {positions[-5:]}")
    harness.wait_for("the music to play to its end", lambda: check_value(bar, None, length) == 0,
                     timeout=harness.STEP_TIMEOUT + length / 1000)
    # A screen reader speaks a progress bar's every change of value (Orca adds "68 percent"
    # after the now-playing line): the bar tells none, and its value is read on demand. The end
    # of the play, told by the notification that follows, comes after any change of the bar.
    harness.wait_for("the end of the play to be told",
                     lambda: "Fin de la musique" in notifications.values,
                     detail=lambda: f"told {notifications.values}")
    if announcements.values:
        raise Failure(f"the bar told its value as {announcements.values}; it tells none")
    log(f"bar read {len(positions)} times while playing; never announced")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
