# Previews show their whole picture as large as it fits, centred: Texture Creator as it opens and
# after a Generate at another size (512 x 128), Auto Terrain as it opens and after F5. The pictures
# are read back from the screen inside each window's viewer, which the program's description of
# the window places (LANDWEAVER_WIDGET_GEOMETRY).
import journey
from journey import check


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


def main(s):
    s.start()

    s.menu("Texture", "Create Bitmap")
    dialog, _ = s.wait_dialog("Texture Creator")
    # Places are read once the window stands still: a viewer measured before its last layout
    # would be measured where it no longer is.
    viewer = s.control_rect(dialog, "Viewer")
    check_fitted(s, "Texture Creator as it opens (256 x 256)", viewer)
    s.type_into(dialog, "BitmapWidth", 512)
    s.type_into(dialog, "BitmapHeight", 128)
    before = s.screenshot(viewer)
    s.click_control(dialog, "GenerateButton")
    s.wait_repaint(viewer, before)
    left, top, right, bottom = check_fitted(s, "Texture Creator after Generate at 512 x 128", viewer)
    check(right - left > 3 * (bottom - top), "after Generate at 512 x 128 the picture shows %dx%d" %
          (right - left, bottom - top))
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()

    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog("Auto Terrain")
    viewer = s.control_rect(dialog, "Viewer")
    check_fitted(s, "Auto Terrain as it opens", viewer)
    before = s.screenshot(viewer)
    s.key("F5")
    s.wait_repaint(viewer, before)
    check_fitted(s, "Auto Terrain after F5", viewer)
    s.key("Escape")
    s.wait_closed(dialog)
    s.close_program(answer="n")


journey.run(main)
