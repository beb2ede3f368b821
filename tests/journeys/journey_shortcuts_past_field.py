# The window's shortcuts act on the document wherever the keyboard was left: with Build's Brush field
# typed into (3, a camera drag, 6: the field takes 36), a stroke in the 2D view, then Ctrl+Z, the 2D
# view shows the flat map again; zoomed in with Page Up, another stroke, then Home, the view is fitted
# again (Edit > Undo then gives the first flat picture back).
import journey
from journey import check


def main(s):
    s.start()
    s.new_project(129)
    view = journey.view3d_rect(s)
    mx, my, mw, mh = s.geometry(s.main_window)
    view2d = (view[0] + view[2] + 10, view[1] + 30, mx + mw - view[0] - view[2] - 20, view[3] - 60)
    cx, cy = view2d[0] + view2d[2] // 2, view2d[1] + view2d[3] // 2
    aside = (mx + mw // 2, my + mh - 8)  # the status bar: no brush circle in either view

    since = s.mark()
    s.menu("Tools", "Build")
    field = s.wait_control(s.main_window, "BrushWidth", since)
    s.click(*field)
    s.key("End")
    s.key(*["BackSpace"] * 8)
    s.type("3")
    # A left-drag in the 3D view turns the camera and gives the field the keyboard back.
    vx, vy = view[0] + view[2] // 2, view[1] + view[3] // 2
    before = s.wait_still(view)
    s.drag([(vx, vy), (vx + 60, vy + 10)])
    s.wait_repaint(view, before)
    s.type("6")
    s.key("Tab")  # the field takes the value typed; the keyboard moves to the next field

    s.move(*aside)
    flat = s.wait_still(view2d)
    s.drag([(cx - 20, cy), (cx, cy + 5), (cx + 20, cy)])
    s.wait_idle()
    s.move(*aside)
    stroked = s.wait_repaint(view2d, flat, timeout=10.0)
    check(journey.difference(flat, stroked, view2d) > 0.002, "the stroke in the 2D view changed nothing")
    s.key("ctrl+z")
    undone = s.wait_repaint(view2d, stroked, timeout=10.0)
    left = journey.difference(flat, undone, view2d)
    print("after Ctrl+Z %.4f of the 2D view differs from the flat map" % left)
    check(left <= 0.002, "Ctrl+Z after a stroke in the 2D view left the stroke (%.4f of the view differs)" % left)

    s.key("Prior", "Prior")
    zoomed = s.wait_repaint(view2d, undone, timeout=10.0)
    check(journey.difference(undone, zoomed, view2d) > 0.002, "Page Up did not zoom the 2D view in")
    s.drag([(cx - 20, cy), (cx + 20, cy)])
    s.wait_idle()
    s.move(*aside)
    stroked = s.wait_repaint(view2d, zoomed, timeout=10.0)
    s.key("Home")
    fitted = s.wait_repaint(view2d, stroked, timeout=10.0)
    s.menu("Edit", "Undo")
    s.move(*aside)
    again = s.wait_repaint(view2d, fitted, timeout=10.0)
    left = journey.difference(flat, again, view2d)
    print("after Home and Edit > Undo %.4f of the 2D view differs from the fitted flat map" % left)
    check(left <= 0.002, "Home after a stroke did not fit the 2D view again (%.4f differs)" % left)

    s.close_program(answer="n")
    width = journey.stored_setting(s, "ToolBuildForm", "BrushWidth")
    check(width == "36", "the Brush field took %s, not the 36 typed around the camera drag" % width)


journey.run(main)
