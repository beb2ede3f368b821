#!/usr/bin/env python3
"""Writes the image files the reader tests decode, byte by byte with struct, into the folder
given as the first argument. Every picture shows the same pattern, so the tests know each pixel."""
import os
import struct
import zlib
import sys

W, H = 5, 3


def pixel(x, y):
    """Pattern pixel (red, green, blue, alpha); y = 0 is the top of the picture."""
    return ((x * 37 + y * 11) & 255, (x * 5 + y * 71 + 9) & 255, (x * x + y * 3) & 255, (x * 13 + y * 29 + 7) & 255)


def grey(x, y):
    return (x * 40 + y * 90 + 10) & 255


def rows_top_first():
    return [[pixel(x, y) for x in range(W)] for y in range(H)]


def bmp(name, bits, core=False, top_down=False):
    rows = rows_top_first()
    stored = rows if top_down else rows[::-1]
    stride = ((W * bits + 31) // 32) * 4
    data = b""
    for row in stored:
        line = b"".join(bytes((b, g, r)) if bits == 24 else bytes((b, g, r, 0x5A)) for r, g, b, a in row)
        data += line + b"\0" * (stride - len(line))
    if core:
        info = struct.pack("<IHHHH", 12, W, H, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, W, -H if top_down else H, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    write(name, head + info + data)


def bmp_rle8(name):
    """8-bit run-length BMP with a grey palette: each row is a run of 2 and a literal run of 3."""
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    data = b""
    for y in reversed(range(H)):  # bottom row first
        g = [grey(x, y) for x in range(W)]
        # Columns 0-1 both take the value of column 0 (a run), then 2-4 literally (padded to even).
        data += bytes((2, g[0], 0, 3, g[2], g[3], g[4], 0)) + b"\0\0"
    data += b"\0\1"
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 1, len(data), 0, 0, 256, 0)
    offset = 14 + len(info) + len(palette)
    write(name, b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data)


def tga(name, depth, top_left=False, rle=False):
    rows = rows_top_first()
    stored = rows if top_left else rows[::-1]
    bpp = depth // 8

    def enc(p):
        r, g, b, a = p
        if depth == 8:
            return bytes((grey_of(p),))
        if depth == 16:
            return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
        return bytes((b, g, r, a))[:bpp]

    flat = [p for row in stored for p in row]
    if rle:
        # A run packet for the first two pixels of the picture, a literal packet spanning rows for
        # the rest, with the first pixel repeated so the run is real.
        flat[1] = flat[0]
        body = bytes((0x81,)) + enc(flat[0])
        rest = flat[2:]
        while rest:
            chunk, rest = rest[:128], rest[128:]
            body += bytes((len(chunk) - 1,)) + b"".join(enc(p) for p in chunk)
    else:
        body = b"".join(enc(p) for p in flat)
    kind = (11 if depth == 8 else 10) if rle else (3 if depth == 8 else 2)
    ident = b"fixture"
    head = struct.pack("<BBBHHBHHHHBB", len(ident), 0, kind, 0, 0, 0, 0, 0, W, H, depth,
                       (0x20 if top_left else 0) | (8 if depth == 32 else 0))
    write(name, head + ident + body)


def grey_of(p):
    return (p[0] + p[1] + p[2]) // 3


def pnm(name, grey_file):
    rows = rows_top_first()
    if grey_file:
        data = bytes(grey(x, y) for y in range(H) for x in range(W))
        # The first pixel is a byte that looks like a blank.
        data = b"\n" + data[1:]
        write(name, b"P5\n# made for the tests\n# second comment\n%d %d\n255\n" % (W, H) + data)
    else:
        data = b"".join(bytes(p[:3]) for row in rows for p in row)
        write(name, b"P6\n%d %d\n255\n" % (W, H) + data)


def pam(name, with_alpha):
    """Source for ImageMagick: the pattern as a PAM file."""
    rows = rows_top_first()
    depth = 4 if with_alpha else 3
    data = b"".join(bytes(p[:depth]) for row in rows for p in row)
    tupl = "RGB_ALPHA" if with_alpha else "RGB"
    write(name, b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (W, H, depth, tupl.encode()) + data)


def pgm_source(name):
    write(name, b"P5\n%d %d\n255\n" % (W, H) + bytes(grey(x, y) for y in range(H) for x in range(W)))


def write(name, data):
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(data)


bmp("rgb24.bmp", 24)
bmp("rgb32.bmp", 32)
bmp("core24.bmp", 24, core=True)
bmp("core32.bmp", 32, core=True)
bmp("topdown24.bmp", 24, top_down=True)
bmp_rle8("rle8.bmp")
tga("bottom24.tga", 24)
tga("top32.tga", 32, top_left=True)
tga("bottom16.tga", 16)
tga("grey8.tga", 8)
tga("rle32.tga", 32, rle=True)
tga("rle24top.tga", 24, top_left=True, rle=True)
pnm("pattern.ppm", False)
pnm("comment.pgm", True)
pam("rgb.pam", False)
pam("rgba.pam", True)
pgm_source("grey.pgm")


def pam_grey_alpha(name):
    data = b"".join(bytes((grey(x, y), pixel(x, y)[3])) for y in range(H) for x in range(W))
    write(name, b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n" % (W, H) + data)


pam_grey_alpha("greyalpha.pam")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_palette_transparent(name):
    """8-bit palette PNG with a transparency chunk: palette entry i is pattern pixel i (row by row)
    with the pattern's alpha."""
    pixels = [pixel(x, y) for y in range(H) for x in range(W)]
    raw = b"".join(b"\0" + bytes(range(y * W, y * W + W)) for y in range(H))
    write(name, b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 3, 0, 0, 0)) +
          png_chunk(b"PLTE", b"".join(bytes(p[:3]) for p in pixels)) + png_chunk(b"tRNS", bytes(p[3] for p in pixels)) +
          png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


png_palette_transparent("paltrns.png")


def bmp_raw(name, bits, rows_bottom_first, palette=b"", compression=0, masks=b"", padded=True):
    """A BMP with a 40-byte header around rows already packed (bottom row first); uncompressed
    rows are padded to 4 bytes here."""
    data = b"".join(r + b"\0" * ((-len(r)) % 4) for r in rows_bottom_first) if padded else b"".join(rows_bottom_first)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, compression, len(data), 0, 0, len(palette) // 4, 0)
    offset = 14 + len(info) + len(masks) + len(palette)
    write(name, b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + masks + palette + data)


def index(x, y, n):
    return (x * 3 + y * 5) % n


def indexed_bmps():
    """1- and 4-bit palette BMPs, and a 4-bit run-length one; palette entry i is pattern pixel (i, 7)."""
    palette = lambda n: b"".join(bytes((pixel(i, 7)[2], pixel(i, 7)[1], pixel(i, 7)[0], 0)) for i in range(n))
    bottom = list(reversed(range(H)))

    def pack(y, bits):
        value, count, out = 0, 0, b""
        for x in range(W):
            value = value << bits | index(x, y, 1 << bits)
            count += bits
            if count == 8:
                out, value, count = out + bytes((value,)), 0, 0
        return out + (bytes((value << (8 - count),)) if count else b"")

    bmp_raw("pal1.bmp", 1, [pack(y, 1) for y in bottom], palette(2))
    bmp_raw("pal4.bmp", 4, [pack(y, 4) for y in bottom], palette(16))
    rle = []
    for y in bottom:
        i = [index(x, y, 16) for x in range(W)]
        # A run of two pixels alternating the two nibbles, then three pixels in absolute mode.
        rle.append(bytes((2, i[0] << 4 | i[1], 0, 3, i[2] << 4 | i[3], i[4] << 4, 0, 0)))
    rle[-1] += b"\0\1"
    bmp_raw("rle4.bmp", 4, rle, palette(16), compression=2, padded=False)


def direct_bmps():
    """16-bit 5-5-5, 16-bit 5-6-5 bit fields and 32-bit bit fields in an unusual byte order."""
    bottom = list(reversed(range(H)))
    p = lambda x, y: pixel(x, y)
    rgb555 = [b"".join(struct.pack("<H", (p(x, y)[0] >> 3) << 10 | (p(x, y)[1] >> 3) << 5 | p(x, y)[2] >> 3)
                       for x in range(W)) for y in bottom]
    bmp_raw("rgb555.bmp", 16, rgb555)
    rgb565 = [b"".join(struct.pack("<H", (p(x, y)[0] >> 3) << 11 | (p(x, y)[1] >> 2) << 5 | p(x, y)[2] >> 3)
                       for x in range(W)) for y in bottom]
    bmp_raw("bf565.bmp", 16, rgb565, compression=3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F))
    # Red in the second byte, green in the third, blue in the fourth.
    bf32 = [b"".join(bytes((0x77, p(x, y)[0], p(x, y)[1], p(x, y)[2])) for x in range(W)) for y in bottom]
    bmp_raw("bf32.bmp", 32, bf32, compression=3, masks=struct.pack("<III", 0xFF00, 0xFF0000, 0xFF000000))


