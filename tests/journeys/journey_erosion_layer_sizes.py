# Erosion's "Use existing layer" with a layer of another size keeps that layer's content: a new
# 129 x 129 map with Auto Terrain's hills, Copy of the main layer (the layer "Mask", 129 x 129, the
# hills), the main layer made current again and resized to 257 x 257; Tools > Erosion with the
# erosion mask into the existing layer Mask. Saved and read by the tests' project reader: Mask is
# 257 x 257 and still holds its hills at the new size (the erosion mask added to them); after one
# Edit > Undo, Mask and the main layer are again what they were before the erosion, cell for cell.
import os
import struct
import sys

import journey
from journey import check
from journey_layer_water_heights import ok_dialog

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of project records)

journey.MENUS["tree/Layer"] = ["Make Current", "Create Mask", "Erosion...", "Merge...", "Resize...", "Copy",
                               "Delete", "Options...", "View Paint..."]


def layer_maps(path):
    """Every layer's map of a saved project: {name: (width, height, cells)}, cells a function of
    (x, y) giving the cell's height."""
    body, layers, _ = project_check.cell_spans(path)
    maps = {}
    for name, width, height, start, end in layers:
        stride = width + 2
        size = (end - start) // max(stride * (height + 2), 1)
        check(size == 2, "the layer %s keeps cells of %d bytes, not 16-bit ones" % (name, size))
        data = bytes(body[start:end])

        def cell(x, y, data=data, stride=stride):
            return struct.unpack_from("<h", data, 2 * ((y + 1) * stride + x + 1))[0]
        maps[name] = (width, height, cell, data)
    return maps


def main(s):
    s.start()
    s.new_project(129)
    ok_dialog(s, ".*Auto Terrain", lambda: s.menu("Tools", "Auto Terrain"))
    s.tree_menu("Main Heightmap", "tree/Layer", "Copy")
    s.wait_idle()
    s.tree_menu("Main Heightmap", "tree/Layer", "Make Current")
    s.wait_idle()
    journey.resize_map(s, 257, 257)
    before = layer_maps(s.save_as("before"))
    check(before["Mask"][:2] == (129, 129) and before["Main Heightmap"][:2] == (257, 257),
          "before the erosion the layers are %s" % {k: v[:2] for k, v in before.items()})
    hills = before["Mask"][2]
    low = min(hills(x, y) for y in range(129) for x in range(129))
    high = max(hills(x, y) for y in range(129) for x in range(129))
    check(high - low > 200, "Auto Terrain made no hills (heights %d to %d)" % (low, high))

    since = s.mark()
    s.menu("Tools", "Erosion")
    dialog, _ = s.wait_dialog(".*Erosion")
    s.click_control(dialog, "UseExistingErosionLayer", since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()

    eroded = layer_maps(s.save_as("eroded"))
    width, height, cell, _ = eroded["Mask"]
    check((width, height) == (257, 257), "Mask is %d x %d after the erosion, not the map's 257 x 257" % (width, height))
    # Each cell against the hills' cell at the same place of the small map: the hills stand where
    # they stood (the erosion's amounts and the resampling move them by little).
    off = [abs(cell(x, y) - hills(x * 128 // 256, y * 128 // 256)) for y in range(0, 257, 4) for x in range(0, 257, 4)]
    mean = sum(off) / len(off)
    print("Mask after the erosion differs from its hills by %.1f on average (hills %d to %d)" % (mean, low, high))
    check(mean < 0.1 * (high - low), "Mask lost its hills: its cells differ from them by %.0f on average, on hills "
          "%d to %d high" % (mean, low, high))

    s.menu("Edit", "Undo")
    s.wait_idle()
    undone = layer_maps(s.save_as("undone"))
    for name in ("Mask", "Main Heightmap"):
        check(undone[name][:2] == before[name][:2] and undone[name][3] == before[name][3],
              "after one undo the layer %s is %s, not as it was before the erosion (%s)" %
              (name, undone[name][:2], before[name][:2]))
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
