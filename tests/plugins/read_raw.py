#!/usr/bin/env python3
"""Independent reader of raw heightmap exports: argv[2] is the sample type, little endian, no
header: "i8", "u8", "i16", "u16", "i32", "u32" or "f32". Prints the number of samples, then every
sample (floats in %g form)."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
code = {"i8": "b", "u8": "B", "i16": "h", "u16": "H", "i32": "i", "u32": "I", "f32": "f"}[sys.argv[2]]
size = struct.calcsize(code)
if len(data) % size:
    print("bad file: %d bytes" % len(data))
    sys.exit(1)
values = struct.unpack("<%d%s" % (len(data) // size, code), data)
print("samples %d" % len(values))
print(" ".join("%g" % v if code == "f" else str(v) for v in values))
