#!/usr/bin/env python3
"""Independent reader of DarkBasic matrix exports with struct alone. For a .dbm tile (int32 sx, int32
sz, float width, float depth, then (sx + 1) x (sz + 1) floats) prints "sx sz width depth" and the
heights; for a .gdb list (float depth, float width, int32 tiles across, int32 tiles down, then the
file names, each ending in a zero byte) prints its four numbers and the names. Exits 1 when a file
ends early or runs on."""
import struct
import sys

path = sys.argv[1]
data = open(path, "rb").read()
if path.endswith(".gdb"):
    depth, width, across, down = struct.unpack_from("<ffii", data)
    names = data[16:].split(b"\0")
    if names[-1] != b"":
        print("bad file: the last name has no end")
        sys.exit(1)
    print("list %r %r %d %d" % (depth, width, across, down))
    print(" ".join(n.decode() for n in names[:-1]))
else:
    sx, sz, width, depth = struct.unpack_from("<iiff", data)
    count = (sx + 1) * (sz + 1)
    if sx < 0 or sz < 0 or len(data) != 16 + 4 * count:
        print("bad file: %d bytes for %d x %d" % (len(data), sx, sz))
        sys.exit(1)
    values = struct.unpack_from("<%df" % count, data, 16)
    print("tile %d %d %r %r" % (sx, sz, width, depth))
    print(" ".join(repr(v) for v in values))
