#!/usr/bin/env python3
"""Reads an MDL5 model (3D GameStudio) as our writer lays it out, with struct alone, down to its
last byte, and prints:
  mdl vertices NV triangles NF skin WxH
  v I X Y Z N     (one line per vertex: the unpacked position on the model's axes, normal index)
  t A B C         (one line per triangle: its vertex indices as stored)
The skin's four levels of steps 1, 2, 4 and 8 each hold ceil(height / s) rows of ceil(width / s)
pixels. Exits non-zero when the bytes do not form exactly one such model."""
import os
import struct
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import record_reader  # noqa: E402


def main():
    data = open(sys.argv[1], "rb").read()
    r = record_reader.Reader(data)
    if r.take("4s")[0] != b"MDL5":
        raise ValueError("not an MDL5 model")
    if r.int32() != 0:
        raise ValueError("version field")
    scale = r.take("3f")
    offset = r.take("3f")
    r.take("i3f")  # reserved
    skins, width, height, nv, nf, frames, skin_vertices, flags, _ = r.take("9i")
    if (skins, frames, skin_vertices, flags) != (1, 1, nv, 0) or min(width, height, nv, nf) < 0:
        raise ValueError("header fields")
    if r.take("3i") != (12, width, height):
        raise ValueError("skin head")
    for step in (1, 2, 4, 8):
        r.skip(3 * (-(-width // step)) * (-(-height // step)))
    r.skip(4 * nv)  # skin vertices
    triangles = [r.take("6h") for _ in range(nf)]
    if r.int32() != 2:
        raise ValueError("frame type")
    r.take("3H2B")  # box minimum
    r.take("3H2B")  # box maximum
    r.take("16s")
    out = ["mdl vertices %d triangles %d skin %dx%d" % (nv, nf, width, height)]
    for i in range(nv):
        packed = r.take("3H2B")
        xyz = [offset[a] + packed[a] * scale[a] if scale[a] else offset[a] + packed[a] for a in range(3)]
        out.append("v %d %.6g %.6g %.6g %d" % (i, xyz[0], xyz[1], xyz[2], packed[3]))
    for t in triangles:
        if t[0:3] != t[3:6] or any(k < 0 or k >= nv for k in t[0:3]):
            raise ValueError("triangle %s" % (t,))
        out.append("t %d %d %d" % t[0:3])
    if r.left() != 0:
        raise ValueError("%d bytes left" % r.left())
    print("\n".join(out))


if __name__ == "__main__":
    main()
