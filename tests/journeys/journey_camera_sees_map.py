# The 3D camera keeps seeing the map, judged on the ground alone: on a new 257 x 257 map (4 km) with
# one marker insert in its middle, windowed editing with a 32-cell window at the map's first corner,
# then the tree's Goto insert on that insert (outside the window): the window moves to it and the 3D
# view shows the insert over ground. Windowed off, Tools > Settings... with a tile size of 250 metres:
# the insert now stands 2 km off the ground, yet the lower half of the 3D view shows ground without
# Reset View; Goto insert on it then says why it cannot be shown over ground and leaves the view on
# the map.
import journey
import reopen_objects
from journey import check


def is_marker(p):
    return p[0] > 90 and p[1] > 90 and p[2] < 60 and abs(p[0] - p[1]) < 40  # the marker's yellow, lit or not


def is_ground(p):
    """The flat map's lit grey, neither the black background, the sky nor the marker."""
    return not journey.is_black(p) and not journey.is_sky(p) and not is_marker(p)


def ground_share(s, view, lower_only):
    x, y, w, h = view
    rect = (x + 4, y + h // 2, w - 8, h // 2 - 4) if lower_only else (x + 4, y + 4, w - 8, h - 8)
    img = s.wait_still(rect)
    return journey.share(img.pixels(rect, 6), is_ground), img


def middle(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


def goto_insert(s):
    """The tree's Goto insert on its one insert, the row under "Object Inserts". With windowed editing
    on, the overview leaves the tree too short for that row: End brings the last row into view, and
    the tree is described anew to find it."""
    s.tree_click(0)  # the tree takes the keys
    s.wait_idle()
    s.key("End")
    s.wait_idle()

    def insert_shown(items):
        captions = [c for c, _, _ in items]
        if "Object Inserts" not in captions or captions[-1] == "Object Inserts":
            return False
        return items[captions.index("Object Inserts") + 1][2] is not None

    items = reopen_objects.tree_now(s, "the insert's row in sight in the tree", insert_shown)
    captions = [c for c, _, _ in items]
    insert = captions[captions.index("Object Inserts") + 1]
    s.tree_menu(insert, "tree/Insert", "Goto insert")


def main(s):
    s.start()
    s.new_project(257)
    s.key("ctrl+shift+w")  # Water off: the ground itself is judged
    # A marker, and one insert of it in the middle of the map (spacing 3000 on 4000 metres).
    s.add_marker("cube")
    since = s.mark()
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Multiple Inserts")
    dialog, _ = s.wait_dialog("Multiple Object Placement")
    s.wait_control(dialog, "SpacingX", since)  # laid out
    s.key("Tab", "Down")  # the object: the marker
    for name in ("SpacingX", "SpacingZ"):
        s.type_into(dialog, name, "3000", since)
    s.key("Tab")  # leaves the field, so it takes the value typed
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()
    view = journey.view3d_rect(s)

    # The window's size 32 x 32 chosen first, then Windowed: the window comes at the map's first
    # corner, 96 cells from the insert.
    main_window = s.main_window
    box = journey.control_rect(s, main_window, "WindowSize")
    known = set(s.windows())
    s.click(*middle(box))  # the size box opens its list
    popup = s.wait_popup(known)
    s.wait_still(s.geometry(popup))
    s.key("3", "Return")  # "32x32", the one size beginning with 3
    s.wait_closed(popup)
    s.wait_idle()
    s.click_control(main_window, "WindowMode")
    s.wait_idle()
    # Only the window's ground and inserts are drawn: the insert shows once the window has moved to it.
    before = s.wait_still(view)
    shown = journey.share(before.pixels(view, 3), is_marker)
    check(shown < 0.001, "the window at the first corner already shows the insert (%.1f %% of the view)" % (100 * shown))
    goto_insert(s)
    s.wait_repaint(view, before)
    s.wait_idle()
    share, img = ground_share(s, view, lower_only=False)
    marker = journey.share(img.pixels(view, 3), is_marker)
    print("windowed, after Goto insert: ground in %.0f %% of the 3D view, the insert in %.1f %%"
          % (100 * share, 100 * marker))
    check(marker > 0.001, "after Goto insert the 3D view does not show the insert")
    check(share > 0.25, "after Goto insert ground fills %.0f %% of the 3D view" % (100 * share))

    # Windowed off; Tools > Settings...: a tile of 250 metres, Ok. No Reset View.
    s.click_control(main_window, "WindowMode")
    s.wait_idle()
    since = s.mark()
    s.menu("Tools", "Settings...")
    dialog, _ = s.wait_dialog(".*Settings")
    s.type_into(dialog, "TileSize1", "250", since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()
    share, _ = ground_share(s, view, lower_only=True)
    print("after a tile size of 250 metres: ground in %.0f %% of the lower half of the 3D view" % (100 * share))
    check(share > 0.5, "after a tile size of 250 metres ground fills %.0f %% of the lower half of the 3D view"
          % (100 * share))

    # Goto insert on the insert now far off the ground: a message, and the view stays on the map.
    before = s.wait_still(view)
    goto_insert(s)
    message, _ = s.wait_dialog()
    s.key("Return")
    s.wait_closed(message)
    s.wait_main_active()
    s.wait_idle()
    after = s.wait_still(view)
    changed = journey.difference(before, after, view)
    check(changed < 0.01, "Goto insert on the insert off the map moved the camera (%.1f %% of the view changed)"
          % (100 * changed))
    s.close_program(answer="n")


journey.run(main)
