# "Total mesh width" is the exported mesh's width. On the long map (File New of 300 x 129 cells over
# the default 4000 metres, hills from Auto Terrain), Export Mesh... with 1000 typed gives a ground
# 1000 wide, as assimp reads the DirectX and the 3DS file back, whole and cut into 2 x 2 tiles. The
# field opens at the ground's width as the editor draws it (299 cells of 4000 / 300), and the mesh
# exported with that stands 1:1 on the editor's coordinates: its vertices where "Height At" of Add
# Insert puts the ground (inserts placed with "^", read from the object file they are exported to).
import glob
import os
import re
import subprocess

import journey
import reopen_objects
from journey import check

WIDTH, DEPTH, TILE = 300, 129, 4000.0
CELL = TILE / WIDTH
GROUND = (WIDTH - 1) * CELL


def tool(*args):
    r = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    check(r.returncode == 0, "%s failed: %s" % (" ".join(args), r.stdout.decode(errors="replace")[-2000:]))
    return r.stdout.decode(errors="replace")


def bounds(paths):
    """The smallest and largest point of the mesh files together, as assimp reads them."""
    low, high = [float("inf")] * 3, [float("-inf")] * 3
    for path in paths:
        info = tool("assimp", "info", path)
        for which, into, pick in (("Minimum", low, min), ("Maximum", high, max)):
            m = re.search(r"%s point\s*\(\s*([-\d.e+]+)\s+([-\d.e+]+)\s+([-\d.e+]+)\s*\)" % which, info)
            check(m, "assimp gives no %s point for %s: %s" % (which.lower(), path, info[-1500:]))
            for k, v in enumerate(m.groups()):
                into[k] = pick(into[k], float(v))
    return low, high


def vertices(path):
    """Every vertex of a mesh file, as assimp writes it out into a Wavefront file."""
    obj = path + ".obj"
    tool("assimp", "export", path, obj)
    out = []
    with open(obj) as f:
        for line in f:
            if line.startswith("v "):
                out.append(tuple(float(v) for v in line.split()[1:4]))
    return out


def fill(s, dialog, since, name, text):
    s.type_into(dialog, name, text, since)


def field_text(record, name):
    """The text of a number field (the line edit inside the control of that name) in a window's
    description, or None."""
    controls = record["controls"]
    at = next((i for i, c in enumerate(controls) if c["name"] == name), None)
    if at is None:
        return None
    return next((c["text"] for c in controls if c["parent"] == at and c["text"]), None)


def export_mesh(s, name, mesh_type, width=None, tiles=1):
    """File > Export > Export Mesh... into the work folder under name, of the mesh type's index,
    with the width typed when one is given; returns what the width field opened at."""
    since = s.mark()
    s.menu("File", "Export", "Export Mesh...")
    dialog, _ = s.wait_dialog("Mesh Exporter")
    record = journey.wait_until("the Mesh Exporter's description", lambda: s.description(dialog, since))
    opened = field_text(record, "TotalMeshWidth")
    fill(s, dialog, since, "Name", name)
    fill(s, dialog, since, "Directory", s.work)
    for field in ("NumberInX", "NumberInY"):
        fill(s, dialog, since, field, str(tiles))
        s.key("Tab")
    if width is not None:
        fill(s, dialog, since, "TotalMeshWidth", str(width))
        s.key("Tab")
    known = set(s.windows())
    s.click_control(dialog, "MeshTypeCombo", since)
    popup = s.wait_popup(known)
    s.wait_still(s.geometry(popup))
    s.key("Home", *(["Down"] * mesh_type), "Return")
    s.wait_closed(popup)
    s.click_control(dialog, "OKBtn", since)
    box, _ = s.wait_dialog("Korvalen3d")  # "Export completed."
    s.key("Return")
    s.wait_closed(box)
    if not s.active_name():
        s.activate(s.main_window)
    s.wait_main_active()
    return opened


def insert_on_ground(s, x, z):
    """Add Insert of the marker, X and Z typed, "^" putting Height At into Y, OK."""
    since = s.mark()
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Insert")
    dialog, _ = s.wait_dialog("Insert Object")
    s.key("Tab", "Down")  # Object: the marker
    fill(s, dialog, since, "XEdit", "%.4f" % x)
    fill(s, dialog, since, "ZEdit", "%.4f" % z)
    s.key("Tab")
    s.click_control(dialog, "XPThemeSpeedButton1", since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()


def main(s):
    s.start()
    s.new_project(WIDTH, DEPTH)
    journey.auto_terrain(s)

    for mesh_type, ext in ((0, ".x"), (2, ".3ds")):
        for tiles in (1, 2):
            name = "wide_%s_%s" % (ext[1:], "whole" if tiles == 1 else "tiled")
            export_mesh(s, name, mesh_type, width=1000, tiles=tiles)
            files = sorted(glob.glob(os.path.join(s.work, name + "*" + ext)))
            # A 3DS file holds too few faces for the whole map: the dialog cuts it into tiles itself.
            check(len(files) >= tiles * tiles, "the export %s wrote %s" % (name, files))
            low, high = bounds(files)
            print("%s: Total mesh width 1000 gives a mesh %g wide" % (name, high[0] - low[0]))
            check(abs(high[0] - low[0] - 1000) < 0.05, "%s is %g wide, not 1000 (%s .. %s)" %
                  (name, high[0] - low[0], low, high))

    opened = export_mesh(s, "plain", 0)
    print("Total mesh width opens at %s" % opened)
    check(opened is not None and abs(float(opened) - GROUND) < 0.01,
          "Total mesh width opens at %s, not the drawn ground's %g" % (opened, GROUND))
    plain = glob.glob(os.path.join(s.work, "plain*.x"))
    check(len(plain) == 1, "the default export wrote %s" % plain)
    low, high = bounds(plain)
    check(abs(high[0] - low[0] - GROUND) < 0.05, "the default export is %g wide, not %g" % (high[0] - low[0], GROUND))
    # The exporter samples the ground at its own spacing: three vertices of its middle row, which
    # stands at the same z whichever way the file and the reader count rows, are probed.
    depth = (DEPTH - 1) * CELL
    points = vertices(plain[0])
    middle = sorted(p for p in points if abs(abs(p[2]) - depth / 2) < 0.01)
    check(len(middle) > 8, "plain.x has no middle row at z %g (%d vertices, z %g..%g)" % (
        depth / 2, len(points), min(p[2] for p in points), max(p[2] for p in points)))
    probes = [middle[len(middle) // 8], middle[len(middle) // 2], middle[len(middle) * 7 // 8]]
    s.add_marker("post")
    for x, _, _ in probes:
        insert_on_ground(s, x, depth / 2)
    placed = reopen_objects.inserts_in(reopen_objects.export_objects(s, "posts"))
    check(len(placed) == len(probes), "posts.kof holds the inserts %s" % placed)
    for x, y, z in placed:
        found = [p for p in probes if abs(p[0] - x) < 0.01 and abs(abs(p[2]) - z) < 0.01]
        check(found, "an insert stands at x %g, z %g, where no probed vertex %s is" % (x, z, probes))
        print("x %g z %g: Height At %g, the mesh %g" % (x, z, y, found[0][1]))
        check(abs(found[0][1] - y) <= 0.01 + 1e-5 * abs(y),
              "at x %g, z %g the mesh stands at %g, Height At gives %g" % (x, z, found[0][1], y))
    heights = [y for _, y, _ in placed]
    check(max(heights) - min(heights) > 1, "Auto Terrain left the ground flat: %s" % heights)
    s.close_program(answer="n")


journey.run(main)
