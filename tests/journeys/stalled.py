"""Runs a journey with the program held stopped at one moment, as a loaded machine stops it: the
program's process is sent SIGSTOP there and SIGCONT once the journey has sent its next input (it
acted on what it read while the program stood still), or after --for seconds when the journey waits
instead. A journey that reads the program's geometry only once the program has handled the input
before (journey.Session.wait_steady) passes so; one that reads a layout the program has not yet made
fails.

    python3 tests/journeys/stalled.py --stop key:ctrl+p tests/journeys/journey_zoom_2d_middle.py build/bin
    python3 tests/journeys/stalled.py --stop file-dialog:3 tests/journeys/journey_plugin_files.py build/bin

Where it stops (the n-th time it comes, the first when :<n> is left out):
  key:<chord>[:<n>]   just before the journey sends that key chord ("ctrl+p"): the program handles
                      it only once resumed.
  file-dialog[:<n>]   the moment a file dialog the journey answered closes, before the program lays
                      out what the answer changed (a field that widens with the folder chosen).
"""
import argparse
import ctypes
import ctypes.util
import os
import runpy
import select
import signal
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import journey  # noqa: E402

STRUCTURE_NOTIFY, UNMAP_NOTIFY = 1 << 17, 18


class Stall:
    def __init__(self, point, hold):
        kind, _, rest = point.partition(":")
        if kind == "key":
            chord, _, n = rest.partition(":")
        else:
            chord, n = None, rest
        if kind not in ("key", "file-dialog") or (kind == "key" and not chord) or not (n or "1").isdigit():
            raise SystemExit("--stop takes key:<chord>[:<n>] or file-dialog[:<n>], not %s" % point)
        self.kind, self.chord, self.left, self.hold = kind, chord, int(n or "1"), hold
        self.armed, self.stopped, self.session = True, False, None
        self.own_input = False  # the input the stop comes with, which does not resume it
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


def install(stall):
    Session = journey.Session
    xdotool, key, file_dialog = Session.xdotool, Session.key, Session.file_dialog
    # Input that acts on what the journey read: a pointer's move alone does not.
    acting = {"key", "keydown", "keyup", "type", "click", "mousedown", "mouseup"}

    def xdotool_then_resume(self, *args, **kw):
        after_stop = stall.stopped and not stall.own_input
        out = xdotool(self, *args, **kw)
        if after_stop and args and args[0] in acting:
            stall.resume("once the journey sent \"%s\"" % " ".join(str(a) for a in args))
        return out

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--stop", required=True, help="key:<chord>[:<n>] or file-dialog[:<n>]")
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
