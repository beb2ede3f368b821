# A field is typed into only until the person turns to the map: with the 2D view zoomed in (Page
# Up twice), Build's Brush field clicked and 4 typed, one wheel notch over the 2D view, then S brings
# Smooth's bar and Home fits the 2D view again (black margins beside the square map, as before the
# zoom). Then the Brush field typed into again, a new map made from there (Ctrl+N) and, the pointer
# over the 3D view, Ctrl+E opens Texture Settings.
import journey
from journey import check


def main(s):
    s.start()
    s.new_project(129)
    view3d = journey.view3d_rect(s)
    mx, my, mw, mh = s.geometry(s.main_window)
    aside = (mx + mw // 2, my + mh - 8)  # the status bar: no brush circle in either view

    since = s.mark()
    s.menu("Tools", "Build")
    s.wait_control(s.main_window, "BrushWidth", since)
    view2d = journey.control_rect(s, s.main_window, "HeightMapView")
    cx, cy = view2d[0] + view2d[2] // 2, view2d[1] + view2d[3] // 2

    # A fitted square map leaves black margins beside it in the wide 2D view; zoomed in, the map fills
    # the view.
    margin = (view2d[0] + 2, view2d[1] + 2, 24, view2d[3] - 4)

    def black(img):
        return journey.share(img.pixels(margin, 2), journey.is_black)

    def margin_until(what, wanted):
        """The 2D view's picture once its margin's black share is one wanted takes and the view
        stands still."""
        journey.wait_until(what, lambda: wanted(black(s.screenshot())))
        return s.wait_still(view2d)

    s.move(*aside)
    fitted = s.wait_still(view2d)
    check(black(fitted) > 0.9, "the fitted 2D view has no black margin (%.2f black)" % black(fitted))
    s.key("Prior", "Prior")
    zoomed = margin_until("Page Up to zoom the 2D view in (its margin no longer black)", lambda b: b < 0.1)

    # The Brush field clicked and typed into, then a wheel notch over the 2D view.
    since = s.mark()
    field = s.wait_control(s.main_window, "BrushWidth")
    s.click(*field)
    s.wait_focus(s.main_window, "BrushWidth", since)
    s.key("ctrl+a")
    s.type("4")
    s.click(cx, cy, button=4)
    s.move(*aside)

    since = s.mark()
    s.key("s")
    s.wait_control(s.main_window, "Strength", since)  # Smooth's bar: Build's has no Strength
    s.key("Home")
    again = margin_until("Home after the wheel notch to fit the 2D view again (its margin black)", lambda b: b > 0.9)
    print("black share of the 2D view's margin: fitted %.2f, zoomed %.2f, after the notch, S and Home %.2f" %
          (black(fitted), black(zoomed), black(again)))

    # Smooth's Brush field typed into, a new map made from there, then Ctrl+E over the 3D view.
    since = s.mark()
    field = s.wait_control(s.main_window, "BrushWidth")
    s.click(*field)
    s.wait_focus(s.main_window, "BrushWidth", since)
    s.type("4")
    s.new_project(129, answer="n")
    s.move(view3d[0] + view3d[2] // 2, view3d[1] + view3d[3] // 2)
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    s.key("Escape")
    s.wait_closed(window)
    s.wait_main_active()

    s.close_program(answer="n")


journey.run(main)
