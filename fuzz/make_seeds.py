#!/usr/bin/env python3
"""Writes small WAV files in the formats a WAV container can hold, as seeds for
sound_fuzz (the game's own sounds are the other seeds)."""
import math
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
os.makedirs(out, exist_ok=True)


def chunk(tag, body, big=False):
    size = struct.pack(">I" if big else "<I", len(body))
    return tag + size + body + (b"\0" if len(body) % 2 else b"")


def wav(name, tag, channels, rate, bits, data, extra=b"", big=False, riff=b"RIFF"):
    e = ">" if big else "<"
    align = max(1, channels * bits // 8)
    fmt = struct.pack(e + "HHIIHH", tag, channels, rate, rate * align, align, bits) + extra
    body = b"WAVE" + chunk(b"fmt ", fmt, big) + chunk(b"data", data, big)
    with open(os.path.join(out, name), "wb") as f:
        f.write(riff + struct.pack(e + "I", len(body)) + body)


tone = [int(12000 * math.sin(i / 5)) for i in range(200)]
pcm16 = struct.pack("<%dh" % len(tone), *tone)
wav("pcm8_mono.wav", 1, 1, 11025, 8, bytes((t >> 8) + 128 for t in tone))
wav("pcm16_stereo.wav", 1, 2, 44100, 16, pcm16)
wav("pcm24_mono.wav", 1, 1, 48000, 24, b"".join(struct.pack("<i", t << 8)[:3] for t in tone))
wav("pcm32_mono.wav", 1, 1, 8000, 32, struct.pack("<%di" % len(tone), *(t << 16 for t in tone)))
wav("float_mono.wav", 3, 1, 22050, 32, struct.pack("<%df" % len(tone), *(t / 32768 for t in tone)), b"\0\0")
wav("alaw_mono.wav", 6, 1, 8000, 8, bytes(range(200)), b"\0\0")
wav("ulaw_mono.wav", 7, 1, 8000, 8, bytes(range(200)), b"\0\0")
wav("one_hertz.wav", 1, 1, 1, 16, pcm16[:100])
wav("eight_channels.wav", 1, 8, 22050, 16, pcm16)
wav("rifx_big_endian.wav", 1, 1, 22050, 16, struct.pack(">%dh" % len(tone), *tone), big=True, riff=b"RIFX")
# IMA ADPCM: 256-byte blocks of 505 samples.
wav("ima_adpcm.wav", 0x11, 1, 22050, 4, bytes(512), struct.pack("<HH", 2, 505))
# WAVE_FORMAT_EXTENSIBLE carrying PCM.
guid = struct.pack("<IHH", 1, 0, 0x10) + bytes([0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
wav("extensible_stereo.wav", 0xFFFE, 2, 44100, 16, pcm16, struct.pack("<HHI", 22, 16, 3) + guid)
