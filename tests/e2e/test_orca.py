# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca itself says while a teacher works the window from the keyboard: the chosen variant
as she enters the list and as she chooses another, the piece that starts, the caption as it
takes the title (the first at 0 s, told after the start), the Temps readout, the stop with its
notice and the time, each once; a field's whole text; never the bar's percentage, and no sign
of the names read out.

    /usr/bin/python3 test_orca.py path/to/velmaro [--keep]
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
from playing import RATE  # noqa: E402
from processes import run as run_tool  # noqa: E402
from screenreader import ScreenReader  # noqa: E402

SECONDS = 8.0
# The first caption at 0 s takes the title as the play starts: both are told, the start first.
CUES = b"0 Un, deux, trois\n10 Tournez : \xc3\xa0 droite / et revenez\n"
NOTE = "notification "  # how Orca begins a notification


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_orca.py VELMARO_BINARY [--keep]")

    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:], audio=True) as session:
        fixtures.make_tree(music, files=["Valses/Valse.wav", "Tango/Tango.wav"])
        pulse.write_indexed_wav(os.path.join(music, "Valses", "Valse_100.wav"),
                                int(SECONDS * RATE))
        with open(os.path.join(music, "Valses", "Valse_100.txt"), "wb") as f:
            f.write(CUES)
        orca = ScreenReader(session)
        app = session.start_app(binary, cwd=music)
        harness.run_then_close(session, app, lambda: listen(app, orca))


def listen(app, orca: ScreenReader) -> None:
    playing.wait_ready(app)
    orca.wait_spoken("the window to be told", [re.escape("Velmaro frame.")], 0,
                     timeout=harness.START_TIMEOUT)
    said = orca.spoken()
    description = next((s for s in said if "F5" in s), "")
    if not description.startswith("La touche F5"):
        raise Failure(f"the window's description does not begin with the keys: {description!r}")
    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))

    def step(keys: list, expected: list, what: str) -> list:
        start = len(orca.spoken())
        run_tool("xdotool", "key", "--delay", "150", *keys)
        return orca.wait_spoken(what, expected, start)

    e = re.escape
    step(["shift+Tab", "shift+Tab", "v"], [r"Valses( collapsed)?\."], "the folder to be told")
    step(["Tab", "Down"], [e("Musiques."), e("Valse.")], "the piece to be told")
    step(["Tab"], [e("Variantes."), e("Sans variante."), e("choisie.")],
         "the variant list to tell the chosen variant")
    step(["Down", "Down", "Return"], [e("100."), e(NOTE + "100 choisie.")],
         "the choice of a variant to be told")
    step(["F5"], [e(NOTE + "Vous écoutez Valse 100 dans Valses."), e(NOTE + "Un, deux, trois.")],
         "the start and the first caption to be told")
    orca.wait_spoken("the caption to be told", [e(NOTE + "Tournez à droite et revenez.")], 0,
                     timeout=harness.STEP_TIMEOUT + 2)
    readout = re.compile(NOTE + r"\d+[,.]\d secondes\.")
    # Space only once Temps was told: pressed at once, the readout can rename the button
    # before the screen reader has said its focus.
    step(["Tab", "Tab", "Tab"], [e("Temps push button.")], "Temps to take the focus")
    run_tool("xdotool", "key", "space")
    harness.wait_for("the readout to be told",
                     lambda: any(readout.fullmatch(s) for s in orca.spoken()),
                     detail=lambda: f"it said {orca.spoken()[-8:]}")
    step(["Escape"], [e(NOTE + "Lecture arrêtée. 1 temps noté pendant l'écoute.")],
         "the stop to be told with its notice")
    start = len(orca.spoken())
    run_tool("xdotool", "key", "F9")
    harness.wait_for("the time to be told",
                     lambda: any(re.fullmatch(NOTE + r"Il est \d+ heures?( \d+)?\.", s)
                                 for s in orca.spoken()[start:]),
                     detail=lambda: f"it said {orca.spoken()[start:]}")

    # Shift+Tab back to the music field: its whole text, once.
    start = len(orca.spoken())
    for _ in range(8):
        if "Musique choisie read only text." in orca.spoken()[start:]:
            break
        count = len(orca.spoken())
        run_tool("xdotool", "key", "shift+Tab")
        harness.wait_for("Shift+Tab to be told", lambda: len(orca.spoken()) > count + 1)
    field = orca.wait_spoken("the music field's text",
                             [e("Musique choisie read only text."), e("Valse.")], start)
    if field[field.index("Musique choisie read only text.") + 1:].count("Valse.") != 1:
        raise Failure(f"the music field was read as {field}")

    said = orca.spoken()
    for once in (NOTE + "100 choisie.", NOTE + "Vous écoutez Valse 100 dans Valses.",
                 NOTE + "Un, deux, trois.", NOTE + "Tournez à droite et revenez.",
                 NOTE + "Lecture arrêtée. 1 temps noté pendant l'écoute."):
        if said.count(once) != 1:
            raise Failure(f"{once!r} was said {said.count(once)} times")
    told = [s for s in said if readout.fullmatch(s)]
    if len(told) != 1:
        raise Failure(f"the readout was said {len(told)} times: {told}")
    notes = [s for s in said if s.startswith(NOTE)]
    if any(re.search(r"[:/;()\[\]_%]", s) for s in notes):
        raise Failure(f"signs in what was told: {notes}")
    if any(re.fullmatch(r"\d+ (percent|pour cent)\.?", s) for s in said):
        raise Failure(f"the bar's value was spoken: {said}")
    log("Orca said: " + " | ".join(s for s in said if s.strip() and not s.endswith(" ")))


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=90)
