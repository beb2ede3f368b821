# First start: the 3D view shows the terrain at start and after every camera preset.
import journey
from journey import check, wait_until


def terrain_share(s, view):
    """The share of the middle of the 3D view that is neither black nor sky."""
    x, y, w, h = view
    middle = (x + w // 5, y + h // 5, 3 * w // 5, 3 * h // 5)
    img = s.screenshot(middle)
    pixels = list(img.pixels(middle, 4))
    return 1.0 - journey.share(pixels, journey.is_black) - journey.share(pixels, journey.is_sky)


def main(s):
    s.start()
    view = journey.view3d_rect(s)
    s.wait_still(view)
    shown = {"start": terrain_share(s, view)}
    presets = [("Reset View", None), ("North", "F3"), ("East", "F4"), ("South", "F5"), ("West", "F6"),
               ("Above", "F2"), ("Reset View", None)]
    for name, key in presets:
        before = s.screenshot(view)
        if key:
            s.key(key)
            s.wait_repaint(view, before)  # every key preset moves the view
        else:
            # The menu covers the view until it closes, and its picture stays on the screen until the
            # view draws that part again: judged once the menu is gone and the program has drawn.
            # (The first Reset View may leave the start-up view as it was.)
            s.menu("View 3d", name)
            wait_until("the View 3d menu to close", lambda: s.windows() == [s.main_window])
        s.settle()  # the 3D view has drawn what the step changed
        s.wait_still(view)
        shown[name if name not in shown else name + " again"] = terrain_share(s, view)
    print("terrain in the middle of the 3D view: " +
          ", ".join("%s %.0f%%" % (k, 100 * v) for k, v in shown.items()))
    bad = [k for k, v in shown.items() if v < 0.5]
    check(not bad, "the 3D view shows mostly black or sky at: " + ", ".join(bad))
    s.close_program()


journey.run(main)
