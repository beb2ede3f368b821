#!/usr/bin/env python3
"""Independent reader of texture settings files ("KorvalenTexLayers"), used by the layer tests.

texture_layers_check.py FILE : checks the container (name, header numbers, CRC of the inflated
body), reads the texture layer list record and prints one line per layer, children after their
parent with one "  " of indent per level:
name|file|enabled,embedded|picture|altitude|slope|autoscale,scale,weight,angle|unrotated|aspect|
solid,colour
where picture is "WxH" (plain image record) or "jpeg:N" (N bytes) or "-" when not embedded, each
range is on,min,max,curve,param, and numbers are %g.
"""
import struct
import sys
import zlib


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return values

    def string(self):
        (count,) = self.take("i")
        units = self.data[self.pos:self.pos + 2 * count]
        self.pos += 2 * count
        return units.decode("utf-16-le").rstrip("\0")

    def image(self):
        version, bottom_up, width, height, size = self.take("5i")
        assert version == 0 and size == width * height * 4, (version, width, height, size)
        self.pos += size
        return "%dx%d" % (width, height)


def g(values):
    return ",".join("%g" % v for v in values)


def ranged(r):
    on, lo, hi, curve, param = r.take("Bffhf")
    return "%d,%g,%g,%d,%g" % (on, lo, hi, curve, param)


def layer(r, depth, lines):
    (version,) = r.take("i")
    assert version == 7, version
    name, path = r.string(), r.string()
    enabled, embedded = r.take("BB")
    picture = "-"
    if embedded:
        (jpeg,) = r.take("B")
        if jpeg:
            (n,) = r.take("i")
            assert r.data[r.pos:r.pos + 2] == b"\xff\xd8", "not a JPEG"
            r.pos += n
            picture = "jpeg:%d" % n
        else:
            picture = r.image()
    altitude, slope = ranged(r), ranged(r)
    autoscale, scale, weight, angle = r.take("Bfff")
    (has_unrotated,) = r.take("B")
    unrotated = r.image() if has_unrotated else "-"
    aspect = ranged(r)
    r.take("BffffiBffiBB")
    (has_children,) = r.take("B")
    line_at = len(lines)
    lines.append(None)
    if has_children:
        children(r, depth + 1, lines)
    r.take("BB")
    (solid,) = r.take("B")
    colour = r.take("i")[0] if solid else 0
    lines[line_at] = "  " * depth + "|".join([
        name, path, "%d,%d" % (enabled, embedded), picture, altitude, slope,
        "%d,%s" % (autoscale, g((scale, weight, angle))), unrotated, aspect, "%d,%06x" % (solid, colour)])


def children(r, depth, lines):
    version, count = r.take("ii")
    assert version == 0
    for _ in range(count):
        layer(r, depth, lines)


def main(path):
    data = open(path, "rb").read()
    assert data[0:20].split(b"\0", 1)[0] == b"KorvalenTexLayers"
    assert struct.unpack_from("<iII", data, 20) == (0, 1, 0)
    assert struct.unpack_from("<i", data, 48)[0] == 0
    (crc,) = struct.unpack_from("<I", data, 52)
    assert data[56] == 1
    # The body is sync-flushed and never finished, so only a decompress object reads it.
    body = zlib.decompressobj().decompress(data[57:])
    assert zlib.crc32(body) == crc
    r = Reader(body)
    lines = []
    children(r, 0, lines)
    assert r.pos == len(body), (r.pos, len(body))
    print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
