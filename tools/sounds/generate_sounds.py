#!/usr/bin/env python3
"""Generate the program's sound files (share/sounds/*.wav).

8 kHz, mono, 16-bit PCM: the rate of the G.711 codecs, so SIP peers can play
them unchanged. Deterministic: the same script always writes the same bytes,
so the committed files can be checked against it (--check).

  ring.wav          incoming call: 400 Hz + 800 Hz burst, 16 Hz warble, 1 s on 2 s off, twice
  ringback.wav      outgoing call ringing: 400 Hz modulated by 16 Hz, 1 s on 2 s off (one cycle, looped by the core)
  hold.wav          held call: a short gentle melody (sine with soft envelope)
  hangup.wav        call ended: 400 Hz, 0.5 s on 0.5 s off, three times
  failed.wav        busy or declined: three rising tones
  win-dtmf-*.wav    keypad tones: the DTMF frequency pairs, 150 ms with 5 ms fades

Usage: generate_sounds.py [--out DIR] [--check]
"""

import argparse
import io
import math
import os
import struct
import sys
import wave

RATE = 8000
AMPLITUDE = 0.45  # of full scale; two summed tones stay below clipping

DTMF = {
    "1": (697, 1209), "2": (697, 1336), "3": (697, 1477),
    "4": (770, 1209), "5": (770, 1336), "6": (770, 1477),
    "7": (852, 1209), "8": (852, 1336), "9": (852, 1477),
    "star": (941, 1209), "0": (941, 1336), "pound": (941, 1477),
}


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def tone(freqs, seconds, fade=0.005, am_hz=0.0, am_depth=0.0, level=1.0):
    """Sum of sines, optional amplitude modulation, linear fade in and out."""
    n = int(round(seconds * RATE))
    nfade = max(1, int(round(fade * RATE)))
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs)
        if am_hz:
            v *= (1.0 - am_depth) + am_depth * (0.5 + 0.5 * math.sin(2 * math.pi * am_hz * t))
        env = min(1.0, i / nfade, (n - 1 - i) / nfade)
        out.append(v * env * level)
    return out


def note(freq, seconds, level=0.8):
    """A soft, bell-like note: quick attack, exponential decay, a touch of octave."""
    n = int(round(seconds * RATE))
    attack = int(0.015 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / attack) * math.exp(-3.0 * t / seconds)
        release = min(1.0, (n - 1 - i) / (0.01 * RATE))
        v = 0.8 * math.sin(2 * math.pi * freq * t) + 0.2 * math.sin(4 * math.pi * freq * t)
        out.append(v * env * release * level)
    return out


def ring():
    burst = tone([400, 800], 1.0, fade=0.01, am_hz=16, am_depth=0.9)
    return (burst + silence(2.0)) * 2


def ringback():
    return tone([400], 1.0, fade=0.01, am_hz=16, am_depth=0.8) + silence(2.0)


def hold():
    # A calm phrase in C major (C5 E5 G5 E5 F5 D5 C5), quarter notes at 100 bpm.
    c5, d5, e5, f5, g5 = 523.25, 587.33, 659.25, 698.46, 783.99
    melody = [(c5, 0.6), (e5, 0.6), (g5, 0.6), (e5, 0.6), (f5, 0.6), (d5, 0.6), (c5, 1.2)]
    out = []
    for f, d in melody:
        out += note(f, d, level=0.6)
    return out + silence(0.6)


def hangup():
    out = []
    for _ in range(3):
        out += tone([400], 0.5, fade=0.01) + silence(0.5)
    return out


def failed():
    # Three rising tones, as telephone networks play before an announcement.
    out = []
    for f in (950, 1400, 1800):
        out += tone([f], 0.33, fade=0.01)
    return out + silence(0.2)


def dtmf(pair):
    return tone(list(pair), 0.15, fade=0.005)


def files():
    result = {
        "ring.wav": ring(),
        "ringback.wav": ringback(),
        "hold.wav": hold(),
        "hangup.wav": hangup(),
        "failed.wav": failed(),
    }
    for key, pair in DTMF.items():
        result["win-dtmf-%s.wav" % key] = dtmf(pair)
    return result


def encode(samples):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(
            struct.pack("<h", max(-32767, min(32767, int(round(s * AMPLITUDE * 32767)))))
            for s in samples))
    return buf.getvalue()


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(root, "share", "sounds"))
    ap.add_argument("--check", action="store_true",
                    help="compare with the files in --out instead of writing; exit 1 on a difference")
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    differ = []
    for name, samples in sorted(files().items()):
        data = encode(samples)
        path = os.path.join(args.out, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                differ.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
            print("%-22s %6.2f s" % (name, len(samples) / RATE))
    if differ:
        print("differ from the generator: " + ", ".join(differ))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
