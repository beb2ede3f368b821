# The previews of a map longer than it is deep keep its proportions: on a new 300 x 129 map, the
# Auto Terrain dialog's preview and, once Auto Terrain has made hills, Texture Settings' heightmap
# thumbnail each draw a picture whose width to height is 300 : 129 within 2 %.
import journey
from journey import check

WIDTH, DEPTH = 300, 129


def picture_box(img, rect):
    """(w, h) of the picture inside a control: the rows and columns of rect where more than a tenth of
    the pixels differ from the control's background, the colour met most along its edges (a picture
    that fills the control leaves none, and is measured whole)."""
    x, y, w, h = rect
    edge = list(img.pixels((x + 1, y + 1, w - 2, 1))) + list(img.pixels((x + 1, y + h - 2, w - 2, 1))) + \
        list(img.pixels((x + 1, y + 1, 1, h - 2))) + list(img.pixels((x + w - 2, y + 1, 1, h - 2)))
    background = max(set(edge), key=edge.count)

    def differs(p):
        return abs(p[0] - background[0]) + abs(p[1] - background[1]) + abs(p[2] - background[2]) > 24
    rows = [cy for cy in range(y, y + h) if journey.share(img.pixels((x, cy, w, 1)), differs) > 0.1]
    columns = [cx for cx in range(x, x + w) if journey.share(img.pixels((cx, y, 1, h)), differs) > 0.1]
    check(rows and columns, "no picture in the control at %s" % (rect,))
    return columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1


def proportions_fault(what, box):
    """What is wrong with a picture of that size for the map, or None."""
    want = WIDTH / DEPTH
    got = box[0] / box[1]
    print("%s: a picture of %d x %d, %.3f : 1 (the map %.3f : 1)" % (what, box[0], box[1], got, want))
    if abs(got / want - 1) <= 0.02:
        return None
    return "%s draws the %d x %d map %d x %d, %.3f : 1 and not %.3f : 1" % (what, WIDTH, DEPTH, box[0], box[1],
                                                                          got, want)


def main(s):
    journey.watch_controls(s)
    s.start()
    s.new_project(WIDTH, DEPTH)

    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog("Auto Terrain")
    viewer = journey.control_rect(s, dialog, "Viewer")
    faults = [proportions_fault("the Auto Terrain preview", picture_box(s.wait_still(viewer), viewer))]
    journey.click_control(s, dialog, "OkButton")
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()

    s.key("ctrl+e")
    settings, _ = s.wait_dialog(".* Texture Settings")
    thumbnail = journey.control_rect(s, settings, "MaskPreview")
    faults.append(proportions_fault("the Texture Settings heightmap thumbnail",
                                    picture_box(s.wait_still(thumbnail), thumbnail)))
    journey.click_control(s, settings, "CancelButton")
    s.wait_closed(settings)
    s.wait_main_active()
    faults = [f for f in faults if f]
    check(not faults, "; ".join(faults))
    s.close_program(answer="n")


journey.run(main)
