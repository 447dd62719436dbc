# SPDX-License-Identifier: GPL-3.0-or-later
"""Music whose time can be read back from its sound at any tempo: a steady 440 Hz tone with a
short click every half second of music time; and what the monitor heard of it, as samples."""

import array
import math
import os
import sys
import wave

import pulse

RATE = pulse.RATE
TONE_HZ = 440.0
CLICK_EVERY_S = 0.5
CLICK_MS = 3


def write_clicks_on_tone(path: str, seconds: float) -> None:
    """48 kHz stereo 16-bit: the tone at a quarter of full scale, and every CLICK_EVERY_S a
    burst of CLICK_MS ms at 4 kHz and half scale on top (the first one at 0.5 s)."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    frames = int(seconds * RATE)
    every = int(CLICK_EVERY_S * RATE)
    click = RATE * CLICK_MS // 1000
    samples = array.array("h", bytes(2 * 2 * frames))
    for i in range(frames):
        v = 0.25 * math.sin(2 * math.pi * TONE_HZ * i / RATE)
        at = i % every
        if i >= every and at < click:
            v += 0.5 * math.sin(2 * math.pi * 4000.0 * at / RATE)
        s = int(v * 32767)
        samples[2 * i] = s
        samples[2 * i + 1] = s
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def left_channel(recorder, start: int, end: int) -> array.array:
    """The left samples the monitor recorded between two positions."""
    with open(recorder.path, "rb") as f:
        f.seek(start * pulse.FRAME_BYTES)
        data = f.read((end - start) * pulse.FRAME_BYTES)
    samples = array.array("h")
    samples.frombytes(data[:len(data) - len(data) % pulse.FRAME_BYTES])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples[0::2]


def click_onsets(samples: array.array) -> list:
    """Where the clicks begin, in samples: the first-difference energy over 1 ms jumps far
    above what the tone alone gives (its differences stay below 0.058 of its amplitude)."""
    window = RATE // 1000
    onsets = []
    energy = 0
    diffs = [abs(samples[i] - samples[i - 1]) for i in range(1, len(samples))]
    threshold = 2500 * window
    quiet_until = 0
    for i, d in enumerate(diffs):
        energy += d
        if i >= window:
            energy -= diffs[i - window]
        if i >= quiet_until and energy > threshold:
            # The onset: back to the first difference of the burst over the tone's largest.
            j = i
            while j > i - window and diffs[j] > 1200:
                j -= 1
            onsets.append(j + 1)
            quiet_until = i + RATE // 10  # one click at most every 100 ms
    return onsets


def tone_hz(samples: array.array) -> float:
    """The tone's frequency from its rising zero crossings, interpolated between samples."""
    crossings = []
    for i in range(1, len(samples)):
        a, b = samples[i - 1], samples[i]
        if a < 0 <= b:
            crossings.append(i - 1 + (-a) / (b - a))
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0])


def longest_quiet_ms(samples: array.array, below: int) -> float:
    """The longest run of samples whose level stays below `below`, in ms."""
    longest = run = 0
    for s in samples:
        run = run + 1 if abs(s) < below else 0
        longest = max(longest, run)
    return longest * 1000.0 / RATE


def between_clicks(samples: array.array, onsets: list) -> list:
    """Stretches of tone alone: from 20 ms after each click to 20 ms before the next."""
    margin = RATE // 50
    return [samples[a + margin:b - margin] for a, b in zip(onsets, onsets[1:]) if b - a > 3 * margin]
