# Placing objects in windowed editing on a 1025 x 1025 map with hills: a 512 window entered at the
# map's origin and narrowed to 128, which keeps its middle, so that it lies at cells 192..320 both
# ways; Add Insert of a marker far outside the window with "^" pressed; the window's cells selected
# (Edit > Select All) and Add Multiple Inserts from the "Object Inserts" branch. The saved project,
# read back by the tests' own reader: the added insert stands on the ground where its fields put it,
# and every scattered insert stands on the ground inside the selection, at the window's place on
# the map. Before the scatter, "^" for a child of an insert scaled 0.01 whose origin stands 5000
# metres up: the ground lies far beyond the child's Y field's range, so "^" says the Y it needs and
# the field's range and leaves the fields as typed (the child is then cancelled).
import os
import re
import sys
import zlib

import journey
import reopen_objects
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of project and object records)

SIDE = 1025
WINDOW = (192, 320)  # the window's first and past-last cell, both ways
ADDED = (3400.0, 600.0)  # Add Insert's X and Z, far outside the window
PARENT = (2000.0, 5000.0, 2000.0)  # the scaled parent's place, high over the map


def choose_window_size(s, key):
    """The size box above the overview, opened and given the first letter of a size."""
    known = set(s.windows())
    s.click_control(s.main_window, "WindowSize")
    popup = s.wait_popup(known)
    s.wait_still(s.geometry(popup))
    s.key(key, "Return")
    s.wait_closed(popup)
    s.wait_idle()


def wait_message(s, since, text):
    """The message box that says text, described after the mark since, once it is the active window;
    its id and the text of the control that says it."""
    def said():
        for r in reversed(s.descriptions()[since:]):
            if r["window"] != str(s.main_window):
                found = [c["text"] for c in r["controls"] if text in (c["text"] or "")]
                if found:
                    return r["window"], found[0]
        return None
    window, whole = journey.wait_until("a message saying \"%s\"" % text, said)
    s.wait_window_active(window, since)
    return window, whole


def add_insert(s, items, row, menu, name, fields):
    """Add Insert from the menu of the tree's row: the marker as its object, named name, the named
    fields typed; the dialog and the mark taken before it opened."""
    since = s.mark()
    s.tree_menu(row, menu, "Add Insert")
    dialog, _ = s.wait_dialog("Insert Object")
    s.key("Tab", "Down")  # Object: the marker
    s.key("shift+Tab", "ctrl+a")  # back to the name, which the choice filled in
    s.type(name)
    for field, value in fields:
        if field == "Scale":
            journey.click_tab(s, dialog, "Dimensions")
        s.type_into(dialog, field, "%g" % value, since)
    return dialog, since


