# Zoom In (Page Up) and Zoom Out (Page Down) of the 2D view on a 1024 x 1024 map, larger than the
# view: the cell under the view's middle stays there. A Build bump raised at the view's middle
# marks a cell; each zoom by f must carry it from b to m + f (b - m), m the view's middle, as a
# zoom about the middle does: after Page Up, after Page Down and after Page Down once more.
import journey
from journey import check


def is_yellow(p):
    return p[0] > 120 and p[1] > 120 and p[2] < 80


def is_marker(p):
    """The yellow edge of the map and the red camera marker, drawn over the map."""
    return is_yellow(p) or p[0] > p[1] + 60


def main(s):
    s.start()
    s.new_project(1024)
    s.key("b")  # Build, which raises while the button is held; its option bar comes first
    view3d = journey.view3d_rect(s)
    # The 2D view as the program lays it out once it has handled the key and its layout stands
    # still (the bar docked): a rectangle read earlier is where the view stood before.
    view = s.control_rect(s.main_window, "HeightMapView")
    # The middle of the view's middle pixel.
    mid = (view[0] + view[2] // 2 + 0.5, view[1] + view[3] // 2 + 0.5)
    s.move(int(mid[0]), int(mid[1]))
    # Held until the view has drawn the ground rising twice under the brush: a bump the zooms can
    # follow, however long a loaded machine takes to raise it.
    around = (int(mid[0]) - 40, int(mid[1]) - 40, 80, 80)
    shot = s.screenshot()
    s.xdotool("mousedown", 1)
    for _ in range(2):
        before = shot
        shot = journey.wait_until("the ground under the brush to rise", lambda: (
            lambda now: now if journey.difference(before, now, around) > 0.002 else None)(s.screenshot()))
    s.xdotool("mouseup", 1)
    # Pan: the brush's outline goes with Build, and the view grows by Build's option bar.
    s.move(view3d[0] + view3d[2] // 2, view3d[1] + view3d[3] // 2)
    s.key("ctrl+p")
    view = s.control_rect(s.main_window, "HeightMapView")
    mid = (view[0] + view[2] // 2 + 0.5, view[1] + view[3] // 2 + 0.5)
    # Grey levels (Light off): the flat map turns black and the bump a round bright spot, whose
    # middle a zoom carries exactly.
    before = s.screenshot()
    s.key("ctrl+l")
    s.wait_repaint(view, before)

    def bump(at, reach=70):
        """The middle of the bright pixels near `at` (neither black nor a marker drawn over the
        map), or None."""
        shot = s.wait_still(view)
        xs = ys = n = 0
        for y in range(int(at[1]) - reach, int(at[1]) + reach):
            for x in range(int(at[0]) - reach, int(at[0]) + reach):
                p = shot.pixel(x, y)
                if max(p) > 40 and not is_marker(p):
                    xs, ys, n = xs + x, ys + y, n + 1
        return (xs / n + 0.5, ys / n + 0.5) if n > 12 else None
    b = journey.wait_until("a bump in the 2D view", lambda: bump(mid))
    for key, factor in (("Prior", 2.0), ("Next", 0.5), ("Next", 0.5)):
        before = s.screenshot()
        s.key(key)
        s.wait_repaint(view, before)
        want = (mid[0] + factor * (b[0] - mid[0]), mid[1] + factor * (b[1] - mid[1]))
        found = bump(want)
        check(found is not None, "after %s the bump is gone from where a zoom about the view's middle puts it" % key)
        print("%s: the bump at (%.1f, %.1f), (%.1f, %.1f) wanted" % (key, found[0], found[1], want[0], want[1]))
        check(abs(found[0] - want[0]) <= 2 and abs(found[1] - want[1]) <= 2,
              "after %s the bump stands at (%.0f, %.0f), not at (%.0f, %.0f): the zoom moved the cell under "
              "the view's middle" % (key, found[0], found[1], want[0], want[1]))
        b = found
    s.close_program(answer="n")


journey.run(main)
