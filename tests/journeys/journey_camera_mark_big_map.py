# The 2D view's camera mark stands where the camera stands over the map whatever the map's size:
# on the 256 x 256 start-up map, after File New of a 4097 x 4097 map, and after File > Open of that
# map (saved as big.kpj) from a 256 x 256 map. The maps have the same size in metres and the
# camera does not move, so the red mark keeps its place relative to the map's yellow frame.
import os
import sys
import zlib

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def is_yellow(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 80


def is_red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 60


def mark_on_map(s):
    """The camera mark's middle as a share of the map's side, (0, 0) the map's top left corner and
    (1, 1) its bottom right, read from the 2D view. The square map is fitted into the view and
    centred in it: its sides are the frame's yellow columns, its rows as many as its columns."""
    record = journey.window_records(s, s.main_window)[-1]
    view = next(c for c in record["controls"] if c["class"] == "THeightMapViewer")
    cx, cy = journey.client_origin(s, s.main_window)
    x0, y0, w, h = cx + view["rect"][0], cy + view["rect"][1], view["rect"][2], view["rect"][3]

    def read():
        img = s.wait_still((x0, y0, w, h))
        row = y0 + h // 3
        yellow = [x for x in range(x0, x0 + w) if is_yellow(img.pixel(x, row))]
        red = {(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if is_red(img.pixel(x, y))}
        # The mark's square, 7 pixels wide (its bottom may lie below the view): its top left corner
        # is the red pixel that starts a red block 5 wide and 3 high; the line drawn from the
        # square's middle is one pixel wide.
        corners = [(x, y) for x, y in red if all((x + i, y + j) in red for i in range(5) for j in range(3))]
        if len(yellow) < 2 or not corners:
            raise journey.JourneyFailure("the 2D view shows frame columns %s and %d red pixels" % (yellow, len(red)))
        left, right = yellow[0], yellow[-1]
        side = right - left
        top = y0 + h / 2 - side / 2
        mx = min(x for x, _ in corners) + 3
        my = min(y for _, y in corners) + 3
        return ((mx - left) / side, (my - top) / side)
    return journey.wait_until("the camera mark and the map's frame in the 2D view", read)


def tile(path):
    data = open(path, "rb").read()
    return project_check.read_body(zlib.decompressobj().decompress(data[57:]))[0].split()[3]


def main(s):
    journey.watch_windows(s)
    s.start()
    s.wait_idle()
    start = mark_on_map(s)
    small = s.save_as("small")
    print("on the start-up map the mark stands at %.3f, %.3f of the map" % start)

    def same_place(when):
        now = mark_on_map(s)
        print("%s the mark stands at %.3f, %.3f of the map" % (when, now[0], now[1]))
        check(abs(now[0] - start[0]) < 0.03 and abs(now[1] - start[1]) < 0.03,
              "%s the camera mark stands at %.3f, %.3f of the map, not where the camera is (%.3f, %.3f)" %
              (when, now[0], now[1], start[0], start[1]))

    s.new_project(4097)
    same_place("after File New of 4097 x 4097")
    big = s.save_as("big")
    check(tile(big) == tile(small), "the 4097 map is %s metres wide, the start-up map %s" % (tile(big), tile(small)))
    s.new_project(256)
    same_place("after File New of 256 x 256")
    s.menu("File", "Open...")
    s.file_dialog(big)
    s.wait_active("big.* - " + journey.MAIN_TITLE)
    s.wait_idle()
    same_place("after opening big.kpj")
    s.close_program()


journey.run(main)
