#!/usr/bin/env python3
"""Independent reader of .mes object lists: int32 object count, the object names (int32 length and
bytes), int32 insert count, then per insert: int32 object index, int32 parent index, three float
positions, three float rotations in degrees, float scale, int32 user-data count and the key and
value strings. Prints one line per item; exits 1 when the file ends early or runs on."""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("ends early at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def text(self):
        n = self.i32()
        if n < 0:
            raise ValueError("negative string length")
        return self.take(n).decode("utf-8")


def main():
    r = Reader(open(sys.argv[1], "rb").read())
    try:
        out = []
        meshes = r.i32()
        out.append("objects %d" % meshes)
        for _ in range(meshes):
            out.append("object %r" % r.text())
        inserts = r.i32()
        out.append("inserts %d" % inserts)
        for _ in range(inserts):
            mesh, parent = r.i32(), r.i32()
            pos = [r.f32() for _ in range(3)]
            rot = [r.f32() for _ in range(3)]
            scale = r.f32()
            items = r.i32()
            pairs = [(r.text(), r.text()) for _ in range(items)]
            out.append("insert object=%d parent=%d pos=%s rot=%s scale=%s data=%r" % (
                mesh, parent, ",".join("%.9g" % v for v in pos), ",".join("%.9g" % v for v in rot),
                "%.9g" % scale, pairs))
        if r.pos != len(r.data):
            raise ValueError("%d bytes after the last insert" % (len(r.data) - r.pos))
    except ValueError as e:
        print("bad file: %s" % e)
        sys.exit(1)
    print("\n".join(out))


main()
