# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the player in a folder on a private screen and saves a picture of that screen.

    /usr/bin/python3 screenshot.py VELMARO_BINARY FOLDER OUT.png [--size 1280x800]

The window is shown maximised under openbox, as on a desktop; the picture is taken once every
list stands where the layout puts it and the window is painted. The window is then closed, and
the program must exit cleanly.
"""

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import Failure  # noqa: E402


def parse(args: list):
    size = (1280, 800)
    rest = []
    i = 0
    while i < len(args):
        if args[i] == "--size" and i + 1 < len(args):
            width, _, height = args[i + 1].partition("x")
            if not (width.isdigit() and height.isdigit()):
                raise Failure(f"--size wants WIDTHxHEIGHT, not {args[i + 1]!r}")
            size = (int(width), int(height))
            i += 2
        else:
            rest.append(args[i])
            i += 1
    if len(rest) != 3:
        raise Failure("usage: screenshot.py VELMARO_BINARY FOLDER OUT.png [--size WxH]")
    return rest[0], rest[1], rest[2], size


def shoot(args: list) -> None:
    binary, folder, out, size = parse(args)
    if not os.path.isdir(folder):
        raise Failure(f"no folder {folder}")
    out = os.path.abspath(out)
    with harness.Session(screen=size) as session:
        app = session.start_app(binary, cwd=os.path.abspath(folder))
        import pyatspi

        harness.wait_for("the window to be maximised", app.is_maximised)
        for role, name, control in ((pyatspi.ROLE_TREE, "Dossiers", "Repertoires"),
                                    (pyatspi.ROLE_LIST, "Musiques", "Fichiers"),
                                    (pyatspi.ROLE_LIST, "Variantes", "ListBoxVitesse")):
            app.wait_until_laid_out(control, app.find(role, name))
        app.wait_until_painted()
        session.screenshot(out)
        app.close()
    print(out)


if __name__ == "__main__":
    harness.main(shoot, overall_timeout=90)
