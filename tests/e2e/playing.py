# SPDX-License-Identifier: GPL-3.0-or-later
"""Steps shared by the tests that play music: the music folder, choosing a music with the mouse,
clicking the window's background, and reading back what the audio server heard."""

import os

import fixtures
import harness
import pulse
from harness import Failure, log

RATE = pulse.RATE
# The first frames of a new stream that the monitor may miss (1-5 ms measured), with a margin.
MISSED_FRAMES = RATE * 10 // 1000

FOLDER = "Valses"
MUSIC = "Valse"


def ms(frames: int) -> float:
    return frames * 1000.0 / RATE


def make_music(root: str, seconds: float, cues: bytes = None) -> int:
    """Valses/Valse.wav, an indexed music of that length, with its cue file when cues are
    given, and another folder beside it. Returns the music's frame count."""
    frames = int(seconds * RATE)
    pulse.write_indexed_wav(os.path.join(root, FOLDER, MUSIC + ".wav"), frames)
    if cues is not None:
        with open(os.path.join(root, FOLDER, MUSIC + ".txt"), "wb") as f:
            f.write(cues)
    fixtures.make_tree(root, files=["Tango/Tango.wav"])
    return frames


def wait_ready(app) -> None:
    """The window as a person first sees it: maximised, laid out and painted."""
    import pyatspi

    harness.wait_for("the window to be maximised", app.is_maximised,
                     detail=lambda: f"its states are {sorted(app.window_states())}")
    app.wait_until_laid_out("Repertoires", app.find(pyatspi.ROLE_TREE, "Dossiers"))
    app.wait_until_laid_out("Fichiers", app.find(pyatspi.ROLE_LIST, "Musiques"))
    app.wait_until_painted()


def choose_music(app, folder: str = FOLDER, music: str = MUSIC):
    """Clicks the folder in the tree and the music in the list, and returns the big title
    label, which then shows the music's name."""
    import pyatspi

    tree = app.find(pyatspi.ROLE_TREE, "Dossiers")
    musics = app.find(pyatspi.ROLE_LIST, "Musiques")
    chosen = app.find(pyatspi.ROLE_TEXT, "Musique choisie")
    node = app.item(tree, folder)
    app.click_item(node, "Repertoires")
    app.wait_selected(node)
    row = app.item(musics, music)
    app.click_item(row, "Fichiers")
    app.wait_for_text(chosen, music)
    return app.find(pyatspi.ROLE_LABEL, music)


class Stage:
    """A window ready for a play, as a person finds it: the music chosen, the big title, the
    time readout button, two free places on the background to click (to start, to stop) and
    the recording of the monitor."""

    def __init__(self, session, app, recording: str):
        import pyatspi

        wait_ready(app)
        self.title = choose_music(app)
        self.temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
        self.start_point, self.stop_point = app.free_points()
        self.heard = Heard(session, recording)


def is_playing(button_temps) -> bool:
    """The time readout button is enabled exactly while a music plays."""
    import pyatspi

    return button_temps.getState().contains(pyatspi.STATE_ENABLED)


class Heard:
    """What the monitor recorded, as frame indices of the indexed music, with positions in the
    recording (one frame every 1/48000 s of real time)."""

    def __init__(self, session, name: str):
        self.session = session
        self.recorder = session.audio.record(name)
        self.name = name
        self.recorder.wait_started(harness.STEP_TIMEOUT)

    def now(self) -> int:
        """The recording's present length: a position that stands for the present moment."""
        return self.recorder.frames()

    def indices(self):
        return self.recorder.indices()

    def first_sound(self, after: int):
        """(position, index) of the first frame of sound at or after a position, or None."""
        indices = self.indices()
        for i in range(after, len(indices)):
            if indices[i] != 0:
                return i, indices[i]
        return None

    def last_sound(self, after: int = 0):
        """(position, index) of the last frame of sound at or after a position, or None."""
        indices = self.indices()
        for i in range(len(indices) - 1, after - 1, -1):
            if indices[i] != 0:
                return i, indices[i]
        return None

    def wait_sound(self, after: int, what: str, timeout: float = harness.STEP_TIMEOUT):
        return harness.wait_for(what, lambda: self.first_sound(after), timeout,
                                interval=0.005,
                                detail=lambda: f"{ms(self.now() - after):.0f} ms recorded, "
                                               "all silent")

    def wait_recorded(self, position: int, timeout: float = harness.STEP_TIMEOUT) -> None:
        harness.wait_for(f"{ms(position):.0f} ms of recording", lambda: self.now() >= position,
                         timeout, interval=0.005)

    def wait_heard(self, index: int, what: str, timeout: float = harness.STEP_TIMEOUT) -> int:
        """Waits until a frame at or beyond `index` of the music was heard; returns its
        position in the recording."""
        def probe():
            last = self.last_sound()
            return last[0] if last and last[1] >= index else None

        return harness.wait_for(what, probe, timeout, interval=0.005,
                                detail=lambda: f"the last frame heard is {self.last_sound()}")

    def runs(self, start: int = 0, end: int = None) -> list:
        return pulse.runs(self.indices(), start, end)

    def keep(self) -> str:
        """Saves the recording as a WAV file in the session's folder (kept on failure)."""
        path = os.path.join(self.session.dir, f"{self.name}.wav")
        self.recorder.save_wav(path)
        return path


