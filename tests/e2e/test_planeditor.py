# SPDX-License-Identifier: GPL-3.0-or-later
"""The plan's editor as a blind teacher works it, Orca running, keyboard only, a three-item plan
opened with `velmaro PLAN.m3u8`: Ctrl+P gives a tool window of the main one whose title is
read without a dash; its name field is read whole; Tab into the table tells the current cell
with its column's name, the columns named with their unit in words, the music without its
signs; the plan's name typed on; Tab past the table to the "Niveaux égalisés" box, told by its
name, Space ticks it (the plan modified), Tab to its target, told once by its label; Escape
closes the editor; Alt+F4 on the main window then asks
whether to save the plan's changes: Annuler (Escape) keeps the window open and the file as it
was; Alt+F4 again and Enregistrer saves the plan and the program ends.

    /usr/bin/python3 test_planeditor.py path/to/velmaro [--keep]
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
import harness  # noqa: E402
import playing  # noqa: E402
from accessibles import children, extents  # noqa: E402
from harness import Failure, log  # noqa: E402
from processes import run as run_tool  # noqa: E402
from screenreader import ScreenReader  # noqa: E402

PLAN = ("#EXTM3U\n"
        "#PLAYLIST:Cours du lundi\n"
        "#EXTINF:8,Pliés\n"
        "../Valses/Valse_90.wav\n"
        "#EXTINF:8,Tendus\n"
        "#EXTVLCOPT:start-time=1.5\n"
        "../Valses/Valse_ 120.wav\n"
        "#EXTINF:8,Marche\n"
        "../Valses/Valse.wav\n")
SAVED = PLAN.replace("#PLAYLIST:Cours du lundi\n",
                     "#PLAYLIST:Cours du lundi soir\n#VELMARO:levels=matched\n")
QUESTION = "Enregistrer les modifications du programme « Cours du lundi soir » ?"


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_planeditor.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        fixtures.make_tree(music, files=["Valses/Valse.wav", "Valses/Valse_90.wav",
                                         "Valses/Valse_ 120.wav"])
        os.makedirs(os.path.join(music, "Cours"))
        path = os.path.join(music, "Cours", "lundi.m3u8")
        with open(path, "w", encoding="utf-8") as f:
            f.write(PLAN)
        orca = ScreenReader(session)
        app = session.start_app(binary, cwd=music, args=["Cours/lundi.m3u8"], env=no_leak_check())
        try:
            edit(app, orca, path)
        except BaseException:
            session.capture_failure()
            if app.process.poll() is None:
                app.end()
            raise


def no_leak_check() -> dict:
    """Under the sanitizers, the program's own leak check off: when the screen reader answers
    a key late, Qt's accessibility bridge loses its queued copy of the key and never frees it
    ("notifyKeyboardListenerCallback with no queued key"), which the check reports at the exit
    one run in three. The editor's paths are leak-checked by tst_planeditor."""
    options = os.environ.get("ASAN_OPTIONS")
    return {"ASAN_OPTIONS": (options + ":" if options else "") + "detect_leaks=0"}


def on_disk(path: str) -> str:
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def find_editor(app):
    """The editor's window, a window of the program beside the main one."""
    application = app.window.parent
    for i in range(application.childCount):
        window = application.getChildAtIndex(i)
        if window is not None and window.name.startswith("Programme du cours"):
            return window
    return None


def showing(accessible) -> bool:
    import pyatspi

    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False  # gone


def editor_xid() -> str:
    """The X window of the editor: the program's window named for it."""
    found = harness.wait_for("the editor's X window", lambda: run_tool(
        "xdotool", "search", "--onlyvisible", "--name", "^Programme du cours",
        check=False).split())
    return found[0]


