# File New of a 300 x 129 map, and Tools > Resize of a 1024 x 1024 map to 1024 x 300 after Reset
# View, leave the 3D camera looking at the map as opening such a map does: the lower half of the 3D
# view shows terrain, not a far strip of it over black, without pressing Reset View, and the 2D
# view's red camera mark stands inside the map's yellow frame.
import journey
from journey import check


def is_yellow(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 80


def is_red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 60


def mark_in_frame(s):
    """Whether the middle of the camera mark's red square lies inside the map's yellow frame in the
    2D view, with the frame's box and the mark's middle (None when no mark is drawn)."""
    record = journey.window_records(s, s.main_window)[-1]
    view = next(c for c in record["controls"] if c["class"] == "THeightMapViewer")
    cx, cy = journey.client_origin(s, s.main_window)
    x0, y0, w, h = cx + view["rect"][0], cy + view["rect"][1], view["rect"][2], view["rect"][3]
    img = s.wait_still((x0, y0, w, h))
    yellow = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if is_yellow(img.pixel(x, y))]
    red = {(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if is_red(img.pixel(x, y))}
    check(yellow, "the 2D view shows no yellow frame")
    frame = (min(x for x, _ in yellow), min(y for _, y in yellow), max(x for x, _ in yellow), max(y for _, y in yellow))
    # The square is 7 pixels wide; the line from its middle is one pixel wide.
    corners = [(x, y) for x, y in red if all((x + i, y + j) in red for i in range(5) for j in range(3))]
    if not corners:
        return False, frame, None
    mark = (min(x for x, _ in corners) + 3, min(y for _, y in corners) + 3)
    inside = frame[0] <= mark[0] <= frame[2] and frame[1] <= mark[1] <= frame[3]
    return inside, frame, mark


def camera_on_map(s, view, when):
    share = journey.terrain_below(s, view)
    print("%s the lower half of the 3D view shows %.0f %% terrain" % (when, 100 * share))
    check(share > 0.8, "%s the lower half of the 3D view shows %.0f %% terrain" % (when, 100 * share))
    inside, frame, mark = mark_in_frame(s)
    print("%s the camera mark stands at %s, the map's frame spans %s" % (when, mark, frame))
    check(inside, "%s the 2D view's camera mark stands at %s, outside the map's frame %s" % (when, mark, frame))


def main(s):
    s.start()
    view = journey.view3d_rect(s)
    s.new_project(300, 129)
    camera_on_map(s, view, "after File New of 300 x 129")

    s.new_project(1024)
    s.menu("View 3d", "Reset View")
    s.wait_idle()
    journey.resize_map(s, 1024, 300)
    camera_on_map(s, view, "after Resize to 1024 x 300")
    s.close_program(answer="n")


journey.run(main)
