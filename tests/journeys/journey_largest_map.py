# The largest map: New 16384 x 16384, a Build stroke in the 2D view, Ctrl+Z, Ctrl+R, Save As with
# a typed name, reopen: the reopened project holds the cells saved, and each step's time is printed.
# It needs about 12 GB and several minutes, so it runs only when LW_JOURNEY_LARGEST=1 asks; without
# it the journey says so and passes.
import os
import sys
import time

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402

SIDE = 16384


def save_as(s, name):
    return project_check.heightmap_cells(s.save_as(name, timeout=600))


def main(s):
    times = {}

    def step(name, what):
        t = time.monotonic()
        result = what()
        times[name] = time.monotonic() - t
        print("%s: %.1f s" % (name, times[name]), flush=True)
        return result

    s.start()
    step("new", lambda: s.new_project(SIDE))
    mx, my, mw, mh = s.geometry(s.main_window)
    s.key("b")  # Build
    view = journey.view3d_rect(s)
    right = view[0] + view[2] + 6  # the 2D view, right of the splitter
    cx, cy = (right + mx + mw) // 2, view[1] + 180
    step("stroke", lambda: s.drag([(cx - 120, cy), (cx + 120, cy + 40)], step_delay=0.05))
    step("undo", lambda: (s.key("ctrl+z"), s.wait_idle()))
    step("redo", lambda: (s.key("ctrl+r"), s.wait_idle()))
    w, h, saved = step("save", lambda: save_as(s, "largest"))
    check((w, h) == (SIDE, SIDE), "the saved map is %d x %d" % (w, h))
    check(saved.count(0) < len(saved), "the Build stroke raised no cell")

    def reopen():
        s.key("ctrl+o")
        s.file_dialog(os.path.join(s.work, "largest.kpj"))
        s.wait_active("largest.* - " + journey.MAIN_TITLE, timeout=600)

    step("reopen", reopen)
    _, _, reopened = save_as(s, "reopened")
    check(reopened == saved, "the reopened project holds other cells than were saved")
    s.close_program(answer="n")


if os.environ.get("LW_JOURNEY_LARGEST") != "1":
    print("journey_largest_map runs only with LW_JOURNEY_LARGEST=1 (it needs about 12 GB)")
    sys.exit(0)
journey.run(main)
