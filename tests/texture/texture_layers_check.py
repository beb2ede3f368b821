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
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from record_reader import Reader, container_body  # noqa: E402


def image(r):
    version, bottom_up, width, height, size = r.take("5i")
    assert version == 0 and size == width * height * 4, (version, width, height, size)
    r.skip(size)
    return "%dx%d" % (width, height)


def g(values):
    return ",".join("%g" % v for v in values)


def ranged(r):
    on, lo, hi, curve, param = r.take("Bffhf")
    return "%d,%g,%g,%d,%g" % (on, lo, hi, curve, param)


def layer(r, depth, lines):
    (version,) = r.take("i")
    assert version == 7, version
    name, path = r.text(), r.text()
    enabled, embedded = r.take("BB")
    picture = "-"
    if embedded:
        (jpeg,) = r.take("B")
        if jpeg:
            (n,) = r.take("i")
            assert r.data[r.at:r.at + 2] == b"\xff\xd8", "not a JPEG"
            r.skip(n)
            picture = "jpeg:%d" % n
        else:
            picture = image(r)
    altitude, slope = ranged(r), ranged(r)
    autoscale, scale, weight, angle = r.take("Bfff")
    (has_unrotated,) = r.take("B")
    unrotated = image(r) if has_unrotated else "-"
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
    body = container_body(path, "KorvalenTexLayers")
    r = Reader(body)
    lines = []
    children(r, 0, lines)
    assert r.at == len(body), (r.at, len(body))
    print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
