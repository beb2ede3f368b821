#!/usr/bin/env python3
"""Independent reader of uncompressed true-colour Targa files, used by the alpha map tests.

tga_pixels.py FILE X,Y ... : prints "W H DEPTH" and then, per point, "R G B A" (A 255 for 24-bit
files), with row 0 at the top whichever origin the file declares.
"""
import struct
import sys


def main(path, points):
    data = open(path, "rb").read()
    id_length, colour_map, kind = struct.unpack_from("<BBB", data, 0)
    assert colour_map == 0 and kind == 2, (colour_map, kind)
    width, height, depth, descriptor = struct.unpack_from("<HHBB", data, 12)
    assert depth in (24, 32), depth
    step = depth // 8
    start = 18 + id_length
    assert len(data) >= start + width * height * step, "pixels cut short"
    top_first = descriptor & 0x20
    print(width, height, depth)
    for point in points:
        x, y = (int(v) for v in point.split(","))
        row = y if top_first else height - 1 - y
        at = start + (row * width + x) * step
        b, g, r = data[at:at + 3]
        a = data[at + 3] if step == 4 else 255
        print(r, g, b, a)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
