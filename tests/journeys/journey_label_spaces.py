# An insert labelled "AB  CD" in the 3D view: the label keeps its two spaces (the gap between B and
# C is wider than the gaps inside "AB" and "CD" by at least two spaces' advance) and stands centred
# over its insert. The insert shows a large yellow marker cube, seen straight along the map's
# middle from Reset View; the label's black ink is read from the terrain above the cube.
import journey
from journey import check

# The labels' font is a bold sans serif with 18-pixel lines: a space advances at least 4 pixels.
SPACE = 4


def type_into(s, dialog, name, since, text):
    """Clicks the dialog's field named name (in a description written after the mark since) and,
    once the keys reach it, replaces its text."""
    s.type_into(dialog, name, text, since)


def is_yellow(p):
    r, g, b = p
    return r > 120 and g > 120 and b < 60 and abs(r - g) < 40


def is_ink(p):
    return max(p) < 90


def main(s):
    s.start()
    # Project, Height maps, Main Heightmap, Objects, Markers, Object Inserts.
    since = s.mark()
    s.tree_menu("Markers", "tree/Markers", "Add Marker")
    dialog, _ = s.wait_dialog("Korvalen3d Marker")
    s.wait_control(dialog, "Size", since)  # laid out, the name field holding the focus
    s.type("beacon")
    type_into(s, dialog, "Size", since, "100")  # Size: a cube some 40 pixels across from Reset View
    s.key("Return")
    s.wait_closed(dialog)
    # The marker's row now sits under Markers.
    since = s.mark()
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Insert")
    dialog, _ = s.wait_dialog("Insert Object")
    s.wait_control(dialog, "XEdit", since)  # laid out
    s.key("Tab", "Down")  # Object: the marker
    type_into(s, dialog, "TextLabel", since, "AB  CD")
    # Position: the middle of the 4000-metre map, on the ground.
    type_into(s, dialog, "XEdit", since, "2000")
    type_into(s, dialog, "YEdit", since, "0")
    type_into(s, dialog, "ZEdit", since, "2000")
    s.key("Return")
    s.wait_closed(dialog)
    s.key("shift+ctrl+w")  # no water: the label stands over the pale ground
    s.menu("View 3d", "Reset View")  # from the map's near edge, straight along its middle

    mx, my, mw, mh = s.geometry(s.main_window)
    area = (mx, my + 80, mw * 3 // 5, mh - 120)  # the 3D view, left of the 2D view

    def cube():
        img = s.wait_still(area)
        yellow = [(x, y) for y in range(area[1], area[1] + area[3]) for x in range(area[0], area[0] + area[2], 2)
                  if is_yellow(img.pixel(x, y))]
        return (img, yellow) if len(yellow) > 100 else None
    img, yellow = journey.wait_until("the marker cube in the 3D view", cube)
    top = min(y for _, y in yellow)
    # Its exact edges along a row through its middle.
    row = (top + max(y for _, y in yellow)) // 2
    left = right = next(x for x, y in yellow if y >= row)
    while is_yellow(img.pixel(left - 1, row)):
        left -= 1
    while is_yellow(img.pixel(right + 1, row)):
        right += 1
    centre = (left + right + 1) / 2

    # The label's rows: above the cube, below the sky (black across the view beside the label).
    rows = [y for y in range(top - 40, top) if not journey.is_black(img.pixel(int(centre) - 150, y))]
    columns = range(int(centre) - 120, int(centre) + 120)
    ink = [x for x in columns if any(is_ink(img.pixel(x, y)) for y in rows)]
    check(len(ink) > 10, "no label over the insert")
    runs = []
    for x in ink:
        if runs and runs[-1][1] == x - 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    gaps = [b[0] - a[1] - 1 for a, b in zip(runs, runs[1:])]
    check(gaps, "the label \"AB  CD\" is drawn as one run of ink %s" % runs)
    widest = max(gaps)
    middle = gaps.index(widest)
    inner = max([g for i, g in enumerate(gaps) if i != middle] + [0])
    check(widest - inner >= 2 * SPACE, "the gap between \"AB\" and \"CD\" is %d pixels, the gaps inside them up to "
          "%d: the two spaces are lost (ink runs %s)" % (widest, inner, runs))
    # The widest gap parts the two halves, each two letters wide.
    first, second = runs[middle][1] - runs[0][0], runs[-1][1] - runs[middle + 1][0]
    check(abs(first - second) <= 6, "the widest gap does not part \"AB\" from \"CD\" (ink runs %s)" % runs)
    label = (runs[0][0] + runs[-1][1] + 1) / 2
    check(abs(label - centre) <= 2, "the label's middle stands %.1f pixels from its insert's (label %d..%d, cube "
          "%d..%d)" % (label - centre, runs[0][0], runs[-1][1], left, right))
    print("label ink %d..%d, gaps %s, cube %d..%d" % (runs[0][0], runs[-1][1], gaps, left, right))
    s.close_program(answer="n")


journey.run(main)
