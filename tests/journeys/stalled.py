"""Runs a journey with the program held stopped at one moment, as a loaded machine stops it: the
program's process is sent SIGSTOP there and SIGCONT once the journey has sent its next input (it
acted on what it read while the program stood still), or after --for seconds when the journey waits
instead. A journey that reads the program's geometry only once the program has handled the input
before (journey.Session.wait_steady) passes so; one that reads a layout the program has not yet made
fails.

    python3 tests/journeys/stalled.py --stop key:ctrl+p tests/journeys/journey_zoom_2d_middle.py build/bin
    python3 tests/journeys/stalled.py --stop file-dialog:3 tests/journeys/journey_plugin_files.py build/bin
    python3 tests/journeys/stalled.py --stop "map:Korvalen3d Marker" tests/journeys/journey_objects_export.py build/bin

Where it stops (the n-th time it comes, the first when :<n> is left out):
  key:<chord>[:<n>]   just before the journey sends that key chord ("ctrl+p"): the program handles
                      it only once resumed.
  click[:<n>]         just before the journey's n-th click (any button): the program handles the
                      click only once resumed.
  file-dialog[:<n>]   the moment a file dialog the journey answered closes, before the program lays
                      out what the answer changed (a field that widens with the folder chosen).
  map:<title>[:<n>]   the moment the window system maps a window whose whole title matches the
                      regular expression, before the program lays out and describes it (a window
                      that fits its fields to their text after it shows).
  closes:<title>[:<n>]  the moment a window whose whole title matches unmaps: a dialog's answer
                      (Add Marker's Return), before the program lays out and describes what the
                      answer changed (a row added to the project tree).
  tree[:<n>]          just before the click that chooses the n-th entry of a project tree's menu
                      (Copy, Add Mask Layer): the program changes the tree's rows, and lays them
                      out again, only once resumed.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import runpy
import select
import signal
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import journey  # noqa: E402

KINDS = ("key", "click", "file-dialog", "map", "closes", "tree")
STRUCTURE_NOTIFY, SUBSTRUCTURE_NOTIFY = 1 << 17, 1 << 19
CREATE_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY = 16, 18, 19


class Stall:
    def __init__(self, point, hold):
        kind, _, rest = point.partition(":")
        what, n = None, rest
        if kind in ("key", "map", "closes"):
            head, _, tail = rest.rpartition(":")
            what, n = (head, tail) if head and tail.isdigit() else (rest, "")
        if kind not in KINDS or (what is None) != (kind not in ("key", "map", "closes")) or what == "" or \
                not (n or "1").isdigit():
            raise SystemExit("--stop takes key:<chord>[:<n>], click[:<n>], file-dialog[:<n>], map:<title>[:<n>], "
                             "closes:<title>[:<n>] or tree[:<n>], not %s" % point)
        self.kind, self.chord, self.left, self.hold = kind, what, int(n or "1"), hold
        self.title = re.compile("^(%s)$" % what) if kind in ("map", "closes") else None
        self.armed, self.stopped, self.session = True, False, None
        self.own_input = False  # the input the stop comes with, which does not resume it
        self.choice = 0  # clicks still to come before a tree menu's choice (tree)
        self.watching = False  # the window system watched for maps or unmaps (map, closes)
        self.lock = threading.Lock()

    def comes(self, kind, chord=None):
        """Whether this is the moment to stop: the n-th time the point comes."""
        if not self.armed or kind != self.kind or chord != self.chord:
            return False
        self.left -= 1
        return self.left == 0

    def stop(self, s, why):
        with self.lock:
            if not self.armed:
                return
            self.armed, self.stopped, self.session = False, True, s
            os.kill(s.proc.pid, signal.SIGSTOP)
            self.at = time.monotonic()
        print("stalled: the program stopped %s" % why, flush=True)
        timer = threading.Timer(self.hold, self.resume, args=("after %.0f s" % self.hold,))
        timer.daemon = True
        timer.start()

    def resume(self, why):
        with self.lock:
            if not self.stopped:
                return
            self.stopped = False
            os.kill(self.session.proc.pid, signal.SIGCONT)
            held = time.monotonic() - self.at
        print("stalled: the program resumed %s, %.1f s after it stopped" % (why, held), flush=True)


def watch_unmap(stall, s, window):
    """Stops the program the moment the window (its X id) unmaps: a thread with a connection of its
    own that asked for the window's structure events before the answer went."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    for name in ("XPending", "XConnectionNumber", "XCloseDisplay"):
        getattr(x, name).argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    dpy = x.XOpenDisplay(s.display.encode())
    x.XSelectInput(dpy, int(window), STRUCTURE_NOTIFY)
    x.XSync(dpy, 0)
    event = (ctypes.c_long * 24)()

    def wait():
        fd = x.XConnectionNumber(dpy)
        while stall.armed:
            while x.XPending(dpy):
                x.XNextEvent(dpy, event)
                if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == UNMAP_NOTIFY:
                    stall.stop(s, "as its file dialog closed")
                    x.XCloseDisplay(dpy)
                    return
            select.select([fd], [], [], 0.1)
        x.XCloseDisplay(dpy)
    threading.Thread(target=wait, daemon=True).start()


def _xlib():
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    for name in ("XPending", "XConnectionNumber", "XCloseDisplay"):
        getattr(x, name).argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSetErrorHandler(journey._X_ERRORS)  # a window gone meanwhile must not end the journey
    return x


