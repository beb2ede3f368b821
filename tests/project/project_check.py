#!/usr/bin/env python3
"""Independent reader and writer of project files ("TerrainProjectFile"), used by the project tests.
Written with struct and zlib alone, on top of the other record readers of the tests.

check FILE : checks the container (name, header numbers 1 and 1, the project header's own version 0,
    CRC, a deflate stream of sync-flushed chunks left unfinished), reads every item of the body in
    order down to its last byte and prints one line per item:
      project V tile T water W scale S texindex I grid G
      layer NAME tile T scale S water W mask WxH|- textures N paint WxH|- desc TEXT
      heightmap WxH min A max B
      texture WxH colours N
      viewport I valid V pos X,Y,Z dir X,Y,Z
      points NAME WxH groups N,N,...   (one line per named list)
      edited I
      marker NAME shape S size Z colour R,G,B,A submeshes N template NAME label TEXT
      mesh NAME type T submeshes N
      insert DEPTH CLASS NAME places KIND:NAME|- at X,Y,Z label TEXT
      unpainted WxH colours N   (the texture under the main layer's painting, when kept)
write FILE key=value... : writes a project of any body version the way an older or another
    program would. Keys (defaults): version (6), tile (4000), water (10), scale (0.04),
    viewports (the count written; 3 records always follow), objects (1: one marker "Beacon").
    The body holds two layers "Main Heightmap" (tile 1000, scale 0.5, water 3) and "Snow"
    (2000, 0.25, 7), a 4 x 4 heightmap, an 8 x 4 texture, from version 2 three set viewports, from
    version 3 the point groups "Road" (one group of two points), from version 4 the edited layer
    index 1 and from version 5 the objects.
"""
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # leaves no cache beside the sources
HERE = os.path.dirname(os.path.abspath(__file__))
for folder in ("support", "foundation", "texture", "enginemesh", "enginegl", "engine"):
    sys.path.insert(0, os.path.join(HERE, "..", folder))
import container_check  # noqa: E402
import insert_record_check  # noqa: E402
import material_record_check  # noqa: E402
import mesh_record_check  # noqa: E402
import texture_layers_check  # noqa: E402

NAME = "TerrainProjectFile"
UNPAINTED_TAG = 0x44505554


class Reader(mesh_record_check.Reader, material_record_check.Reader, insert_record_check.Reader):
    """Every record reader's helpers on one byte string."""

    def text(self):
        return super().text() or "-"


def g(values):
    return ",".join("%g" % v for v in values)


# Reading.

def heightmap(r):
    r.version(0)
    element_size, element_type, width, height = r.take("ihii")
    if element_size not in (1, 2, 4) or width < 0 or height < 0:
        raise ValueError("heightmap block %d %d %dx%d" % (element_size, element_type, width, height))
    r.skip(width * height * element_size)
    _, _, low, high, _ = r.take("5i")
    return "%dx%d min %d max %d" % (max(width - 2, 0), max(height - 2, 0), low, high)


def bitmap(r, keep=None):
    """The image record's size as text and its number of colours; keep (a list), when given,
    receives (width, height, pixels), four bytes a pixel, red first."""
    r.version(0)
    _, width, height, size = r.take("4i")
    if size != width * height * 4:
        raise ValueError("image size %d for %dx%d" % (size, width, height))
    pixels = r.data[r.at:r.at + size]
    if keep is not None:
        keep.append((width, height, bytes(pixels)))
    r.skip(size)
    colours = len({pixels[i:i + 4] for i in range(0, size, 4)})
    return "%dx%d" % (width, height), colours


def layer(r, paints=None):
    """One layer record as a line; paints (a dict), when given, receives the layer's hand-paint
    bitmap as (width, height, pixels) under its name."""
    v = r.version(6)
    name = r.text()
    r.take("hh")  # combine mode, height mode
    r.text()  # mask file
    (embed,) = r.take("B")
    mask = "-"
    if embed:
        has_mask = r.take("B")[0] if v >= 5 else 1
        if has_mask:
            mask = heightmap(r).split()[0]
    r.take("B")  # mask file is raw
    textures = []
    texture_layers_check.children(r, 0, textures)
    scale, _, _, _, _, _, _, _, water, tile = r.take("fB3ffBfff")
    if v >= 1:
        r.take("hf")  # normalise mode and value
    if v >= 2:
        r.take("Bi4f")  # transparency
    if v >= 3:
        r.take("Bi")  # soft shadows
    paint = "-"
    if v >= 4:
        has_paint = r.int32()
        if has_paint not in (0, 1):
            raise ValueError("paint flag %d" % has_paint)
        if has_paint:
            kept = []
            paint = bitmap(r, kept)[0]
            if paints is not None:
                paints[name] = kept[0]
    description = r.text() if v >= 6 else "-"
    return "layer %s tile %g scale %g water %g mask %s textures %d paint %s desc %s" % (
        name, tile, scale, water, mask, len(textures), paint, description)


