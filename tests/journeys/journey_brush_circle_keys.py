# A brush tool chosen by its key (B, D, S) with the mouse resting draws its circle at once as a mouse
# move would: in the 2D view at the view's zoom and about the mouse (a fitted 1024 map shows a brush
# much smaller than at zoom 1), and over the 3D view the 3D circle stands under the mouse. Each
# picture after the key is compared with the one after the mouse is nudged and brought back.
import math
import os
import time

import journey
from journey import check


def ring(img, cx, cy, colour, reach=120):
    return [(x, y) for y in range(cy - reach, cy + reach) for x in range(cx - reach, cx + reach)
            if img.pixel(x, y) == colour]


def radius(points, cx, cy):
    return sum(math.hypot(x - cx, y - cy) for x, y in points) / len(points) if points else 0.0


def settled_ring(s, cx, cy, colour, present, timeout=journey.DEADLINE):
    """The circle's pixels about (cx, cy) once the picture has settled with a circle there (present)
    or none; after timeout, whatever is there."""
    rect = (cx - 120, cy - 120, 240, 240)
    end = time.monotonic() + timeout
    while True:
        points = ring(s.wait_still(rect), cx, cy, colour)
        if (len(points) > 20) == present or time.monotonic() > end:
            return points
        time.sleep(0.2)


def nudge(s, x, y):
    """Moves the mouse a few pixels away and back to (x, y), as a person's hand does, and waits
    until the program has drawn what the moves bring."""
    s.move(x + 3, y)
    s.move(x, y)
    s.settle()  # the program has taken the mouse moves and drawn what they bring


def main(s):
    s.start()
    s.new_project(1024)
    s.key("ctrl+shift+w")  # Water off: the flat new map lies under it, and the 3D circle with it
    view = journey.view3d_rect(s)
    mx, my, mw, mh = s.geometry(s.main_window)
    view2d = (view[0] + view[2] + 10, view[1] + 30, mx + mw - view[0] - view[2] - 20, view[3] - 60)
    cx, cy = view2d[0] + view2d[2] // 2, view2d[1] + view2d[3] // 2

    # The 2D view: the circle in exclusive-or white over the flat map's grey.
    s.move(cx, cy)
    ground = s.wait_still(view2d).pixel(cx, cy)
    circle = tuple(255 - c for c in ground)
    for key in ("b", "d", "s"):
        s.key("ctrl+p")  # Pan first: no circle, and the key's tool is made anew
        settled_ring(s, cx, cy, circle, False)
        s.key(key)
        after_key = settled_ring(s, cx, cy, circle, True)
        nudge(s, cx, cy)
        moved = settled_ring(s, cx, cy, circle, True)
        check(len(moved) > 20, "%s: no brush circle about the mouse after a move (%d pixels)" % (key, len(moved)))
        r_key, r_moved = radius(after_key, cx, cy), radius(moved, cx, cy)
        check(len(after_key) > 20 and abs(r_key - r_moved) <= 1.5,
              "%s by key: the brush circle has radius %.1f px (%d pixels), %.1f px after a mouse move" %
              (key, r_key, len(after_key), r_moved))
        print("%s: circle radius %.1f px by key, %.1f px after a move" % (key, r_key, r_moved))

    # The 3D view: Pan while the mouse goes over it, then Build by its key.
    s.key("ctrl+p")
    settled_ring(s, cx, cy, circle, False)
    px, py = view[0] + view[2] // 2, view[1] + view[3] * 2 // 3
    s.move(px, py)
    s.wait_still(view)
    s.key("b")
    # The Build bar pushes the 3D view down, which then draws its frame with the circle: the view
    # is read once the program has done so and the view has stood still for a second.
    s.settle()  # the program has drawn the Build tool's circle
    after_key = s.wait_still(view, quiet=1.0)
    # Where the window system had the view's native windows when the key's picture was read: a
    # failure tells a view drawn at a stale place from a circle placed off the mouse.
    key_places = s.native_places() or {}
    nudge(s, px, py)
    moved = s.wait_still(view, quiet=1.0)
    differ = sum(1 for p, q in zip(after_key.pixels(view, 1), moved.pixels(view, 1))
                 if max(abs(a - b) for a, b in zip(p, q)) > 40)
    if differ >= 20:
        os.makedirs(s.evidence_dir, exist_ok=True)
        after_key.save_png(os.path.join(s.evidence_dir, "screen-after-key.png"))
        moved.save_png(os.path.join(s.evidence_dir, "screen-after-nudge.png"))
        s.save_native_windows("native-windows-after-nudge.txt", notes=[
            "after the key, %s: described %s, window system %s" % (name, described, actual)
            for name, (described, actual) in sorted(key_places.items())])
    check(differ < 20, "Build by key over the 3D view: %d pixels change when the mouse is nudged (the 3D circle "
          "was not under the mouse)" % differ)
    s.close_program(answer="n")


journey.run(main)
