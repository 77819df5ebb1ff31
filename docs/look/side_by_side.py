#!/usr/bin/env python3
"""Puts two screenshots side by side in one PNG (before on the left, after on the right), with
a strip of the table colour between them; or cuts a piece out of one (--crop X Y W H), scaled
up (--zoom N) to look at edges. Plain Python: the game's PNGs are 8-bit RGB or RGBA.

    side_by_side.py BEFORE.png AFTER.png OUT.png
    side_by_side.py IN.png OUT.png --crop X Y W H [--zoom N]
"""
import struct
import sys
import zlib

GAP = 12
GAP_COLOUR = (16, 60, 40)


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"{path}: only 8-bit RGB or RGBA, not interlaced")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else b"".join(bytes(line[i:i + 3]) for i in range(0, stride, 4)))
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main(argv):
    if "--crop" in argv:
        i = argv.index("--crop")
        x, y, w, h = (int(v) for v in argv[i + 1:i + 5])
        zoom = int(argv[argv.index("--zoom") + 1]) if "--zoom" in argv else 1
        _, _, rows = read_png(argv[0])
        out = []
        for r in rows[y:y + h]:
            piece = r[x * 3:(x + w) * 3]
            line = b"".join(piece[j:j + 3] * zoom for j in range(0, len(piece), 3))
            out.extend([line] * zoom)
        write_png(argv[1], w * zoom, h * zoom, out)
        return
    if len(argv) != 3:
        sys.exit(__doc__)
    wa, ha, a = read_png(argv[0])
    wb, hb, b = read_png(argv[1])
    h = max(ha, hb)
    gap = bytes(GAP_COLOUR) * GAP
    blank_a, blank_b = bytes(GAP_COLOUR) * wa, bytes(GAP_COLOUR) * wb
    rows = [(a[y] if y < ha else blank_a) + gap + (b[y] if y < hb else blank_b) for y in range(h)]
    write_png(argv[2], wa + GAP + wb, h, rows)


if __name__ == "__main__":
    main(sys.argv[1:])
