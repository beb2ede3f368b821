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


def insert_at(img, view):
    """The middle (x, y) of the insert's yellow in the 3D view and how many of its pixels were seen
    (every third column and row), or None where none shows."""
    spots = [(px, py) for py in range(view[1], view[1] + view[3], 3) for px in range(view[0], view[0] + view[2], 3)
             if is_marker(img.pixel(px, py))]
    if not spots:
        return None
    return sorted(p[0] for p in spots)[len(spots) // 2], sorted(p[1] for p in spots)[len(spots) // 2], len(spots)


def main(s):
    s.start()
    s.new_project()
    # A marker, and one insert of it in the middle of the map (spacing 3000 on 4000 metres).
    s.add_marker("cube")
    since = s.mark()
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Multiple Inserts")
    dialog, _ = s.wait_dialog("Multiple Object Placement")
    s.wait_control(dialog, "SpacingX", since)  # laid out
    s.key("Tab", "Down")  # the object: the marker
    for name in ("SpacingX", "SpacingZ"):
        # The keys go once the program has the field holding them: sent earlier, they reach the
        # control that had the focus before the click.
        clicked = s.mark()
        s.click_control(dialog, name, since)
        s.wait_focus(dialog, name, clicked)
        s.key("ctrl+a")
        s.type("3000")
    s.key("Tab")  # leaves the field, so it takes the value typed
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()

    s.menu("Tools", "Move")
    s.key("ctrl+shift+w")  # Water off
    s.tree_menu("Insert1", "tree/Insert", "Goto insert")
    s.wait_idle()
    view = journey.view3d_rect(s)
    # Goto frames the insert so closely that its front face fills the view: a person rolls the wheel
    # back to see the cube standing on the ground before taking hold of it. The insert is looked for
    # once the wheel's zoom has been drawn and the program has done with it, not in the picture of
    # before.
    framed = s.wait_still(view)
    for _ in range(3):
        s.click(view[0] + view[2] // 2, view[1] + view[3] // 2, button=5)
    s.wait_repaint(view, framed)
    s.settle()  # the 3D view has drawn the wheel's zoom
    img = s.wait_still(view)
    found = insert_at(img, view)
    check(found, "the insert does not show in the 3D view")
    ix, iy, size = found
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
    # The insert's own pixels follow the drag (along the X axis the tool's mode holds it to) once the
    # program has taken the moves.
    def moved():
        now = insert_at(s.screenshot(view), view)
        return now if now and abs(now[0] - ix) + abs(now[1] - iy) >= 8 else None
    try:
        dragged = journey.wait_until("the insert to follow the right-drag from %s" % ((ix, iy),), moved)
    finally:
        s.key("Escape")
        s.xdotool("mouseup", 3)
    print("the insert stood at %s (%d pixels of it), dragged to %s" % ((ix, iy), size, dragged[:2]))
    after = inserts(s, "after")
    check(after == before, "after Escape the insert stands at %s, not %s" % (after, before))
    s.menu("Edit", "Undo")  # from the menu: Ctrl+Z would go to the Delta field, which holds the focus
    undone = inserts(s, "undone")
    check(undone == [], "Ctrl+Z after the cancelled drag left %s: the drag left an undo step" % undone)
    s.close_program(answer="n")


journey.run(main)