def saved_points(r, out, lists=None):
    """With lists given, each named list is also appended to it as (name, width, height, groups),
    a group being a list of (x, y) points."""
    r.int32()  # version, not tested by readers
    for _ in range(r.int32()):
        r.version(0)
        groups = []
        points = []
        for _ in range(r.int32()):
            r.version(0)
            count = r.int32()
            values = r.take("%df" % (2 * count))
            groups.append(str(count))
            points.append(list(zip(values[0::2], values[1::2])))
        r.version(0)
        name = r.text()
        width, height = r.take("ii")
        out.append("points %s %dx%d groups %s" % (name, width, height, ",".join(groups) or "-"))
        if lists is not None:
            lists.append((name, width, height, points))


def material_props(r):
    r.version(0)
    r.string()  # the properties' own name
    r.face()
    r.face()
    r.int32()  # blend mode
    material_record_check.texture(r)
    r.take("ii")  # no fog, no lighting


def material_list(r):
    r.version(0)
    for _ in range(r.int32()):
        r.version(0)
        r.string()
        r.string()  # second material
        material_props(r)
        r.coordinate()  # texture offset
        r.coordinate()  # texture scale
        r.take("iB")  # identity transform, in use


def object_info(r, with_template=False):
    """The label of an object's information ("-" before version 1); with with_template, the
    template's name ("-" for none) and the label."""
    v = r.version(1)
    r.text()  # file name
    template = r.text()
    label = r.text() if v >= 1 else "-"
    return (template or "-", label) if with_template else label


def mesh(r):
    """The world-object, drawable and mesh records; the name and the number of sub-meshes."""
    r.version(0)
    name = r.text()
    r.version(0)
    if r.int32():
        material_props(r)
    v = r.version(1)
    r.take("4i")  # flip front faces, use materials, show skeleton, reserved
    scratch = []
    mesh_record_check.read_skeleton(r, scratch)
    r.version(0)
    count = r.int32()
    for _ in range(count):
        mesh_record_check.read_sub_mesh(r, r.int32(), scratch)
    r.take("iB")  # uses the world's materials, materials in use
    if v >= 1:
        r.take("B")  # cull back faces
    return name, count


def world_object(r, out):
    if r.int32() != 1:
        raise ValueError("object entry of another category")
    mesh_type = r.int32()
    if mesh_type not in (1, 5, 6):
        raise ValueError("mesh type %d not read here" % mesh_type)
    name, submeshes = mesh(r)
    if mesh_type == 6:
        r.version(0)
        shape, size = r.take("if")
        r.int32()  # colour record version
        colour = r.take("4f")
        template, label = object_info(r, with_template=True)
        out.append("marker %s shape %d size %g colour %s submeshes %d template %s label %s" % (
            name, shape, size, g(colour), submeshes, template, label))
        return
    if mesh_type == 5:
        r.version(0)
        if r.take("B")[0]:
            r.text()  # linked marker's name
        object_info(r)
    out.append("mesh %s type %d submeshes %d" % (name, mesh_type, submeshes))


def insert(r, class_id, depth, out, matrices=None):
    if class_id not in (2, 12, 13):
        raise ValueError("insert class %d not read here" % class_id)
    r.version(0)
    name = r.text()
    v = r.version(1)
    r.version(0)
    local = r.matrix()
    if matrices is not None:
        matrices.append((name, struct.pack("<16f", *local)))
    r.matrix()  # inverse
    places = "-"
    if r.int32():
        kind = r.int32()
        places = "%d:%s" % (kind, r.text())
    position = r.take("3f")
    at = len(out)
    out.append(None)
    for _ in range(r.int32()):
        if r.int32() != 0:
            raise ValueError("child insert of another category")
        insert(r, r.int32(), depth + 1, out, matrices)
    if v >= 1:
        r.take("B")  # collision
    label = "-"
    if class_id in (12, 13):
        kv = r.version(1)
        r.version(0)
        for _ in range(r.int32()):
            if r.int32() != 0:
                raise ValueError("user data of an unknown type")
            r.version(0)
            r.text()
            r.version(0)
            r.text()
        r.take("BfB")  # fix to terrain, terrain offset, casts shadows
        if kv >= 1:
            label = r.text()
        if class_id == 13:
            r.version(0)
    out[at] = "insert %d %d %s places %s at %s label %s" % (depth, class_id, name, places, g(position), label)


