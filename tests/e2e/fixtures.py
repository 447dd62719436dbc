# SPDX-License-Identifier: GPL-3.0-or-later
"""Music folders for the end-to-end tests, with real (tiny) WAV files."""

import os
import wave

# A class's folder as the window tests browse it: one music in three variants (a plain file, a
# marked default and another tempo), a second folder with one music, and an empty subfolder.
CLASS_MUSIC = ["Valses/Valse.wav", "Valses/Valse_100.wav", "Valses/Valse_ 120.wav",
               "Tango/Tango.wav"]
CLASS_FOLDERS = ["Valses/Lentes"]


def write_wav(path: str, frames: int = 800, rate: int = 8000) -> None:
    """A short mono 16-bit PCM file: a tenth of a second of a quiet square wave."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        period = rate // 440 or 1
        samples = bytearray()
        for i in range(frames):
            value = 1000 if (i // (period // 2 or 1)) % 2 == 0 else -1000
            samples += value.to_bytes(2, "little", signed=True)
        w.writeframes(bytes(samples))


def make_tree(root: str, files: list, folders: list = ()) -> str:
    """Creates the given WAV files and (empty) folders below root; paths use "/"."""
    for folder in folders:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for name in files:
        write_wav(os.path.join(root, name))
    return root


def make_class_tree(root: str) -> str:
    """The class's folder below root."""
    return make_tree(root, files=CLASS_MUSIC, folders=CLASS_FOLDERS)
