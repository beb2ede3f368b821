# The arrows act on the view under the mouse whatever control holds the focus: at a fresh start
# (the focus in the empty "Point groups:" box) they steer the camera over the 3D view; in windowed
# editing, with the size box just chosen with the mouse, Down over the 3D view moves the camera and
# leaves the box, the edit window and the document as they were. A tool switched by key with the
# mouse resting over the 2D view draws its brush circle at the mouse. A key acts where the mouse
# stood when it was pressed, however late a busy program gets to it: shift+Up over the 3D view and
# Build's key over the 2D view are pressed while the program is stopped, and the mouse goes on to
# the menu bar before the program runs again.
import os
import signal

import journey
from journey import check


def changed(a, b, rect):
    return journey.difference(a, b, rect) > 0.002


def middle(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


def press_over(s, rect, key):
    """Presses key with the mouse at the middle of rect (no click: the focus stays where it is);
    returns the settled picture of rect before and after."""
    s.move(*middle(rect))
    before = s.wait_still(rect)
    s.key(key)
    return before, s.wait_repaint(rect, before)


def press_while_busy(s, rect, at, keys):
    """Presses keys with the mouse resting at `at` while the program is stopped, as a busy program
    leaves them waiting, and moves the mouse to the menu bar's Help (where wait_idle clicks) before
    the program runs again. Returns the settled picture of rect from before the keys."""
    x, y, w, h = s.menu_bar_items()[journey.MENU_TITLES.index("Help")]
    s.move(*at)
    s.settle()  # the program has taken the mouse's move
    before = s.wait_still(rect)
    os.kill(s.proc.pid, signal.SIGSTOP)
    try:
        s.key(*keys)
        s.move(x + w // 2, y + h // 2)
    finally:
        os.kill(s.proc.pid, signal.SIGCONT)
    return before


def circle_about(s, rect, x, y, colour):
    """The pixels of the brush circle's colour within 100 pixels of (x, y), once the circle is drawn
    (more than 60 of them) and rect stands still."""
    def ring(img):
        return [(px, py) for py in range(y - 100, y + 100) for px in range(x - 100, x + 100)
                if img.pixel(px, py) == colour]
    journey.wait_until("the brush circle about (%d, %d)" % (x, y), lambda: len(ring(s.screenshot())) > 60)
    return ring(s.wait_still(rect))


def main(s):
    s.start()
    view = journey.view3d_rect(s)
    s.wait_idle()
    for key in ("shift+Up", "Down", "Left"):
        before, after = press_over(s, view, key)
        check(changed(before, after, view), "%s over the 3D view at start-up did not move the camera" % key)
    before = press_while_busy(s, view, middle(view), ["shift+Up"])
    after = s.wait_repaint(view, before)
    print("shift+Up pressed over the 3D view, the mouse then on the menu bar: %.1f %% of the view changed"
          % (100 * journey.difference(before, after, view)))
    check(changed(before, after, view), "shift+Up pressed over the 3D view did not move the camera once the mouse "
          "had gone to the menu bar before the program got to the key")

    s.new_project(1024)
    view = journey.view3d_rect(s)
    main_window = s.main_window
    status = journey.control_rect(s, main_window, "StatusPanel1")  # the edited map's size
    since = s.mark()
    s.click_control(main_window, "WindowMode")  # Windowed: the overview opens below its bar
    s.wait_idle()
    windowed = s.wait_still(status)

    s.wait_control(main_window, "WindowSize", since)
    box = journey.control_rect(s, main_window, "WindowSize")
    known = set(s.windows())
    s.click(*middle(box))  # the size box opens its list
    popup = s.wait_popup(known)
    s.wait_still(s.geometry(popup))
    s.key("1", "Return")  # "128x128", the one size beginning with 1
    s.wait_closed(popup)
    chosen = s.wait_repaint(status, windowed)
    check(changed(windowed, chosen, status), "choosing 128x128 did not change the edited map's size")

    before, after = press_over(s, view, "Down")
    check(changed(before, after, view), "Down over the 3D view did not move the camera while the size box had the focus")
    check(not changed(before, after, box), "Down over the 3D view changed the size box")
    check(not changed(before, after, status), "Down over the 3D view changed the edited map's size")

    view2d = journey.control_rect(s, main_window, "HeightMapView")
    before, after = press_over(s, view2d, "Right")
    check(changed(before, after, view2d), "Right over the 2D view did not scroll it")
    check(not changed(before, after, box), "Right over the 2D view changed the size box")

    # Build by its key, the mouse resting in the 2D view and gone to the menu bar before the program
    # gets to the key: the brush circle is drawn about where the key was pressed, in exclusive-or
    # white over the flat map's grey.
    cx, cy = view2d[0] + view2d[2] // 2, view2d[1] + view2d[3] // 3
    s.move(cx, cy)
    ground = s.wait_still(view2d).pixel(cx, cy)
    circle = tuple(255 - c for c in ground)
    press_while_busy(s, view2d, (cx, cy), ["b"])
    ring = circle_about(s, view2d, cx, cy, circle)
    check(len(ring) > 60, "no brush circle about the mouse after the switch to Build (%d pixels)" % len(ring))
    ax = sum(x for x, _ in ring) / len(ring)
    ay = sum(y for _, y in ring) / len(ring)
    print("b pressed over the 2D view at (%d, %d), the mouse then on the menu bar: the circle stands about (%.0f, %.0f)"
          % (cx, cy, ax, ay))
    check(abs(ax - cx) <= 2 and abs(ay - cy) <= 2,
          "the brush circle stands about (%.0f, %.0f), not about the mouse at (%d, %d)" % (ax, ay, cx, cy))

    s.close_program(answer="n")


journey.run(main)
