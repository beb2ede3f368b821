#!/usr/bin/env python3
"""Independent reader and writer of texture preset files ("KorPresetTextures"), used by the preset
tests. Written with struct and zlib alone, on top of the other record readers of the tests.

check FILE : checks the container (name, header numbers 1 and 0, its own version 0, CRC), reads the
    presets list record down to its last byte and prints, per category,
      category NAME desc TEXT layers N
    followed by one line per heightmap layer as the project reader prints it, and the layer's
    texture layers, each indented by two spaces, as the texture settings reader prints them.
write FILE : writes a presets file the way another program would: two categories both named
    "Rocky" (descriptions "first" and "second"), each holding one layer ("Main Heightmap" and
    "Snow") without texture layers.
"""
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
HERE = os.path.dirname(os.path.abspath(__file__))
for folder in ("support", "foundation", "texture", "enginemesh", "enginegl", "engine", "project"):
    sys.path.insert(0, os.path.join(HERE, "..", folder))
import container_check  # noqa: E402
import project_check  # noqa: E402
import struct  # noqa: E402
import texture_layers_check  # noqa: E402
from record_reader import container_body  # noqa: E402

NAME = "KorPresetTextures"


def layer_with_textures(r, out):
    """The project reader's layer line, then the texture layer lines read again from the same bytes."""
    start = r.at
    out.append(project_check.layer(r))
    end = r.at
    # Read the texture layers a second time: they follow the layer's name, modes, mask file and mask.
    r.at = start
    v = r.version(6)
    r.text()
    r.take("hh")
    r.text()
    (embed,) = r.take("B")
    if embed and (r.take("B")[0] if v >= 5 else 1):
        project_check.heightmap(r)
    r.take("B")
    lines = []
    texture_layers_check.children(r, 0, lines)
    out.extend("  " + line for line in lines)
    r.at = end


def check(path):
    body = container_body(path, NAME)
    r = project_check.Reader(body)
    r.int32()  # the named list's version, not tested by readers
    out = []
    for _ in range(r.int32()):
        at = len(out)
        out.append(None)
        r.version(0)
        count = r.int32()
        for _ in range(count):
            layer_with_textures(r, out)
        r.version(0)
        name = r.text()
        description = r.text()
        out[at] = "category %s desc %s layers %d" % (name, description, count)
    r.version(0)
    if r.left():
        raise ValueError("%d bytes after the body" % r.left())
    print("\n".join(out))


def category(name, description, layer):
    return (struct.pack("<ii", 0, 1) + layer + struct.pack("<i", 0) + project_check.text(name) +
            project_check.text(description))


def write(path):
    body = struct.pack("<ii", 0, 2)
    body += category("Rocky", "first", project_check.layer_record("Main Heightmap", 1000, 0.5, 3))
    body += category("Rocky", "second", project_check.layer_record("Snow", 2000, 0.25, 7))
    body += struct.pack("<i", 0)
    container_check.write(path, NAME, body, 0, "sync")


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        raise ValueError("unknown mode " + sys.argv[1])
