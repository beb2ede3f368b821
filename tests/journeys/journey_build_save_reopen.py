# New 4097 x 4097, a Build stroke in the 2D view and one in the 3D view, Ctrl+Z, Ctrl+R, Save As
# with a typed name, reopen: the cells read back from each saved project (by the tests' own reader)
# are the cells of the state saved.
import os
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def save_as(s, name):
    return project_check.heightmap_cells(s.save_as(name))


def terrain_row(s, view):
    """A row of the 3D view that shows terrain across most of its middle, from the bottom up."""
    img = s.wait_still(view)
    x, y, w, h = view
    for row in range(y + h - 20, y + h // 3, -10):
        pixels = list(img.pixels((x + w // 4, row, w // 2, 1), 4))
        if journey.share(pixels, lambda p: not journey.is_black(p) and not journey.is_sky(p)) > 0.8:
            return row
    return None


def main(s):
    s.start()
    s.new_project(4097)
    mx, my, mw, mh = s.geometry(s.main_window)
    s.key("b")  # Build
    view = journey.view3d_rect(s)  # the tool's option bar may push the views down
    right = view[0] + view[2] + 6  # the 2D view, right of the splitter
    cx, cy = (right + mx + mw) // 2, view[1] + 180
    # Build raises while the button is held: a stroke at a hand's pace.
    s.drag([(cx - 120, cy), (cx + 120, cy + 40)], step_delay=0.05)
    w, h, stroke2d = save_as(s, "stroke2d")
    check((w, h) == (4097, 4097), "the saved map is %d x %d" % (w, h))
    check(stroke2d.count(0) < len(stroke2d), "the Build stroke in the 2D view raised no cell")

    s.key("F3")  # North: the map ahead
    s.wait_idle()
    row = terrain_row(s, view)
    check(row is not None, "the 3D view shows no terrain to build on")
    # Tool strokes in the 3D view take the button the camera does not (the right one by default;
    # the left one turns the camera).
    s.drag([(view[0] + view[2] // 3, row), (view[0] + 2 * view[2] // 3, row)], button=3, step_delay=0.05)
    _, _, stroke3d = save_as(s, "stroke3d")
    check(stroke3d != stroke2d, "the Build stroke in the 3D view raised no cell")

    s.key("ctrl+z")
    _, _, undone = save_as(s, "undone")
    check(undone == stroke2d, "Ctrl+Z left cells other than before the 3D stroke")
    s.key("ctrl+r")
    _, _, redone = save_as(s, "redone")
    check(redone == stroke3d, "Ctrl+R gave cells other than the 3D stroke's")

    s.key("ctrl+o")
    s.file_dialog(os.path.join(s.work, "redone.kpj"))
    s.wait_active("redone.* - " + journey.MAIN_TITLE)
    _, _, reopened = save_as(s, "reopened")
    check(reopened == redone, "the reopened project holds other cells than were saved")
    s.close_program(answer="n")


journey.run(main)
