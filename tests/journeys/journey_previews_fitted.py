# Previews show their whole picture as large as it fits, centred: Texture Creator as it opens and
# after a Generate at another size (512 x 128), Auto Terrain as it opens and after F5. The pictures
# are read back from the screen inside each window's viewer, which the program's description of
# the window places (LANDWEAVER_WIDGET_GEOMETRY).
import os

import journey
from journey import check, wait_until


def control(s, window, name):
    """The screen rectangle of the window's control named name, from the window's latest description."""
    found = journey.window_records(s, window)
    if not found:
        return None
    for c in found[-1]["controls"]:
        if c["name"] == name:
            x, y, w, h = c["rect"]
            wx, wy, _, _ = s.geometry(window)
            return wx + x, wy + y, w, h
    return None


def picture_box(img, rect):
    """The bounds (left, top, right, bottom) of what is not the viewer's black background, relative
    to rect; None when all of it is black."""
    x, y, w, h = rect
    cols = [cx for cx in range(x, x + w) if any(max(img.pixel(cx, cy)) > 12 for cy in range(y, y + h, 3))]
    rows = [cy for cy in range(y, y + h) if any(max(img.pixel(cx, cy)) > 12 for cx in range(x, x + w, 3))]
    if not cols or not rows:
        return None
    return cols[0] - x, rows[0] - y, cols[-1] + 1 - x, rows[-1] + 1 - y


def check_fitted(s, what, rect):
    img = s.wait_still(rect)
    box = picture_box(img, rect)
    _, _, w, h = rect
    check(box is not None, "%s: the preview shows nothing" % what)
    left, top, right, bottom = box
    # Fitted: the picture reaches two opposite edges of the viewer and stands in the middle between
    # the other two.
    across = left <= 2 and right >= w - 2 and abs(top - (h - bottom)) <= 2
    down = top <= 2 and bottom >= h - 2 and abs(left - (w - right)) <= 2
    print("%s: the picture fills %s of the %dx%d viewer" % (what, box, w, h))
    check(across or down, "%s: the picture stands at %s in the %dx%d viewer, not fitted" % (what, box, w, h))
    return box


def set_spin(s, window, name, value):
    x, y, w, h = wait_until("the field %s" % name, lambda: control(s, window, name))
    s.click(x + w // 3, y + h // 2)
    s.key("ctrl+a")
    s.type(str(value))


def main(s):
    s.geometry_log = os.path.join(s.tmp, "geometry.jsonl")
    plain_env = s.env
    s.env = lambda: dict(plain_env(), LANDWEAVER_WIDGET_GEOMETRY=s.geometry_log)
    s.start()

    s.menu("Texture", "Create Bitmap")
    dialog, _ = s.wait_dialog("Texture Creator")
    viewer = wait_until("Texture Creator's viewer", lambda: control(s, dialog, "Viewer"))
    check_fitted(s, "Texture Creator as it opens (256 x 256)", viewer)
    set_spin(s, dialog, "BitmapWidth", 512)
    set_spin(s, dialog, "BitmapHeight", 128)
    gx, gy, gw, gh = wait_until("the Generate button", lambda: control(s, dialog, "GenerateButton"))
    before = s.screenshot(viewer)
    s.click(gx + gw // 2, gy + gh // 2)
    s.wait_repaint(viewer, before)
    left, top, right, bottom = check_fitted(s, "Texture Creator after Generate at 512 x 128", viewer)
    check(right - left > 3 * (bottom - top), "after Generate at 512 x 128 the picture shows %dx%d" %
          (right - left, bottom - top))
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()

    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog("Auto Terrain")
    viewer = wait_until("Auto Terrain's viewer", lambda: control(s, dialog, "Viewer"))
    check_fitted(s, "Auto Terrain as it opens", viewer)
    before = s.screenshot(viewer)
    s.key("F5")
    s.wait_repaint(viewer, before)
    check_fitted(s, "Auto Terrain after F5", viewer)
    s.key("Escape")
    s.wait_closed(dialog)
    s.close_program(answer="n")


journey.run(main)
