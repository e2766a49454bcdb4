#!/usr/bin/env python3
"""Synthesises the weapon sounds under data/sound/weapons/.

Run it from anywhere (python3 tools/make_sounds.py) and commit what it writes.
Only the standard library is used: every sound is built here from noise,
sine partials and envelopes and written as a short 16-bit mono PCM WAV file.
A fixed seed keeps the output the same from run to run.
"""

import math
import os
import random
import struct
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "data", "sound", "weapons")
RATE = 22050


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(base, other, offset=0):
    """Adds other into base starting at sample offset, growing base as needed."""
    end = offset + len(other)
    if end > len(base):
        base.extend([0.0] * (end - len(base)))
    for i, value in enumerate(other):
        base[offset + i] += value
    return base


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def lowpass(samples, cutoff):
    """One-pole low-pass filter: darker noise for thumps and rumbles."""
    alpha = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    out = []
    level = 0.0
    for value in samples:
        level += alpha * (value - level)
        out.append(level)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [a - b for a, b in zip(samples, low)]


def decay(samples, time_constant, attack=0.002):
    """Exponential fall after a short linear attack."""
    out = []
    attack_samples = max(1, int(attack * RATE))
    for i, value in enumerate(samples):
        t = i / RATE
        gain = min(1.0, i / attack_samples) * math.exp(-t / time_constant)
        out.append(value * gain)
    return out


def tone(seconds, frequency, drop=0.0):
    """A sine whose pitch falls by drop (a share of the frequency) over its length."""
    out = []
    phase = 0.0
    count = int(seconds * RATE)
    for i in range(count):
        f = frequency * (1.0 - drop * i / count)
        phase += 2.0 * math.pi * f / RATE
        out.append(math.sin(phase))
    return out


def scaled(samples, factor):
    return [value * factor for value in samples]


def normalised(samples, peak=0.9):
    top = max(abs(value) for value in samples) or 1.0
    return [value * peak / top for value in samples]


def save(name, samples):
    samples = normalised(samples)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples)
    with wave.open(os.path.join(OUT, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def gunshot(rng, seconds, crack, body, thump):
    """A high crack of noise over a darker body of noise and a falling thump.

    crack and body are (cutoff, time constant, level); thump is
    (frequency, drop, time constant, level).
    """
    crack_cutoff, crack_tc, crack_level = crack
    body_cutoff, body_tc, body_level = body
    thump_frequency, thump_drop, thump_tc, thump_level = thump
    cracked = decay(highpass(noise(seconds, rng), crack_cutoff), crack_tc)
    bodied = decay(lowpass(noise(seconds, rng), body_cutoff), body_tc)
    thumped = decay(tone(seconds, thump_frequency, drop=thump_drop), thump_tc)
    sound = mix(scaled(cracked, crack_level), scaled(bodied, body_level))
    return mix(sound, scaled(thumped, thump_level))


def rifle_shot(rng):
    return gunshot(rng, 0.35, crack=(900.0, 0.035, 0.8), body=(700.0, 0.08, 2.5), thump=(110.0, 0.5, 0.06, 0.6))


def pistol_shot(rng):
    return gunshot(rng, 0.22, crack=(1500.0, 0.02, 0.9), body=(1200.0, 0.04, 1.8), thump=(180.0, 0.4, 0.035, 0.4))


def grenade_bounce(rng):
    # A dull knock on the ground with a short metallic ring of the shell.
    knock = decay(lowpass(noise(0.18, rng), 500.0), 0.015)
    ring = silence(0)
    for frequency, level in ((1870.0, 0.5), (2930.0, 0.3), (4410.0, 0.15)):
        ring = mix(ring, scaled(decay(tone(0.18, frequency), 0.03), level))
    return mix(scaled(knock, 3.0), ring)


def explosion(rng):
    blast = decay(lowpass(noise(1.4, rng), 380.0), 0.35, attack=0.004)
    crack = decay(highpass(noise(1.4, rng), 1200.0), 0.05)
    boom = decay(tone(1.4, 60.0, drop=0.4), 0.3)
    sound = mix(scaled(blast, 4.0), scaled(crack, 0.5))
    return mix(sound, scaled(boom, 0.7))


def reload_clicks(rng):
    # The magazine out, a pause, the magazine in and the slide.
    def click(length, cutoff, tc):
        return decay(highpass(noise(length, rng), cutoff), tc, attack=0.0005)

    sound = silence(0.55)
    mix(sound, scaled(click(0.05, 2500.0, 0.006), 0.7), int(0.02 * RATE))
    mix(sound, scaled(click(0.06, 1800.0, 0.01), 1.0), int(0.28 * RATE))
    mix(sound, scaled(click(0.08, 1200.0, 0.015), 0.9), int(0.42 * RATE))
    return sound


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(1108)
    save("m4a1_unsil-1.wav", rifle_shot(rng))
    save("p228-1.wav", pistol_shot(rng))
    save("he_bounce-1.wav", grenade_bounce(rng))
    save("explode3.wav", explosion(rng))
    save("generic_reload.wav", reload_clicks(rng))


if __name__ == "__main__":
    main()
