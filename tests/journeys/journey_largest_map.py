# The largest map: New 16384 x 16384; Build, Smooth and Level strokes in the 2D view and in the 3D
# view; Ctrl+Z, Ctrl+R; Tools > Erosion accepted with its default values (fluvial, 4 passes, new
# "Erosion" and "Deposit" layers), its progress window repainting as the passes run; Save As with
# a typed name; reopen: the saved project holds the eroded map and the two new layers, and the
# reopened project holds the cells saved. Each step's time and the program's resident bytes per
# cell after it (and at their highest so far) are printed; the resident memory stays within 48
# bytes a cell all the way. It needs about 12 GB and several minutes, so it runs only when
# LW_JOURNEY_LARGEST=1 asks; without it the journey says so and passes.
import os
import sys
import time

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402

SIDE = 16384
MOST_BYTES_PER_CELL = 48


def resident_bytes(pid, field="VmRSS"):
    """The program's resident bytes now (VmRSS) or at their highest so far (VmHWM)."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    return 0


def terrain_row(s, view):
    """A row of the 3D view that shows terrain (or the water over it) across most of its middle."""
    img = s.wait_still(view)
    x, y, w, h = view
    for row in range(y + h - 20, y + h // 3, -10):
        pixels = list(img.pixels((x + w // 4, row, w // 2, 1), 4))
        if journey.share(pixels, lambda p: not journey.is_black(p) and not journey.is_sky(p)) > 0.8:
            return row
    return None


def main(s):
    times = {}
    most = [0.0]

    def step(name, what):
        t = time.monotonic()
        result = what()
        times[name] = time.monotonic() - t
        per_cell = resident_bytes(s.proc.pid) / float(SIDE * SIDE)
        # The highest mark covers the working maps that a step holds only while it runs.
        peak = resident_bytes(s.proc.pid, "VmHWM") / float(SIDE * SIDE)
        most[0] = max(most[0], per_cell, peak)
        print("%s: %.1f s, %.1f resident bytes a cell (highest so far %.1f)" % (name, times[name], per_cell, peak),
              flush=True)
        return result

    def stroke(key, points, button=1):
        s.key(key)
        s.drag(points, button=button, step_delay=0.05)
        s.wait_idle(timeout=300)

    s.start()
    step("new", lambda: s.new_project(SIDE))
    mx, my, mw, mh = s.geometry(s.main_window)
    s.key("b")  # the Build bar may push the views down
    view = journey.view3d_rect(s)
    right = view[0] + view[2] + 6  # the 2D view, right of the splitter
    cx, cy = (right + mx + mw) // 2, view[1] + 180
    line2d = [(cx - 120, cy), (cx + 120, cy + 40)]
    step("build 2d", lambda: stroke("b", line2d))
    step("smooth 2d", lambda: stroke("s", [(cx - 100, cy + 20), (cx + 100, cy + 20)]))
    step("level 2d", lambda: stroke("l", [(cx - 60, cy - 30), (cx + 60, cy - 30)]))

    s.key("F3")  # North: the map ahead
    s.wait_idle(timeout=300)
    row = terrain_row(s, view)
    check(row is not None, "the 3D view shows no terrain to stroke on")
    # Tool strokes in the 3D view take the button the camera does not (the right one by default).
    line3d = [(view[0] + view[2] // 3, row), (view[0] + 2 * view[2] // 3, row)]
    step("build 3d", lambda: stroke("b", line3d, button=3))
    step("smooth 3d", lambda: stroke("s", line3d, button=3))
    step("level 3d", lambda: stroke("l", [(view[0] + view[2] // 3, row - 20), (view[0] + view[2] // 2, row - 20)],
                                    button=3))
    step("undo", lambda: (s.key("ctrl+z"), s.wait_idle(timeout=300)))
    step("redo", lambda: (s.key("ctrl+r"), s.wait_idle(timeout=300)))

    def erode():
        s.menu("Tools", "Erosion")
        dialog, _ = s.wait_dialog("Erosion")
        s.key("Return")  # Ok, the dialog's default button: the default values
        s.wait_closed(dialog)
        # The progress window stands over the main window while the passes run: its bar moves.
        progress, _ = s.wait_dialog("Progress")
        rect = s.geometry(progress)
        shown, changes = None, 0
        while progress in s.windows():
            img = s.screenshot(rect)
            if progress not in s.windows():
                break
            if shown is not None and journey.difference(shown, img, rect, threshold=10) > 0:
                changes += 1
            shown = img
            time.sleep(1.0)
        check(changes >= 2, "the progress window repainted %d times while the erosion ran" % changes)
        s.wait_idle(timeout=300)
        return changes

    repaints = step("erosion", erode)
    print("the erosion's progress window was seen repainted %d times" % repaints, flush=True)

    path = step("save", lambda: s.save_as("largest", timeout=600))
    # The saved file's body (over 2 GiB) is inflated once for the map and the layers.
    body, layers, (w, h, start, end) = project_check.cell_spans(path)
    check((w, h) == (SIDE, SIDE), "the saved map is %d x %d" % (w, h))
    saved = body[start:end]
    check(saved.count(0) < len(saved), "the strokes changed no cell")
    # The erosion added its two layers, each a map of the project's size that holds the material
    # moved: some cells, where the strokes made slopes, are not zero.
    names = [layer[0] for layer in layers]
    for name in ("Erosion", "Deposit"):
        check(name in names, "the saved project has no layer %s (layers %s)" % (name, names))
        _, lw, lh, start, end = layers[names.index(name)]
        check((lw, lh) == (SIDE, SIDE), "the layer %s holds a map of %d x %d" % (name, lw, lh))
        check(body.count(0, start, end) < end - start, "the layer %s holds only zero cells" % name)
    del body

    def reopen():
        s.key("ctrl+o")
        s.file_dialog(os.path.join(s.work, "largest.kpj"))
        # The title already names the project: the load is over once the window answers again.
        s.wait_idle(timeout=600)

    step("reopen", reopen)
    _, _, reopened = project_check.heightmap_cells(s.save_as("reopened", timeout=600))
    check(reopened == saved, "the reopened project holds other cells than were saved")
    check(most[0] <= MOST_BYTES_PER_CELL, "the program held %.1f bytes a cell, over %d" % (most[0], MOST_BYTES_PER_CELL))
    print("most resident: %.1f bytes a cell" % most[0], flush=True)
    s.close_program(answer="n")


if os.environ.get("LW_JOURNEY_LARGEST") != "1":
    print("journey_largest_map runs only with LW_JOURNEY_LARGEST=1 (it needs about 12 GB)")
    sys.exit(0)
journey.run(main)
