# A map longer than it is deep has one depth in every exported file: File New of 300 x 129 cells
# over the default tile size of 4000 metres has square cells of 4000 / 300, and Export Mesh... of
# each mesh type (DirectX, BlitzBasic, 3DS, MDL5, and a DirectX mesh cut into 2 x 2 tiles), the
# DarkBasic matrix and the Terragen file all give that ground: the meshes as assimp reads them (their
# samples where the editor draws them, the first at 0 and the last 299 x 128 cells away), the
# matrix and the Terragen scale from their bytes (Python's struct). A square map gives the bytes
# recorded below (SHA-256: run with LW_RECORD_SQUARE=<file> to write them anew); of them only the
# meshes changed when their samples moved to where the editor draws them.
import glob
import hashlib
import json
import os
import re
import struct
import subprocess

import journey
from journey import check

WIDTH, DEPTH, TILE = 300, 129, 4000.0
CELL = TILE / WIDTH
SQUARE = 257
MESH_TYPES = ["DirectX Mesh", "BlitzBasic Mesh", "3DS Mesh", "MDL5 Mesh"]
EXTENSIONS = [".x", ".b3d", ".3ds", ".mdl"]

# SHA-256 of every file the exports below write for a flat 257 x 257 map.
SQUARE_DIGESTS = {
    "sq0.bmp": "09ff4f77290b45ab2b5ff95c0a981405070edda5a4456592df46decfdd813a9b",
    "sq0.x": "8edda62c5c8301a09bb71fbb5696f1540920c570f9cb85d23936752a7f2b5963",
    "sq1.b3d": "035fddbd01fefa3b757d9354668d43aa586258c732a75cef0420315839ebe195",
    "sq1.bmp": "09ff4f77290b45ab2b5ff95c0a981405070edda5a4456592df46decfdd813a9b",
    "sq2.3ds": "5b077b6ee23a9d553fb318422d4d12afc1900b6882fdc12946677a6964ab6c24",
    "sq2.bmp": "09ff4f77290b45ab2b5ff95c0a981405070edda5a4456592df46decfdd813a9b",
    "sq3.mdl": "bb1e81eaf8837d861cf79acfb38870b02400b2a02acb0fbcfd51bb715cdbcaff",
    "sqdb.gdb": "a33046513c05e19267d3cca2a0eccf3c835b15e0bd9acaaa37a314436ac31673",
    "sqdb_0_0.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_0_0.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_0_1.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_0_1.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_0_2.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_0_2.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_0_3.bmp": "0e22a03c2e976faf18f71b63dfd5d6262f03054a0a07732dec9af442a54bbf2e",
    "sqdb_0_3.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_1_0.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_1_0.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_1_1.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_1_1.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_1_2.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_1_2.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_1_3.bmp": "0e22a03c2e976faf18f71b63dfd5d6262f03054a0a07732dec9af442a54bbf2e",
    "sqdb_1_3.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_2_0.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_2_0.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_2_1.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_2_1.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_2_2.bmp": "89717545cbbb46e38b786042512500e6620b73826fd9e051ab534f1995548b6a",
    "sqdb_2_2.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_2_3.bmp": "0e22a03c2e976faf18f71b63dfd5d6262f03054a0a07732dec9af442a54bbf2e",
    "sqdb_2_3.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_3_0.bmp": "f27dd2c97b9b296733cb5780920b280247777173d853294f79e6ab82a87fd44c",
    "sqdb_3_0.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_3_1.bmp": "f27dd2c97b9b296733cb5780920b280247777173d853294f79e6ab82a87fd44c",
    "sqdb_3_1.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_3_2.bmp": "f27dd2c97b9b296733cb5780920b280247777173d853294f79e6ab82a87fd44c",
    "sqdb_3_2.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqdb_3_3.bmp": "b89e9de248f12203722353d918a14594b7a56aa92600ec384d5eb58d6b8e5561",
    "sqdb_3_3.dbm": "f526a615528bd7a33b4801ee856f9082a58cb6d71537bb33b728f3674ed6d432",
    "sqter.ter": "885a585fd5b8b2f3a4611cc6f501d2e0685c46fc332da6dbf26525bab4737001",
    "sqtiled1.bmp": "e26529644cbf9d2e274485423ae3be291630f6acade3afb4bf3c58244b847766",
    "sqtiled1.x": "9a6dbf109760314c36c64e4849ad8495bf352793d7850f5f65f82c80c74c0cf8",
    "sqtiled2.bmp": "e26529644cbf9d2e274485423ae3be291630f6acade3afb4bf3c58244b847766",
    "sqtiled2.x": "678c434a6698fd69ec12fb68d41b7a5825f5ccb5e620c2eeb6a7df21d8072030",
    "sqtiled3.bmp": "e26529644cbf9d2e274485423ae3be291630f6acade3afb4bf3c58244b847766",
    "sqtiled3.x": "63bc09bf469040c2fd065500ae6b1c588752b5a83cf4650f56883db545d5c359",
    "sqtiled4.bmp": "e26529644cbf9d2e274485423ae3be291630f6acade3afb4bf3c58244b847766",
    "sqtiled4.x": "f40fc299648bd1aa1229126259a5e6b02cd2213226e701e5a1ebd38ee538ce91",
}


