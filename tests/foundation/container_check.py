#!/usr/bin/env python3
"""Independent reader and writer of the data-file container, used by the container tests.

check FILE NAME BODYHEX : reads FILE and checks its header, CRC and inflated body.
write FILE NAME BODYHEX : writes a container the way another program would (stream finished).
"""
import struct
import sys
import zlib


def check(path, name, body):
    data = open(path, "rb").read()
    field = data[0:20]
    stored = field.split(b"\0", 1)[0].decode("ascii")
    assert stored == name, (stored, name)
    version, n1, n2 = struct.unpack_from("<iII", data, 20)
    assert (version, n1) == (0, 1), (version, n1)
    (own_version,) = struct.unpack_from("<i", data, 48)
    assert own_version == 0
    (crc,) = struct.unpack_from("<I", data, 52)
    assert data[56] == 1
    inflated = zlib.decompressobj().decompress(data[57:])
    assert inflated == body, (len(inflated), len(body))
    assert crc == zlib.crc32(body), (crc, zlib.crc32(body))
    return n2


def write(path, name, body):
    header = name.encode("ascii").ljust(20, b"\0")
    header += struct.pack("<iII", 0, 1, 0) + b"\x55" * 16 + struct.pack("<i", 0)
    header += struct.pack("<IB", zlib.crc32(body), 1)
    open(path, "wb").write(header + zlib.compress(body, 9))


if __name__ == "__main__":
    mode, path, name, body = sys.argv[1], sys.argv[2], sys.argv[3], bytes.fromhex(sys.argv[4])
    if mode == "check":
        check(path, name, body)
    else:
        write(path, name, body)
