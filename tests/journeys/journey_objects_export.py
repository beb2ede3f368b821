# Ten thousand objects out and back in: a marker, Multiple Object Placement of 10,000 inserts,
# Export Objects with the typed name "big", Clear Objects, Import Objects: the file is big.kof and
# holds the same inserts, and so does the world after the import.
import os
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of the object records)


def objects_in(path):
    """The markers and inserts of an object file, read by the tests' reader."""
    out = project_check.object_file(path)
    return [line for line in out if line.startswith("marker")], [line for line in out if line.startswith("insert")]


def main(s):
    s.start()
    # Project, Height maps, Main Heightmap, Objects, Markers, Object Inserts.
    s.add_marker("beacon")
    # The marker's row now sits under Markers.
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Multiple Inserts")
    dialog, _ = s.wait_dialog("Multiple Object Placement")
    # The object list below the name: its first entry is the marker. The default spacing of 40
    # metres on the 4000-metre map gives 100 x 100 inserts.
    s.key("Tab", "Down", "Return")
    s.wait_closed(dialog)
    s.wait_main_active()

    s.menu("File", "Objects", "Export Objects...")
    s.file_dialog(os.path.join(s.work, "big"))
    # The file is written under a temporary name and renamed: wait until that is done.
    journey.wait_until("an object file", lambda: os.listdir(s.work) and not any(
        ".~" in name for name in os.listdir(s.work)))
    made = sorted(os.listdir(s.work))
    check(made == ["big.kof"], "Export Objects typed \"big\" made %s" % made)
    markers, inserts = objects_in(os.path.join(s.work, "big.kof"))
    check(len(markers) == 1 and len(inserts) == 10000, "big.kof holds %d markers and %d inserts" %
          (len(markers), len(inserts)))

    s.menu("File", "Objects", "Clear Objects")
    s.menu("File", "Objects", "Import Objects...")
    s.file_dialog(os.path.join(s.work, "big.kof"))
    s.wait_main_active()
    s.menu("File", "Objects", "Export Objects...")
    s.file_dialog(os.path.join(s.work, "again"))
    again = os.path.join(s.work, "again.kof")
    journey.wait_until("again.kof", lambda: os.path.exists(again) and not any(
        ".~" in name for name in os.listdir(s.work)))
    markers2, inserts2 = objects_in(again)
    check((markers2, inserts2) == (markers, inserts), "after Clear Objects and Import the world holds %d markers "
          "and %d inserts, not the %d and %d exported" % (len(markers2), len(inserts2), len(markers), len(inserts)))
    s.close_program(answer="n", timeout=180)


journey.run(main)
