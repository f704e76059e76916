#!/usr/bin/env python3
"""Compares two screenshots of the same frame pixel by pixel, to show that a
change to the renderer kept the look: the mean difference per channel (0-255),
the share of pixels that differ by more than a threshold in any channel, and
the largest difference. Reads the 8-bit RGB/RGBA PNGs that gyrel writes
(no interlacing), with Python's standard library only.

Usage: bench/png_diff.py [--threshold N] BEFORE.png AFTER.png [BEFORE2 AFTER2 ...]
Exit 2 for a file that is not such a PNG or pictures of different sizes."""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, header = 8, [], None
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if not header:
        raise ValueError(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def compare(before, after, threshold):
    w1, h1, c1, r1 = read_png(before)
    w2, h2, c2, r2 = read_png(after)
    if (w1, h1) != (w2, h2):
        raise ValueError(f"{before} is {w1}x{h1} but {after} is {w2}x{h2}")
    total = worst = differing = 0
    for y in range(h1):
        a, b = r1[y], r2[y]
        for x in range(w1):
            d = max(abs(a[x * c1 + k] - b[x * c2 + k]) for k in range(3))
            total += sum(abs(a[x * c1 + k] - b[x * c2 + k]) for k in range(3))
            worst = max(worst, d)
            differing += d > threshold
    pixels = w1 * h1
    return total / (3 * pixels), differing / pixels, worst


def main(argv):
    threshold = 8
    if len(argv) >= 2 and argv[0] == "--threshold":
        threshold = int(argv[1])
        argv = argv[2:]
    if not argv or len(argv) % 2 or argv[0] in ("-h", "--help"):
        print(__doc__)
        return 0 if argv and argv[0] in ("-h", "--help") else 2
    for before, after in zip(argv[::2], argv[1::2]):
        try:
            mean, share, worst = compare(before, after, threshold)
        except (OSError, ValueError, zlib.error) as e:
            print(f"png_diff: {e}", file=sys.stderr)
            return 2
        print(f"{after}: mean {mean:.3f}/255 per channel, {100 * share:.2f}% of pixels off by more than "
              f"{threshold}, largest {worst}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
