# SPDX-License-Identifier: GPL-3.0-or-later
"""A teacher's first steps: the player starts maximised, a folder and a music are clicked, and
the chosen folder, the chosen music and the music's variants read back as they should.

    /usr/bin/python3 test_browse.py path/to/velmaro [--keep]

--keep leaves the session's folder (logs, screenshots) in place; it is also kept when the test
fails. Its path is printed.
"""

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
import harness  # noqa: E402

SCREEN = (1280, 800)


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_browse.py VELMARO_BINARY [--keep]")

    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:]) as session:
        fixtures.make_class_tree(music)
        app = session.start_app(binary, cwd=music)

        def run():
            controls = check_start(session, app)
            session.screenshot(os.path.join(session.dir, "started.png"))
            choose_folder_and_music(app, *controls)
            session.screenshot(os.path.join(session.dir, "chosen.png"))

        harness.run_then_close(session, app, run)


def check_start(session, app) -> tuple:
    """The window as it first shows: maximised, laid out, nothing chosen."""
    import pyatspi

    # Shown maximised: the outer size is the screen's available area.
    workarea = session.workarea()
    harness.wait_for("the window to be maximised", app.is_maximised,
                     detail=lambda: f"its states are {sorted(app.window_states())}")
    harness.wait_for(f"the window's outer size to be {workarea.width}x{workarea.height}",
                     lambda: app.outer_rect() == workarea,
                     detail=lambda: f"it is {app.outer_rect()}, frame {app.frame_extents()}")

    folder_field = app.find(pyatspi.ROLE_TEXT, "Dossier choisi")
    music_field = app.find(pyatspi.ROLE_TEXT, "Musique choisie")
    tree = app.find(pyatspi.ROLE_TREE, "Dossiers")
    musics = app.find(pyatspi.ROLE_LIST, "Musiques")
    variants = app.find(pyatspi.ROLE_LIST, "Variantes")
    # Each control stands where the layout puts it for the maximised outer size.
    for name, accessible in (("Edit_repertoire", folder_field), ("Edit_fichiers", music_field),
                             ("Repertoires", tree), ("Fichiers", musics),
                             ("ListBoxVitesse", variants)):
        app.wait_until_laid_out(name, accessible)
    app.wait_until_painted()

    # The keyboard goes first to the variant list, the first control of the tab order.
    harness.wait_for("the variant list to have the keyboard focus",
                     lambda: variants.getState().contains(pyatspi.STATE_FOCUSED))
    # Nothing is chosen yet.
    for field in (folder_field, music_field):
        app.wait_for_text(field, "")
    app.wait_for_items(musics, [])
    app.wait_for_items(variants, [])
    return tree, musics, variants, folder_field, music_field


def choose_folder_and_music(app, tree, musics, variants, folder_field, music_field) -> None:
    # The working directory's folders are the tree's roots.
    valses = app.item(tree, "Valses")
    app.item(tree, "Tango")
    app.click_item(valses, "Repertoires")
    app.wait_selected(valses)
    app.wait_for_text(folder_field, "Valses/")

    # The folder's musics: one row for the three files of Valse.
    app.wait_for_items(musics, ["Valse"])
    valse = app.item(musics, "Valse")
    app.click_item(valse, "Fichiers")
    app.wait_selected(valse)
    app.wait_for_text(music_field, "Valse")
    app.wait_for_text(folder_field, "Valses/")

    # Its variants: the plain file first, then the marked default (its blank sorts it before
    # the digits), then the others; a screen reader names the first two in words.
    app.wait_for_items(variants, ["Sans variante", "120 par défaut", "100"])


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
