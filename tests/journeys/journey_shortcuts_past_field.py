# The window's shortcuts act on the document wherever the keyboard was left: with Build's Brush field
# typed into (3, a camera drag, 6: the field takes 36), a stroke in the 2D view, then Ctrl+Z, the
# saved map is the flat one again (read by the tests' reader); zoomed in with Page Up, another stroke,
# then Home, the 2D view is fitted again: black margins beside the map as before the zoom; zoomed in,
# another stroke, then a click back into the field and Home, a 1 typed lands before the 36 and the
# zoom stays; after another stroke, D brings Dig's bar, the Brush text unchanged.
import os
import re
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def cells(s, name):
    """The saved map's cells, two bytes each."""
    data = project_check.heightmap_cells(s.save_as(name))[2]
    return [data[i:i + 2] for i in range(0, len(data), 2)]


def wait_brush_text(s, what, since, wanted):
    """Waits for a description of the main window (after the mark since) whose Brush field's text is
    one wanted(text) takes; returns that text."""
    def text():
        record = s.description(s.main_window, since)
        if not record:
            return None
        controls = record["controls"]
        at = -1
        for name in ("BrushWidth", "Editor", "Edit"):  # the number field's line edit
            at = next((i for i, c in enumerate(controls) if c["name"] == name and (at < 0 or c["parent"] == at)), None)
            if at is None:
                return None
        return controls[at]["text"] if wanted(controls[at]["text"]) else None
    return journey.wait_until(what, text)


def main(s):
    s.start()
    s.new_project(129)
    mx, my, mw, mh = s.geometry(s.main_window)
    aside = (mx + mw // 2, my + mh - 8)  # the status bar: no brush circle in either view

    # A left-drag in the 3D view turns the camera and gives the field the keyboard back.
    journey.brush_typed_around_camera_drag(s)
    s.key("Return")  # the field takes the value typed and keeps the keyboard

    view2d = journey.control_rect(s, s.main_window, "HeightMapView")
    cx, cy = view2d[0] + view2d[2] // 2, view2d[1] + view2d[3] // 2
    s.move(*aside)
    fitted = s.wait_still(view2d)
    flat = cells(s, "flat")
    s.click_control(s.main_window, "BrushWidth")  # back into the field, as a person checks the size first
    s.drag([(cx - 20, cy), (cx, cy + 5), (cx + 20, cy)])
    s.wait_idle()
    s.key("ctrl+z")
    s.wait_idle()
    undone = cells(s, "undone")
    s.menu("Edit", "Redo")
    s.wait_idle()
    redone = cells(s, "redone")
    changed = sum(1 for a, b in zip(flat, undone) if a != b)
    print("after Ctrl+Z %d cells differ from the flat map (the stroke changed %d)" %
          (changed, sum(1 for a, b in zip(flat, redone) if a != b)))
    check(redone != flat, "the stroke in the 2D view changed no cell")
    check(undone == flat, "Ctrl+Z after a stroke in the 2D view left the stroke (%d cells differ)" % changed)

    # A fitted square map leaves black margins beside it in the wide 2D view; zoomed in, the map fills
    # the view.
    margin = (view2d[0] + 2, view2d[1] + 2, 24, view2d[3] - 4)

    def black(img):
        return journey.share(img.pixels(margin, 2), journey.is_black)
    check(black(fitted) > 0.9, "the fitted 2D view has no black margin (%.2f black)" % black(fitted))

    def margin_until(what, wanted):
        """The 2D view's picture once its margin's black share is one wanted takes (the key's zoom
        drawn, however late a loaded machine draws it) and the view stands still."""
        journey.wait_until(what, lambda: wanted(black(s.screenshot())))
        return s.wait_still(view2d)

    def zoomed_stroke():
        """Page Up twice from the field, then a stroke in the 2D view; returns the view zoomed in."""
        s.click_control(s.main_window, "BrushWidth")
        s.wait_focus(s.main_window, "BrushWidth")
        s.key("Prior", "Prior")
        zoomed = margin_until("Page Up to zoom the 2D view in (its margin no longer black)", lambda b: b < 0.1)
        s.drag([(cx - 20, cy), (cx + 20, cy)])
        s.wait_idle()
        return zoomed
    zoomed = zoomed_stroke()
    s.move(*aside)
    s.key("Home")
    again = margin_until("Home after a stroke to fit the 2D view again (its margin black)", lambda b: b > 0.9)
    print("black share of the 2D view's margin: fitted %.2f, zoomed %.2f, after Home %.2f" %
          (black(fitted), black(zoomed), black(again)))
    check(black(again) > 0.9, "Home after a stroke did not fit the 2D view again (%.2f of its margin black)" %
          black(again))

    # Clicked back into after a stroke (the field kept the keyboard all along), the field takes Home
    # for its text: the 1 typed next lands before the 36, and the 2D view keeps its zoom.
    zoomed = zoomed_stroke()
    s.click_control(s.main_window, "BrushWidth")
    s.wait_focus(s.main_window, "BrushWidth")
    s.key("Home")
    s.type("1")
    s.key("Return")
    s.wait_idle()
    s.move(*aside)
    kept = s.wait_still(view2d)
    print("black share of the 2D view's margin: zoomed %.2f, after Home in the field clicked into %.2f" %
          (black(zoomed), black(kept)))
    check(black(kept) < 0.1, "Home in the Brush field clicked back into fitted the 2D view (%.2f of its margin "
          "black)" % black(kept))

    # A tool's letter after a stroke, the field left holding the keyboard, takes that tool: D brings
    # Dig's bar (its Brush field shows Dig's own width, never typed here) and the letter reaches no
    # field: Build's bar, brought back, holds the Brush text it had.
    built = wait_brush_text(s, "the Brush field to show 136", 0, lambda text: text == "136")
    s.drag([(cx - 20, cy), (cx + 20, cy)])
    s.wait_idle()
    since = s.mark()
    s.key("d")
    dug = wait_brush_text(s, "Dig's bar after a stroke and D (its Brush field showing another number than %s)" % built,
                          since, lambda text: text != built and re.fullmatch(r"[0-9.,]+", text))
    since = s.mark()
    s.menu("Tools", "Build")
    rebuilt = wait_brush_text(s, "Build's bar again, its Brush field at %s" % built, since,
                              lambda text: text == built)
    print("the Brush field held %s, after a stroke and D %s (Dig's), back in Build %s" % (built, dug, rebuilt))

    s.close_program(answer="n")
    width = journey.stored_setting(s, "ToolBuildForm", "BrushWidth")
    check(width == "136", "the Brush field took %s, not the 36 typed around the camera drag with a 1 typed "
          "after Home before it" % width)


journey.run(main)