def world(r, out, matrices=None):
    r.int32()  # version, accepted whatever it is
    material_list(r)
    material_list(r)
    for _ in range(r.int32()):
        world_object(r, out)
    for _ in range(r.int32()):
        if r.int32() != 0:
            raise ValueError("insert entry of another category")
        insert(r, r.int32(), 0, out, matrices)


def read_body(body, matrices=None, point_lists=None, unpainted=None):
    r = Reader(body)
    out = []
    v = r.version(6)
    tile, water, scale = r.take("3f")
    (texture_index,) = r.take("h")
    grid = r.int32()
    out.append("project %d tile %g water %g scale %g texindex %d grid %d" % (v, tile, water, scale, texture_index,
                                                                              grid))
    r.version(0)
    for _ in range(r.int32()):
        out.append(layer(r))
    out.append("heightmap " + heightmap(r))
    size, colours = bitmap(r)
    out.append("texture %s colours %d" % (size, colours))
    if v >= 2:
        r.version(0)
        for i in range(r.int32()):
            r.version(0)
            values = r.take("6fB")
            out.append("viewport %d valid %d pos %s dir %s" % (i, values[6], g(values[0:3]), g(values[3:6])))
    if v >= 3 and r.take("B")[0]:
        saved_points(r, out, point_lists)
    if v >= 4:
        out.append("edited %d" % r.int32())
    if v >= 5:
        r.take("h")
        if r.take("B")[0]:
            world(r, out, matrices)
    # The texture under the main layer's painting, after every record of the body's version.
    if r.left():
        tag, version = r.take("2i")
        if tag != UNPAINTED_TAG or version != 0:
            raise ValueError("unknown record %#x version %d after the body" % (tag, version))
        size, colours = bitmap(r, unpainted)
        out.append("unpainted %s colours %d" % (size, colours))
    if r.left():
        raise ValueError("%d bytes after the body" % r.left())
    return out


def object_file(path):
    """The lines world() writes for the markers and inserts of an object file ("KVObjects"
    container: its body deflated when the byte after the header says so)."""
    data = open(path, "rb").read()
    if data[0:20].split(b"\0", 1)[0] != b"KVObjects":
        raise ValueError("%s is not an object file" % path)
    body = zlib.decompressobj().decompress(data[57:]) if data[56] == 1 else data[53:]
    out = []
    world(Reader(body), out)
    return out


def check(path):
    data = open(path, "rb").read()
    inflater = zlib.decompressobj()
    body = inflater.decompress(data[57:])
    # Header numbers, CRC, the sync-flushed unfinished stream.
    container_check.check(data, NAME, body, 1)
    print("\n".join(read_body(body)))


# Writing.

def text(value):
    units = value.encode("utf-16-le") + b"\0\0"
    return struct.pack("<i", len(units) // 2) + units


def layer_record(name, tile, scale, water):
    return (struct.pack("<i", 6) + text(name) + struct.pack("<hh", 4, 0) + text("") + struct.pack("<BB", 1, 0) +
            struct.pack("<B", 1) + struct.pack("<ii", 0, 0) +
            struct.pack("<fB3ffBfff", scale, 0, 0, 1, 0, 50, 0, 0.5, water, tile) +
            struct.pack("<hf", 0, 4000) + struct.pack("<Bi4f", 0, 0, 0, 0, 0, 1) + struct.pack("<Bi", 0, 1) +
            struct.pack("<i", 0) + text(name + " layer"))


def heightmap_record():
    cells = [[(x + 1) * (y + 1) * 10 for x in range(6)] for y in range(6)]
    data = b"".join(struct.pack("<6h", *row) for row in cells)
    return struct.pack("<iihii", 0, 2, 2, 6, 6) + data + struct.pack("<5i", 0, 0, 10, 250, 0)


def texture_record():
    pixels = b"".join(struct.pack("<4B", 8 * i, 255 - 8 * i, 7, 255) for i in range(8 * 4))
    return struct.pack("<5i", 0, 0, 8, 4, len(pixels)) + pixels


def marker_record():
    skeleton = struct.pack("<iiii", 0, 0, 0, 0) + struct.pack("<ii", 0, 0) + struct.pack("<i", 0)
    mesh_part = (struct.pack("<i", 0) + text("Beacon") + struct.pack("<ii", 0, 0) + struct.pack("<5i", 1, 0, 1, 0, 0) +
                 skeleton + struct.pack("<ii", 0, 0) + struct.pack("<iBB", 0, 0, 1))
    return (mesh_part + struct.pack("<iif", 0, 1, 2.5) + struct.pack("<i4f", 0, 0, 1, 0, 1) +
            struct.pack("<i", 1) + text("") + text("") + text("beacon label"))


def world_record():
    materials = struct.pack("<ii", 0, 0)
    return (struct.pack("<i", 0) + materials + materials + struct.pack("<iii", 1, 1, 6) + marker_record() +
            struct.pack("<i", 0))


def body(version, tile, water, scale, viewports, objects):
    out = struct.pack("<i3fhi", version, tile, water, scale, 3, 256)
    out += struct.pack("<ii", 0, 2) + layer_record("Main Heightmap", 1000, 0.5, 3) + layer_record("Snow", 2000, 0.25, 7)
    out += heightmap_record() + texture_record()
    if version >= 2:
        out += struct.pack("<ii", 0, viewports)
        for i in range(3):
            out += struct.pack("<i6fB", 0, i + 1, 2 * (i + 1), 3 * (i + 1), 0, 0, -1, 1)
    if version >= 3:
        group = struct.pack("<ii4f", 0, 2, 1, 1, 3, 3)
        out += struct.pack("<Bii", 1, 0, 1) + struct.pack("<ii", 0, 1) + group + struct.pack("<i", 0) + text("Road")
        out += struct.pack("<ii", 4, 4)
    if version >= 4:
        out += struct.pack("<i", 1)
    if version >= 5:
        out += struct.pack("<hB", 0, objects)
        if objects:
            out += world_record()
    return out


def write(path, options):
    values = {"version": 6, "tile": 4000.0, "water": 10.0, "scale": 0.04, "viewports": 3, "objects": 1}
    for option in options:
        key, value = option.split("=", 1)
        values[key] = type(values[key])(value)  # an unknown key fails here
    content = body(values["version"], values["tile"], values["water"], values["scale"], values["viewports"],
                   values["objects"])
    container_check.write(path, NAME, content, 1, "sync")


def main():
    if sys.argv[1] == "check":
        check(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3:])
    else:
        raise ValueError("unknown mode " + sys.argv[1])


