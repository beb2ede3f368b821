# A window that offers a name opens with that name selected, at every opening, so typing replaces
# it: Add Group offers "Group" twice and the names typed, gr1 and gr2, are the groups' names; Add
# Marker offers nothing at first and the last marker's name at the second opening, and the names
# typed, first and second, are the markers' names. The names are read back from the exported
# object file.
import os
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of the object records)

# Rows of a new project's tree: Project, Height maps, Main Heightmap, Objects, Markers, Object Inserts.
ROW_MARKERS, ROW_INSERTS = 4, 5


def name_by_typing(s, row, menu, item, title, typed):
    """Opens the window from the tree's menu on row, types a name without touching any field first
    and confirms with Return."""
    s.context_menu(*journey.tree_row(s, row), menu, item)
    dialog, _ = s.wait_dialog(title)
    s.type(typed)
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()


def main(s):
    s.start()
    # Groups first: with no marker the Object Inserts row stays where it is.
    for typed in ("gr1", "gr2"):
        name_by_typing(s, ROW_INSERTS, "tree/Object Inserts", "Add Group", "Add Group", typed)
    for typed in ("first", "second"):
        name_by_typing(s, ROW_MARKERS, "tree/Markers", "Add Marker", "Korvalen3d Marker", typed)

    s.menu("File", "Objects", "Export Objects...")
    s.file_dialog(os.path.join(s.work, "named"))
    path = os.path.join(s.work, "named.kof")
    journey.wait_until("named.kof", lambda: os.path.exists(path) and not any(
        ".~" in name for name in os.listdir(s.work)), 30)
    lines = project_check.object_file(path)
    markers = [line.split()[1] for line in lines if line.startswith("marker")]
    groups = [line.split()[3] for line in lines if line.startswith("insert")]
    print("markers %s, groups %s" % (markers, groups))
    check(sorted(groups) == ["gr1", "gr2"], "typing gr1 and gr2 into Add Group named the groups %s" % groups)
    check(sorted(markers) == ["first", "second"],
          "typing first and second into Add Marker named the markers %s" % markers)
    s.close_program(answer="n")


journey.run(main)
