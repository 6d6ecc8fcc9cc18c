"""The colleague's announcement: a short three-note chime, then silence.

The far end switches from this file to echoing once the chime has played (ANNOUNCEMENT_SECONDS);
the silence after it keeps the file from ending first, because baresip ends a call whose file
source runs out.
"""

import math
import struct
import wave

RATE = 8000
NOTES = [(660, 0.35), (830, 0.35), (990, 0.6)]    # Hz, seconds
ANNOUNCEMENT_SECONDS = sum(seconds for _, seconds in NOTES) + 0.3
SILENCE_SECONDS = 20


def _note(frequency, seconds):
    count = int(RATE * seconds)
    # A soft decay, so the notes sound like a chime and do not click.
    return [int(9000 * math.exp(-3.0 * i / count) * math.sin(2 * math.pi * frequency * i / RATE))
            for i in range(count)]


def write_announcement(path):
    samples = []
    for frequency, seconds in NOTES:
        samples += _note(frequency, seconds)
    samples += [0] * int(RATE * SILENCE_SECONDS)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(struct.pack("<%dh" % len(samples), *samples))
    return path
