# Windowed editing on a 1024 x 1024 map: the window, dragged to the middle of the map in the
# overview, is in the middle again after windowed editing is left and entered again; Tools >
# Settings... > Ok while windowed leaves the 3D view's pixels as they were; the overview's picture
# fills its panel below the caption row.
import journey
from journey import check

PANEL = (239, 239, 239)  # the panels' background


def is_red(p):
    return p[0] > 200 and p[1] < 80 and p[2] < 80


def overview_map(s, x_mid, tree_top):
    """The layer's square in the overview, (x, y, side) on the screen, and the screenshot: up the
    overview's middle from above the project tree, past the panel's background, through the picture
    to the caption row; then out along the picture's middle row to the black on either side."""
    img = s.wait_still((x_mid - 200, tree_top - 400, 400, 400))
    x = x_mid + 25  # beside the splitter handle's grip, inside the picture
    y = tree_top - 3
    while y > tree_top - 80 and not journey._far(img.pixel(x, y), PANEL, 60):
        y -= 1
    bottom = y
    while y > tree_top - 600 and journey._far(img.pixel(x, y), PANEL, 60):
        y -= 1
    top = y + 1
    check(bottom - top > 20, "no overview picture above the project tree (rows %d to %d)" % (top, bottom))
    mid = (top + bottom) // 2
    left = right = x_mid
    while not journey.is_black(img.pixel(left - 1, mid)):
        left -= 1
    while not journey.is_black(img.pixel(right + 1, mid)):
        right += 1
    return (left, top, bottom - top + 1), img, right - left + 1


def window_in_overview(img, square):
    """The red rectangle the overview draws the window with: (x, y, w, h) on the screen."""
    x0, y0, side = square
    red = [(x, y) for y in range(y0, y0 + side) for x in range(x0, x0 + side) if is_red(img.pixel(x, y))]
    check(red, "the overview draws no window on the map")
    xs, ys = [p[0] for p in red], [p[1] for p in red]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def check_in_middle(s, x_mid, what):
    tree_top = journey.tree_rect(s)[1]
    square, img, width = overview_map(s, x_mid, tree_top)
    x0, y0, side = square
    wx, wy, ww, wh = window_in_overview(img, square)
    centre = (x0 + side / 2.0, y0 + side / 2.0)
    here = (wx + ww / 2.0, wy + wh / 2.0)
    check(abs(here[0] - centre[0]) <= 3 and abs(here[1] - centre[1]) <= 3,
          "%s the window is drawn at %s in the overview, centred at %s, not at the map's middle %s"
          % (what, (wx, wy, ww, wh), here, centre))
    check(abs(ww - side / 4.0) <= 3, "%s the window is %d px wide on a map of %d px" % (what, ww, side))
    return square


def main(s):
    s.start()
    s.new_project(1024)
    # A flat map looks the same at any scale; its mesh's lines do not.
    s.key("ctrl+w")  # View 3d > Wireframe
    view = journey.view3d_rect(s)
    tree = journey.tree_rect(s)
    x_mid = tree[0] + tree[2] // 2  # the overview is as wide as the tree below it

    # Windowed, in the caption row above the project tree (clicked where the main window describes
    # it): the window comes at the map's origin.
    s.click_control(s.main_window, "WindowMode")
    s.wait_idle()
    tree_top = journey.tree_rect(s)[1]
    square, img, width = overview_map(s, x_mid, tree_top)
    x0, y0, side = square
    check(abs(width - side) <= 2, "the overview's picture of a square map is %d x %d px" % (width, side))
    # The picture has the panel below its caption row: it reaches down to the splitter above the
    # tree and is far larger than the caption row.
    check(tree_top - (y0 + side) < 30 and side > 100,
          "the overview's picture is %d px high, its bottom %d px above the project tree"
          % (side, tree_top - (y0 + side)))
    wx, wy, ww, wh = window_in_overview(img, square)
    check(wx - x0 < 3 and wy - y0 < 3, "the first window is not at the map's origin: %s in %s" % ((wx, wy), square))

    # The window dragged by its middle to the map's middle.
    s.drag([(wx + ww // 2, wy + wh // 2), (x0 + side // 2, y0 + side // 2)], step_delay=0.03)
    s.wait_idle()

    # Left (the overview folds to its caption row) and entered again.
    s.click_control(s.main_window, "WindowMode")
    s.wait_idle()
    left_tree = journey.tree_rect(s)
    check(left_tree[1] < tree_top - 40, "the overview did not fold away on leaving windowed editing")
    s.click_control(s.main_window, "WindowMode")
    s.wait_idle()
    check_in_middle(s, x_mid, "after leaving and entering again")
    before = s.wait_still(view)

    # Settings > Ok, nothing changed: the 3D view stays as it was.
    since = s.mark()
    s.menu("Tools", "Settings...")
    dialog, _ = s.wait_dialog(".*Settings")
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()
    after = s.wait_still(view)
    changed = journey.difference(before, after, view)
    check(changed < 0.002, "Settings > Ok changed %.1f%% of the 3D view's pixels" % (100 * changed))
    s.close_program(answer="n")


journey.run(main)
