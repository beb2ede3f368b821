# Move tool: with the focus in the tool bar's Delta field, a right-drag on an insert in the 3D view
# and Escape put the insert back where it was and leave no undo step.
import os
import sys
import zlib

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def inserts(s, name):
    """The insert lines (names and places) of the project saved under name, by the tests' reader."""
    data = open(s.save_as(name), "rb").read()
    return [line for line in project_check.read_body(zlib.decompressobj().decompress(data[57:]))
            if line.startswith("insert")]


def is_marker(p):
    return p[0] > 90 and p[1] > 90 and p[2] < 60 and abs(p[0] - p[1]) < 40  # the marker's yellow, lit or not


def main(s):
    s.start()
    s.new_project()
    # A marker, and one insert of it in the middle of the map (spacing 3000 on 4000 metres).
    s.add_marker("cube")
    since = s.mark()
    s.context_menu(*journey.tree_row(s, 6), "tree/Object Inserts", "Add Multiple Inserts")
    dialog, _ = s.wait_dialog("Multiple Object Placement")
    s.wait_control(dialog, "SpacingX", since)  # laid out
    s.key("Tab", "Down")  # the object: the marker
    for name in ("SpacingX", "SpacingZ"):
        s.click_control(dialog, name, since)
        s.key("ctrl+a")
        s.type("3000")
    s.key("Tab")  # leaves the field, so it takes the value typed
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()

    s.menu("Tools", "Move")
    s.key("ctrl+shift+w")  # Water off
    # Project, Height maps, Main Heightmap, Objects, Markers, cube, Object Inserts, Insert1.
    s.context_menu(*journey.tree_row(s, 7), "tree/Insert", "Goto insert")
    s.wait_idle()
    view = journey.view3d_rect(s)
    # Goto frames the insert so closely that its front face fills the view: a person rolls the wheel
    # back to see the cube standing on the ground before taking hold of it.
    for _ in range(3):
        s.click(view[0] + view[2] // 2, view[1] + view[3] // 2, button=5)
    img = s.wait_still(view)
    spots = [(px, py) for py in range(view[1], view[1] + view[3], 3) for px in range(view[0], view[0] + view[2], 3)
             if is_marker(img.pixel(px, py))]
    check(spots, "the insert does not show in the 3D view")
    ix = sorted(p[0] for p in spots)[len(spots) // 2]
    iy = sorted(p[1] for p in spots)[len(spots) // 2]
    before = inserts(s, "before")
    check(len(before) == 1, "the placement made %d inserts" % len(before))

    # The Delta field of the Move tool's bar, once it holds the keys (the Escape goes to it).
    since = s.mark()
    s.click_control(s.main_window, "Delta")
    s.wait_focus(s.main_window, "Delta", since)
    s.move(ix, iy)
    s.xdotool("mousedown", 3)
    for step in range(1, 11):
        s.move(ix + 6 * step, iy + 4 * step)
    # The insert follows the drag once the program has taken the moves.
    dragging = s.wait_repaint(view, img, timeout=journey.DEADLINE, threshold=0.0005)
    moved = journey.difference(img, dragging, view)
    s.key("Escape")
    s.xdotool("mouseup", 3)
    check(moved > 0.0005, "the right-drag did not move the insert (%.2f%% of the view changed)" % (100 * moved))
    after = inserts(s, "after")
    check(after == before, "after Escape the insert stands at %s, not %s" % (after, before))
    s.menu("Edit", "Undo")  # from the menu: Ctrl+Z would go to the Delta field, which holds the focus
    undone = inserts(s, "undone")
    check(undone == [], "Ctrl+Z after the cancelled drag left %s: the drag left an undo step" % undone)
    s.close_program(answer="n")


journey.run(main)
