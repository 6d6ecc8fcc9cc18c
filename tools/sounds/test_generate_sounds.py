#!/usr/bin/env python3
"""The committed sound files match the generator and have the promised form."""

import math
import os
import struct
import subprocess
import sys
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SOUNDS = os.path.join(ROOT, "share", "sounds")
sys.path.insert(0, HERE)
import generate_sounds  # noqa: E402

NAMES = ["ring.wav", "ringback.wav", "hold.wav", "hangup.wav", "failed.wav"] + [
    "win-dtmf-%s.wav" % k for k in ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "star", "pound"]]
ROWS = [697, 770, 852, 941]
COLS = [1209, 1336, 1477]


def read(name):
    with wave.open(os.path.join(SOUNDS, name), "rb") as w:
        params = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        frames = w.readframes(w.getnframes())
    return params, [s / 32768.0 for s in struct.unpack("<%dh" % (len(frames) // 2), frames)]


def power(samples, freq, rate):
    """Goertzel power of one frequency."""
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


class SoundFiles(unittest.TestCase):
    def test_committed_files_match_generator(self):
        r = subprocess.run([sys.executable, os.path.join(HERE, "generate_sounds.py"), "--check"],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_every_file_is_16k_mono_pcm16_and_not_silent(self):
        self.assertEqual(sorted(generate_sounds.files().keys()), sorted(NAMES))
        for name in NAMES:
            with self.subTest(name=name):
                params, samples = read(name)
                self.assertEqual(params, (1, 2, 8000))
                self.assertGreater(max(abs(s) for s in samples), 0.2)
                self.assertLess(max(abs(s) for s in samples), 1.0)

    def test_key_tones_are_the_dtmf_pairs(self):
        for key, (row, col) in generate_sounds.DTMF.items():
            with self.subTest(key=key):
                _, samples = read("win-dtmf-%s.wav" % key)
                self.assertAlmostEqual(len(samples) / 8000, 0.15, places=2)
                found_row = max(ROWS, key=lambda f: power(samples, f, 8000))
                found_col = max(COLS, key=lambda f: power(samples, f, 8000))
                self.assertEqual((found_row, found_col), (row, col))

    def test_ringback_is_one_second_on_two_off(self):
        _, samples = read("ringback.wav")
        second = 8000
        loud = lambda part: max(abs(s) for s in part)
        self.assertGreater(loud(samples[:second]), 0.2)
        self.assertEqual(loud(samples[second + 10:3 * second]), 0.0)
        self.assertGreater(power(samples[:second], 400, 8000), 10 * power(samples[:second], 1000, 8000))


if __name__ == "__main__":
    unittest.main()
