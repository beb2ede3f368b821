#!/usr/bin/env python3
"""Reads a material list record with struct alone and prints one line per material: name, second
material name, front diffuse, back polygon mode and shininess, blend mode, no fog, no lighting,
texture scale, identity flag, in-use byte; then a line for its texture: version, environment,
wrap, format, s plane, disabled, size, filters, image size, alpha mode, generation, compression,
mipmaps, alpha test, reference, function. Exits non-zero unless the bytes form exactly one
record."""
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import record_reader  # noqa: E402


class Reader(record_reader.Reader):
    def string(self):
        return super().string() or "-"

    def vector4(self):
        self.version(0)
        return self.take("<4f")

    def coordinate(self):
        self.version(0)
        self.int32()  # kind
        first = self.vector4()
        self.vector4()
        return first

    def face(self):
        self.version(0)
        colours = [self.vector4() for _ in range(4)]  # ambient, diffuse, specular, emission
        mode, shininess = self.take("<ii")
        return colours[1], mode, shininess


def num(v):
    return "%g" % v


def texture(r):
    version = r.version(1)
    env, wrap, fmt = r.take("<iii")
    s_plane = r.coordinate()
    r.coordinate()
    disabled, width, height, min_filter, mag_filter = r.take("<iiiii")
    r.version(0)  # source base record
    r.version(0)  # bitmap source record
    r.version(0)  # image record
    bottom_up, image_w, image_h, size = r.take("<iiii")
    if size != image_w * image_h * 4:
        raise ValueError("image size")
    r.take("<%ds" % size)
    alpha_mode, generation, compression, mipmaps = r.take("<iiii")
    alpha_test, reference, function = r.take("<Bfi")
    return " ".join(str(x) for x in [
        version, env, wrap, fmt, ",".join(num(v) for v in s_plane), disabled, width, height, min_filter,
        mag_filter, "%dx%d" % (image_w, image_h), alpha_mode, generation, compression, mipmaps, alpha_test,
        num(reference), function])


def main():
    r = Reader(open(sys.argv[1], "rb").read())
    r.version(0)
    count = r.int32()
    for _ in range(count):
        r.version(0)
        name = r.string()
        second = r.string()
        r.version(0)
        r.string()  # the properties' own name
        diffuse, _, _ = r.face()
        _, back_mode, back_shininess = r.face()
        blend = r.int32()
        tex = texture(r)
        no_fog, no_lighting = r.take("<ii")
        r.coordinate()
        scale = r.coordinate()
        identity = r.int32()
        in_use = r.take("<B")[0]
        print(name, second, ",".join(num(v) for v in diffuse), back_mode, back_shininess, blend, no_fog, no_lighting,
              ",".join(num(v) for v in scale), identity, in_use)
        print(" ", tex)
    if r.at != len(r.data):
        raise ValueError("bytes left after the record")


if __name__ == "__main__":
    main()
