# The layer dialog opened from the project tree works on the layer as edited: on a new flat
# 129 x 129 map, Add Mask Layer (made current), three Build strokes in the 2D view, then the mask
# layer's Options... in the tree and Save as Raw with a typed name, Cancel. The raw file, read
# back, holds the raised cells, the same as the mask layer of the project saved afterwards.
import os
import struct
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of project records)

journey.MENUS["tree/Height maps"] = ["Add Mask Layer", "Edit Texture Settings...", "Create texture"]
journey.MENUS["tree/Layer"] = ["Make Current", "Create Mask", "Erosion...", "Merge...", "Resize...", "Copy",
                               "Delete", "Options...", "View Paint..."]


def saved_mask(path, name):
    """The cells of the layer called name in a saved project, row by row without the border."""
    body, layers, _ = project_check.cell_spans(path)
    w, h, start, end = next((w, h, a, b) for n, w, h, a, b in layers if n == name)
    size = (end - start) // ((w + 2) * (h + 2))
    check(size == 2, "the saved layer %s has cells of %d bytes" % (name, size))
    row = (w + 2) * 2
    return w, h, b"".join(body[start + (y + 1) * row + 2:start + (y + 1) * row + 2 + 2 * w] for y in range(h))


def main(s):
    s.start()
    s.new_project(129)
    s.tree_menu("Height maps", "tree/Height maps", "Add Mask Layer")
    s.wait_idle()

    mx, my, mw, mh = s.geometry(s.main_window)
    s.menu("Tools", "Build")
    view = journey.view3d_rect(s)  # the tool's option bar may push the views down
    right = view[0] + view[2] + 6  # the 2D view, right of the splitter
    cx, cy = (right + mx + mw) // 2, view[1] + 180
    # Build raises while the button is held: strokes at a hand's pace.
    for dy in (-50, 0, 50):
        s.drag([(cx - 100, cy + dy), (cx + 100, cy + dy)], step_delay=0.05)
        s.wait_idle()

    since = s.mark()
    s.tree_menu("Mask", "tree/Layer", "Options...")
    dialog, _ = s.wait_dialog("Edit Height Map Layer")
    s.click_control(dialog, "SaveAsRawButton", since)
    raw = os.path.join(s.work, "strokes.raw")
    s.file_dialog(raw)
    journey.wait_until(raw, lambda: os.path.exists(raw) and os.path.getsize(raw) > 0)
    s.click_control(dialog, "CancelButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()

    with open(raw, "rb") as f:
        data = f.read()
    check(len(data) == 129 * 129 * 2, "the raw file holds %d bytes, not 129 x 129 shorts" % len(data))
    cells = struct.unpack("<%dh" % (129 * 129), data)
    raised = sum(1 for v in cells if v != 0)
    print("the raw file of the mask layer holds %d raised cells" % raised)
    check(raised > 100, "the raw file of the mask layer holds %d raised cells: the strokes are not in it" % raised)
    w, h, kept = saved_mask(s.save_as("strokes"), "Mask")
    check((w, h) == (129, 129), "the saved mask layer is %d x %d" % (w, h))
    check(kept == data, "the raw file differs from the mask layer the project saves")
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