def tool(*args):
    r = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    check(r.returncode == 0, "%s failed: %s" % (" ".join(args), r.stdout.decode(errors="replace")[-2000:]))
    return r.stdout.decode(errors="replace")


def answer_message(s):
    box, _ = s.wait_dialog("Korvalen3d")
    s.key("Return")
    s.wait_closed(box)
    # The exporter's window has gone with the message: the main window is taken up again, as a
    # person clicks on it, when the window manager left no window active.
    if not s.active_name():
        s.activate(s.main_window)
    s.wait_main_active()


def export_mesh(s, name, mesh_type, tiles=1):
    """File > Export > Export Mesh... into the work folder under name, of the mesh type's index,
    tiles x tiles tiles, the other fields as the dialog offers them. Fields are typed into once the
    program has the keys in them, and clicks go where the settled window has its controls."""
    s.menu("File", "Export", "Export Mesh...")
    dialog, _ = s.wait_dialog("Mesh Exporter")
    for field, text in (("Name", name), ("Directory", s.work)):
        s.type_into(dialog, field, text)
    if tiles != 1:
        for field in ("NumberInX", "NumberInY"):
            s.type_into(dialog, field, tiles)
            s.key("Tab")
    known = set(s.windows())
    s.click_control(dialog, "MeshTypeCombo")
    popup = s.wait_popup(known)
    s.wait_still(s.geometry(popup))
    s.key("Home", *(["Down"] * mesh_type), "Return")
    s.wait_closed(popup)
    s.click_control(dialog, "OKBtn")
    answer_message(s)  # "Export completed."


def export_darkbasic(s, prefix):
    s.menu("File", "Export", "Save As DarkBasic Matrix...")
    dialog, _ = s.wait_dialog("Export as Dark Basic Matrix")
    s.key("ctrl+a")
    s.type(s.work)
    s.key("Tab", "Tab", "ctrl+a")
    s.type(prefix)
    s.key("Return")
    s.wait_closed(dialog)
    answer_message(s)  # "Export Complete"


def export_terragen(s, name):
    s.menu("File", "Export", "Export Terragen .ter file...")
    s.file_dialog(os.path.join(s.work, name))
    path = os.path.join(s.work, name + ".ter")
    journey.wait_until(path, lambda: os.path.exists(path) and os.path.getsize(path) > 0)
    s.wait_main_active()
    return path


def export_all(s, tag):
    """Every exporter of the journey, each file named after tag."""
    for i, ext in enumerate(EXTENSIONS):
        export_mesh(s, "%s%d" % (tag, i), i)
    export_mesh(s, "%stiled" % tag, 0, tiles=2)
    export_darkbasic(s, "%sdb" % tag)
    export_terragen(s, "%ster" % tag)


def bounds(path):
    """assimp's minimum and maximum point of a mesh file."""
    info = tool("assimp", "info", path)
    found = {}
    for which in ("Minimum", "Maximum"):
        m = re.search(r"%s point\s*\(\s*([-\d.e+]+)\s+([-\d.e+]+)\s+([-\d.e+]+)\s*\)" % which, info)
        check(m, "assimp gives no %s point for %s: %s" % (which.lower(), path, info[-1500:]))
        found[which] = tuple(float(v) for v in m.groups())
    return found["Minimum"], found["Maximum"]