def refused_out_of_range(s):
    """A parent scaled 0.01 high over the map, and a child's "^": refused with the Y it needs and the
    field's range, the fields as typed; the child cancelled."""
    items = reopen_objects.tree_now(s, "the added insert in the tree",
                                    lambda its: any(c == "Insert of beacon" for c, _, _ in its))
    dialog, since = add_insert(s, items, "Object Inserts", "tree/Object Inserts", "Parent",
                               (("XEdit", PARENT[0]), ("YEdit", PARENT[1]), ("ZEdit", PARENT[2]), ("Scale", 0.01)))
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.tree_click(0)
    s.wait_idle()
    s.key("End")
    s.wait_idle()
    items = reopen_objects.tree_now(s, "Parent in the tree", lambda its: any(c == "Parent" and r for c, _, r in its))
    dialog, since = add_insert(s, items, "Parent", "tree/Insert", "Child", (("XEdit", 0), ("YEdit", 0), ("ZEdit", 0)))
    s.click_control(dialog, "XPThemeSpeedButton1", since)  # "^"
    message, said = wait_message(s, since, "To stand on the ground the insert needs Y = ")
    needed = re.search(r"Y = (\S+), outside the field's range -10000 to 10000", said)
    check(needed and float(needed.group(1)) < -10000, "\"^\" refused saying: %s" % said)
    s.key("Return")
    s.wait_closed(message)
    s.wait_window_active(dialog, since)
    controls = s.description(dialog)["controls"]  # once every input so far has been handled

    def shown(name):
        """The text of the line edit inside the number field of that name."""
        at = next(i for i, c in enumerate(controls) if c["name"] == name)
        return next((c["text"] for c in controls if c.get("parent") == at and c["class"] == "QLineEdit"), None)
    typed = [shown(f) for f in ("XEdit", "YEdit", "ZEdit")]
    check(all(t is not None and float(t) == 0 for t in typed),
          "after the refusal the fields show %s, not 0, 0, 0" % typed)
    print("\"^\" under the scaled parent refused: %s" % said)
    s.click_control(dialog, "CancelButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()


def saved_inserts(project):
    """(name, x, y, z) of every insert of a saved project, read by the tests' reader."""
    with open(project, "rb") as f:
        lines = project_check.read_body(zlib.decompressobj().decompress(f.read()[57:]))
    out = []
    for line in lines:
        found = re.match(r"insert \d+ \d+ (.*) places \S+ at (\S+) label ", line)
        if found:
            out.append((found.group(1),) + tuple(float(v) for v in found.group(2).split(",")))
    return out


def main(s):
    s.start()
    s.new_project(SIDE)
    journey.auto_terrain(s)
    s.add_marker("beacon")

    # Windowed editing: 512 x 512 at the origin, then 128 x 128 about the same middle.
    choose_window_size(s, "5")
    s.click_control(s.main_window, "WindowMode")
    s.wait_idle()
    choose_window_size(s, "1")

    # The overview leaves the project tree room for five rows: End brings its last, "Object
    # Inserts", into view, and the tree is described anew to find it.
    s.tree_click(0)  # the tree takes the keys
    s.wait_idle()
    s.key("End")
    s.wait_idle()
    items = reopen_objects.tree_now(s, "Object Inserts in the tree", lambda its: True)
    since = s.mark()
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Insert")
    dialog, _ = s.wait_dialog("Insert Object")
    s.key("Tab", "Down")  # Object: the marker
    s.type_into(dialog, "XEdit", "%g" % ADDED[0], since)
    s.type_into(dialog, "ZEdit", "%g" % ADDED[1], since)
    s.click_control(dialog, "XPThemeSpeedButton1", since)  # "^": the ground's height into Y
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()

    refused_out_of_range(s)

    s.menu("Edit", "Select All")
    s.wait_idle()
    items = reopen_objects.tree_now(s, "the added insert in the tree",
                                    lambda its: any(c == "Insert of beacon" for c, _, _ in its))
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Multiple Inserts")
    dialog, _ = s.wait_dialog("Multiple Object Placement")
    s.key("Tab", "Down", "Return")  # the object list's first entry, the marker; OK
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()

    project = s.save_as("placed")
    with open(project, "rb") as f:
        header = project_check.read_body(zlib.decompressobj().decompress(f.read()[57:]))[0].split()
    tile, scale = float(header[header.index("tile") + 1]), float(header[header.index("scale") + 1])
    # The main layer's whole map: embedded in its layer record, else the heightmap block.
    body, layers, block = project_check.cell_spans(project)
    width, height, start, end = layers[0][1:] if layers and layers[0][1] == SIDE else block
    check((width, height) == (SIDE, SIDE), "the saved main map is %d x %d, not %d x %d" % (width, height, SIDE, SIDE))
    cells = (width, height, bytes(body[start:end]))
    del body
    cell = tile / SIDE

    def ground(x, z):
        return reopen_objects.ground(cells, scale, tile, x, z)

    inserts = saved_inserts(project)
    check([i[0] for i in inserts if i[0] in ("Parent", "Child")] == ["Parent"],
          "the saved project holds, of the scaled parent and its cancelled child, %s"
          % [i[0] for i in inserts if i[0] in ("Parent", "Child")])
    inserts = [i for i in inserts if i[0] != "Parent"]
    added = [i for i in inserts if not i[0].startswith("Insert") or i[0].startswith("Insert of")]
    scattered = [i for i in inserts if i not in added]
    check(len(added) == 1, "the saved project holds %d inserts added by Add Insert: %s" % (len(added), added[:3]))
    name, x, y, z = added[0]
    check(abs(x - ADDED[0]) < 0.01 and abs(z - ADDED[1]) < 0.01, "%s stands at %g, %g, not where its fields said %s"
          % (name, x, z, ADDED))
    check(abs(y - ground(x, z)) < 0.05, "%s, added outside the window with \"^\", stands at height %g over ground %g"
          % (name, y, ground(x, z)))

    lo, hi = WINDOW[0] * cell, WINDOW[1] * cell
    side = hi - lo
    expected = int(side // 40) ** 2  # the dialog's 40-metre spacing, no jitter
    check(len(scattered) >= expected // 2, "%d inserts scattered over a selection of %g x %g metres" %
          (len(scattered), side, side))
    outside = [p for p in scattered if not (lo <= p[1] < hi and lo <= p[3] < hi)]
    check(not outside, "%d of %d scattered inserts stand outside the selection (x and z %g..%g), e.g. %s" %
          (len(outside), len(scattered), lo, hi, outside[:3]))
    off = [(p, ground(p[1], p[3])) for p in scattered if abs(p[2] - ground(p[1], p[3])) > 0.05]
    check(not off, "%d scattered inserts do not stand on the ground, e.g. %s" % (len(off), off[:3]))
    heights = [ground(p[1], p[3]) for p in scattered]
    print("added at %g, %g on ground %g; %d scattered over %g..%g, ground %g..%g" %
          (x, z, y, len(scattered), lo, hi, min(heights), max(heights)))
    s.close_program(answer="n")


journey.run(main)
