#!/usr/bin/env python3
"""Writes NTX textures and their Huffman blocks, for test fixtures and fuzz seeds.

Commands:
  ntx_encode.py block IN OUT
      IN holds little-endian 16-bit symbols (an odd last byte is padded with
      0); OUT receives the Huffman block that decodes to them.
  ntx_encode.py ntx OUT --width W --height H --format F [--pixels FILE]
                [--palette FILE --palette-count N] [--compress]
                [--version V] [--flags BITS] [--words W]
      Writes an NTX file. --pixels holds the rows, top row first (P8 indices
      with a palette); --palette the palette entries in format F. --compress
      stores the body as one Huffman block; --words overrides the stored word
      count. Nothing is validated, so broken files can be made on purpose.
OUT may be "-" for standard output.

Block layout (little-endian): record count N (1 byte); N records {code length
(1 byte), symbol count (2 bytes)}; the symbols (2 bytes each) by increasing
code length, by value within a length; a signed 32-bit bit count; the codes,
most significant bit first, bit i of the stream in bit i % 8 of byte i // 8.
Codes are canonical: ordered by (length, symbol), each the previous plus one,
shifted left when the length grows. One distinct symbol is a length-0 record
whose symbol has the one-bit code 0.
"""

import argparse
import heapq
import struct
import sys

MAX_CODE_LENGTH = 31
MAX_COUNT = 0xFFFF  # symbols of one length that one record can carry


def huffman_lengths(freqs):
    """Code length of each symbol of freqs ({symbol: count}) from a Huffman tree."""
    if len(freqs) == 1:
        return {next(iter(freqs)): 0}
    symbols = sorted(freqs)
    # Nodes 0 .. n-1 are the leaves; each merge appends a parent. Ties go to
    # the older node, so the result is deterministic.
    heap = [(freqs[s], i) for i, s in enumerate(symbols)]
    heapq.heapify(heap)
    parent = [0] * len(symbols)
    while len(heap) > 1:
        fa, a = heapq.heappop(heap)
        fb, b = heapq.heappop(heap)
        node = len(parent)
        parent[a] = parent[b] = node
        parent.append(0)
        heapq.heappush(heap, (fa + fb, node))
    # Parents come after their children: depths from the root down.
    depth = [0] * len(parent)
    for node in range(len(parent) - 2, -1, -1):
        depth[node] = depth[parent[node]] + 1
    return {s: depth[i] for i, s in enumerate(symbols)}


def code_lengths(freqs):
    """Huffman lengths of at most 31 bits whose per-length counts fit a record."""
    freqs = dict(freqs)
    while True:
        lengths = huffman_lengths(freqs)
        if max(lengths.values()) <= MAX_CODE_LENGTH:
            break
        # Too deep: flatten the counts and build again.
        freqs = {s: f // 2 + 1 for s, f in freqs.items()}
    per_length = {}
    for length in lengths.values():
        per_length[length] = per_length.get(length, 0) + 1
    if per_length.get(16, 0) > MAX_COUNT:
        # All 65536 symbols at 16 bits: move one up to 15 bits and two down to
        # 17, which keeps the code complete and every count below 65536.
        by_value = sorted(lengths)
        lengths[by_value[0]] = 15
        lengths[by_value[-1]] = 17
        lengths[by_value[-2]] = 17
    return lengths


def canonical_codes(lengths):
    """{symbol: (code, length)} in canonical order of (length, symbol)."""
    codes = {}
    code = -1
    previous = 0
    for symbol, length in sorted(lengths.items(), key=lambda item: (item[1], item[0])):
        code = (code + 1) << (length - previous)
        previous = length
        codes[symbol] = (code, max(length, 1))
    return codes


def encode_block(symbols):
    """The Huffman block of a sequence of 16-bit symbols."""
    freqs = {}
    for s in symbols:
        if not 0 <= s <= 0xFFFF:
            raise ValueError("symbol %r is not 16 bits" % s)
        freqs[s] = freqs.get(s, 0) + 1
    lengths = code_lengths(freqs) if freqs else {}
    by_length = {}
    for symbol, length in sorted(lengths.items()):
        by_length.setdefault(length, []).append(symbol)

    out = bytearray([len(by_length)])
    for length in sorted(by_length):
        out += struct.pack("<BH", length, len(by_length[length]))
    for length in sorted(by_length):
        for symbol in by_length[length]:
            out += struct.pack("<H", symbol)

    # Each code bit-reversed, so that its first bit lands in the lowest position.
    reversed_codes = {}
    for symbol, (code, length) in canonical_codes(lengths).items():
        reversed_codes[symbol] = (int(format(code, "0%db" % length)[::-1], 2), length)
    bits = bytearray()
    acc = 0
    filled = 0
    total = 0
    for s in symbols:
        code, length = reversed_codes[s]
        acc |= code << filled
        filled += length
        total += length
        while filled >= 8:
            bits.append(acc & 0xFF)
            acc >>= 8
            filled -= 8
    if filled:
        bits.append(acc)
    if total > 0x7FFFFFFF:
        raise ValueError("more than 2^31 - 1 code bits")
    out += struct.pack("<i", total)
    out += bits
    return bytes(out)


def words_of(data):
    """Little-endian 16-bit words of data, an odd last byte padded with 0."""
    if len(data) % 2:
        data = data + b"\0"
    return list(struct.unpack("<%dH" % (len(data) // 2), data))


def ntx_file(width, height, surface_format, pixels=b"", palette=b"", palette_count=0,
             compress=False, version=259, flags=0, words=None):
    """The bytes of an NTX file: 14-byte header, then the body (palette, rows)."""
    body = bytes(palette) + bytes(pixels)
    if compress:
        flags |= 2
    header = struct.pack("<HHHHHB3x", version, width, height, surface_format,
                         palette_count, flags)
    if not compress:
        return header + body
    symbols = words_of(body)
    count = len(symbols) if words is None else words
    return header + struct.pack("<I", count) + encode_block(symbols)


def read_input(path):
    if path == "-":
        return sys.stdin.buffer.read()
    with open(path, "rb") as f:
        return f.read()


def write_output(path, data):
    if path == "-":
        sys.stdout.buffer.write(data)
        return
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    parser = argparse.ArgumentParser(description="NTX texture and Huffman block writer")
    commands = parser.add_subparsers(dest="command", required=True)
    block = commands.add_parser("block", help="Huffman block of 16-bit symbols")
    block.add_argument("input")
    block.add_argument("output")
    ntx = commands.add_parser("ntx", help="NTX texture file")
    ntx.add_argument("output")
    ntx.add_argument("--width", type=int, required=True)
    ntx.add_argument("--height", type=int, required=True)
    ntx.add_argument("--format", type=int, required=True)
    ntx.add_argument("--pixels")
    ntx.add_argument("--palette")
    ntx.add_argument("--palette-count", type=int, default=0)
    ntx.add_argument("--compress", action="store_true")
    ntx.add_argument("--version", type=int, default=259)
    ntx.add_argument("--flags", type=int, default=0)
    ntx.add_argument("--words", type=int)
    args = parser.parse_args(argv)

    if args.command == "block":
        write_output(args.output, encode_block(words_of(read_input(args.input))))
        return 0
    pixels = read_input(args.pixels) if args.pixels else b""
    palette = read_input(args.palette) if args.palette else b""
    write_output(args.output, ntx_file(args.width, args.height, args.format, pixels, palette,
                                       args.palette_count, args.compress, args.version,
                                       args.flags, args.words))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
