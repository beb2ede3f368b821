# A camera drag in the 3D view gives the keyboard back to the field that had it: with Build's Brush
# field holding a typed 3, a left-drag in the 3D view, then 6 typed, the field holds 36 (stored as
# the build brush width when the program closes). The arrows over the 3D view then keep their
# modifiers: Shift+Up moves the camera ten times as far as Up, measured on the viewpoints set after
# each key and read from the saved project by the tests' reader.
import math
import os
import sys
import zlib

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def viewpoints(path):
    with open(path, "rb") as f:
        items = project_check.read_body(zlib.decompressobj().decompress(f.read()[57:]))
    found = {}
    for line in items:
        words = line.split()
        if words[0] == "viewport" and words[3] == "1":
            found[int(words[1])] = [float(v) for v in words[5].split(",")]
    return found


def main(s):
    s.start()
    s.new_project(129)
    # A left-drag in the 3D view turns the camera.
    _, view = journey.brush_typed_around_camera_drag(s)
    cx, cy = view[0] + view[2] // 2, view[1] + view[3] // 2
    s.key("Tab")  # the field takes the value typed

    # Over the 3D view (no click: the keyboard stays where it is): a viewpoint, Up, a viewpoint,
    # Shift+Up, a viewpoint.
    s.move(cx, cy + 40)
    s.key("ctrl+shift+1")
    for key, viewpoint in (("Up", "ctrl+shift+2"), ("shift+Up", "ctrl+shift+3")):
        shown = s.wait_still(view)
        s.key(key)
        s.wait_repaint(view, shown)
        s.key(viewpoint)
    points = viewpoints(s.save_as("keys"))
    check(all(i in points for i in (0, 1, 2)), "the saved project holds the viewpoints %s" % sorted(points))
    up = math.dist(points[0], points[1])
    shift_up = math.dist(points[1], points[2])
    print("Up moved the camera %.3f, Shift+Up %.3f" % (up, shift_up))
    check(up > 1, "Up over the 3D view after the drag did not move the camera (%.3f)" % up)
    faults = []
    if abs(shift_up / up - 10) >= 0.1:
        faults.append("after the camera drag Shift+Up moved the camera %.3f, Up %.3f: not ten times as far" %
                      (shift_up, up))

    s.close_program(answer="n")
    width = journey.stored_setting(s, "ToolBuildForm", "BrushWidth")
    if width != "36":
        faults.append("the Brush field took %s, not the 36 typed around the camera drag" % width)
    check(not faults, "; ".join(faults))


journey.run(main)
