# The arrows act on the view under the mouse whatever control holds the focus: at a fresh start
# (the focus in the empty "Point groups:" box) they steer the camera over the 3D view; in windowed
# editing, with the size box just chosen with the mouse, Down over the 3D view moves the camera and
# leaves the box, the edit window and the document as they were. A tool switched by key with the
# mouse resting over the 2D view draws its brush circle at the mouse.
import journey
from journey import check


def changed(a, b, rect):
    return journey.difference(a, b, rect) > 0.002


def press_over(s, rect, key):
    """Presses key with the mouse at the middle of rect (no click: the focus stays where it is);
    returns the settled picture of rect before and after."""
    s.move(rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)
    before = s.wait_still(rect)
    s.key(key)
    return before, s.wait_repaint(rect, before)


def overview_bar(s, view):
    """The middle row of the overview's bar ("Windowed", the size box, "Snap") and the left edge of
    the right-hand column, from which the bar's buttons stand at fixed places: the bar is the first
    row, down the size box's column below the 2D view's middle, where the panel's plain background
    gives way to the size box's frame."""
    left = view[0] + view[2] + 4
    x = left + 121
    mx, my, mw, mh = s.geometry(s.main_window)
    img = s.wait_still(None)
    background = 0
    for y in range(view[1] + view[3] // 2, my + mh):
        p = img.pixel(x, y)
        if p == (239, 239, 239):
            background += 1
        elif background >= 3 and abs(p[0] - 171) < 12 and p[0] == p[1] == p[2]:
            return y + 11, left
        else:
            background = 0
    raise journey.JourneyFailure("no size box on the overview's bar (column %d)" % x)


def main(s):
    s.start()
    view = journey.view3d_rect(s)
    s.wait_idle()
    for key in ("shift+Up", "Down", "Left"):
        before, after = press_over(s, view, key)
        check(changed(before, after, view), "%s over the 3D view at start-up did not move the camera" % key)

    s.new_project(1024)
    view = journey.view3d_rect(s)
    mx, my, mw, mh = s.geometry(s.main_window)
    status = (mx + 184, my + mh - 16, 100, 14)  # the edited map's size, right of the cursor position
    bar_y, left = overview_bar(s, view)
    s.click(left + 37, bar_y)  # Windowed
    s.wait_idle()
    windowed = s.wait_still(status)

    bar_y, left = overview_bar(s, view)  # the overview opened below the bar
    box = (left + 84, bar_y - 10, 76, 20)
    known = set(s.windows())
    s.click(left + 121, bar_y)  # the size box opens its list
    popup = s.wait_popup(known)
    px, py, pw, ph = s.geometry(popup)
    s.wait_still((px, py, pw, ph))
    s.click(px + pw // 2, py + ph * 5 // 10)  # "128x128", the third of five sizes
    s.wait_closed(popup)
    s.wait_idle()
    chosen = s.wait_still(status)
    check(changed(windowed, chosen, status), "choosing 128x128 did not change the edited map's size")

    before, after = press_over(s, view, "Down")
    check(changed(before, after, view), "Down over the 3D view did not move the camera while the size box had the focus")
    check(not changed(before, after, box), "Down over the 3D view changed the size box")
    check(not changed(before, after, status), "Down over the 3D view changed the edited map's size")

    # The 2D view, right of the splitter, scrolls by the arrows over it.
    view2d = (view[0] + view[2] + 10, view[1] + 30, mx + mw - view[0] - view[2] - 20, view[3] - 60)
    before, after = press_over(s, view2d, "Right")
    check(changed(before, after, view2d), "Right over the 2D view did not scroll it")
    check(not changed(before, after, box), "Right over the 2D view changed the size box")

    # Build by its key, the mouse resting in the 2D view: the brush circle is drawn about the mouse,
    # in exclusive-or white over the flat map's grey.
    cx, cy = view2d[0] + view2d[2] // 2, view2d[1] + view2d[3] // 3
    s.move(cx, cy)
    ground = s.wait_still(view2d).pixel(cx, cy)
    circle = tuple(255 - c for c in ground)
    s.key("b")
    s.wait_idle()
    img = s.wait_still(None)
    ring = [(x, y) for y in range(cy - 100, cy + 100) for x in range(cx - 100, cx + 100) if img.pixel(x, y) == circle]
    check(len(ring) > 60, "no brush circle about the mouse after the switch to Build (%d pixels)" % len(ring))
    ax = sum(x for x, _ in ring) / len(ring)
    ay = sum(y for _, y in ring) / len(ring)
    check(abs(ax - cx) <= 2 and abs(ay - cy) <= 2,
          "the brush circle stands about (%.0f, %.0f), not about the mouse at (%d, %d)" % (ax, ay, cx, cy))

    s.close_program(answer="n")


journey.run(main)
