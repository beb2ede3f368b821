#!/usr/bin/env python3
"""Independent reader of raw heightmap exports: argv[2] is the sample type ("u8" or "u16", little
endian, no header). Prints the number of samples, then every sample."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
code = {"u8": "B", "u16": "H"}[sys.argv[2]]
size = struct.calcsize(code)
if len(data) % size:
    print("bad file: %d bytes" % len(data))
    sys.exit(1)
values = struct.unpack("<%d%s" % (len(data) // size, code), data)
print("samples %d" % len(values))
print(" ".join(str(v) for v in values))
