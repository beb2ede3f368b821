#!/usr/bin/env python3
"""Reads one procedural-tree record (the mesh record, then the tree's own fields, leaves, branches
and the tree of branch values) with struct alone, down to its last byte, and prints:
  tree NAME depth D radius R materials LEAF/BACK/BARK (an empty name as -) floats F,F,F,F,F,F,F rebuild B
  leaves N size S kind K first-colour R,G,B
  branches vertices V segments S strips K last-index I first X,Y,Z
  noise nodes N deepest D root-tip X,Y,Z
Exits non-zero when the bytes are not exactly one such record or its arrays disagree."""
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "enginegl"))
import material_record_check  # noqa: E402
import mesh_record_check  # noqa: E402


class Reader(mesh_record_check.Reader, material_record_check.Reader):
    """The mesh and material readers' helpers on one byte string."""


def g(values):
    return ",".join("%g" % v for v in values)


def mesh_part(r):
    """The world-object, drawable and mesh records; the object's name."""
    r.version(0)
    name = r.text()
    r.version(0)
    if r.int32():  # the drawable's material properties
        r.version(0)
        r.string()
        r.face()
        r.face()
        r.int32()  # blend mode
        material_record_check.texture(r)
        r.take("ii")  # no fog, no lighting
    v = r.version(1)
    r.take("4i")  # flip front faces, use materials, show skeleton, reserved
    scratch = []
    mesh_record_check.read_skeleton(r, scratch)
    r.version(0)
    for _ in range(r.int32()):
        mesh_record_check.read_sub_mesh(r, r.int32(), scratch)
    r.take("iB")  # uses the world's materials, materials in use
    if v >= 1:
        r.take("B")  # cull back faces
    return name


def noise(r, depth, stats):
    r.version(0)
    value = r.take("f")[0]
    tip = r.take("3f")
    if not 0.0 <= value <= 1.0:
        raise ValueError("branch value %g" % value)
    stats["nodes"] += 1
    stats["deepest"] = max(stats["deepest"], depth)
    if depth == 0:
        stats["tip"] = tip
    for _ in range(2):
        flag = r.take("B")[0]
        if flag not in (0, 1):
            raise ValueError("child flag %d" % flag)
        if flag:
            noise(r, depth + 1, stats)


def main():
    data = open(sys.argv[1], "rb").read()
    r = Reader(data)
    out = []
    name = mesh_part(r)
    r.version(0)
    depth, radius = r.take("if")
    materials = [r.string() for _ in range(3)]
    floats = r.take("7f")
    rebuild = r.take("B")[0]
    if rebuild not in (0, 1):
        raise ValueError("rebuild flag %d" % rebuild)
    out.append("tree %s depth %d radius %g materials %s floats %s rebuild %d" % (
        name or "-", depth, radius, "/".join(materials), g(floats), rebuild))

    r.version(0)
    size, kind, count = r.take("fii")
    corners, normals, colours, tex = (r.vertices() for _ in range(4))
    if (len(corners), len(normals), len(colours), len(tex)) != (4 * count, count, 4 * count, 4 * count):
        raise ValueError("leaf arrays do not match %d leaves" % count)
    out.append("leaves %d size %g kind %d first-colour %s" % (
        count, size, kind, g(colours[0]) if colours else "-"))

    r.version(0)
    vertices, bnormals, btex = (r.vertices() for _ in range(3))
    r.version(0)
    count = r.int32()
    indices = r.take("<%di" % count)
    segments = r.int32()
    if not len(vertices) == len(bnormals) == len(btex):
        raise ValueError("branch arrays differ in length")
    if not 1 <= segments <= 1024 or count % (2 * segments + 2):
        raise ValueError("indices are not whole strips of %d segments" % segments)
    if any(i < 0 or i >= len(vertices) for i in indices):
        raise ValueError("index past the vertices")
    out.append("branches vertices %d segments %d strips %d last-index %s first %s" % (
        len(vertices), segments, count // (2 * segments + 2), indices[-1] if indices else "-",
        g(vertices[0]) if vertices else "-"))

    stats = {"nodes": 0, "deepest": 0, "tip": ()}
    noise(r, 0, stats)
    out.append("noise nodes %d deepest %d root-tip %s" % (stats["nodes"], stats["deepest"], g(stats["tip"])))
    if r.at != len(data):
        raise ValueError("%d bytes left" % (len(data) - r.at))
    print("\n".join(out))


if __name__ == "__main__":
    main()
