"""Writes WAV fixtures into the folder given as the first argument and prints
one line per file: "NAME ok OFFSET LENGTH CHANNELS BITS RATE" with the data
chunk's payload as a reader must find it, or "NAME fail MESSAGE" with the
start of the message a reader must throw."""

import os
import struct
import sys
import wave

folder = sys.argv[1]
lines = []


def chunk(ident, payload, size=None, pad=True):
    data = ident + struct.pack("<I", len(payload) if size is None else size) + payload
    if pad and len(payload) % 2:
        data += b"\0"
    return data


def fmt(tag=1, channels=1, rate=8000, bits=8, extra=b""):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra)


def riff(*chunks, form=b"WAVE", magic=b"RIFF"):
    body = form + b"".join(chunks)
    return magic + struct.pack("<I", len(body)) + body


def put(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def ok(name, data, payload, channels, bits, rate):
    put(name, data)
    offset = data.find(payload) if payload else 0
    lines.append(f"{name} ok {offset} {len(payload)} {channels} {bits} {rate}")


def fail(name, data, message):
    put(name, data)
    lines.append(f"{name} fail {message}")


samples = bytes((i * 7 + 3) % 256 for i in range(400))

# Python's own writer: the canonical 44-byte header.
path = os.path.join(folder, "canonical.wav")
with wave.open(path, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(samples)
lines.append(f"canonical.wav ok 44 {len(samples)} 2 16 22050")

ok("list_odd.wav", riff(fmt(), chunk(b"LIST", b"INFOx"), chunk(b"data", samples[:99])),
   samples[:99], 1, 8, 8000)
ok("fmt_odd.wav", riff(fmt(channels=2, bits=16, rate=44100, extra=b"\x07"), chunk(b"data", samples)),
   samples, 2, 16, 44100)
ok("fmt_large.wav", riff(fmt(rate=11025, extra=bytes(range(200))), chunk(b"data", samples[:50])),
   samples[:50], 1, 8, 11025)
ok("data_unknown_size.wav", riff(fmt(), chunk(b"data", samples[:300], size=0xFFFFFFFF)),
   samples[:300], 1, 8, 8000)
ok("data_past_end.wav", riff(fmt(), chunk(b"data", samples[:100], size=1000)),
   samples[:100], 1, 8, 8000)
ok("no_data.wav", riff(fmt()), b"", 1, 8, 8000)
ok("huge_chunk.wav", riff(fmt(), chunk(b"junk", samples[:20], size=0x80000000), chunk(b"data", samples)),
   b"", 1, 8, 8000)
ok("huge_odd_chunk.wav", riff(fmt(), chunk(b"junk", b"", size=0xFFFFFFFF, pad=False)), b"", 1, 8, 8000)
ok("data_then_more.wav", riff(fmt(), chunk(b"data", samples[:10]), chunk(b"data", samples[10:30])),
   samples[:10], 1, 8, 8000)

fail("data_first.wav", riff(chunk(b"data", samples[:10]), fmt()),
     "Missing fmt chunk before data chunk in wav file {file}")
fail("float.wav", riff(fmt(tag=3, bits=32), chunk(b"data", samples[:8])),
     "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3 in {file}")
fail("extensible.wav", riff(fmt(tag=0xFFFE, extra=bytes(24)), chunk(b"data", samples[:8])),
     "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0xfffe in {file}")
fail("rifx.wav", riff(fmt(), chunk(b"data", samples[:8]), magic=b"RIFX"),
     "Only RIFF/WAVE sounds are currently supported: {file}")
fail("avi.wav", riff(fmt(), form=b"AVI "), "Only RIFF/WAVE sounds are currently supported: {file}")
# An MP3 file (ID3 tag, then a frame header) given a .wav name.
fail("mp3.wav", b"ID3\x03\x00\x00\x00\x00\x00\x00" + b"\xff\xfb\x90\x64" + bytes(64),
     "Only RIFF/WAVE sounds are currently supported: {file}")
fail("short_header.wav", b"RIFF\0", "Failed to read 12 bytes from")
fail("fmt_short.wav", riff(chunk(b"fmt ", bytes(10)), chunk(b"data", samples[:8])), "Invalid fmt chunk of 10 bytes")
fail("fmt_truncated.wav", riff(fmt())[:28], "Failed to read 16 bytes from")
fail("chunk_header_cut.wav", riff(fmt()) + b"dat", "Failed to read 8 bytes from")
fail("empty.wav", b"", "Failed to read 12 bytes from")

print("\n".join(lines))