def _title(x, dpy, window, atoms):
    """A window's title as the window system holds it (_NET_WM_NAME, else WM_NAME), "" without."""
    for atom in atoms:
        kind, fmt, count, after, data = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(),
                                         ctypes.c_void_p())
        if x.XGetWindowProperty(dpy, window, atom, 0, 4096, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) == 0 and data.value:
            text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
            x.XFree(data)
            if text:
                return text
    return ""


def watch_titles(stall, s, event_type, why):
    """Stops the program the moment a window whose title matches maps (event_type MAP_NOTIFY) or
    unmaps (UNMAP_NOTIFY): a thread with a connection of its own that hears every new top-level
    window created (the root's SubstructureNotify) and asks for each one's own structure events
    before the window manager has mapped it, so the event comes however the window manager frames
    the window."""
    x = _xlib()
    dpy = x.XOpenDisplay(s.display.encode())
    root = x.XDefaultRootWindow(dpy)
    atoms = (x.XInternAtom(dpy, b"_NET_WM_NAME", 0), 39)  # 39: WM_NAME
    x.XSelectInput(dpy, root, SUBSTRUCTURE_NOTIFY)
    x.XSync(dpy, 0)
    event = (ctypes.c_long * 24)()

    def wait():
        fd = x.XConnectionNumber(dpy)
        heard = set()  # (window, serial): an event heard both through the root and the window
        while stall.armed:
            while x.XPending(dpy):
                x.XNextEvent(dpy, event)
                kind = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0]
                # XCreateWindowEvent and XMapEvent/XUnmapEvent: type, serial, send_event, display,
                # parent or event window, window.
                window = event[5] & 0xFFFFFFFF
                if kind == CREATE_NOTIFY:
                    x.XSelectInput(dpy, window, STRUCTURE_NOTIFY)
                elif kind == event_type and (window, event[1]) not in heard:
                    heard.add((window, event[1]))
                    title = _title(x, dpy, window, atoms)
                    if stall.title.match(title) and stall.comes(stall.kind, stall.chord):
                        stall.stop(s, "as the window \"%s\" %s" % (title, why))
            select.select([fd], [], [], 0.1)
        x.XCloseDisplay(dpy)
    threading.Thread(target=wait, daemon=True).start()


def install(stall):
    Session = journey.Session
    xdotool, key, file_dialog = Session.xdotool, Session.key, Session.file_dialog
    start, tree_menu = Session.start, Session.tree_menu
    # Input that acts on what the journey read: a pointer's move alone does not.
    acting = {"key", "keydown", "keyup", "type", "click", "mousedown", "mouseup"}

    def xdotool_then_resume(self, *args, **kw):
        if args and args[0] == "click" and not stall.own_input:
            why = None
            if stall.comes("click"):
                why = "before the journey's click"
            if stall.choice:
                stall.choice -= 1
                if stall.choice == 0:
                    why = "before the click that chooses the project tree menu's entry"
            if why:
                stall.stop(self, why)
                stall.own_input = True
                try:
                    return xdotool(self, *args, **kw)
                finally:
                    stall.own_input = False
        after_stop = stall.stopped and not stall.own_input
        out = xdotool(self, *args, **kw)
        if after_stop and args and args[0] in acting:
            stall.resume("once the journey sent \"%s\"" % " ".join(str(a) for a in args))
        return out

    def start_watching(self, *args, **kw):
        if stall.kind in ("map", "closes") and stall.armed and not stall.watching:
            stall.watching = True
            if stall.kind == "map":
                watch_titles(stall, self, MAP_NOTIFY, "mapped")
            else:
                watch_titles(stall, self, UNMAP_NOTIFY, "unmapped")
        return start(self, *args, **kw)

    def tree_menu_stopping(self, row, menu, *path, **kw):
        if stall.comes("tree"):
            # tree_menu clicks the row, then each entry of path: the last of those clicks chooses.
            stall.choice = len(path) + 1
        return tree_menu(self, row, menu, *path, **kw)

    def key_stopping(self, *keys):
        if len(keys) == 1 and stall.comes("key", keys[0]):
            stall.stop(self, "before the key %s" % keys[0])
            return own_input(self, *keys)
        return key(self, *keys)

    def own_input(self, *keys):
        stall.own_input = True
        try:
            return key(self, *keys)
        finally:
            stall.own_input = False

    def file_dialog_stopping(self, path, *args, **kw):
        if stall.comes("file-dialog"):
            def key_watching(inner, *keys):
                if keys == ("Return",) and stall.armed:
                    watch_unmap(stall, inner, inner.xdotool("getactivewindow").strip())
                    return own_input(inner, *keys)
                return key_stopping(inner, *keys)
            Session.key = key_watching
            try:
                return file_dialog(self, path, *args, **kw)
            finally:
                Session.key = key_stopping
        return file_dialog(self, path, *args, **kw)

    Session.xdotool, Session.key, Session.file_dialog = xdotool_then_resume, key_stopping, file_dialog_stopping
    Session.start, Session.tree_menu = start_watching, tree_menu_stopping


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--stop", required=True, help="key:<chord>[:<n>], click[:<n>], file-dialog[:<n>], "
                        "map:<title>[:<n>], closes:<title>[:<n>] or tree[:<n>]")
    parser.add_argument("--for", dest="hold", type=float, default=10.0,
                        help="seconds the program stays stopped at most (default 10)")
    parser.add_argument("journey")
    parser.add_argument("arguments", nargs="*", help="the runtime folder and the evidence folder")
    options = parser.parse_args()
    stall = Stall(options.stop, options.hold)
    install(stall)
    sys.argv = [options.journey] + options.arguments
    runpy.run_path(options.journey, run_name="__main__")


if __name__ == "__main__":
    main()
