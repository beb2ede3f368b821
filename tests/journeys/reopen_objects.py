# The steps the journeys of reopened objects share (journey_reopen_objects, journey_open_objects):
# a project of a marker "Beacon", an insert "Tower" with a child "Keep" and a group "Camp" saved
# as objects.kpj, and the checks made once it is opened again: the tree lists every object by name
# under its branch (and nothing of the project before), the marker's Properties open on "Beacon",
# and the marker dragged from the tree onto the 3D view places an insert of it.
import os
import re
import sys
import zlib

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402

# The saved objects as the tree shows them: (caption, depth) in order, collapsed items included.
SAVED = [("Project", 0), ("Height maps", 1), ("Main Heightmap", 2), ("Objects", 1), ("Markers", 2),
         ("Beacon", 3), ("Object Inserts", 1), ("Tower", 2), ("Keep", 3), ("Camp", 2)]


def objects_branches(items):
    """The items from "Objects" on, without the layers' texture layers (depth 3 under a layer)."""
    at = next(i for i, (c, d, _) in enumerate(items) if c == "Objects" and d == 1)
    return [("Project", 0), ("Height maps", 1), ("Main Heightmap", 2)] + [(c, d) for c, d, _ in items[at:]]


def add_insert(s, items, row, menu, name):
    """Add Insert from the menu of the tree's row captioned row: the marker as its object, named name."""
    since = journey.described(s)
    s.tree_menu(row, menu, "Add Insert")
    dialog, _ = s.wait_dialog("Insert Object")
    s.key("Tab", "Down")  # Object: the marker
    s.key("shift+Tab", "ctrl+a")  # back to the name, which the choice filled in
    s.type(name)
    s.key("Return")
    s.wait_closed(dialog)
    return journey.wait_tree(s, since, "the insert %s in the tree" % name,
                             lambda its: any(c == name for c, _, _ in its))


def check_reopened(s, how, since):
    """The tree lists the saved objects, Marker Properties opens on Beacon, and Beacon dragged onto
    the 3D view places "Insert of Beacon"."""
    journey.wait_tree(s, since, "the saved objects in the tree (%s)" % how, lambda its: objects_branches(its) == SAVED)
    s.tree_menu("Beacon", "tree/Marker", "Properties...")
    dialog, _ = s.wait_dialog("Marker Properties")
    record = journey.wait_until("the Marker Properties' description", lambda: (
        journey.window_records(s, dialog) or [None])[-1])
    name = journey.control_text(record, "NameEdit")
    check(name == "Beacon", "%s, Marker Properties of the tree's Beacon shows the name %r" % (how, name))
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()

    since = journey.described(s)
    view = journey.view3d_rect(s)
    bx, by = journey.tree_caption_point(s, "Beacon")
    s.drag([(bx, by), (view[0] + view[2] // 2, view[1] + view[3] // 2)])
    dialog, _ = s.wait_dialog("Insert Object")
    s.key("Return")
    s.wait_closed(dialog)
    journey.wait_tree(s, since, "the dropped marker's insert in the tree (%s)" % how,
                      lambda its: objects_branches(its) == SAVED + [("Insert of Beacon", 2)])


def save_objects(s):
    """Makes and saves objects.kpj in a started program; returns its path."""
    journey.wait_tree(s, 0, "the project tree")
    s.add_marker("Beacon")
    items = journey.wait_tree(s, 0, "Beacon in the tree", lambda its: any(c == "Beacon" for c, _, _ in its))
    items = add_insert(s, items, "Object Inserts", "tree/Object Inserts", "Tower")
    items = add_insert(s, items, "Tower", "tree/Insert", "Keep")
    since = journey.described(s)
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Group")
    dialog, _ = s.wait_dialog("Add Group")
    s.key("ctrl+a")
    s.type("Camp")
    s.key("Return")
    s.wait_closed(dialog)
    journey.wait_tree(s, since, "the group in the tree", lambda its: any(c == "Camp" for c, _, _ in its))
    path = s.save_as("objects")
    data = open(path, "rb").read()
    saved = [line.split(" places")[0] for line in project_check.read_body(zlib.decompressobj().decompress(data[57:]))
             if line.startswith(("insert", "marker"))]
    check(len(saved) == 4 and saved[0].startswith("marker Beacon ") and saved[1].startswith("insert 0 ") and
          saved[1].endswith(" Tower") and saved[2].startswith("insert 1 ") and saved[2].endswith(" Keep") and
          saved[3].startswith("insert 0 ") and saved[3].endswith(" Camp"), "objects.kpj holds %s" % saved)
    return path


def tree_now(s, what, predicate):
    """The tree's items in the main window's latest description (the program describes the window
    again whenever the tree's rows change), once predicate accepts them."""
    return journey.wait_tree(s, 0, what, predicate)


def export_objects(s, name):
    """File > Objects > Export Objects... into the work folder under name; returns the file's path
    once it is written whole."""
    s.menu("File", "Objects", "Export Objects...")
    s.file_dialog(os.path.join(s.work, name))
    path = os.path.join(s.work, name + ".kof")
    journey.wait_until(path, lambda: os.path.exists(path) and not any(
        ".~" in entry for entry in os.listdir(s.work)))
    return path


def beacon_with_tower(s):
    """A marker Beacon placed by an insert Tower in a started program, saved into beacon.kof;
    returns the tree's items and the object file's path."""
    journey.wait_tree(s, 0, "the project tree")
    s.add_marker("Beacon")
    items = journey.wait_tree(s, 0, "Beacon in the tree", lambda its: any(c == "Beacon" for c, _, _ in its))
    items = add_insert(s, items, "Object Inserts", "tree/Object Inserts", "Tower")
    return items, export_objects(s, "beacon")


def inserts_in(path):
    """(x, y, z) of every insert of an object file ("KVObjects" container), read by the tests'
    reader."""
    data = open(path, "rb").read()
    check(data[0:20].split(b"\0", 1)[0] == b"KVObjects", "%s is not an object file" % path)
    body = zlib.decompressobj().decompress(data[57:]) if data[56] == 1 else data[53:]
    out = []
    project_check.world(project_check.Reader(body), out)
    return [tuple(float(v) for v in re.search(r" at (\S+) label ", line).group(1).split(","))
            for line in out if line.startswith("insert")]


def ground(cells, scale, tile, x, z):
    """The terrain's height under (x, z) as the program draws it: square cells of tile / width,
    cell (i, j) standing at (i, j) x the cell size, bilinear between them (held at the last
    sample), times the height scale."""
    width, height, data = cells
    stored = width + 2  # the block keeps a one-cell border

    def h(i, j):
        i = min(max(i, 0), width - 1)
        j = min(max(j, 0), height - 1)
        at = 2 * ((j + 1) * stored + i + 1)
        return int.from_bytes(data[at:at + 2], "little", signed=True)
    cell = tile / width
    fx = min(x / cell, width - 1)
    fz = min(z / cell, height - 1)
    ix, iz = int(fx), int(fz)
    tx, tz = fx - ix, fz - iz
    return ((1 - tz) * ((1 - tx) * h(ix, iz) + tx * h(ix + 1, iz)) +
            tz * ((1 - tx) * h(ix, iz + 1) + tx * h(ix + 1, iz + 1))) * scale
