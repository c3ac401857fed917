"""Reference model of the software mixer, in plain Python integers.

Arguments: BITS OUTPUT_CHANNELS PIECES VOICE...
  PIECES is a comma-separated list of piece lengths in bytes;
  each VOICE is TRACK_VOLUME,VOLUME,CLIP_CHANNELS,LOOP,HEX_BYTES.
Prints one line of hex per piece: what the mixer must write."""

import struct
import sys

GAIN_LIMIT = 1 << 30


class Voice:
    def __init__(self, text):
        track, volume, channels, loop, data = text.split(",")
        self.track = float(track)
        self.volume = float(volume)
        self.channels = int(channels)
        self.loop = loop == "1"
        self.data = bytes.fromhex(data)
        self.position = 0
        self.stopped = False

    def gain(self, unity):
        g = self.track * self.volume * unity
        return int(min(g, GAIN_LIMIT)) if g > 0 else 0

    def clip_read(self, n):
        got = self.data[self.position:self.position + n]
        self.position += len(got)
        return got

    def read(self, length):
        out = b""
        rewound = False
        while True:
            got = self.clip_read(length - len(out))
            out += got
            if got:
                rewound = False
            elif self.loop and not rewound:
                self.position = 0
                rewound = True
            else:
                self.stopped = True
                break
            if not (self.loop and len(out) < length):
                break
        return out


def mix16(voices, out_channels, length):
    sums = [0] * (length // 2)
    for v in voices:
        if v.stopped:
            continue
        g = v.gain(4096)
        spread = out_channels == 2 and v.channels == 1
        got = v.read(length // 2 if spread else length)
        n = len(got) // 2
        if g <= 0:
            continue
        for k, (s,) in enumerate(struct.iter_unpack("<h", got[:2 * n])):
            x = (g * s) >> 12
            if spread:
                sums[2 * k] += x
                sums[2 * k + 1] += x
            else:
                sums[k] += x
    return b"".join(struct.pack("<h", max(-32768, min(32767, s))) for s in sums)


def mix8(voices, length):
    sums = [0] * length
    for v in voices:
        if v.stopped:
            continue
        g = v.gain(256)
        got = v.read(length)
        if g <= 0:
            continue
        for k, u in enumerate(got):
            sums[k] += (g * (u - 128)) >> 8
    return bytes(max(0, min(255, s + 128)) for s in sums)


bits = int(sys.argv[1])
out_channels = int(sys.argv[2])
pieces = [int(p) for p in sys.argv[3].split(",")]
voices = [Voice(t) for t in sys.argv[4:]]
for length in pieces:
    voices = [v for v in voices if not v.stopped]
    piece = mix16(voices, out_channels, length) if bits == 16 else mix8(voices, length)
    print(piece.hex())