def wait_heard_from(heard: Heard, asked: int, frame: int, what: str, where: str) -> tuple:
    """Waits for the sound that `what`, asked at the recording's position `asked`, brought;
    logs how soon it came and checks that it began at `frame` (`where` names that place),
    less the first frames a new stream may miss. Returns (position, first index heard)."""
    began, first = heard.wait_sound(asked, f"the music after {what}")
    log(f"{what} to sound: {ms(began - asked):.0f} ms, from frame {first} ({where} is {frame})")
    if not frame <= first <= frame + MISSED_FRAMES:
        heard.keep()
        raise Failure(f"{what} began at frame {first}, not at {where} {frame}")
    return began, first


def check_silenced(heard: Heard, asked: int, within_ms: int, what: str) -> None:
    """Nothing of the music is heard later than within_ms after the recording's position
    `asked`, where `what` was asked for."""
    heard.wait_recorded(asked + RATE * (within_ms + 300) // 1000)
    last = heard.last_sound(asked)
    if last and last[0] > asked + RATE * within_ms // 1000:
        heard.keep()
        raise Failure(f"the music was still heard {ms(last[0] - asked):.0f} ms after {what}")


def describe_runs(found: list, limit: int = 8) -> str:
    parts = [f"{length} frames from index {index} at {ms(position):.0f} ms"
             for position, index, length in found[:limit]]
    if len(found) > limit:
        parts.append(f"... {len(found) - limit} more")
    return "; ".join(parts) if parts else "silence"


def check_one_run(heard: Heard, start: int, end: int, first_index: int, last_index: int,
                  what: str) -> tuple:
    """Checks that the recording from start to end holds exactly one stretch of sound: the
    music's own frames, in order and without a gap, from about first_index (missing at most
    the first frames of a stream) to last_index. Returns (position, first, length)."""
    found = heard.runs(start, end)
    if len(found) != 1:
        heard.keep()
        raise Failure(f"{what}: expected one unbroken stretch of the music, heard "
                      f"{describe_runs(found)}")
    position, index, length = found[0]
    if not first_index <= index <= first_index + MISSED_FRAMES:
        heard.keep()
        raise Failure(f"{what}: the sound began at frame {index}, not at frame {first_index} "
                      f"(allowing {MISSED_FRAMES} missed frames)")
    if last_index is not None and index + length - 1 < last_index:
        heard.keep()
        raise Failure(f"{what}: the sound stopped at frame {index + length - 1}, before "
                      f"frame {last_index}")
    log(f"{what}: frames {index}..{index + length - 1} heard in order")
    return found[0]


# A caption shows at the first 100 ms tick past its time; what the monitor records lags the
# program's clock by a few ms, and a loaded machine delays a tick.
CAPTION_EARLY_MS = 50
CAPTION_LATE_MS = 600


def wait_captions(heard: Heard, title, cues: list) -> None:
    """Waits for each (time in tenths of a second, caption) of cues to take the title in turn,
    and checks that each showed at about its time in the music, as the monitor heard it."""
    shown = []
    for tenths, caption in cues:
        def probe():
            return title.name == caption and heard.last_sound()

        _, at = harness.wait_for(f"the title to show {caption!r}", probe, interval=0.01,
                                 detail=lambda: f"it shows {title.name!r}")
        due = tenths * RATE // 10
        shown.append(f"{caption!r} at {ms(at):.0f} ms (due {ms(due):.0f})")
        if not due - RATE * CAPTION_EARLY_MS // 1000 <= at <= due + RATE * CAPTION_LATE_MS // 1000:
            raise Failure(f"the caption {caption!r} showed when frame {at} was heard "
                          f"({ms(at):.0f} ms), its time is {ms(due):.0f} ms")
    log("captions: " + ", ".join(shown))
