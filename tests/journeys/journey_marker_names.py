# Two markers never share a name. Beacon, made 60 big, placed by the insert Tower and saved into an
# object file; then a marker Flag. Marker Properties refuses the name "Flag" for Beacon with a
# message naming it and stays open; Beacon is renamed Zed instead. The object file imported brings a
# Beacon (of the Add Marker dialog's size) and a Tower of its own; Ctrl+Z gives the rename back, under a free name since the
# imported marker holds "Beacon" now. Saved, and saved again after a reopen: every name once, and
# each insert on its own marker (Tower on the 60-big one), read from the files by the tests' reader.
import os
import sys
import zlib

import journey
import reopen_objects
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402

IMPORTED = 5.0  # the size Add Marker gives, which the object file keeps


def saved_objects(path):
    """[(marker name, size)] and [(insert name, name of the marker it places)] of a project file."""
    data = open(path, "rb").read()
    out = project_check.read_body(zlib.decompressobj().decompress(data[57:]))
    markers, inserts = [], []
    for line in out:
        if line.startswith("marker "):
            words = line.split()
            markers.append((words[1], float(words[words.index("size") + 1])))
        elif line.startswith("insert "):
            head, places = line.split(" places ", 1)
            inserts.append((head.split(" ", 3)[3], places.split(" at ")[0].split(":", 1)[1]))
    return markers, inserts


def check_saved(path, how):
    markers, inserts = saved_objects(path)
    print("%s: markers %s, inserts %s" % (how, markers, inserts))
    names = [name for name, _ in markers]
    check(len(markers) == 3 and len(set(names)) == 3, "%s, the markers are %s" % (how, markers))
    check(len(inserts) == 2 and len(set(name for name, _ in inserts)) == 2, "%s, the inserts are %s" % (how, inserts))
    size = dict(markers)
    placed = dict(inserts)
    check(size.get(placed.get("Tower")) == 60, "%s, Tower stands on %s, not on the 60-big marker of %s" %
          (how, placed.get("Tower"), markers))
    other = [marker for name, marker in inserts if name != "Tower"]
    check(other and size.get(other[0]) == IMPORTED and other[0] != placed.get("Tower"),
          "%s, the imported insert stands on %s, not on the imported marker of %s" % (how, other, markers))


def properties(s, items, marker, fields):
    """Marker Properties of the tree's marker, the fields typed in order; returns the dialog and
    the mark taken before it opened."""
    since = s.mark()
    s.tree_menu(marker, "tree/Marker", "Properties...")
    dialog, _ = s.wait_dialog("Marker Properties")
    type_into(s, dialog, since, fields)
    return dialog, since


def type_into(s, dialog, since, fields):
    for name, text in fields:
        s.type_into(dialog, name, text, since)


def texts(s, window):
    r = s.description(window)
    return [c["text"] for c in r["controls"] if c["text"]] if r else []


def main(s):
    s.start()
    items, kof = reopen_objects.beacon_with_tower(s)

    s.add_marker("Flag")
    items = reopen_objects.tree_now(s, "Flag in the tree", lambda its: any(c == "Flag" for c, _, _ in its))
    dialog, since = properties(s, items, "Beacon", [("Size", "60")])
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()

    # Flag's name is refused, with a message that names it; the dialog stays.
    dialog, since = properties(s, items, "Beacon", [("NameEdit", "Flag")])
    s.click_control(dialog, "OkButton", since)
    message, title = s.wait_dialog("(?!Marker Properties$).*")
    said = journey.wait_until("the message's description", lambda: [t for t in texts(s, message) if '"Flag"' in t])
    print("The name Flag for Beacon: \"%s\" says %s" % (title, said))
    s.key("Return")
    s.wait_closed(message)
    check(dialog in s.windows(), "Marker Properties closed after the refused name")
    s.activate(dialog)
    s.wait_active("Marker Properties")
    type_into(s, dialog, since, [("NameEdit", "Zed")])
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    reopen_objects.tree_now(s, "Zed in the tree", lambda its: [c for c, _, _ in its].count("Zed") == 1 and
                            "Beacon" not in [c for c, _, _ in its])

    # The file's Beacon takes the free name; Ctrl+Z gives Zed its old name back, made free.
    s.menu("File", "Objects", "Import Objects...")
    s.file_dialog(kof)
    s.wait_main_active()
    reopen_objects.tree_now(s, "the imported Beacon", lambda its: [c for c, _, _ in its].count("Beacon") == 1)
    s.key("ctrl+z")
    items = reopen_objects.tree_now(s, "Zed renamed back", lambda its: "Zed" not in [c for c, _, _ in its])
    captions = [c for c, d, _ in items if d == 3 or c.startswith("Tower")]
    check(len(captions) == len(set(captions)), "after Ctrl+Z the tree lists %s" % captions)

    path = s.save_as("names")
    check_saved(path, "saved")
    s.close_program()

    s.start(path)
    s.wait_active("names.* - " + journey.MAIN_TITLE)
    journey.wait_tree(s, 0, "the reopened objects", lambda its: sum(
        1 for c, _, _ in its if c.startswith(("Beacon", "Flag", "Tower"))) == 5)
    check_saved(s.save_as("reopened"), "reopened and saved again")
    s.close_program(answer="n")


journey.run(main)
