# A recording does not run on into a new project: on the 256 x 256 start-up map Build with Record
# down and a stroke, then File New of 64 x 64 ends the recording (its name is asked, as Stop asks
# it) and the Record button comes up. A new recording of a Build stroke across cells 28 to 42 of
# the 64 map, Stop, Ctrl+Z and Play raise the ground where that stroke raised it. The saved project,
# read by the tests' own reader, holds one list recorded on 64 x 64 whose one group runs over the
# cells 28 to 43, and the cells after Play lie where the stroke's lay.
import os
import struct
import sys

import journey
from journey import check, wait_until

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def is_yellow(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 80


def map_row(s):
    """The map's left and right edges in the 2D view on the screen (its yellow frame's columns, read
    along the view's middle row), and that row."""
    record = journey.window_records(s, s.main_window)[-1]
    view = next(c for c in record["controls"] if c["class"] == "THeightMapViewer")
    cx, cy = journey.client_origin(s, s.main_window)
    x0, y0, w, h = cx + view["rect"][0], cy + view["rect"][1], view["rect"][2], view["rect"][3]
    img = s.wait_still((x0, y0, w, h))
    row = y0 + h // 2
    yellow = [x for x in range(x0, x0 + w) if is_yellow(img.pixel(x, row))]
    check(len(yellow) >= 2 and yellow[-1] - yellow[0] > 50, "the 2D view shows the map's frame at %s" % yellow)
    return yellow[0], yellow[-1], row


def stroke(s, frame, side, x0, x1):
    """A stroke along the middle row of the 2D view from the middle of cell column x0 to that of x1."""
    left, right, row = frame
    step = (right - left) / side
    a, b = int(left + (x0 + 0.5) * step), int(left + (x1 + 0.5) * step)
    s.drag([(a, row), ((a + b) // 2, row), (b, row)], step_delay=0.03)
    s.wait_idle()


def button_look(s, name, shows=None, what=None):
    """The pixels of a main-window button, the mouse kept off it, once the program has drawn it:
    with shows, once shows(picture) holds (a click is drawn when the program's turn comes)."""
    rect = journey.control_rect(s, s.main_window, name)
    mx, my, mw, mh = s.geometry(s.main_window)
    s.move(mx + 5, my + mh - 5)
    s.settle()  # the program has drawn the button
    if shows:
        wait_until(what, lambda: shows(s.screenshot(rect)))
    return rect, s.wait_still(rect)


def heights(path):
    w, h, cells = project_check.heightmap_cells(path)
    values = struct.unpack("<%dh" % (len(cells) // 2), cells)
    return w, h, [[values[(y + 1) * (w + 2) + x + 1] for x in range(w)] for y in range(h)]


def centre_x(rows):
    """The x of the raised ground's middle, weighted by height."""
    total = sum(v for row in rows for v in row if v > 0)
    check(total > 0, "no cell is raised")
    return sum(x * v for row in rows for x, v in enumerate(row) if v > 0) / total


def main(s):
    s.start()
    s.key("b")  # Build (its bar pushes the point-group bar down)
    s.wait_idle()
    record_rect, record_up = button_look(s, "RecordButton")
    s.click_control(s.main_window, "RecordButton")
    _, record_down = button_look(s, "RecordButton", lambda img: journey.difference(record_up, img, record_rect) > 0.05,
                                 "the Record button to show down")
    check(journey.difference(record_up, record_down, record_rect) > 0.05, "the Record button does not show down")
    stroke(s, map_row(s), 256, 100, 160)

    since = s.mark()
    s.key("ctrl+n")
    asked = []
    while True:
        dialog, title = s.wait_dialog()
        if title == "New File":
            break
        asked.append(title)
        check(len(asked) < 4, "File New asked %s" % asked)
        # The recording's name as offered, then No to saving the 256 map. New File may be
        # described before the question's window is seen closed.
        since = s.mark()
        s.key("Return" if title == "Saved Points Name" else "n")
        s.wait_closed(dialog)
    print("File New asked %s before New File" % asked)
    s.fill_new_file(dialog, since, 64)
    # The button comes up with the new map: awaited, and judged on the picture once it stands.
    _, record_after = button_look(s, "RecordButton", lambda img: journey.difference(record_up, img, record_rect) < 0.02,
                                  "the Record button to come up after File New")
    changed = journey.difference(record_up, record_after, record_rect)
    check(changed < 0.02, "after File New the Record button still shows down (%.0f %% of it differs from up)" %
          (100 * changed))

    frame = map_row(s)
    s.click_control(s.main_window, "RecordButton")
    stroke(s, frame, 64, 28, 42)
    s.click_control(s.main_window, "StopRecordingButton")
    dialog, _ = s.wait_dialog("Saved Points Name")
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()
    stroked = s.save_as("stroked")
    s.key("ctrl+z")
    s.wait_idle()
    s.click_control(s.main_window, "PlaybackButton")
    s.wait_idle()
    played = s.save_as("played")

    lists = project_check.point_lists(played)
    print("the saved point lists: %s" % [(n, w, h, [len(g) for g in groups]) for n, w, h, groups in lists])
    check(len(lists) == 1, "the project holds %d point lists" % len(lists))
    name, w, h, groups = lists[0]
    check((w, h) == (64, 64), "the list \"%s\" says it was recorded on %d x %d" % (name, w, h))
    check(len(groups) == 1 and groups[0], "the list \"%s\" holds %d groups" % (name, len(groups)))
    xs = [x for x, _ in groups[0]]
    print("its points run over x %.1f to %.1f" % (min(xs), max(xs)))
    check(27.5 <= min(xs) and max(xs) <= 43.5 and max(xs) - min(xs) > 10,
          "the recorded points run over x %.1f to %.1f, not the stroke's 28 to 43" % (min(xs), max(xs)))

    _, _, before = heights(stroked)
    pw, ph, after = heights(played)
    check((pw, ph) == (64, 64), "the played map is %d x %d" % (pw, ph))
    a, b = centre_x(before), centre_x(after)
    print("the stroke raised ground about x %.1f, Play about x %.1f" % (a, b))
    check(abs(a - b) < 2, "Play raised ground about x %.1f, the stroke about x %.1f" % (b, a))
    s.close_program(answer="n")


journey.run(main)
