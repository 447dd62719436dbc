# SPDX-License-Identifier: GPL-3.0-or-later
"""A private audio server for one session, and a recorder of what the program plays into it.

Each session that plays sound starts a PulseAudio server of its own, with one null sink, so that
what a test records is its program's sound alone, also while other tests play at the same time.
scripts/pulse-server.sh starts it, as it does for the shell scripts and the C++ tests, together
with a keeper that records the sink's monitor at a 5 ms latency for the server's whole life
(without it an idle null sink runs seconds ahead of real time and the first sound arrives late).
The program, pactl and parec reach it through PULSE_SERVER.

What the monitor records is bit-exact at 16 bits and 48 kHz; the first 1-5 ms of each new
stream of the program is missing from it.
"""

import array
import os
import shutil
import subprocess
import sys
import time
import wave
from typing import Optional

from processes import end_pid

RATE = 48000
CHANNELS = 2
FRAME_BYTES = 4
SINK = "velnull"
TOOLS = ("bash", "pulseaudio", "pactl", "parec")
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "scripts", "pulse-server.sh")


def missing_tools() -> list:
    return [tool for tool in TOOLS if shutil.which(tool) is None]


class AudioServer:
    """A PulseAudio server with a null sink below a folder of the session; stop() ends it."""

    def __init__(self, session, folder: str):
        self.session = session
        self.folder = folder
        self.socket = None
        self.env = {}  # what the program needs to play into it
        self._client_env = {}
        self._pids = []  # the keeper's and the server's, in the order to end them

    def start(self, timeout: float) -> None:
        env = dict(self.session.env)
        result = subprocess.run(["bash", SCRIPT, "start", self.folder, SINK], env=env,
                                capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            raise RuntimeError("the audio server did not start:\n" + result.stderr[-1500:])
        values = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
        # The server and the keeper outlive the script: as orphans, they are this process's.
        self._pids = [int(values["VELMARO_PULSE_KEEPER"]), int(values["VELMARO_PULSE_PID"])]
        self.socket = values["PULSE_SERVER"].removeprefix("unix:")
        self.env = {"PULSE_SERVER": values["PULSE_SERVER"], "PULSE_SINK": values["PULSE_SINK"]}
        self._client_env = dict(env, HOME=values["HOME"],
                                XDG_RUNTIME_DIR=values["XDG_RUNTIME_DIR"], **self.env)

    def stop(self) -> None:
        for pid, name in zip(self._pids, ("pulse-keeper", "pulseaudio")):
            end_pid(pid, name)
        self._pids = []

    def pactl(self, *args: str) -> str:
        result = subprocess.run(["pactl", *args], env=self._client_env, capture_output=True,
                                text=True, timeout=5, check=True)
        return result.stdout

    def playing_streams(self) -> int:
        """How many streams play into the server now (the program's, while it plays)."""
        return len([line for line in self.pactl("list", "short", "sink-inputs").splitlines()
                    if line.strip()])

    def record(self, name: str) -> "Recorder":
        """Starts recording the sink's monitor into the session's folder."""
        path = os.path.join(self.session.dir, f"{name}.raw")
        process = self.session.spawn(f"parec-{name}", [
            "parec", "-d", f"{SINK}.monitor", "--latency-msec=5", "--raw",
            "--format=s16le", f"--rate={RATE}", f"--channels={CHANNELS}", path,
        ], self._client_env)
        return Recorder(path, process)


class Recorder:
    """A recording of the monitor, growing in real time (one frame per 1/48000 s), read back as
    the frame indices of an indexed WAV file: 0 for silence (and for frame 0 itself), -1 for a
    frame that no indexed file holds."""

    def __init__(self, path: str, process):
        self.path = path
        self.process = process
        self._indices = array.array("l")

    def frames(self) -> int:
        """How many frames were recorded so far."""
        try:
            return os.stat(self.path).st_size // FRAME_BYTES
        except FileNotFoundError:
            return 0

    def wait_started(self, timeout: float) -> None:
        deadline = time.monotonic() + timeout
        while self.frames() == 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"parec recorded nothing (exit code {self.process.poll()})")
            time.sleep(0.005)

    def indices(self) -> array.array:
        """The frame index of every frame recorded so far."""
        with open(self.path, "rb") as f:
            f.seek(len(self._indices) * FRAME_BYTES)
            data = f.read()
        samples = array.array("h")
        samples.frombytes(data[:len(data) - len(data) % FRAME_BYTES])
        if sys.byteorder != "little":
            samples.byteswap()
        self._indices.extend(decode(samples))
        return self._indices

    def save_wav(self, path: str) -> str:
        """The recording so far as a WAV file, to listen to or to look at after a failure."""
        with open(self.path, "rb") as f:
            data = f.read()
        with wave.open(path, "wb") as w:
            w.setnchannels(CHANNELS)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(data[:len(data) - len(data) % FRAME_BYTES])
        return path


def decode(samples: array.array) -> array.array:
    """Frame indices from interleaved stereo samples."""
    out = array.array("l", bytes(array.array("l").itemsize * (len(samples) // CHANNELS)))
    block = 2 * CHANNELS * RATE // 100  # 10 ms of samples
    for start in range(0, len(samples), block):
        part = samples[start:start + block]
        if not any(part):
            continue  # silence, already zeros: the recording is mostly that
        left = part[0::2]
        right = part[1::2]
        first = start // CHANNELS
        for i, (lo, hi) in enumerate(zip(left, right)):
            out[first + i] = (hi << 15) | lo if lo >= 0 and hi >= 0 else -1
    return out


def write_indexed_wav(path: str, frames: int) -> None:
    """A 48 kHz stereo 16-bit file whose every frame encodes its own index: the index's low 15
    bits on the left, the next 15 bits on the right (as tests/support/wavfile.h writes it)."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    samples = array.array("h", bytes(2 * CHANNELS * frames))
    for i in range(frames):
        samples[2 * i] = i & 0x7FFF
        samples[2 * i + 1] = (i >> 15) & 0x7FFF
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(CHANNELS)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def runs(indices, start: int = 0, end: Optional[int] = None) -> list:
    """The stretches of sound in indices[start:end], as (first position, first index, length):
    each a run of consecutive frame indices, silence (index 0) between them."""
    found = []
    end = len(indices) if end is None else end
    i = start
    while i < end:
        if indices[i] == 0:
            i += 1
            continue
        first = i
        while i + 1 < end and indices[i + 1] == indices[i] + 1:
            i += 1
        found.append((first, indices[first], i - first + 1))
        i += 1
    return found


__all__ = ["AudioServer", "Recorder", "RATE", "decode", "missing_tools", "runs",
           "write_indexed_wav"]
