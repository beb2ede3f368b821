# A 2D view that shows the whole map keeps showing the whole map when its size changes, and one the
# person zoomed keeps its zoom. On a 257 x 257 map: Build's option bar docks above the views and
# the shorter view still shows the whole map, fitted; Pan takes the bar away and leaves no empty
# band where it was (the views grow back to their old size); after Page Up, Build's bar leaves the
# zoom as it was. Closed maximized, the program starts maximized with the start map fitted to the
# large view, not left at the size it had before the window manager maximized the window.
import journey
from journey import check, wait_until

# Each fault is noted and the journey goes on, so one run tells every step that failed.
FAULTS = []


def expect(condition, message):
    if not condition:
        print("FAULT: " + message)
        FAULTS.append(message)
    return condition


def maximized(s, window):
    state = s._run(["xprop", "-id", str(window), "_NET_WM_STATE"], check_rc=False)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def double_click_title(s, window):
    x, y, w, h, top = s.frame(window)
    s.xdotool("mousemove", "--sync", x + w // 2, y + max(top // 2, 2))
    s.xdotool("click", "--repeat", 2, "--delay", 80, 1)


def view_rect(s):
    """The 2D view's screen rectangle as the main window's latest description gives it."""
    return journey.control_rect(s, s.main_window, "HeightMapView")


def fresh_view_rect(s):
    """The 2D view's rectangle now, where nothing shown or resized has made the window describe
    itself since the view last changed: the main window describes itself again when it becomes
    active, so New File is opened and closed unanswered first."""
    since = s.mark()
    s.key("ctrl+n")
    dialog, _ = s.wait_dialog("New File")
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()
    wait_until("the main window to describe itself again", lambda: s.description(s.main_window, since))
    return view_rect(s)


def on_map(p):
    """Neither the black about the map nor the red camera mark, which may stand off the map."""
    return not journey.is_black(p) and not (p[0] > p[1] + 60 and p[0] > p[2] + 60)


def map_box(img, view):
    """The bounding box (left, top, width, height) of the map in the view, with the yellow frame
    drawn about it."""
    x0, y0, w, h = view
    xs, ys = [], []
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w, 2):
            if on_map(img.pixel(x, y)):
                xs.append(x)
                ys.append(y)
                break
    for x in range(x0, x0 + w):
        for y in range(y0, y0 + h, 2):
            if on_map(img.pixel(x, y)):
                xs.append(x)
                break
    for y in range(y0 + h - 1, y0 - 1, -1):
        if any(on_map(img.pixel(x, y)) for x in range(x0, x0 + w, 2)):
            ys.append(y)
            break
    for x in range(x0 + w - 1, x0 - 1, -1):
        if any(on_map(img.pixel(x, y)) for y in range(y0, y0 + h, 2)):
            xs.append(x)
            break
    if not xs or not ys:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def fit_fault(view, box):
    """What keeps the square map from being shown whole and fitted in the view, or None."""
    if box is None:
        return "no map in the 2D view"
    vx, vy, vw, vh = view
    bx, by, bw, bh = box
    if abs(bw - bh) > 3:
        return "the square map shows %d x %d pixels: part of it is out of the view" % (bw, bh)
    spans_w = abs(bw - vw) <= 2 and abs((by - vy) - (vy + vh - by - bh)) <= 2
    spans_h = abs(bh - vh) <= 2 and abs((bx - vx) - (vx + vw - bx - bw)) <= 2
    if not (spans_w or spans_h):
        return "the map is drawn %d x %d at (%d, %d) of a %d x %d view: not fitted to it" % (
            bw, bh, bx - vx, by - vy, vw, vh)
    return None


def shows_whole_map(s, what):
    """Waits for the view to settle and show the whole map fitted; fails saying what it shows."""
    seen = {}

    def fitted():
        view = view_rect(s)
        box = map_box(s.wait_still(view), view)
        seen["fault"] = fit_fault(view, box)
        seen["view"], seen["box"] = view, box
        return seen["fault"] is None
    try:
        wait_until(what, fitted, interval=0.3)
    except journey.JourneyFailure:
        expect(False, "%s: %s" % (what, seen.get("fault")))
    print("%s: the map %s in the view %s" % (what, seen["box"], seen["view"]))
    return seen["view"], seen["box"]


def main(s):
    s.start()
    s.new_project(257)
    s.key("ctrl+p")  # Pan: no option bar
    plain, _ = shows_whole_map(s, "a new 257 map")

    # The brush circle stays off the 2D view: the mouse rests on the status bar.
    mx, my, mw, mh = s.geometry(s.main_window)
    s.move(mx + 20, my + mh - 6)
    s.key("b")  # Build: its option bar docks above the views
    wait_until("the Build bar to push the 2D view down", lambda: view_rect(s)[3] < plain[3])
    barred, box = shows_whole_map(s, "with Build's option bar")
    expect(box is not None and (box[3] < plain[3] - 10 or box[2] < plain[2] - 10),
          "with the bar the map still shows at %d x %d, as in the taller view" % (box[2], box[3]))

    s.key("ctrl+p")  # Pan: the bar goes
    grown = fresh_view_rect(s)
    expect(grown == plain, "after Pan the 2D view stands at %s, not at %s as before Build: an empty band stays "
           "where the bar was" % (grown, plain))
    shows_whole_map(s, "after Pan")

    # Zoomed by the person: a bar docking keeps the zoom.
    view = view_rect(s)
    before = s.screenshot()
    s.key("Prior")
    zoomed = s.wait_repaint(view, before)
    expect(fit_fault(view, map_box(zoomed, view)) is not None, "Page Up left the map fitted")
    s.key("b")
    wait_until("the Build bar to push the 2D view down", lambda: view_rect(s)[3] < plain[3])
    view = view_rect(s)
    box = map_box(s.wait_still(view), view)
    expect(box is not None and box[2] >= view[2] - 2 and box[3] >= view[3] - 2,
          "after Page Up and Build the map shows %s in the view %s: the zoom was undone" % (box, view))
    s.close_program(answer="n")

    # Maximized, closed, started again: maximized from the start.
    s.start()
    double_click_title(s, s.main_window)
    wait_until("the main window to be maximized", lambda: maximized(s, s.main_window))
    s.close_program(answer="n")
    s.start()
    check(maximized(s, s.main_window), "the main window closed maximized did not start maximized")
    view, _ = shows_whole_map(s, "a maximized start")
    check(view[2] > plain[2] or view[3] > plain[3], "the maximized 2D view %s is no larger than %s" % (view, plain))
    s.close_program(answer="n")
    check(not FAULTS, "; ".join(FAULTS))


journey.run(main)