def edit(app, orca: ScreenReader, path: str) -> None:
    import pyatspi

    playing.wait_ready(app)
    e = re.escape

    def step(keys: list, expected: list, what: str) -> list:
        start = len(orca.spoken())
        run_tool("xdotool", "key", "--delay", "150", *keys)
        return orca.wait_spoken(what, expected, start)

    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))
    start = len(orca.spoken())
    run_tool("xdotool", "key", "ctrl+p")
    editor = harness.wait_for("the plan's editor", lambda: find_editor(app))
    title = editor.name
    if title != "Programme du cours : Cours du lundi" or "—" in title:
        raise Failure(f"the editor's title reads {title!r}")
    orca.wait_spoken("the editor's title", [e("Programme du cours : Cours du lundi") + ".*"],
                     start)
    # A tool window of the main one: above it while open.
    xid = editor_xid()
    props = run_tool("xprop", "-id", xid, "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE")
    if "_NET_WM_WINDOW_TYPE_UTILITY" not in props or "window id #" not in props:
        raise Failure(f"the editor is no tool window of the main one: {props!r}")

    # The name field, whole; then Tab to the table: its current cell with its column's name.
    field = app.find_anywhere(pyatspi.ROLE_TEXT, "Nom du programme :")
    harness.wait_for("the name field to have the focus",
                     lambda: field.getState().contains(pyatspi.STATE_FOCUSED))
    text = field.queryText()
    n = text.characterCount
    pieces = [text.getTextAtOffset(n - 1, pyatspi.TEXT_BOUNDARY_LINE_START),
              text.getTextAtOffset(n, pyatspi.TEXT_BOUNDARY_LINE_START),
              # Qt's own line edit never answers this one: the program hangs.
              text.getTextAtOffset(n, pyatspi.TEXT_BOUNDARY_WORD_START)]
    if [tuple(p) for p in pieces] != [("Cours du lundi", 0, 14), ("Cours du lundi", 0, 14),
                                      ("lundi", 9, 14)]:
        raise Failure(f"the name field's pieces read {pieces}")
    # Home first: the caret may already stand at the end, where End alone moves nothing and
    # leaves the screen reader silent.
    said = step(["Home", "End"], [".*"], "the end of the name field")
    cut = [s for s in orca.spoken() if "Cours du lund" in s and "Cours du lundi" not in s]
    if cut:
        raise Failure(f"the name field was read cut: {cut} (then {said})")
    cell = step(["Tab"], [r"Exercice Pliés\."],
                "the table's current cell to be told with its column")
    log(f"Tab into the table: {cell}")

    table = app.find_anywhere(pyatspi.ROLE_TABLE, "Exercices du programme")
    t = table.queryTable()
    headers = [t.getColumnHeader(c).name for c in range(t.nColumns)]
    if headers != ["Exercice", "Musique", "Variante", "Début en secondes", "Fin en secondes",
                   "Fondu en secondes", "Tempo en pour cent", "Enchaîner après en secondes",
                   "Attente avant le son en secondes", "Répéter les huit-temps",
                   "Gain en décibels", "État"]:
        raise Failure(f"the columns are named {headers}")
    music = t.getAccessibleAt(0, 1).name
    if music != "Musique Valse, dans Valses" or re.search(r"[/()]", music):
        raise Failure(f"the music cell reads {music!r}")
    variants = [t.getAccessibleAt(r, 2).name for r in range(3)]
    if variants != ["Variante 90", "Variante 120 par défaut", "Variante Sans variante"]:
        raise Failure(f"the variants read {variants}")

    # The plan's name typed on (back in its field), then Escape closes the editor.
    step(["shift+Tab", "End"], [".*"], "the name field again")
    run_tool("xdotool", "type", "--delay", "30", " soir")
    harness.wait_for("the title to name the plan as typed, changed",
                     lambda: editor.name == "Programme du cours : Cours du lundi soir, modifié",
                     detail=lambda: f"the title reads {editor.name!r}")

    # The plan's levels: Tab past the table to the box, Space ticks it, Tab to its target.
    step(["Tab"], [r"Exercice Pliés\."], "the table's cell again")
    said = step(["Tab"], [r".*Niveaux égalisés.*"], "the levels' box to be told")
    log(f"Tab to the levels: {said}")
    box = app.find_anywhere(pyatspi.ROLE_CHECK_BOX, "Niveaux égalisés")
    if box.getState().contains(pyatspi.STATE_CHECKED):
        raise Failure("the levels' box is ticked before Space")
    step(["space"], [".*"], "Space on the box to be told")
    harness.wait_for("Space to tick the box",
                     lambda: box.getState().contains(pyatspi.STATE_CHECKED))
    said = step(["Tab"], [r"Cible des niveaux : -16[.,]0 LUFS spin button.*"],
                "the target's field to be told")
    log(f"Tab to the target: {said}")
    if editor.name != "Programme du cours : Cours du lundi soir, modifié":
        raise Failure(f"after the levels the title reads {editor.name!r}")
    run_tool("xdotool", "key", "Escape")
    harness.wait_for("Escape to close the editor", lambda: not showing(editor))

    # Alt+F4 on the main window asks; Annuler (Escape) keeps the window and the file.
    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))
    start = len(orca.spoken())
    run_tool("xdotool", "key", "--clearmodifiers", "alt+F4")
    box = app.find_anywhere(pyatspi.ROLE_LABEL, QUESTION)
    orca.wait_spoken("the question to be told", [".*" + e(QUESTION) + ".*"], start)
    names = sorted(b.name for b in buttons_of(box))
    if names != ["Annuler", "Enregistrer", "Ne pas enregistrer"]:
        raise Failure(f"the question offers {names}")
    run_tool("xdotool", "key", "Escape")
    harness.wait_for("the question to go", lambda: not any(
        showing(a) for a in [find_label(app, QUESTION)] if a is not None))
    if app.process.poll() is not None:
        raise Failure("Annuler ended the program")
    if on_disk(path) != PLAN:
        raise Failure(f"Annuler changed the file: {on_disk(path)!r}")
    if "IsViewable" not in run_tool("xwininfo", "-id", str(app.xid), check=False):
        raise Failure("the main window closed although Annuler was chosen")
    log("Annuler kept the window open and the file as it was")

    # The close button of the window's frame, and Enregistrer: saved, and the program ends.
    # With the mouse: a key shortly before the program ends leaves the accessibility bridge's
    # copy of it, still waiting for the screen reader's answer, unfreed at the exit (a leak of
    # Qt's that the sanitizer build reports).
    outer = app.outer_rect()
    left, right, top, bottom = app.frame_extents()
    app.click_at(outer.x + outer.width - right - top // 2, outer.y + top // 2)
    box = app.find_anywhere(pyatspi.ROLE_LABEL, QUESTION)
    save = next(b for b in buttons_of(box) if b.name == "Enregistrer")
    app.click_at(*extents(save).centre)
    try:
        code = app.process.wait(harness.EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Enregistrer")
    if code != 0:
        raise Failure(f"velmaro exited with code {code}:\n{app.output()}")
    if on_disk(path) != SAVED:
        raise Failure(f"Enregistrer saved {on_disk(path)!r}")
    log("Enregistrer saved the plan and the program ended with code 0")
    editor_said = [s for s in orca.spoken() if "Programme du cours" in s or "Exercice" in s]
    if any(re.search(r"[—/()]", s) for s in editor_said):
        raise Failure(f"signs in what the editor told: {editor_said}")


def buttons_of(label) -> list:
    """The push buttons of the message box that shows label."""
    import pyatspi

    box = label
    while box is not None and box.getRole() not in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT,
                                                    pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW):
        box = box.parent
    found, stack = [], list(children(box)) if box is not None else []
    while stack:
        node = stack.pop()
        if node is None:
            continue
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            found.append(node)
        stack.extend(children(node))
    return found


def find_label(app, name: str):
    import pyatspi

    try:
        return app.find_anywhere(pyatspi.ROLE_LABEL, name, timeout=0.5)
    except Failure:
        return None


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=120)