def check_ground(name, low, high):
    """The mesh covers the ground from the first sample to the last as the editor draws it:
    299 x 128 cells along x and z (either sign)."""
    width, depth = high[0] - low[0], high[2] - low[2]
    check(abs(width - (WIDTH - 1) * CELL) <= 0.05 and abs(depth - (DEPTH - 1) * CELL) <= 0.05,
          "%s covers %g x %g (minimum %s, maximum %s), not %g x %g" %
          (name, width, depth, low, high, (WIDTH - 1) * CELL, (DEPTH - 1) * CELL))


def terragen_scale(path):
    data = open(path, "rb").read()
    at = data.find(b"SCAL")
    check(at > 0, "%s has no SCAL chunk" % path)
    return struct.unpack_from("<3f", data, at + 4)


def main(s):
    s.start()

    # A square map: every file as before.
    s.new_project(SQUARE)
    export_all(s, "sq")
    digests = {}
    for path in sorted(glob.glob(os.path.join(s.work, "sq*"))):
        with open(path, "rb") as f:
            digests[os.path.basename(path)] = hashlib.sha256(f.read()).hexdigest()
    record = os.environ.get("LW_RECORD_SQUARE")
    if record:
        with open(record, "w") as f:
            json.dump(digests, f, indent=1, sort_keys=True)
    else:
        check(sorted(digests) == sorted(SQUARE_DIGESTS),
              "the square map's exports made %s, not %s" % (sorted(digests), sorted(SQUARE_DIGESTS)))
        changed = [n for n in digests if digests[n] != SQUARE_DIGESTS[n]]
        check(not changed, "the square map's exports changed: %s" % changed)

    # The long map, in a fresh start (the exports left the project modified).
    s.close_program(answer="n")
    s.start()
    s.new_project(WIDTH, DEPTH)
    export_all(s, "long")
    for i, ext in enumerate(EXTENSIONS):
        files = sorted(glob.glob(os.path.join(s.work, "long%d*%s" % (i, ext))))
        check(files, "Export Mesh... as %s wrote no %s file" % (MESH_TYPES[i], ext))
        boxes = [bounds(p) for p in files]
        low = tuple(min(b[0][k] for b in boxes) for k in range(3))
        high = tuple(max(b[1][k] for b in boxes) for k in range(3))
        check_ground(MESH_TYPES[i], low, high)
    tiles = sorted(glob.glob(os.path.join(s.work, "longtiled*.x")))
    check(len(tiles) == 4, "the 2 x 2 export wrote %s" % tiles)
    boxes = [bounds(p) for p in tiles]
    check_ground("the 2 x 2 tiles", tuple(min(b[0][k] for b in boxes) for k in range(3)),
                 tuple(max(b[1][k] for b in boxes) for k in range(3)))

    # DarkBasic: the list's terrain depth, and each tile's depth as its share of the rows.
    with open(os.path.join(s.work, "longdb.gdb"), "rb") as f:
        depth, width, rows, columns = struct.unpack("<2f2i", f.read(16))
    check(abs(depth - DEPTH * CELL) < 0.01 and width == TILE,
          "the DarkBasic list gives the terrain %g x %g, not %g x %g" % (width, depth, TILE, DEPTH * CELL))
    for path in sorted(glob.glob(os.path.join(s.work, "longdb_0_*.dbm"))):
        with open(path, "rb") as f:
            sx, sz, tile_width, tile_depth = struct.unpack("<2i2f", f.read(16))
        expected = float(int((sz + 1) / DEPTH * int(DEPTH * CELL)))
        check(abs(tile_depth - (sz + 1) / DEPTH * int(DEPTH * CELL)) < 0.01,
              "%s: a tile of %d rows is %g deep, not %g" % (os.path.basename(path), sz + 1, tile_depth, expected))

    # Terragen: the rows are as far apart as the columns.
    sx, sy, sz = terragen_scale(os.path.join(s.work, "longter.ter"))
    check(abs(sx - CELL) < 0.01 and abs(sy - CELL) < 0.01,
          "the Terragen scale is x %g, y %g, not %g both ways" % (sx, sy, CELL))
    print("long map: every mesh %g x %g; Terragen scale %g, %g" % ((WIDTH - 1) * CELL, (DEPTH - 1) * CELL, sx, sy))
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
