#!/usr/bin/env python3
"""Reads an insert record with struct alone and prints one line per insert, depth first:
depth, name, placed object (kind:name or -), position x y z, collision flag, translation of the
local matrix. Exits non-zero when the bytes do not form exactly one record."""
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import record_reader  # noqa: E402


class Reader(record_reader.Reader):
    def string(self):
        units = self.units()
        return bytes(units).decode("ascii") if all(u < 128 for u in units) else "?"

    def matrix(self):
        if self.int32() != 0:
            raise ValueError("matrix version")
        self.int32()  # reserved
        return self.take("<16f")


def read_insert(r, depth, out):
    if r.int32() != 0:
        raise ValueError("object version")
    name = r.string()
    version = r.int32()
    if r.int32() != 0:
        raise ValueError("transform version")
    local = r.matrix()
    r.matrix()
    placed = "-"
    if r.int32() != 0:
        kind = r.int32()
        placed = "%d:%s" % (kind, r.string())
    x, y, z = r.take("<3f")
    line = [depth, name, placed, x, y, z]
    children = r.int32()
    index = len(out)
    out.append(line)
    for _ in range(children):
        r.int32()  # kind
        r.int32()  # class id
        read_insert(r, depth + 1, out)
    collision = r.take("<B")[0] if version >= 1 else 1
    out[index] = line + [collision, local[12], local[13], local[14]]


def main():
    data = open(sys.argv[1], "rb").read()
    r = Reader(data)
    out = []
    read_insert(r, 0, out)
    if r.at != len(data):
        raise ValueError("bytes left over")
    for depth, name, placed, x, y, z, collision, tx, ty, tz in out:
        print("%d %s %s %g %g %g %d %g %g %g" % (depth, name, placed, x, y, z, collision, tx, ty, tz))


if __name__ == "__main__":
    main()
