# Windows come back as they were left, across restarts: a plug-in dialog (Raise/Lower) dragged to the
# lower right of the screen opens there again, in the same run and after the program is restarted;
# the main window closed maximized opens maximized, twice over, and once restored it stands where it
# stood before it was maximized. (Running a plug-in marks the terrain changed: closing answers No.)
import re

import journey
from journey import check, wait_until

RAISE = "Raise/Lower"


def maximized(s, window):
    state = s._run(["xprop", "-id", str(window), "_NET_WM_STATE"], check_rc=False)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def stored_place(s, form):
    """Left, Top and FormState stored for the form, as the settings file's text has them."""
    found = {}
    with open(s.settings, encoding="utf-8") as f:
        for line in f:
            m = re.search(r"\\Forms\\%s\\(Left|Top|FormState)=(.*)$" % form, line.strip())
            if m:
                found[m.group(1)] = m.group(2)
    return found


def open_raise(s):
    s.menu("Plugins", "Raise / Lower Heightmap...")
    dialog, _ = s.wait_dialog(RAISE)
    # Placed as it maps: wait until the frame stands still.
    seen = []
    wait_until("the Raise/Lower dialog to stand still", lambda: seen.append(s.frame(dialog)) or (
        len(seen) > 2 and seen[-1] == seen[-2] == seen[-3]), interval=0.15)
    return dialog, seen[-1]


def close_raise(s, dialog):
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()


def double_click_title(s, window):
    x, y, w, h, top = s.frame(window)
    s.xdotool("mousemove", "--sync", x + w // 2, y + max(top // 2, 2))
    s.xdotool("click", "--repeat", 2, "--delay", 80, 1)


def main(s):
    s.start()
    # The dialog dragged by its title bar until its frame's lower right corner stands 6 pixels from
    # the screen's.
    dialog, (x, y, w, h, top) = open_raise(s)
    gx, gy = x + w // 2, y + max(top // 2, 2)
    tx, ty = journey.SCREEN_W - 6 - w, journey.SCREEN_H - 6 - h
    s.drag([(gx, gy), (gx + 10, gy + 10), (gx + (tx - x) // 2, gy + (ty - y) // 2), (gx + tx - x, gy + ty - y)])
    left = wait_until("the dialog to stand at the lower right", lambda: (lambda f: f if f[:2] == (tx, ty) else None)(
        s.frame(dialog)))
    print("Raise/Lower left at %s" % (left[:4],))
    close_raise(s, dialog)
    dialog, again = open_raise(s)
    check(again[:4] == left[:4], "Raise/Lower left at %s opened again at %s" % (left[:4], again[:4]))
    close_raise(s, dialog)

    # The main window's normal place, then maximized by a double click on its title bar.
    wait_until("the main window to stand still", lambda: not maximized(s, s.main_window))
    normal = s.frame(s.main_window)[:4]
    double_click_title(s, s.main_window)
    wait_until("the main window to be maximized", lambda: maximized(s, s.main_window))
    s.close_program(answer="n")
    first = stored_place(s, "HeightMapEditorForm")
    print("main window normal at %s, stored when closed maximized %s" % (normal, first))

    for run in (2, 3):
        s.start()
        check(maximized(s, s.main_window), "run %d: the main window closed maximized opened as %s, not maximized" %
              (run, s.frame(s.main_window)[:4]))
        dialog, back = open_raise(s)
        check(back[:4] == left[:4], "run %d: Raise/Lower left at %s opened at %s" % (run, left[:4], back[:4]))
        close_raise(s, dialog)
        if run == 3:
            double_click_title(s, s.main_window)
            wait_until("the main window to be restored", lambda: not maximized(s, s.main_window))
            seen = []
            try:
                wait_until("the main window at its normal place", lambda: seen.append(s.frame(s.main_window)[:4]) or
                           seen[-1] == normal, interval=0.2)
            except journey.JourneyFailure:
                check(False, "run 3: restored, the main window stands at %s, not at %s where it stood before it was "
                      "maximized" % (seen[-1], normal))
            restored = seen[-1]
            print("run 3: restored to %s" % (restored,))
        s.close_program(answer="n")
        now = stored_place(s, "HeightMapEditorForm")
        check(now.get("Left") == first.get("Left") and now.get("Top") == first.get("Top"),
              "run %d: the main window's stored normal place moved from %s to %s" % (run, first, now))


journey.run(main)
