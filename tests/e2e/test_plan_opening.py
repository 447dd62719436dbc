# SPDX-License-Identifier: GPL-3.0-or-later
"""A plan opened from the command line as a blind teacher hears it, and Qt's own dialogs in
French: `velmaro PLAN.m3u8` with Orca running tells the plan's first standby item ("1 sur 3
Pliés") once the window is there, without a key pressed; the editor's "Ouvrir…" opens Qt's file
dialog, whose buttons are named in French over the accessibility bus.

    /usr/bin/python3 test_plan_opening.py path/to/velmaro [--keep]
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
import harness  # noqa: E402
from harness import Failure, log  # noqa: E402
from processes import run as run_tool  # noqa: E402
from screenreader import ScreenReader  # noqa: E402

PLAN = ("#EXTM3U\n#PLAYLIST:Cours du lundi\n"
        "#EXTINF:-1,Pliés\n../Valses/Valse_90.wav\n"
        "#EXTINF:-1,Tendus\n../Valses/Valse.wav\n"
        "#EXTINF:-1,Adage\n../Tango/Tango.wav\n")


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_plan_opening.py VELMARO_BINARY [--keep]")
    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        fixtures.make_tree(music, files=["Valses/Valse.wav", "Valses/Valse_90.wav",
                                         "Tango/Tango.wav"])
        os.makedirs(os.path.join(music, "Cours"))
        with open(os.path.join(music, "Cours", "lundi.m3u8"), "w", encoding="utf-8") as f:
            f.write(PLAN)
        orca = ScreenReader(session)
        options = os.environ.get("ASAN_OPTIONS")
        # As in the editor's test: Qt's bridge may keep a key Orca answered late.
        env = {"ASAN_OPTIONS": (options + ":" if options else "") + "detect_leaks=0"}
        app = session.start_app(binary, cwd=music, args=["Cours/lundi.m3u8"], env=env)
        harness.run_then_close(session, app, lambda: opened(app, orca))


def opened(app, orca: ScreenReader) -> None:
    import pyatspi

    said = orca.wait_spoken("the plan's standby to be told", [r".*1 sur 3 Pliés.*"], 0,
                            timeout=harness.START_TIMEOUT + 5)
    told = [s for s in said if "1 sur 3 Pliés" in s]
    log(f"told at the opening: {told}")
    if len(told) != 1:
        raise Failure(f"the plan's opening was told {len(told)} times: {said}")

    # Qt's own file dialog, in French.
    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))
    run_tool("xdotool", "key", "--clearmodifiers", "ctrl+p")
    app.find_anywhere(pyatspi.ROLE_PUSH_BUTTON, "Ouvrir…")
    run_tool("xdotool", "key", "--clearmodifiers", "alt+v")
    names = {}
    for name in ("Ouvrir", "Annuler"):
        names[name] = app.find_anywhere(pyatspi.ROLE_PUSH_BUTTON, name)
    log(f"the file dialog's buttons: {sorted(names)}")
    for english in ("Open", "Cancel"):
        try:
            app.find_anywhere(pyatspi.ROLE_PUSH_BUTTON, english, timeout=0.5)
        except Failure:
            continue
        raise Failure(f"the file dialog has a button named {english!r}")
    run_tool("xdotool", "key", "Escape")


if __name__ == "__main__":
    harness.main(scenario)
