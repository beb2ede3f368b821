# The 3D view's native window stands where the main window's layout puts it, and the camera tool bar
# above it shows whole, on a machine with a busy loop on every core as on a quiet one: through
# start-up, an option bar docking (it pushes the views down), a tool without a bar, the splitter
# beside the view dragged and dragged back, the main window maximized and restored. After each step
# the window system's place of every native window inside the main window is compared with the
# program's description of it, and the camera tool bar's pixels with the quiet run's of that step.
# The busy loops are the journey's own, started after the quiet run and ended with the journey.
# timeout: 1500
import os
import subprocess

import journey
from journey import check


def described(s, name):
    """A control of the main window's latest description, by object name."""
    r = s.description(s.main_window)
    found = [c for c in r["controls"] if c["name"] == name] if r else []
    check(len(found) == 1, "the main window describes %d controls %s" % (len(found), name))
    return found[0], r


def to_screen(s, rect):
    x, y, _, _ = s.geometry(s.main_window)
    return x + rect[0], y + rect[1], rect[2], rect[3]


def splitter_handle(s):
    """The screen rectangle of the handle between the 3D view's panel and the right-hand column."""
    splitter, r = described(s, "Splitter1")
    at = r["controls"].index(splitter)
    handles = [c for c in r["controls"] if c["class"] == "QSplitterHandle" and c.get("parent") == at and
               c["rect"][3] > c["rect"][2]]
    check(len(handles) == 1, "the main splitter shows %d upright handles" % len(handles))
    return to_screen(s, handles[0]["rect"])


def drag_splitter(by):
    def step(s):
        x, y, w, h = splitter_handle(s)
        s.drag([(x + w // 2, y + h // 2), (x + w // 2 + by, y + h // 2)], step_delay=0.05)
    return step


def toggle_maximized(s):
    """A double click on the title bar, which the window manager takes for maximize or restore."""
    before = s.geometry(s.main_window)
    x, y, w, h, top = s.frame(s.main_window)
    s.move(x + w // 2, y + top // 2)
    s.xdotool("click", "--repeat", 2, "--delay", 80, 1)
    journey.wait_until("the main window to change its size", lambda: s.geometry(s.main_window) != before)


STEPS = [
    ("start-up", lambda s: None),
    ("Build's option bar docked", lambda s: s.menu("Tools", "Build")),
    ("Pan, no option bar", lambda s: s.menu("Tools", "Pan")),
    ("Lines' option bar", lambda s: s.menu("Tools", "Lines")),
    ("splitter dragged left", drag_splitter(-80)),
    ("splitter dragged back", drag_splitter(80)),
    ("maximized", toggle_maximized),
    ("restored", toggle_maximized),
]


def tool_bar_pixels(s):
    """The camera tool bar's size and pixels once its picture stands still, the pointer away from it
    (over the status bar: a button under the pointer is drawn raised)."""
    x, y, w, h = s.geometry(s.main_window)
    s.move(x + w - 40, y + h - 6)
    bar, _ = described(s, "CameraToolbar")
    rect = to_screen(s, bar["rect"])
    img = s.wait_still(rect)
    return rect[2:], list(img.pixels(rect))


def bar_faults(name, quiet, loaded):
    (size0, bar0), (size1, bar1) = quiet, loaded
    if size0 != size1:
        return ["%s: the camera tool bar is %s under load, %s quiet" % (name, size1, size0)]
    differ = sum(1 for a, b in zip(bar0, bar1) if sum(abs(p - q) for p, q in zip(a, b)) > 40)
    if differ > len(bar0) // 100:
        return ["%s: %d of the camera tool bar's %d pixels differ from the quiet run's" % (name, differ, len(bar0))]
    return []


def walk(s, what, quiet=None):
    """Starts the program and takes every step; after each, checks the native windows and, given the
    quiet run's tool bars, compares the camera tool bar with the quiet run's (failing while the
    program still shows the fault). Returns the tool bar of each step; closes the program."""
    s.start()
    bars = []
    for i, (name, step) in enumerate(STEPS):
        step(s)
        s.wait_still(s.geometry(s.main_window))
        try:
            s.check_native_windows()
        except journey.JourneyFailure as failure:
            raise journey.JourneyFailure("%s, %s: %s" % (what, name, failure))
        bars.append(tool_bar_pixels(s))
        if quiet:
            faults = bar_faults(name, quiet[i], bars[-1])
            check(not faults, "; ".join(faults))
        print("%s, %s: native windows in place%s" % (what, name, ", the camera tool bar as quiet" if quiet else ""))
    s.close_program(answer="n")
    return bars


def main(s):
    quiet = walk(s, "quiet")
    loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=journey._die_with_journey)
             for _ in range(os.cpu_count() or 1)]
    try:
        # Start-up is where a busy machine showed the fault most: a few more starts, each checked.
        for start in range(3):
            s.start()
            faults = bar_faults("start-up %d" % (start + 1), quiet[0], tool_bar_pixels(s))
            check(not faults, "loaded, " + "; ".join(faults))
            print("loaded, start-up %d: native windows in place, the camera tool bar as quiet" % (start + 1))
            s.close_program(answer="n")
        walk(s, "loaded", quiet)
        with open("/proc/loadavg") as f:
            print("%d busy loops; load average %s" % (len(loops), " ".join(f.read().split()[:3])))
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()


journey.run(main)