if __name__ == "__main__":
    main()


def _project_body(path):
    """The inflated body of a saved project file, and a reader of it at its layers' count."""
    import zlib
    data = open(path, "rb").read()
    if data[0:20].split(b"\0", 1)[0] != b"TerrainProjectFile":
        raise ValueError("%s is not a project" % path)
    body = zlib.decompressobj().decompress(data[57:])
    del data
    r = Reader(body)
    r.version(6)
    r.take("3f")
    r.take("h")
    r.int32()
    r.version(0)
    return body, r


def _heightmap_span(r):
    """With the reader just past the layers: (width, height, start, end) of the heightmap block,
    whose cells with their border lie at body[start:end] (width and height without it)."""
    r.version(0)
    size, _, width, height = r.take("ihii")
    return width - 2, height - 2, r.at, r.at + width * height * size


def layer_paints(path):
    """The hand-paint bitmaps of a saved project's layers: {name: (width, height, pixels)}."""
    _, r = _project_body(path)
    paints = {}
    for _ in range(r.int32()):
        layer(r, paints)
    return paints


def heightmap_cells(path):
    """The heightmap block of a saved project file: (width, height, cell bytes)."""
    body, r = _project_body(path)
    for _ in range(r.int32()):
        layer(r)
    width, height, start, end = _heightmap_span(r)
    return width, height, bytes(body[start:end])


def cell_spans(path):
    """The layers of a saved project file with their embedded maps, and its heightmap block, from
    one reading of its body: (body, [(name, width, height, start, end)], (width, height, start,
    end)), where body[start:end] holds a map's cells with their border (width and height without
    it; 0, 0, start, start for a layer without a map)."""
    body, r = _project_body(path)
    layers = []
    for _ in range(r.int32()):
        at = r.at
        v = r.version(6)
        name = r.text()
        r.take("hh")
        r.text()
        (embed,) = r.take("B")
        span = (0, 0, r.at, r.at)
        if embed and (v < 5 or r.take("B")[0]):
            r.version(0)
            size, _, width, height = r.take("ihii")
            span = (width - 2, height - 2, r.at, r.at + width * height * size)
        r.at = at
        layer(r)  # the whole record, checked as the project reader reads it
        layers.append((name,) + span)
    return body, layers, _heightmap_span(r)


def insert_matrices(path):
    """Every insert of a saved project file with the bytes of its local matrix, in the file's order:
    [(name, 64 bytes)]."""
    data = open(path, "rb").read()
    body = zlib.decompressobj().decompress(data[57:])
    matrices = []
    read_body(body, matrices)
    return matrices


def point_lists(path):
    """The named point lists of a saved project file: [(name, width, height, groups)], a group
    being a list of (x, y) points in the cells of the map the list was recorded on."""
    data = open(path, "rb").read()
    body = zlib.decompressobj().decompress(data[57:])
    lists = []
    read_body(body, None, lists)
    return lists
