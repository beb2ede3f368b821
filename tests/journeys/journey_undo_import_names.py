# A marker and its insert removed, the objects they were exported with imported again, both
# removals undone with Ctrl+Z, the project saved and reopened: what came back took free names, so
# no two objects or inserts share one, and each insert stands on its own marker in the file (read
# by the tests' reader) and in the reopened project's tree.
import os
import sys
import zlib

import journey
import reopen_objects
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def saved_objects(path):
    """The markers' names and (insert name, object placed) of a project file."""
    data = open(path, "rb").read()
    out = project_check.read_body(zlib.decompressobj().decompress(data[57:]))
    markers = [line.split()[1] for line in out if line.startswith("marker ")]
    inserts = []
    for line in out:
        if line.startswith("insert "):
            head, places = line.split(" places ", 1)
            inserts.append((head.split(" ", 3)[3], places.split(" at ")[0]))
    return markers, inserts


def main(s):
    journey.watch_windows(s)
    s.start()
    items, kof = reopen_objects.beacon_with_tower(s)

    # The insert goes, then its marker (which nothing uses any more).
    s.tree_menu("Tower", "tree/Insert", "Remove")
    items = reopen_objects.tree_now(s, "the tree without Tower", lambda its: all(c != "Tower" for c, _, _ in its))
    s.tree_menu("Beacon", "tree/Marker", "Remove")
    reopen_objects.tree_now(s, "the tree without Beacon", lambda its: all(c != "Beacon" for c, _, _ in its))

    # The file brings a Beacon and a Tower of its own, under the names now free.
    s.menu("File", "Objects", "Import Objects...")
    s.file_dialog(kof)
    s.wait_main_active()
    reopen_objects.tree_now(s, "the imported Beacon and Tower", lambda its: (
        [c for c, _, _ in its].count("Beacon") == 1 and [c for c, _, _ in its].count("Tower") == 1))

    # Both removals undone: the marker and the insert come back under free names.
    s.key("ctrl+z")
    reopen_objects.tree_now(s, "the marker back", lambda its: sum(1 for c, d, _ in its if c.startswith("Beacon") and d == 3) == 2)
    s.key("ctrl+z")
    items = reopen_objects.tree_now(s, "the insert back", lambda its: sum(
        1 for c, d, _ in its if c.startswith("Tower") and d == 2) == 2)
    captions = [c for c, _, _ in items]
    check(len(set(c for c in captions if c.startswith(("Beacon", "Tower")))) == 4,
          "after Ctrl+Z the tree lists %s" % captions)

    path = s.save_as("undone")
    markers, inserts = saved_objects(path)
    check(len(markers) == 2 and len(set(markers)) == 2, "the saved project holds the markers %s" % markers)
    check(len(inserts) == 2 and len(set(name for name, _ in inserts)) == 2, "the saved inserts are %s" % inserts)
    placed = sorted(obj.split(":", 1)[1] for _, obj in inserts)
    check(placed == sorted(markers), "the inserts %s do not each stand on a marker of their own %s" % (inserts, markers))
    # The one that came back stands on the marker that came back, the imported one on the imported.
    check(dict(inserts).get("Tower", ":").split(":", 1)[1] == "Beacon", "the imported Tower stands on %s" % dict(inserts).get("Tower"))
    s.close_program()

    s.start(path)
    s.wait_active("undone.* - " + journey.MAIN_TITLE)
    items = journey.wait_tree(s, 0, "the reopened objects", lambda its: sum(
        1 for c, _, _ in its if c.startswith(("Beacon", "Tower"))) == 4)
    reopened = sorted(c for c, _, _ in items if c.startswith(("Beacon", "Tower")))
    check(reopened == sorted(markers + [name for name, _ in inserts]),
          "the reopened tree lists %s, the file %s and %s" % (reopened, markers, inserts))
    s.close_program(answer="n")


journey.run(main)