indexed_bmps()
direct_bmps()

# Wider pictures, so that the readers' row conversions run their several-pixels-at-a-time steps
# and their tails (21 is not a multiple of 4 or 8).
W, H = 21, 4
bmp("wide24.bmp", 24)
bmp("wide32.bmp", 32)
bmp("widecore24.bmp", 24, core=True)
tga("wide24.tga", 24)
tga("wide32top.tga", 32, top_left=True)
tga("widerle24.tga", 24, rle=True)
pnm("wide.ppm", False)
pam("widergb.pam", False)
pam("widergba.pam", True)


def big():
    """A 1501 x 1500 picture, large enough for the readers' path that writes past the cache (an
    odd width puts the rows at every alignment): big.ppm, the same as a bottom-left 24-bit Targa
    and as a top-left 32-bit Targa whose alpha is the green channel."""
    w, h = 1501, 1500
    base = bytes(((i * 7) ^ (i // 5)) & 255 for i in range(3 * w + 1536))
    rows = [base[(y * 33) % 1536:(y * 33) % 1536 + 3 * w] for y in range(h)]  # RGB, top first
    write("big.ppm", b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows))

    def bgr(row):
        out = bytearray(len(row))
        out[0::3], out[1::3], out[2::3] = row[2::3], row[1::3], row[0::3]
        return bytes(out)

    def bgra(row):
        out = bytearray(len(row) // 3 * 4)
        out[0::4], out[1::4], out[2::4], out[3::4] = row[2::3], row[1::3], row[0::3], row[1::3]
        return bytes(out)

    head = lambda depth, descriptor: struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, depth, descriptor)
    write("big24.tga", head(24, 0) + b"".join(bgr(r) for r in reversed(rows)))
    write("big32.tga", head(32, 0x28) + b"".join(bgra(r) for r in rows))


big()
