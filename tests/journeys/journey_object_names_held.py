# An object file from elsewhere whose marker is named "Rock" with a no-break space after it, and whose
# insert is "Tower" with a zero-width space inside, imported beside a marker "Rock" and an insert
# "Tower": each reads as the name it looks like, so it takes a counter (Rock_1, Tower_1) instead of
# standing beside its look-alike. Marker Properties of the imported marker takes Ok with the name
# left as it stands. The project saved, read back by the tests' reader: every name once, none
# holding a character that shows nothing, and Tower_1 still on the marker that came with it.
#
# The file is the program's own export of a marker "RockX" placed by "TowerX", with the two names
# turned, by the same number of characters, into the look-alikes.
import os
import sys
import zlib

import journey
import reopen_objects
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402

UNSEEN = ("\u00a0", "\u200b")


def utf16(name):
    return name.encode("utf-16-le")


def look_alike_file(exported, path):
    """The export with RockX renamed Rock + no-break space and TowerX renamed To + zero-width space +
    wer, in every place the file names them (the insert names its marker)."""
    data = open(exported, "rb").read()
    for was, now in (("RockX", "Rock\u00a0"), ("TowerX", "To\u200bwer")):
        check(len(was) == len(now) and data.count(utf16(was)) >= 1, "the export names %s" % was)
        data = data.replace(utf16(was), utf16(now))
    open(path, "wb").write(data)
    lines = project_check.object_file(path)
    check(any(line.startswith("marker Rock\u00a0 shape") for line in lines) and
          any(" To\u200bwer places 1:Rock\u00a0 " in line for line in lines),
          "the look-alike file reads %s" % lines)


def saved_names(path):
    """[marker names] and [(insert name, name of the marker it places)] of a saved project."""
    data = open(path, "rb").read()
    markers, inserts = [], []
    for line in project_check.read_body(zlib.decompressobj().decompress(data[57:])):
        # Cut at the reader's own words: a name may hold spaces.
        if line.startswith("marker "):
            markers.append(line[len("marker "):line.index(" shape ")])
        elif line.startswith("insert "):
            head, places = line.split(" places ", 1)
            inserts.append((head.split(" ", 3)[3], places.split(" at ")[0].split(":", 1)[1]))
    return markers, inserts


def main(s):
    s.start()
    journey.wait_tree(s, 0, "the project tree")
    s.add_marker("RockX")
    items = reopen_objects.tree_now(s, "RockX in the tree", lambda its: any(c == "RockX" for c, _, _ in its))
    reopen_objects.add_insert(s, items, "Object Inserts", "tree/Object Inserts", "TowerX")
    exported = reopen_objects.export_objects(s, "rocks")
    alike = os.path.join(s.work, "alike.kof")
    look_alike_file(exported, alike)

    s.add_marker("Rock")
    items = reopen_objects.tree_now(s, "Rock in the tree", lambda its: any(c == "Rock" for c, _, _ in its))
    reopen_objects.add_insert(s, items, "Object Inserts", "tree/Object Inserts", "Tower")

    s.menu("File", "Objects", "Import Objects...")
    s.file_dialog(alike)
    s.wait_main_active()
    items = reopen_objects.tree_now(s, "the imported marker and insert under names of their own", lambda its: (
        [c for c, _, _ in its].count("Rock_1") == 1 and [c for c, _, _ in its].count("Tower_1") == 1))
    # The objects' rows only: a texture layer may be named "Rock" too.
    shown = [c for c, _ in reopen_objects.objects_branches(items)]
    print("The tree's objects after the import: %s" % shown)
    check(not any(u in c for c in shown for u in UNSEEN), "a tree row holds an unseen character: %r" % shown)
    check(shown.count("Rock") == 1 and shown.count("Tower") == 1, "the tree lists %r" % shown)

    # Properties of the imported marker: Ok with the name as it stands closes the window, no message.
    since = s.mark()
    s.tree_menu("Rock_1", "tree/Marker", "Properties...")
    dialog, _ = s.wait_dialog("Marker Properties")
    record = journey.wait_until("the Marker Properties' description", lambda: (
        journey.window_records(s, dialog) or [None])[-1])
    name = journey.control_text(record, "NameEdit")
    check(name == "Rock_1", "Marker Properties of the imported marker shows the name %r" % name)
    s.click_control(dialog, "OkButton", since)
    # A refusal would keep the window open under its message.
    s.wait_closed(dialog)
    s.wait_main_active()

    path = s.save_as("held")
    markers, inserts = saved_names(path)
    print("saved: markers %r, inserts %r" % (markers, inserts))
    check(sorted(markers) == ["Rock", "RockX", "Rock_1"], "the saved markers are %r" % markers)
    check(sorted(name for name, _ in inserts) == ["Tower", "TowerX", "Tower_1"], "the saved inserts are %r" % inserts)
    check(dict(inserts)["Tower_1"] == "Rock_1", "Tower_1 places %s, not the marker that came with it" %
          dict(inserts)["Tower_1"])
    s.close_program()


journey.run(main)
