# Multiple Object Placement on a map longer than it is deep: File New of 300 x 129 cells over the
# default 4000 metres, Auto Terrain for hills, a marker, Add Multiple Inserts with the default
# 40-metre spacing, Export Objects. Every insert stands on the terrain as it is drawn, in square
# cells of 4000 / 300 metres: x in [0, 4000), z in [0, 129 x 4000 / 300 = 1720), and on the ground
# there (its height follows the terrain's by the same offset everywhere), read back from the saved
# project's heightmap.
import os
import sys
import zlib

import journey
import reopen_objects
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of project and object records)

WIDTH, DEPTH = 300, 129
SPACING = 40.0  # the dialog's default


def main(s):
    s.start()
    s.new_project(WIDTH, DEPTH)
    journey.auto_terrain(s)

    # Project, Height maps, Main Heightmap, Objects, Markers, Object Inserts.
    s.add_marker("beacon")
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Multiple Inserts")
    dialog, _ = s.wait_dialog("Multiple Object Placement")
    s.key("Tab", "Down", "Return")  # the object list's first entry, the marker; OK
    s.wait_closed(dialog)
    s.wait_main_active()

    places = reopen_objects.inserts_in(reopen_objects.export_objects(s, "scatter"))
    project = s.save_as("long")

    # The tile size and height scale the project holds (its first item), by the tests' reader.
    with open(project, "rb") as f:
        header = project_check.read_body(zlib.decompressobj().decompress(f.read()[57:]))[0].split()
    tile, scale = float(header[header.index("tile") + 1]), float(header[header.index("scale") + 1])
    cells = project_check.heightmap_cells(project)
    check(cells[:2] == (WIDTH, DEPTH), "the saved map is %d x %d, not %d x %d" % (cells[0], cells[1], WIDTH, DEPTH))

    cell = tile / WIDTH
    far_x, far_z = WIDTH * cell, DEPTH * cell
    columns, rows = int(far_x // SPACING), int(far_z // SPACING)
    off = [p for p in places if not (0 <= p[0] < far_x and 0 <= p[2] < far_z)]
    check(not off, "%d of %d inserts stand off the terrain drawn over x 0..%g, z 0..%g, e.g. at %s" %
          (len(off), len(places), far_x, far_z, off[:3]))
    check(len(places) == columns * rows, "%d inserts, not one per %g-metre cell of the terrain (%d x %d)" %
          (len(places), SPACING, columns, rows))
    # Each insert rests on the ground under it: the same marker, so the same offset from it.
    offsets = [p[1] - reopen_objects.ground(cells, scale, tile, p[0], p[2]) for p in places]
    heights = [reopen_objects.ground(cells, scale, tile, p[0], p[2]) for p in places]
    check(max(heights) - min(heights) > 1.0, "Auto Terrain left the ground flat (%g..%g)" % (min(heights), max(heights)))
    spread = max(offsets) - min(offsets)
    check(spread < 0.05, "the inserts' heights differ from the ground under them by %g..%g" % (min(offsets), max(offsets)))
    print("%d inserts on the terrain, ground %g..%g m, each %g m above it" %
          (len(places), min(heights), max(heights), offsets[0]))
    s.close_program(answer="n")


journey.run(main)
