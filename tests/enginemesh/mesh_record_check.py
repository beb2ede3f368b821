#!/usr/bin/env python3
"""Reads a skeleton record followed by a sub-mesh list record with struct alone and prints a
summary line per bone, frame, sub-mesh and group. Exits non-zero when the bytes do not form
exactly these two records."""
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import record_reader  # noqa: E402


class Reader(record_reader.Reader):
    def vertices(self):
        self.version(0)
        count = self.int32()
        return [self.take("<3f") for _ in range(count)]

    def indices(self):
        self.int32()
        count = self.int32()
        return list(self.take("<%di" % count))


def g(v):
    return "%g" % v


def read_skeleton(r, out):
    r.version(0)
    replace = r.int32()
    r.version(0)
    frames = r.int32()
    out.append("skeleton replace %d frames %d" % (replace, frames))
    for _ in range(frames):
        r.version(0)
        name = r.string()
        positions = r.vertices()
        rotations = r.vertices()
        out.append("frame %s %d %d" % (name, len(positions), len(rotations)))
    read_bones_top(r, out)
    r.version(0)


def read_bones_top(r, out):
    def walk(parent):
        lines = []
        r.version(0)
        for _ in range(r.int32()):
            children = walk("?")
            r.version(0)
            bone_id = r.int32()
            name = r.string()
            colour = r.take("<I")[0]
            position = r.take("<3f")
            r.take("<3f")
            lines.append("bone %d %s colour %08x at %s parent %s" % (
                bone_id, name, colour, " ".join(g(v) for v in position), parent))
            lines.extend(c.replace("parent ?", "parent %d" % bone_id) for c in children)
        return lines
    out.extend(walk("-"))


def read_base(r):
    r.version(0)
    name = r.string()
    vertices = r.vertices()
    normals = r.vertices()
    enabled = r.int32()
    return name, vertices, normals, enabled


def read_group(r, gtype, out):
    r.version(1)
    material = r.string()
    tag = r.int32()
    detail = r.string()
    r.version(0)
    idx = r.indices()
    kind = r.int32()
    line = "  group %d %s/%s tag %d kind %d indices %s" % (gtype, material, detail, tag, kind,
                                                         ",".join(map(str, idx)))
    if gtype == 2:
        r.version(0)
        line += " normals %s" % ",".join(map(str, r.indices()))
        line += " tex %s" % ",".join(map(str, r.indices()))
    elif gtype == 3:
        r.version(0)
        line += " texcoords %d" % len(r.vertices())
    elif gtype != 1:
        raise ValueError("group type %d" % gtype)
    out.append(line)


def read_sub_mesh(r, stype, out):
    name, vertices, normals, enabled = read_base(r)
    r.version(0)
    tex = r.vertices()
    r.version(0)
    detail = [r.take("<iff")[1:] for _ in range(r.int32())]
    r.version(0)
    colours = [r.take("<i4f")[1:] for _ in range(r.int32())]
    r.version(0)
    groups = []
    for _ in range(r.int32()):
        read_group(r, r.int32(), groups)
    kind, bound, unit = r.take("<3i")
    out.append("submesh %d %s v %d n %d t %d d %d c %d kind %d enabled %d first %s" % (
        stype, name, len(vertices), len(normals), len(tex), len(detail), len(colours), kind,
        enabled, " ".join(g(v) for v in vertices[0]) if vertices else "-"))
    out.extend(groups)
    if stype >= 2:
        r.version(0)
        r.version(0)
        frames = r.int32()
        xs = []
        for _ in range(frames):
            _, fv, _, _ = read_base(r)
            r.version(0)
            xs.append(g(fv[0][0]) if fv else "-")
        out.append("  frames %d x %s" % (frames, ",".join(xs)))
    if stype == 3:
        r.version(0)
        r.version(0)
        per_vertex = r.int32()
        n = r.int32()
        entries = [r.take("<iif")[1:] for _ in range(n)]
        out.append("  weights %d per vertex: %s" % (per_vertex, " ".join(
            "%d:%s" % (b, g(w)) for b, w in entries)))
        poses = r.int32()
        for _ in range(poses):
            read_base(r)
        out.append("  bind poses %d" % poses)


def main():
    data = open(sys.argv[1], "rb").read()
    r = Reader(data)
    out = []
    read_skeleton(r, out)
    r.version(0)
    for _ in range(r.int32()):
        stype = r.int32()
        if stype not in (1, 2, 3):
            raise ValueError("sub-mesh type %d" % stype)
        read_sub_mesh(r, stype, out)
    if r.at != len(data):
        raise ValueError("%d bytes left" % (len(data) - r.at))
    print("\n".join(out))


if __name__ == "__main__":
    main()
