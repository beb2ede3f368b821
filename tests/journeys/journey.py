"""The harness of the journeys: the shipped landweaver as a process of its own on a virtual display of
its own under a window manager, driven only through the X server (xdotool sends XTest input), watched
through screenshots and the windows' titles.

A journey is a script that does

    import journey

    def main(s):            # s: journey.Session, the program not started yet
        s.start()
        s.key("F3")
        ...

    journey.run(main)

and is started by CTest as  python3 <script> <runtime folder of the built landweaver> <folder for
failure evidence>.  run() prints the time the journey took; when it fails it keeps a screenshot, the
program's output and the settings file in the evidence folder and exits non-zero.

Nothing here calls into the program: every action is a key, a click or typed text that a person could
give, and every check reads pixels, window titles or files with readers written for the tests.
"""
import configparser
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

MAIN_TITLE = "Korvalen3d"
SCREEN_W, SCREEN_H = 1280, 1024
# How long a wait on something the program shows may last: on a machine loaded at four to six times
# its cores a window, a description, a repaint or a written file can take a minute and more to come.
# Every wait for something that must come uses it; only a wait for what may not come is shorter.
DEADLINE = 180.0


def _die_with_journey():
    """Run in each child before it starts: the kernel kills it when the journey's process ends,
    however that ends (a CTest timeout kills the journey without a word)."""
    import ctypes
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _stop_on_term(signum, frame):
    raise SystemExit("stopped by signal %d" % signum)


class JourneyFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise JourneyFailure(message)


class MenuClosed(JourneyFailure):
    """An open menu closed before the journey clicked its entry."""


def wait_until(what, predicate, timeout=DEADLINE, interval=0.1):
    """Polls predicate until it returns something true and returns that; fails after timeout. A
    check failing inside the predicate (a window still being laid out on a busy machine) counts as
    not yet, and its message is kept for the timeout's."""
    end = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = predicate()
        except JourneyFailure as failure:
            value, last = None, failure
        if value:
            return value
        if time.monotonic() > end:
            raise JourneyFailure("timed out after %.0f s waiting for %s%s" %
                                 (timeout, what, " (last: %s)" % last if last else ""))
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------
# Pixels


class Image:
    """A screenshot of the whole screen in the X server's little-endian layout (B, G, R and, with 32
    bits a pixel, a pad byte); positions are screen coordinates."""

    def __init__(self, width, height, data, stride, bpp):
        self.width, self.height, self.data, self.stride, self.bpp = width, height, data, stride, bpp

    def pixel(self, x, y):
        """The (r, g, b) at screen position (x, y)."""
        i = y * self.stride + self.bpp * x
        d = self.data
        return d[i + 2], d[i + 1], d[i]

    def pixels(self, rect, step=1):
        """Every step-th pixel of a screen rectangle (x, y, w, h), row by row."""
        x0, y0, w, h = rect
        d = self.data
        bpp = self.bpp
        for y in range(y0, y0 + h, step):
            row = y * self.stride
            for x in range(x0, x0 + w, step):
                i = row + bpp * x
                yield d[i + 2], d[i + 1], d[i]


    def save_png(self, path):
        rgb = bytearray(3 * self.width * self.height)
        for y in range(self.height):
            b = self.bpp
            row = bytes(self.data[y * self.stride:y * self.stride + b * self.width])
            rgb[3 * y * self.width:3 * (y + 1) * self.width:3] = row[2::b]
            rgb[3 * y * self.width + 1:3 * (y + 1) * self.width:3] = row[1::b]
            rgb[3 * y * self.width + 2:3 * (y + 1) * self.width:3] = row[0::b]
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(rgb)
        subprocess.run(["convert", "ppm:-", path], input=ppm, timeout=60, check=True)


def read_xwd(data):
    """The Image of an X window dump of a 24-bit TrueColor screen (ZPixmap, 32 bits a pixel)."""
    header = struct.unpack(">25I", data[:100])
    size, fmt, width, height = header[0], header[2], header[4], header[5]
    byte_order, bits_per_pixel, stride, ncolors = header[7], header[11], header[12], header[19]
    # Once a GL program runs, xwd may dump the root through a 24-bit visual: 3 bytes a pixel.
    check(fmt == 2 and byte_order == 0 and bits_per_pixel in (24, 32) and stride >= bits_per_pixel // 8 * width,
          "unexpected screen dump layout %s" % (header,))
    start = size + 12 * ncolors
    return Image(width, height, memoryview(data)[start:start + stride * height], stride, bits_per_pixel // 8)


def is_black(p):
    return max(p) < 24


def is_sky(p):
    """The sky dome: one deep blue hue (blue over twice the red, green under two thirds of the blue)
    fading to black toward the horizon. Water, a paler blue, is not sky."""
    r, g, b = p
    return b >= 24 and b >= 1.9 * r and g <= 0.67 * b


def share(pixels, predicate):
    pixels = list(pixels)
    return sum(1 for p in pixels if predicate(p)) / max(1, len(pixels))


def difference(a, b, rect, threshold=40, step=2):
    """The share of a rectangle's pixels whose colour differs by more than threshold (sum of channel
    differences) between two screenshots."""
    changed = total = 0
    for pa, pb in zip(a.pixels(rect, step), b.pixels(rect, step)):
        total += 1
        if abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2]) > threshold:
            changed += 1
    return changed / max(1, total)


# ---------------------------------------------------------------------------------------------
# Round trips through the program's event queue


class _ClientMessage(ctypes.Structure):  # XClientMessageEvent, format 32
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _Event(ctypes.Union):  # XEvent: 24 longs
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)


class EventQueuePing:
    """Pings through the program's event queue: a client message of the atom the program's window
    description log answers (ui/WidgetGeometryLog.h), sent to one of its windows, reaches the
    program's event loop after the keys and clicks sent before it, and the program writes the
    answer, {"ping": number}, once it has handled them and written the descriptions due. A
    connection of its own to the journey's display, through libX11."""

    CLIENT_MESSAGE = 33

    def __init__(self, display):
        x = self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        for name in ("XFlush", "XCloseDisplay"):
            getattr(x, name).argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        u, i = ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_int)
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), i, i, u, u, u, u]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, i, i, ctypes.POINTER(ctypes.c_ulong)]
        # A window gone meanwhile (BadWindow) must not end the journey through Xlib's own handler.
        x.XSetErrorHandler(_X_ERRORS)
        self.dpy = x.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open the display %s" % display)
        self.atom = x.XInternAtom(self.dpy, b"_LANDWEAVER_GEOMETRY_PING", 0)
        self.root = x.XDefaultRootWindow(self.dpy)
        self.serial = 0

    def geometry(self, window):
        """(x, y, w, h) of a window's inside on the screen, as Session.geometry has it (read without
        starting xwininfo: a wait for a steady layout reads it many times), or None when the window
        system no longer has the window."""
        root, x, y, w, h, border, depth = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(),
                                           ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint())
        if not self.x.XGetGeometry(self.dpy, int(window), ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                   ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return None
        child = ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(self.dpy, int(window), self.root, -int(border.value),
                                            -int(border.value), ctypes.byref(x), ctypes.byref(y), ctypes.byref(child)):
            return None
        return x.value, y.value, w.value, h.value

    def send(self, window):
        """Sends a ping to the program's window (its X id); returns its number."""
        self.serial += 1
        event = _Event()
        c = event.client
        c.type, c.window, c.message_type, c.format = self.CLIENT_MESSAGE, int(window), self.atom, 32
        c.l[0] = self.serial
        self.x.XSendEvent(self.dpy, int(window), 0, 0, ctypes.byref(event))
        self.x.XFlush(self.dpy)
        return self.serial

    def close(self):
        self.x.XCloseDisplay(self.dpy)


# ---------------------------------------------------------------------------------------------
# The session


class Session:
    """One journey's display, window manager, scratch program folder and program process."""

    def __init__(self, name, runtime_dir, evidence_dir):
        self.name = name
        self.runtime_dir = os.path.abspath(runtime_dir)
        self.evidence_dir = os.path.abspath(evidence_dir)
        self.tmp = tempfile.mkdtemp(prefix="lw-journey-%s-" % name)
        self.home = os.path.join(self.tmp, "home")
        self.work = os.path.join(self.tmp, "work")  # a folder for the files a journey makes
        self.program_dir = os.path.join(self.tmp, "program")
        self.settings = os.path.join(self.tmp, "settings", "Korvalen3d.ini")
        for d in (self.home, self.work, os.path.dirname(self.settings), os.path.join(self.tmp, "config"),
                  os.path.join(self.tmp, "runtime")):
            os.makedirs(d, exist_ok=True)
        os.chmod(os.path.join(self.tmp, "runtime"), 0o700)
        self.xvfb = self.wm = self.proc = None
        self.display = None
        self.runs = 0
        # The program describes each window it shows here (ui/WidgetGeometryLog.h): the journeys
        # find controls in it by object name, or by a caption unique in the window.
        self.geometry_log = os.path.join(self.tmp, "geometry.jsonl")
        self._described, self._described_at = [], 0
        self._pongs = {}  # the program's answers to pings in the same file, by ping
        self.main_window = None
        # Input sent so far, and for each window the input and descriptions it last stood still
        # after (wait_steady); the pings that prove the program has handled that input.
        self._inputs = 0
        self._steady = {}
        self._ping = None
        self.steady_waits, self.steady_seconds = 0, 0.0  # for the journey's closing line
        self._copy_program()
        self._start_display()

    # -- set-up and tear-down

    def _copy_program(self):
        """A scratch copy of the program folder, so nothing a journey does touches the build; large
        read-only files (the libraries, the textures) are linked instead of copied."""
        def copy(src, dst):
            if os.path.getsize(src) > 4 * 1024 * 1024 or src.endswith((".so", ".kpi")):
                os.symlink(src, dst)
            else:
                shutil.copy2(src, dst)
        check(os.path.isfile(os.path.join(self.runtime_dir, "landweaver")),
              "no landweaver in %s" % self.runtime_dir)
        shutil.copytree(self.runtime_dir, self.program_dir, copy_function=copy, symlinks=True)
        # A linked executable would take the build's folder for its own and write its data files there.
        self.own_program_copy()

    def save_as(self, name, timeout=DEADLINE):
        """File > Save As... with name typed into the real dialog; returns the project's path once the
        file is there and the title names it."""
        self.menu("File", "Save As...")
        self.file_dialog(os.path.join(self.work, name))
        path = os.path.join(self.work, name + ".kpj")
        wait_until(path, lambda: os.path.exists(path), timeout)
        self.wait_active(".*%s.* - %s" % (name, MAIN_TITLE), timeout=timeout)
        return path

    def own_program_copy(self):
        """The program finds its Plugins folder and its data files beside its own file, with links
        resolved: a linked executable would look in the build's folder, so the scratch folder gets
        a copy of its own."""
        program = os.path.join(self.program_dir, "landweaver")
        if os.path.islink(program):
            real = os.path.realpath(program)
            os.remove(program)
            shutil.copy2(real, program)

    def start_with_refused_plugins(self, expected):
        """Starts the program with the Plugins folder as it stands and checks the one message after
        start-up: every module in expected (file name: reason) is named with its reason; the
        message closes with Return and the main window takes input."""
        self.start()
        box, _ = self.wait_dialog("Plugins Not Loaded")
        plugins = os.path.join(self.program_dir, "Plugins")
        for name, reason in expected.items():
            line = "the plug-in %s was not loaded: %s" % (os.path.join(plugins, name), reason)
            check(line in self.output(), "the program did not name %s: %s" % (name, self.output()))
        self.key("Return")
        self.wait_closed(box)
        self.wait_main_active()

    def install_test_modules(self, names):
        """Copies the tests' own modules (built into tests/editor-modules) into the Plugins folder."""
        built = os.path.join(self.runtime_dir, "..", "tests", "editor-modules")
        for name in names:
            check(os.path.isfile(os.path.join(built, name)), "the test module %s is not built" % name)
            shutil.copy(os.path.join(built, name), os.path.join(self.program_dir, "Plugins", name))

    def env(self):
        e = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "LANDWEAVER", "XAUTH"))}
        e.update({
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.tmp, "runtime"),
            "LANDWEAVER_SETTINGS": self.settings,
            "QT_QPA_PLATFORM": "xcb",
            "LC_ALL": "C.UTF-8",
            "LANDWEAVER_WIDGET_GEOMETRY": self.geometry_log,
        })
        return e

    # -- the program's descriptions of its windows

    def descriptions(self):
        """Every window description the program has written so far, oldest first (read on from where
        the last call stopped; a line still being written waits for the next call)."""
        try:
            with open(self.geometry_log, "rb") as f:
                f.seek(self._described_at)
                data = f.read()
        except OSError:
            return self._described
        end = data.rfind(b"\n") + 1
        for line in data[:end].splitlines():
            if line.strip():
                r = json.loads(line)
                if "ping" in r:
                    self._pongs[r["ping"]] = r
                else:
                    self._described.append(r)
        self._described_at += end
        return self._described

    def mark(self):
        """A mark in the descriptions: description(window, since=mark) looks only at what the program
        wrote after it (take it before the step that shows what is looked for)."""
        return len(self.descriptions())

    def description(self, window, since=0, steady=True):
        """The latest description of a window (its X id) written after the mark since, or None. It is
        read once the window stands still after the last input (wait_steady): a place in it is where
        the program has the control now; steady=False reads it as it is (for what is not a place:
        whether the window is active, which control holds the keys)."""
        if steady:
            self.wait_steady(window)
        for r in reversed(self.descriptions()[since:]):
            if r["window"] == str(window):
                return r
        return None

    def control(self, window, key, since=0, classes=None, steady=True):
        """The control of a window's latest description (after the mark since) whose object name is
        key or, when no control has that name, whose caption is key; None while no description holds
        it, and a failure (which wait_until counts as not yet) when two controls share it: a lookup
        never takes the first of several. The description is read once the window stands still after
        the last input (wait_steady; steady=False reads it as it is)."""
        r = self.description(window, since, steady)
        if not r:
            return None
        controls = [c for c in r["controls"] if classes is None or c["class"] in classes]
        found = [c for c in controls if c["name"] == key] or [c for c in controls if c["text"] == key]
        check(len(found) <= 1, "%d controls of the window \"%s\" are named or captioned \"%s\": %s" % (
            len(found), r["title"], key, [(c["class"], c["name"], c["text"]) for c in found]))
        return found[0] if found else None

    def control_point(self, window, key, since=0, classes=None, steady=True):
        """The screen point at the middle of a control found as control() finds it, or None."""
        c = self.control(window, key, since, classes, steady)
        if not c or not c["shown"] or c["shown"][2] <= 0 or c["shown"][3] <= 0:
            return None
        x, y, w, h = c["shown"]
        cx, cy, _, _ = self.geometry(window)
        if c["class"] in ("QRadioButton", "QCheckBox"):
            # Only the mark and the caption take a click, not the room right of them: the mark.
            return cx + x + min(w // 2, 7), cy + y + h // 2
        return cx + x + w // 2, cy + y + h // 2

    def wait_control(self, window, key, since=0, classes=None, timeout=DEADLINE):
        """Waits until a description written after the mark since shows the control and the window
        stands still (wait_steady); returns the screen point at its middle."""
        return wait_until("the control \"%s\" in a description of the window %s" % (key, window),
                          lambda: self.control_point(window, key, since, classes), timeout)

    def click_control(self, window, key, since=0, classes=None, timeout=DEADLINE):
        """Clicks the middle of a control found as control() finds it (see click_found)."""
        return self.click_found(window, "the control \"%s\" in a description of the window %s" % (key, window),
                                lambda: self.control_point(window, key, since, classes, steady=False), timeout)

    def control_rect(self, window, key, since=0, classes=None, timeout=DEADLINE):
        """The screen rectangle (x, y, w, h) of a control found as control() finds it, shown, once the
        window stands still (wait_steady): a view's rectangle to measure in."""
        def rect():
            c = self.control(window, key, since, classes)
            if not c or not c["shown"] or min(c["shown"][2:]) <= 0:
                return None
            wx, wy, _, _ = self.geometry(window)
            x, y, w, h = c["shown"]
            return wx + x, wy + y, w, h
        return wait_until("the control \"%s\" shown in a description of the window %s" % (key, window), rect, timeout)

    def click_found(self, window, what, point, timeout=DEADLINE, button=1):
        """Clicks at point(): a place in a window read from its latest description as it is (None
        while the description holds none). The place is read once the window stands still after the
        last input (wait_steady), and read again when, while the pointer went there, the program
        described a window again or the window system moved this one: a click never goes where a
        control stood before. Returns the point clicked."""
        end = time.monotonic() + timeout

        def steady_point():
            self.wait_steady(window, timeout=max(1.0, end - time.monotonic()))
            mark, at = self.mark(), self.geometry(window)
            found = point()
            return found and (found, mark, at)
        while True:
            found, mark, at = wait_until(what, steady_point, max(1.0, end - time.monotonic()))
            self.move(*found)
            if self.mark() == mark and self.geometry(window) == at:
                self.xdotool("click", button)
                return found
            check(time.monotonic() < end, "%s kept changing for %.0f s" % (what, timeout))

    def wait_steady(self, window=None, turns=3, still=0.15, timeout=DEADLINE):
        """Waits until the program has handled every input sent so far and a window's geometry has
        stood still since, as the unit tests' WaitUntilSteady turns the event loop: the window's
        latest description, its place and size on the screen (the size the program describes) and
        the places of the native windows inside it (where the description puts their controls), the
        same over `turns` round trips through the program's event queue (EventQueuePing) and
        `still` seconds. A program the machine holds stopped answers no ping, so the wait lasts as
        long as it is held: nothing is read from a layout it has not yet made. Returns at once when
        no input was sent and nothing described since the window last stood still. The main window
        when window is not given."""
        window = window or self.main_window
        # Nothing to wait for: no program, or a window it has not described (yet).
        if not self.proc or self.proc.poll() is not None or not self.description(window, steady=False):
            return
        if self._steady.get(window) == (self._inputs, self.mark()):
            return
        if self._ping is None:
            self._ping = EventQueuePing(self.display)
        self.steady_waits += 1
        started = time.monotonic()
        try:
            self._wait_steady(window, turns, still, timeout)
        finally:
            self.steady_seconds += time.monotonic() - started

    def _wait_steady(self, window, turns, still, timeout):
        end = time.monotonic() + timeout
        last, same, since = None, 0, time.monotonic()
        while True:
            self._round_trip(window, end)
            reading = self._layout(window)
            if reading == "gone":
                return
            now = time.monotonic()
            if reading is None or reading != last:
                last, same, since = reading, 0, now
            else:
                same += 1
                if same >= turns and now - since >= still:
                    break
            if now > end:
                raise JourneyFailure("the window %s did not stand still for %.0f s (%s)" % (
                    window, timeout, "the program's description and the window system disagree"
                    if last is None else "it kept changing"))
        self._steady[window] = (self._inputs, self.mark())

    def _round_trip(self, window, end):
        """Pings the program (EventQueuePing) and waits for its answer: it has handled every input
        sent before and written the descriptions due; as long as it takes, till end. Returns the
        answer, which names the modal window and the progress windows the program shows then
        (ui/WidgetGeometryLog.h)."""
        ping = self._ping.send(self.main_window or window)
        while True:
            self.descriptions()
            if ping in self._pongs:
                return self._pongs[ping]
            self._running()
            if time.monotonic() > end:
                raise JourneyFailure("the program did not answer a ping sent to its window %s" % window)
            time.sleep(0.02)

    def _layout(self, window):
        """A window's geometry as the program describes it and the window system has it, or None
        while the two disagree (a resize asked for and not yet made, a native window not yet
        moved); "gone" for a window the window system no longer has."""
        r = self.description(window, steady=False)
        at = self._ping.geometry(window)
        if at is None:
            return "gone"
        if list(at[2:]) != r["client"][2:]:
            return None
        # The native windows as native_places() has them (read the same way as the window).
        natives = []
        for c in r["controls"]:
            if c.get("native"):
                x, y, w, h = c["rect"]
                described, actual = (at[0] + x, at[1] + y, w, h), self._ping.geometry(c["native"])
                if described != actual:
                    return None
                natives.append(described)
        return json.dumps(r, sort_keys=True), at, natives

    def _start_display(self):
        read_end, write_end = os.pipe()
        # The screen's memory is a file in the journey's folder: screenshots read what the screen
        # shows. (xwd -root composes the dump from each window once a program installs colormaps of
        # its own, and then shows pop-up menus over a window without a GL surface as black.) The
        # pointer is not drawn into it, as xwd left it out. Keys do not repeat (-r): on a loaded
        # machine xdotool's release can come later than the repeat delay, and a held key then typed
        # twice ("lw-journey--journey"), which no person's short press does.
        self.screen_dir = os.path.join(self.tmp, "screen")
        os.makedirs(self.screen_dir, exist_ok=True)
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H),
             "-fbdir", self.screen_dir, "-nocursor", "-nolisten", "tcp", "-noreset", "-r"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_journey)
        os.close(write_end)
        number = b""
        end = time.monotonic() + 30
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            check(chunk or time.monotonic() < end, "Xvfb did not start")
            if not chunk:
                check(self.xvfb.poll() is None, "Xvfb exited")
                time.sleep(0.05)
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        wm_log = open(os.path.join(self.tmp, "openbox.log"), "wb")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(), stdout=wm_log, stderr=wm_log,
                                   preexec_fn=_die_with_journey)
        wait_until("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                   self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_rc=False), timeout=20)

    def close(self):
        if self._ping:
            self._ping.close()
            self._ping = None
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for p in (self.wm, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def _run(self, args, check_rc=True, timeout=30):
        r = subprocess.run(args, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        if check_rc and r.returncode != 0:
            raise JourneyFailure("%s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace").strip()))
        return r.stdout.decode(errors="replace")

    # xdotool's commands that give the program input or change its windows: a layout read after one
    # waits until the program has handled it (wait_steady).
    INPUT_COMMANDS = {"key", "keydown", "keyup", "type", "click", "mousedown", "mouseup", "mousemove",
                      "mousemove_relative", "windowactivate", "windowfocus", "windowsize", "windowmove",
                      "windowraise", "windowmap", "windowunmap", "windowminimize"}

    def xdotool(self, *args, check_rc=True):
        if args and args[0] in self.INPUT_COMMANDS:
            self._inputs += 1
        return self._run(["xdotool"] + [str(a) for a in args], check_rc=check_rc)

    # -- the program

    def start(self, *arguments, timeout=DEADLINE, cwd=None):
        """Starts landweaver from the scratch program folder as scripts/run.sh does and waits until its
        main window is visible and active; its current folder is cwd (the work folder when not
        given). Returns the main window's id."""
        check(self.proc is None or self.proc.poll() is not None, "the program is already running")
        self.runs += 1
        self._steady = {}
        self.output_path = os.path.join(self.tmp, "output-%d.txt" % self.runs)
        out = open(self.output_path, "wb")
        self.proc = subprocess.Popen([os.path.join(self.program_dir, "landweaver")] + list(arguments),
                                     cwd=cwd or self.work, env=self.env(), stdout=out, stderr=subprocess.STDOUT,
                                     preexec_fn=_die_with_journey)
        self.main_window = wait_until("the main window", self._find_main_window, timeout=timeout)
        self.activate(self.main_window)
        self.wait_still(self.geometry(self.main_window))
        self.check_native_windows()
        return self.main_window

    def _find_main_window(self):
        """The main window: a visible window of the program titled as the main window is, larger
        than the splash window that shows the same title before it."""
        self._running()
        for w in self._search("--name", "^(%s|.* - %s)$" % (MAIN_TITLE, MAIN_TITLE)):
            try:
                if self.geometry(w)[2] >= 800:
                    return w
            except JourneyFailure:  # a window that went away between the search and the query
                pass
        return None

    def _running(self):
        check(self.proc.poll() is None, "the program exited with %s" % self.proc.returncode)
        return True

    def find_window(self, title_regex):
        """The id of a visible window of the program whose whole title matches the regular expression,
        or None. (xdotool's search matches any one of its conditions unless told --all.)"""
        out = self._search("--name", "^(%s)$" % title_regex)
        return out[0] if out else None

    def window_names(self):
        """The titles of the program's visible windows."""
        names = []
        for w in self._search("--name", ""):
            name = self.xdotool("getwindowname", w, check_rc=False).strip()
            if name:
                names.append(name)
        return names

    def active_name(self):
        return self.xdotool("getactivewindow", "getwindowname", check_rc=False).strip()

    def wait_active(self, title_regex, timeout=DEADLINE):
        """Waits until a window whose title matches is the active one; returns its id."""
        pattern = re.compile("^(%s)$" % title_regex)

        def active():
            self._running()
            # The id first and then its own title: another window may become active in between.
            window = self.xdotool("getactivewindow", check_rc=False).strip()
            if window and pattern.match(self.xdotool("getwindowname", window, check_rc=False).strip()):
                return window
            return None
        return wait_until("the active window to be \"%s\" (it is \"%s\")" % (title_regex, self.active_name()),
                          active, timeout=timeout)

    def wait_main_active(self, timeout=DEADLINE):
        return self.wait_active(MAIN_TITLE + "|.* - " + MAIN_TITLE, timeout)

    def wait_work_done(self, timeout=DEADLINE):
        """Waits until long work (a progress window over the main window) has ended and the main
        window is the active one again. Work on a large map takes as long as the machine lets it, so
        the deadline runs only while the program uses no processor time: a program at work is waited
        for, one that stands still with its work unfinished fails after timeout."""
        pattern = re.compile("^(%s|.* - %s)$" % (MAIN_TITLE, MAIN_TITLE))
        idle = self._idle_watch()

        def done():
            self._running()
            active = self.xdotool("getactivewindow", check_rc=False).strip()
            return not self.progress_windows() and bool(active) and bool(
                pattern.match(self.xdotool("getwindowname", active, check_rc=False).strip()))
        while not done():
            self._check_working(idle, timeout)
            time.sleep(0.2)

    def progress_windows(self):
        """The program's progress windows that stand on the screen."""
        return [w for w in self.windows() if self.xdotool("getwindowname", w, check_rc=False).strip() == "Progress"]

    def _check_working(self, idle, timeout):
        """Fails when the program has stood timeout seconds without using the processor while its
        work is unfinished: the one place where the time a program stands still decides, and only
        a deadline."""
        check(not idle(timeout), "the work did not end: the program stood %.0f s without using the processor "
              "(the active window is \"%s\")" % (timeout, self.active_name()))

    def settle(self, turns=3, timeout=DEADLINE):
        """Waits until the program has handled every input sent so far and what that input set going
        in its own event loop, as the program answers it: `turns` round trips through its event
        queue (EventQueuePing; a later turn runs what an earlier one posted or put on a zero-time
        timer). While the last answer names a progress window the program shows (mapped by the
        window system or not yet) its work is waited out, pinging on: the program answers pings
        inside the work's loop, so an answer alone does not say the work is over. A window the
        handling opens (a question, a message) is shown and described before the program answers
        the ping that followed the input, so after settle() the descriptions say whether anything
        followed (the window system may map it later: wait for it there before acting on it). Work
        the program pumps in its loop without a progress window is not seen here: a journey waits
        for what that work shows at its end (wait_enabled). Returns the last answer."""
        if not self.main_window:
            return {}
        if self._ping is None:
            self._ping = EventQueuePing(self.display)
        idle = None
        while True:
            end = time.monotonic() + timeout
            for _ in range(turns):
                answer = self._round_trip(self.main_window, end)
            if not answer.get("progress"):
                return answer
            # The deadline of the work runs only while the program uses no processor time.
            idle = idle or self._idle_watch()
            self._running()
            self._check_working(idle, timeout)
            time.sleep(0.2)

    def wait_for_window(self, title_regex, timeout=DEADLINE):
        """Waits until a visible window of the program has a title that matches; returns its id."""
        return wait_until("a window \"%s\"" % title_regex,
                          lambda: self._running() and self.find_window(title_regex), timeout)

    def wait_dialog(self, title_regex=".*", timeout=DEADLINE, other_than=None):
        """Waits until a window other than the main window (and other than the window other_than:
        the one whose key opens the dialog, which a program held stopped leaves active), titled to
        match, is the active one, as the window system and the program both have it (keys sent
        then reach it); returns (id, title)."""
        def found():
            dialog = self._running() and self.active_dialog(title_regex)
            return dialog if dialog and dialog[0] != other_than else None
        return wait_until("a dialog \"%s\" (the active window is \"%s\")" % (title_regex, self.active_name()),
                          found, timeout)

    def active_dialog(self, title_regex=".*"):
        """The window other than the main window that is the active one as the window system and the
        program both have it, titled to match and standing still: (id, title), or None."""
        pattern = re.compile("^(%s)$" % title_regex)
        active = self.xdotool("getactivewindow", check_rc=False).strip()
        if not active or active == self.main_window:
            return None
        # The title of that window, not of whichever is active a moment later (the dialog opening
        # over the one that clicked it).
        name = self.xdotool("getwindowname", active, check_rc=False).strip()
        described = self.description(active, steady=False)
        if pattern.match(name) and described and described.get("active"):
            # The window manager may still place the window: it stands where it stood before the
            # program answered a round trip, as wait_steady has it.
            at = self.geometry(active)
            self.settle(turns=1)
            if self.geometry(active) == at:
                return active, name
        return None

    def wait_window_active(self, window, since=0, timeout=DEADLINE):
        """Waits until a window (its id) is the active one as the window system and, in a description
        written after the mark since, the program both have it: keys sent then reach it (the window
        system alone may call it active while the program still sends its keys to the window that
        stood before). A window active again after another closed needs since taken before that
        closed: its older descriptions call it active too."""
        def active():
            self._running()
            if self.xdotool("getactivewindow", check_rc=False).strip() != window:
                return False
            described = self.description(window, since, steady=False)
            return bool(described and described.get("active"))
        wait_until("the window %s to be active (the active window is \"%s\")" % (window, self.active_name()),
                   active, timeout)

    def wait_closed(self, window, timeout=DEADLINE):
        wait_until("the window %s to close" % window,
                   lambda: self._running() and window not in self.windows(), timeout)

    def file_dialog(self, path, title_regex=".*", timeout=DEADLINE):
        """Answers the file dialog that is open or opening by typing a name into its file name
        field and pressing Return, as a person does; waits until the dialog has closed. The keys go
        once the program has described the file dialog as the active window with its file name
        field holding the focus: sent earlier, a chord can reach a progress window that stood a
        moment before, or reach the dialog without its modifier."""
        pattern = re.compile("^(%s)$" % title_regex)

        def ready():
            self._running()
            active = self.xdotool("getactivewindow", check_rc=False).strip()
            r = self.description(active, steady=False) if active and active != self.main_window else None
            if r and r["class"] == "QFileDialog" and pattern.match(r["title"]) and r.get("active") and \
                    "fileNameEdit" in r.get("focus", []):
                return active
            return None
        dialog = wait_until("a file dialog \"%s\" with the keys in its file name field" % title_regex, ready, timeout)
        self.key("ctrl+a")
        self.type(path)
        self.key("Return")
        self.wait_closed(dialog, timeout)

    def wait_focus(self, window, key, since=0, timeout=DEADLINE):
        """Waits until the program describes the window, after the mark since, as the active window
        with its control of that object name holding the keyboard focus: keys sent then reach it."""
        wait_until("the control %s of window %s to hold the focus" % (key, window), lambda: (
            lambda r: r and r.get("active") and key in r.get("focus", []))(
                self.description(window, since, steady=False)), timeout)

    def focus_control(self, window, key, since=0, classes=None, timeout=DEADLINE):
        """Clicks a control found as control() finds it (the text field inside it, when it holds one:
        a number field's arrows stand beside its text) and waits until the program describes the
        focus on it (wait_focus): keys sent then reach it. since: a mark taken before the window
        showed, so that a control that holds the focus already needs no new description."""
        def point():
            c = self.control(window, key, since, classes, steady=False)
            if c and c["class"] != "QLineEdit":
                controls = self.description(window, since, steady=False)["controls"]
                if not any(d is c for d in controls):
                    return None  # described anew meanwhile: look again
                inner = [d for d in controls if d["class"] == "QLineEdit" and d["shown"] and
                         min(d["shown"][2:]) > 0 and self._inside(controls, d, c)]
                if len(inner) == 1:
                    x, y, w, h = inner[0]["shown"]
                    wx, wy, _, _ = self.geometry(window)
                    return wx + x + w // 2, wy + y + h // 2
            return self.control_point(window, key, since, classes, steady=False)
        self.click_found(window, "the control \"%s\" in a description of the window %s" % (key, window), point,
                         timeout)
        self.wait_focus(window, key, since, timeout)

    @staticmethod
    def _inside(controls, control, outer):
        """Whether a described control lies within outer (both from the same description)."""
        i = control["parent"]
        while i >= 0:
            if controls[i] is outer:
                return True
            i = controls[i]["parent"]
        return False

    def type_into(self, window, key, text, since=0, classes=None, timeout=DEADLINE):
        """Types text over what a field of a window holds, as a person does: clicks it, waits until
        the program describes the focus on it (focus_control), selects all and types."""
        self.focus_control(window, key, since, classes, timeout)
        self.key("ctrl+a")
        self.type(str(text))

    def wait_enabled(self, window, states, since=0, timeout=DEADLINE):
        """Waits until the window's latest description (after the mark since) describes each control
        named in states ({object name: enabled}) turned on or off as states has it: how work the
        program runs inside its own loop without a progress window shows its end (a texture build
        turns its Stop button off and Generate on again, a layer preview its 3d View on). The
        program describes a window again whenever a control in sight is turned on or off, and
        settle() first makes sure the step that started the work was handled and described, so a
        description from before it is never taken for the end. The work takes as long as the
        machine lets it: the deadline runs only while the program uses no processor time."""
        self.settle(timeout=timeout)
        idle = self._idle_watch()

        def done():
            r = self.description(window, since, steady=False)
            if not r:
                return False
            found = {c["name"]: c.get("enabled") for c in r["controls"] if c["name"] in states}
            return found == states
        while not done():
            self._running()
            self._check_working(idle, timeout)
            time.sleep(0.1)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window, check_rc=False)

    def geometry(self, window):
        """(x, y, w, h) of a window's inside on the screen (xwininfo: xdotool counts the window
        manager's frame twice)."""
        values = {}
        for line in self._run(["xwininfo", "-id", str(window)]).splitlines():
            k, _, v = line.strip().partition(":")
            values[k] = v.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def native_places(self, window=None):
        """The controls of a window (the main window when not given) that have native windows of
        their own (the 3D view, the panels holding it), from the window's latest description:
        {object name: (described, actual)}, both (x, y, w, h) on the screen, described as the
        description places the control in the window where the window system has the window now,
        actual as the window system has the control's native window. None while not described."""
        window = window or self.main_window
        r = self.description(window, steady=False)
        if not r:
            return None
        wx, wy, _, _ = self.geometry(window)
        places = {}
        for c in r["controls"]:
            if c.get("native"):
                x, y, w, h = c["rect"]
                try:
                    actual = self.geometry(c["native"])
                except (JourneyFailure, KeyError, ValueError):
                    actual = None  # gone since the description was written: read again
                places[c["name"] or c["class"]] = ((wx + x, wy + y, w, h), actual)
        return places

    def check_native_windows(self, window=None, timeout=DEADLINE, quiet=1.0):
        """Fails the journey when a native window inside a window (the 3D view's, "Canvas3d") stands
        elsewhere or at another size than the program's description of the window puts its control.
        Passes once both agree and neither the descriptions nor the places have changed for quiet
        seconds; on a loaded machine the description of a step may come a while after the window
        system has it, so a difference fails only when it lasts the timeout. Keeps the native
        windows' places in the evidence then."""
        window = window or self.main_window
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while True:
            reading = (self.mark(), self.native_places(window))
            now = time.monotonic()
            if reading != last:
                last, since = reading, now
            places = reading[1] or {}
            wrong = ["%s: the window system has its native window at %s, the description puts it at %s" % (
                name, actual, described) for name, (described, actual) in sorted(places.items()) if described != actual]
            if window == self.main_window and "Canvas3d" not in places:
                wrong.append("the main window's description names no native window of the 3D view")
            if not wrong and now - since >= quiet:
                return
            if now > end:
                break
            time.sleep(0.2)
        self.save_native_windows("native-windows.txt", window, wrong)
        raise JourneyFailure("native windows stand elsewhere than their controls for %.0f s: %s" % (
            timeout, "; ".join(wrong)))

    def save_native_windows(self, name, window=None, notes=()):
        """Keeps the window system's tree of a window's native windows (xwininfo) and their places
        beside their described ones in the evidence folder."""
        window = window or self.main_window
        os.makedirs(self.evidence_dir, exist_ok=True)
        lines = list(notes)
        try:
            for control, (described, actual) in sorted((self.native_places(window) or {}).items()):
                lines.append("%s: described %s, window system %s" % (control, described, actual))
            lines.append(self._run(["xwininfo", "-tree", "-id", str(window)], check_rc=False))
        except Exception as e:  # the evidence is a help; its own failure must not hide the journey's
            lines.append("could not read the native windows: %s" % e)
        with open(os.path.join(self.evidence_dir, name), "w") as f:
            f.write("\n".join(lines) + "\n")

    def frame(self, window, timeout=DEADLINE):
        """(x, y, w, h, top) of a window's frame on the screen: its inside and the frame extents the
        window manager gave (top: the title bar's height), once it has framed the window: read
        before, on a loaded machine, the inside of a window just shown would pass for its frame."""
        def extents():
            out = self._run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check_rc=False)
            return "=" in out and [int(v) for v in out.split("=")[1].split(",")]
        left, right, top, bottom = wait_until("the window manager to frame the window %s" % window, extents, timeout)
        x, y, w, h = self.geometry(window)
        return x - left, y - top, w + left + right, h + top + bottom, top

    def close_program(self, answer=None, timeout=DEADLINE):
        """Closes the program as a person does: Alt+F4 through the window manager on the main window.
        When a question appears, answer is the key that answers it ("n" for No), sent once the
        program describes the question as the active window; without an answer a question fails the
        journey. Kills the program when it does not end within timeout."""
        self.activate(self.main_window)
        self.key("alt+F4")
        start = time.monotonic()
        end = start + timeout
        answered = False
        idle = self._idle_watch()
        while self.proc.poll() is None and time.monotonic() < end:
            try:
                question = None if answered else self.active_dialog()
                if question:
                    check(answer is not None, "closing asked \"%s\", which the journey did not expect" % question[1])
                    print("closing asked \"%s\": answered %s" % (question[1], answer))
                    self.key(answer)
                    answered = True
                elif not answered and self._close_unheard(idle):
                    # Now and then, on a loaded machine, a close never reaches the program: it stands
                    # idle with no question open. What the window system shows is kept, and the close
                    # is asked again, as a person would press the keys again. A program still busy
                    # (or not given its turn) may yet ask: then a second close would cancel that
                    # question, so it waits until the program has plainly had its turn.
                    self.note_unanswered_close(time.monotonic() - start)
                    self.activate(self.main_window)
                    self.key("alt+F4")
                    idle = self._idle_watch()
            except (JourneyFailure, OSError):
                if self.proc.poll() is not None:  # ended while its windows were read
                    break
                raise
            time.sleep(0.1)
        if self.proc.poll() is None:
            windows = self.window_names()
            self.save_hang_evidence("close")
            self.proc.kill()
            self.proc.wait()
            raise JourneyFailure("the program did not end within %d s of Alt+F4 (its windows: %s)" % (timeout, windows))
        print("the program ended %.1f s after Alt+F4" % (time.monotonic() - start))
        return self.proc.returncode

    def _close_unheard(self, idle, seconds=3.0):
        """Whether a close has plainly not reached the program: it has waited for input without using
        the processor for seconds (not stopped, nor runnable waiting its turn), no other window of
        it stands (a question, a progress window) and no prompt of the window manager stands (the
        window manager asks whether to end a program that answered none of its pings in time)."""
        if not idle(seconds) or self._process_state() not in ("S", "D", "I"):
            return False
        if any(w != self.main_window for w in self.windows()):
            return False
        return not self.window_manager_prompts()

    def _process_state(self):
        """The program's main thread's state as /proc has it: "S" waiting, "R" running or runnable,
        "T" stopped."""
        try:
            with open("/proc/%d/stat" % self.proc.pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return None

    def window_manager_prompts(self):
        """The titles of the visible windows with a title that are not the program's: on this display
        only the window manager's own prompts (its frames have no title)."""
        ours = set(self.xdotool("search", "--all", "--pid", self.proc.pid, check_rc=False).split())
        found = []
        for w in self.xdotool("search", "--onlyvisible", "--name", ".", check_rc=False).split():
            if w not in ours:
                found.append(self.xdotool("getwindowname", w, check_rc=False).strip())
        return found

    def output(self):
        try:
            return open(self.output_path, encoding="utf-8", errors="replace").read()
        except (OSError, AttributeError):
            return ""

    # -- input (XTest through the X server)

    def key(self, *keys):
        """Key chords as xdotool names them: "F3", "ctrl+z", "Escape", "alt+F4", "Return"."""
        self.xdotool("key", "--delay", 60, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 20, text)

    def move(self, x, y):
        # --sync waits for the pointer to arrive: when it already stands there no motion comes and
        # xdotool waits many seconds for it.
        here = self.xdotool("getmouselocation", "--shell")
        if "X=%d\n" % x in here and "Y=%d\n" % y in here:
            return
        self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)

    def drag(self, points, button=1, step_delay=0.02):
        """Presses the button at the first point, moves through the others in small steps, releases."""
        x, y = points[0]
        self.move(x, y)
        self.xdotool("mousedown", button)
        for nx, ny in points[1:]:
            steps = max(1, int(max(abs(nx - x), abs(ny - y)) / 8))
            for i in range(1, steps + 1):
                self.move(x + (nx - x) * i // steps, y + (ny - y) * i // steps)
                time.sleep(step_delay)
            x, y = nx, ny
        self.xdotool("mouseup", button)

    # -- screen

    def screenshot(self, rect=None):
        """The whole screen as an Image (rect is accepted for readability; positions stay screen
        coordinates)."""
        with open(os.path.join(self.screen_dir, "Xvfb_screen0"), "rb") as f:
            return read_xwd(f.read())

    def save_screenshot(self, path):
        self.screenshot().save_png(path)

    def wait_repaint(self, rect, before, timeout=DEADLINE, threshold=0.002, quiet=0.45):
        """Waits until a rectangle differs from the screenshot before (or timeout passes), then
        until it stays still (wait_still). Returns the settled screenshot. The deadline is a loaded
        machine's: an action that may leave the picture as it was passes a short timeout of its own,
        knowing that a later change would then be missed."""
        end = time.monotonic() + timeout
        img = self.screenshot(rect)
        while difference(before, img, rect) <= threshold and time.monotonic() < end:
            time.sleep(0.1)
            img = self.screenshot(rect)
        return self.wait_still(rect, img, quiet=quiet)

    def wait_still(self, rect, img=None, timeout=DEADLINE, quiet=0.45):
        """Waits until the screenshots of rect have agreed for quiet seconds (two in a row at least)
        and returns the last one. The quiet outlasts the steps of a change that shows in parts on a
        loaded machine, such as a tool bar pushing the 3D view down (the window system moves the
        view's last frame) before the view draws its next frame."""
        rect = rect or (0, 0, SCREEN_W, SCREEN_H)
        img = img or self.screenshot(rect)
        end = time.monotonic() + timeout
        since = time.monotonic()
        while True:
            time.sleep(0.15)
            nxt = self.screenshot(rect)
            now = time.monotonic()
            if difference(img, nxt, rect, threshold=10) != 0:
                since = now
            elif now - since >= quiet:
                return nxt
            if now > end:
                raise JourneyFailure("the screen in %s kept changing for %.0f s" % (rect, timeout))
            img = nxt

    # -- menus (the menus have no mnemonics: they are clicked, as a person clicks them)

    def menu_bar_items(self):
        """The screen rectangles of the main menu bar's titles in MENU_TITLES order, as the main
        window's latest description places them, where the window system has the window now."""
        def bar():
            r = self.description(self.main_window)
            found = [c for c in r["controls"] if "actions" in c] if r else []
            check(len(found) <= 1, "the main window describes %d menu bars" % len(found))
            if not found:
                return None
            titles = [a for a in found[0]["actions"] if not a[6]]
            captions = [a[0] for a in titles]
            check(captions == MENU_TITLES, "the menu bar shows %s, not %s" % (captions, MENU_TITLES))
            return titles
        titles = wait_until("the main window's description of its menu bar", bar)
        x, y, _, _ = self.geometry(self.main_window)
        return [(x + a[1], y + a[2], a[3], a[4]) for a in titles]

    def menu(self, *path, timeout=DEADLINE):
        """Clicks a menu title and then the items of path in turn: s.menu("View 3d", "Reset View").
        An item is found by its caption in the program's description of the open menu, so the click
        lands where a person would click; a number stands for a row of the menu's varying run ("*"
        in MENUS): s.menu("File", 0) opens the first recent project; "*" for the run's one row."""
        titles = self.menu_bar_items()
        title = titles[MENU_TITLES.index(path[0])]
        tx, ty, tw, th = title
        end = time.monotonic() + timeout
        while True:
            try:
                return self._open_menu_and_choose(path, title, end, timeout)
            except MenuClosed:
                # A window of the program that closed or took the keys just then (a progress
                # window ending its work) closed the menu before its item was reached: a person
                # opens it again.
                check(time.monotonic() < end, "the menu %s kept closing for %.0f s" % (path[0], timeout))

    def _open_menu_and_choose(self, path, title, end, timeout):
        known = set(self.windows())
        since = self.mark()
        self.open_bar_menu(title, path[0], end)
        self._choose(path[0], path[1:], known, timeout, since)

    def open_bar_menu(self, title, name, end):
        """Clicks a menu bar title (x, y, w, h on the screen) until the program drops its menu, and
        returns the menu's id once the window system shows it. Whether a click was taken is the
        program's answer, never the time it stood still: once it has handled the click (settle),
        it has described the menu it dropped, or it refused the click (a progress window or
        another window of the program stood over the main window a moment) and the click is made
        again, as a person clicks again."""
        x, y, w, h = title
        while True:
            since = self.mark()
            self.click(x + w // 2, y + h // 2)
            self.settle(timeout=max(1.0, end - time.monotonic()))
            dropped = [r["window"] for r in self.descriptions()[since:] if "actions" in r and
                       abs(r["client"][0] - x) <= 40 and abs(r["client"][1] - (y + h)) <= 40]
            if dropped:
                menu = dropped[-1]
                wait_until("the menu %s to show" % name, lambda: self._running() and menu in self.windows(),
                           max(1.0, end - time.monotonic()))
                return menu
            if time.monotonic() > end:
                raise JourneyFailure("the menu %s did not open: the program refused every click on its title "
                                     "(its windows: %s)" % (name, self.window_names()))
            time.sleep(0.2)  # a window over the main window refuses clicks: not too many meanwhile

    def context_menu(self, x, y, menu, *path, timeout=DEADLINE):
        """Right-clicks at (x, y) and clicks the items of path in the menu that opens; menu names the
        menu for the messages (and its varying run in MENUS): s.context_menu(x, y, "tree/Markers",
        "Add Marker")."""
        known = set(self.windows())
        since = self.mark()
        self.click(x, y, button=3)
        self._choose(menu, path, known, timeout, since)

    def tree_click(self, row, button=1, timeout=DEADLINE, window=None, tree=None):
        """Clicks a row of the project tree (or of the tree of that object name in window): its
        caption, or its number among the rows in sight (from 0, top to bottom), where the program's
        latest description puts it (click_found)."""
        window = window or self.main_window
        return self.click_found(window, "the tree's row %r in window %s" % (row, window),
                                lambda: tree_place(self, row, window, tree), timeout, button)

    def tree_menu(self, row, menu, *path, timeout=DEADLINE):
        """Opens the project tree's menu on a row (tree_click) and clicks the items of path in it;
        menu names the menu as for context_menu: s.tree_menu("Markers", "tree/Markers", "Add Marker")."""
        known = set(self.windows())
        since = self.mark()
        self.tree_click(row, 3, timeout)
        self._choose(menu, path, known, timeout, since)

    def menu_entries(self, window, since=0):
        """The entries of an open menu (its X id) as the program described it after the mark since:
        (caption, (x, y, w, h) in the menu, enabled), separators left out; None until described."""
        r = self.description(window, since, steady=False)
        if not r or "actions" not in r:
            return None
        return [(a[0], tuple(a[1:5]), a[5]) for a in r["actions"] if not a[6]]

    def _choose(self, menu, path, known, timeout, since):
        for item in path:
            # A menu, not a tool tip that the pointer's place called up.
            popup = wait_until("the menu %s to open" % menu, lambda: next(
                (w for w in self.windows() if w not in known and self.is_menu(w)), None), timeout)
            known.add(popup)
            entries = wait_until("the program's description of the menu %s" % menu,
                                 lambda: self.menu_entries(popup, since), timeout)
            try:
                rect = self.geometry(popup)
            except JourneyFailure:
                if popup in self.windows():
                    raise
                raise MenuClosed("the menu %s closed before its entry %s was clicked" % (menu, item))
            # A menu is mapped before the program has handled its showing: clicked once the program
            # has answered round trips through its event queue after it described the menu.
            self.settle()
            captions = [e[0] for e in entries]
            if isinstance(item, int) or item == "*":
                # A row of the run whose number varies (the recent files), counted from 0, or "*":
                # its one row. The run's entries are none of the menu's own.
                own = self.menu_items(menu)
                check("*" in own, "the menu %s has no run of varying rows" % menu)
                run = [e for e in entries if e[0] not in own]
                if item == "*":
                    check(len(run) == 1, "the menu %s shows %d rows in its varying run, not one: %s" % (
                        menu, len(run), captions))
                    item = 0
                check(0 <= item < len(run), "the menu %s shows %d rows in its varying run, not a row %d: %s" % (
                    menu, len(run), item, captions))
                entry = run[item]
            else:
                found = [e for e in entries if e[0] == item]
                check(len(found) == 1, "the menu %s shows %d entries \"%s\": %s" % (menu, len(found), item, captions))
                entry = found[0]
            x, y, w, h = entry[1]
            since = self.mark()
            self.click(rect[0] + x + min(w // 3, 80), rect[1] + y + h // 2)
            menu = menu + "/" + str(item)

    def add_marker(self, name):
        """Markers > Add Marker from the project tree's menu, named name, the dialog's other fields
        left as they are."""
        self.tree_menu("Markers", "tree/Markers", "Add Marker")
        dialog, _ = self.wait_dialog("Korvalen3d Marker")
        self.type(name)
        self.key("Return")
        self.wait_closed(dialog)

    def new_project(self, side=None, depth=None, answer=None):
        """File New (Ctrl+N) with Auto Generation None: a flat map of the size side x side when side
        is given (side x depth when depth is given too; typed into the Custom size fields), of the
        dialog's size otherwise. The dialog's fields are found by name in its description.
        When the program asks whether to save the changes, answer is the key that answers it ("n"
        for No); without an answer a question fails the journey."""
        since = self.mark()
        self.key("ctrl+n")
        dialog, title = self.wait_dialog()
        if title != "New File":
            check(answer is not None, "File New asked \"%s\", which the journey did not expect" % title)
            # New File may be described before the question's window is seen closed.
            since = self.mark()
            self.key(answer)
            self.wait_closed(dialog)
            dialog, _ = self.wait_dialog("New File")
        self.fill_new_file(dialog, since, side, depth)

    def fill_new_file(self, dialog, since, side=None, depth=None):
        """The New File dialog (its id; since: a mark taken before it showed) given the Custom size
        side x depth (side x side without depth; the dialog's size without side) and Auto Generation
        None, then Return: waits until the new map is made and the program idle again."""
        # Each click is seen taken (the program describes the focus on its control) before the
        # keys that follow it go.
        if side:
            self.click_control(dialog, "UseCustomSize", since)
            for name, value in (("CustomX", side), ("CustomY", depth or side)):
                self.type_into(dialog, name, value, since)
        self.focus_control(dialog, "NoAutoCB", since)
        self.key("Return")
        self.wait_closed(dialog)
        self.wait_main_active()
        self.wait_idle()

    def wait_idle(self, timeout=DEADLINE):
        """Waits until the program takes input again (after long work the screen can look still
        while input waits in a queue): opens the Help menu by a click and closes it. A progress
        window or another dialog of the program that stands over the main window refuses the click,
        as it refuses a person's: the program's answer to the click says so (open_bar_menu), and the
        click is made again."""
        end = time.monotonic() + timeout
        menu = self.open_bar_menu(self.menu_bar_items()[MENU_TITLES.index("Help")], "Help", end)
        self.key("Escape")
        wait_until("the Help menu to close", lambda: menu not in self.windows())
        self.key("Escape")  # leaves the menu bar

    def _idle_watch(self):
        """A test of whether the program has used no processor time for the last `seconds` (reads its
        times from /proc)."""
        def cpu():
            with open("/proc/%d/stat" % self.proc.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])
        state = {"cpu": cpu(), "since": time.monotonic()}

        def idle(seconds):
            now, used = time.monotonic(), cpu()
            if used - state["cpu"] > 1:  # more than a clock tick: busy
                state["cpu"], state["since"] = used, now
            return now - state["since"] >= seconds
        return idle

    def menu_items(self, menu):
        items = MENUS.get(menu)
        check(items is not None, "no contents known for the menu %s" % menu)
        return items

    def windows(self):
        """The ids of the program's visible windows (main window, dialogs, open menus)."""
        return self._search()

    def _search(self, *conditions):
        """The ids of the program's visible windows that meet every condition (xdotool search's own),
        in xdotool's order, windows inside another window of the program left out: the 3D views
        are native windows within their windows, named as the program is."""
        found = self.xdotool("search", "--all", "--onlyvisible", "--pid", self.proc.pid, *conditions,
                             check_rc=False).split()
        if len(found) < 2:
            return found
        parents = {}
        stack = []  # (indent, id) of the windows above the line read
        for line in self._run(["xwininfo", "-root", "-tree"], check_rc=False).splitlines():
            m = re.match(r"^(\s*)(0x[0-9a-f]+) ", line)
            if not m:
                continue
            indent, wid = len(m.group(1)), str(int(m.group(2), 16))
            while stack and stack[-1][0] >= indent:
                stack.pop()
            parents[wid] = stack[-1][1] if stack else None
            stack.append((indent, wid))
        ours = set(found)
        return [w for w in found if parents.get(w) not in ours]

    def is_menu(self, window):
        """Whether a new window can be a menu: not a tool tip, which is a window too."""
        return "TOOLTIP" not in self._run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE"], check_rc=False)

    def wait_popup(self, known, timeout=DEADLINE):
        """The id of a window of the program that has just appeared (a menu, a dialog)."""
        def new():
            fresh = [w for w in self.windows() if w not in known]
            return fresh[-1] if fresh else None
        return wait_until("a window to open", new, timeout)

    def note_unanswered_close(self, after=10.0):
        """Keeps the screen, the stacks and the window system's focus when Alt+F4 had no effect."""
        print("Alt+F4 had no effect within %.0f s, the program idle with no other window: pressed again "
              "(evidence in %s)" % (after, self.evidence_dir))
        self.save_hang_evidence("unanswered-close")
        lines = []
        for args in (["getwindowfocus"], ["getactivewindow"]):
            lines.append("xdotool %s: %s" % (" ".join(args), self.xdotool(*args, check_rc=False).strip()))
        lines.append("main window: %s" % self.main_window)
        lines.append("windows: %s" % self.window_names())
        with open(os.path.join(self.evidence_dir, "unanswered-close.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def save_hang_evidence(self, when):
        """What a program that does not answer shows and where each of its threads stands, kept
        before it is killed (the stacks only where gdb is installed and may attach)."""
        os.makedirs(self.evidence_dir, exist_ok=True)
        try:
            self.save_screenshot(os.path.join(self.evidence_dir, "screen-%s.png" % when))
        except Exception as e:
            print("no screenshot: %s" % e)
        if shutil.which("gdb"):
            r = subprocess.run(["gdb", "-batch", "-p", str(self.proc.pid), "-ex", "thread apply all bt"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            with open(os.path.join(self.evidence_dir, "stacks-%s.txt" % when), "wb") as f:
                f.write(r.stdout)

    def save_evidence(self, why):
        os.makedirs(self.evidence_dir, exist_ok=True)
        with open(os.path.join(self.evidence_dir, "failure.txt"), "w") as f:
            f.write(why)
        try:
            self.save_screenshot(os.path.join(self.evidence_dir, "screen.png"))
        except Exception as e:  # the evidence is a help; its own failure must not hide the journey's
            print("no screenshot: %s" % e)
        if self.proc and self.proc.poll() is None and self.main_window:
            self.save_native_windows("native-windows-at-failure.txt")
        for i in range(1, self.runs + 1):
            src = os.path.join(self.tmp, "output-%d.txt" % i)
            if os.path.exists(src):
                shutil.copy(src, os.path.join(self.evidence_dir, "output-%d.txt" % i))
        for name in ("openbox.log", "geometry.jsonl"):
            src = os.path.join(self.tmp, name)
            if os.path.exists(src):
                shutil.copy(src, os.path.join(self.evidence_dir, name))
        if os.path.exists(self.settings):
            shutil.copy(self.settings, os.path.join(self.evidence_dir, "settings.ini"))
        print("evidence kept in %s" % self.evidence_dir)


# ---------------------------------------------------------------------------------------------
# The main window's parts, found on the screen


class WindowPing:
    """Asks the program whether its window answers, as a person sees it: a small magenta window of
    the journey's own is laid over a part of the program's window and taken away again, and the
    answer is the program painting that part again (the X server leaves what stood there until the
    program repaints, its windows having no background of their own). A connection of its own to
    the journey's display, through libX11."""

    class _Attributes(ctypes.Structure):  # XSetWindowAttributes
        _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                    ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                    ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                    ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                    ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]

    def __init__(self, s, rect):
        self.s, self.rect = s, rect
        x = self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]
        for name in ("XMapRaised", "XUnmapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x.XOpenDisplay(s.display.encode())
        check(self.dpy, "cannot open the display %s" % s.display)
        left, top, w, h = rect
        self.window = x.XCreateSimpleWindow(self.dpy, x.XDefaultRootWindow(self.dpy), left, top, w, h, 0, 0, 0xFF00FF)
        attributes = WindowPing._Attributes(override_redirect=1)
        x.XChangeWindowAttributes(self.dpy, self.window, 1 << 9, ctypes.byref(attributes))  # CWOverrideRedirect

    def _magenta_share(self):
        return share(self.s.screenshot(self.rect).pixels(self.rect, 2), lambda p: p[0] > 200 and p[1] < 60 and p[2] > 200)

    def ask(self, timeout):
        """Seconds the program took to paint the part again once uncovered, or None when it did not
        within timeout seconds."""
        self.x.XMapRaised(self.dpy, self.window)
        self.x.XFlush(self.dpy)
        wait_until("the journey's window over the program's", lambda: self._magenta_share() > 0.9, interval=0.02)
        self.x.XUnmapWindow(self.dpy, self.window)
        self.x.XFlush(self.dpy)
        start = time.monotonic()
        while time.monotonic() - start < timeout:
            if self._magenta_share() < 0.1:
                return time.monotonic() - start
            time.sleep(0.02)
        return None

    def close(self):
        self.x.XDestroyWindow(self.dpy, self.window)
        self.x.XCloseDisplay(self.dpy)


def view3d_rect(s, timeout=DEADLINE):
    """The 3D view's rectangle (x, y, w, h) on the screen: the place the main window's description
    gives its control, once the view's native window stands there and the screen shows nothing of
    its picture above that place (a strip of an old frame left over the camera tool bar would).
    Read once the main window stands still after the last input (a tool's option bar refits the
    view). The place is taken from the description, not found in the picture: a picture holds
    colours of the window's own (a lit flat map is as light as the tool bars), and a small view
    leaves little to find."""
    s.wait_steady()
    s.check_native_windows()
    found = []

    def find():
        try:
            rect = s.native_places()["Canvas3d"][0]
            _check_nothing_above(s, rect)
            found.append(rect)
            return True
        except (JourneyFailure, KeyError, TypeError) as e:
            found.append(e if isinstance(e, JourneyFailure) else JourneyFailure(
                "the main window's description names no native window of the 3D view"))
            return False
    try:
        wait_until("the 3D view to show", find, timeout, interval=0.3)
    except JourneyFailure:
        s.save_native_windows("native-windows.txt")
        raise found[-1]
    return found[-1]


def _check_nothing_above(s, rect):
    """Fails when the rows over the 3D view's place at its right end show a picture rather than the
    tool bar's plain colour, the colour of the splitter's handle right of the view. The tool bar's
    buttons stand at its left: its right end is bare."""
    x, y, w, h = rect
    wx, _, ww, _ = s.geometry(s.main_window)
    check(x + w + 1 < wx + ww, "the 3D view %s reaches the main window's right edge: no splitter handle beside it"
          % (rect,))
    # Still: the rows over the view's right end and the handle's first columns, outside the view's
    # own picture (running water keeps that changing).
    img = s.wait_still((x + w - 4, y - 4, 6, 4))
    bg = img.pixel(x + w + 1, y + h // 2)
    above = [img.pixel(x + w - 3, y - k) for k in range(1, 4)]
    check(all(p == bg for p in above), "the 3D view's picture reaches above its place %s: over its right end the"
          " screen shows %s, not the handle's %s" % (rect, above, bg))


def auto_terrain(s, timeout=DEADLINE):
    """Tools > Auto Terrain with the dialog's own settings, Ok clicked where the dialog describes it:
    hills, so that a height tells where something stands."""
    since = s.mark()
    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog("Auto Terrain")
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog, timeout=timeout)
    s.wait_work_done(timeout=timeout)
    s.wait_idle(timeout=timeout)


def brush_typed_around_camera_drag(s):
    """Tools > Build, then its Brush field given a typed 3, a left-drag in the 3D view (the drag
    turns the camera), then 6 typed: the field should hold 36 unless the drag kept the keyboard.
    Returns the field's centre and the 3D view's rectangle, both read after Build's bar refitted
    the views."""
    since = s.mark()
    s.menu("Tools", "Build")
    field = s.wait_control(s.main_window, "BrushWidth", since)
    view = view3d_rect(s)
    since = s.mark()
    s.click(*field)
    s.wait_focus(s.main_window, "BrushWidth", since)
    # The value selected and typed over: a field left empty a moment (a loaded machine may pause
    # between two keys) is given its value back, as it is for a person who stops typing there.
    s.key("ctrl+a")
    s.type("3")
    cx, cy = view[0] + view[2] // 2, view[1] + view[3] // 2
    before = s.wait_still(view)
    s.drag([(cx, cy), (cx + 60, cy + 10)])
    s.wait_repaint(view, before)
    s.type("6")
    return field, view


# ---------------------------------------------------------------------------------------------
# What the program says of its windows: with watch_windows, each window that shows or becomes the
# active one is described, one JSON line at a time, to a file (ui/WidgetGeometryLog.h).


def watch_windows(s):
    """From the next start on, the program describes its windows to s.geometry_log."""
    s.geometry_log = os.path.join(s.tmp, "geometry.jsonl")
    plain = s.env
    s.env = lambda: dict(plain(), LANDWEAVER_WIDGET_GEOMETRY=s.geometry_log)


def window_records(s, window, steady=True):
    """The descriptions of a window (its X id), oldest first; a line still being written is left out.
    Read once the window stands still after the last input (Session.wait_steady)."""
    if steady:
        s.wait_steady(window)
    found = []
    try:
        with open(s.geometry_log, encoding="utf-8") as f:
            for line in f:
                try:
                    r = json.loads(line)
                except ValueError:
                    continue
                if r.get("window") == str(window):
                    found.append(r)
    except OSError:
        pass
    return found


def control_text(record, name):
    """The text of the control named name in a window's description (a line edit's text, a
    button's caption), or None."""
    return next((c["text"] for c in record["controls"] if c["name"] == name), None)


def client_origin(s, window):
    """The screen point of a window's inside as the window system places it now. (A description's
    own "client" is where the program believed itself when it wrote it: just after a window shows,
    before the window manager has framed it, that may be the frame's corner.)"""
    x, y, _, _ = s.geometry(window)
    return x, y


def tree_items(record, origin, tree=None):
    """The project tree's items in a description of the main window (or those of the tree of that
    object name in the window described), in order: (caption, depth, screen rectangle of the row's
    part in sight or None when out of sight); origin is the window's client_origin."""
    cx, cy = origin
    for c in record["controls"]:
        if "items" in c and (tree is None or c["name"] == tree):
            return [(i[0], i[1], (cx + i[2], cy + i[3], i[4], i[5]) if i[4] > 0 and i[5] > 0 else None)
                    for i in c["items"]]
    return []


def wait_tree(s, since, what, predicate=lambda items: True, timeout=DEADLINE):
    """The project tree's items from the latest description of the main window written after its
    first `since` descriptions, once one is there and predicate accepts its items."""
    def latest():
        records = window_records(s, s.main_window)
        if len(records) <= since:
            return None
        items = tree_items(records[-1], client_origin(s, s.main_window))
        if not predicate(items):
            raise JourneyFailure("the project tree lists %s" % [(c, d) for c, d, _ in items])
        return items
    return wait_until(what, latest, timeout)


def described(s):
    """How many descriptions of the main window there are so far (for wait_tree)."""
    return len(window_records(s, s.main_window))


def tree_caption_point(s, caption):
    """A point on the project tree's row captioned caption (or numbered so among the rows in sight),
    once the main window stands still and its latest description shows that row."""
    return wait_until("the project tree's row %r" % (caption,), lambda: (s.wait_steady(), tree_place(s, caption))[1])


def tree_place(s, row, window=None, tree=None):
    """A point on a row of the project tree (or of the tree of that object name in window) — its
    caption, or its number among the rows in sight — in the window's latest description as it is,
    or None while that description lacks it."""
    window = window or s.main_window
    records = window_records(s, window, steady=False)
    items = tree_items(records[-1], client_origin(s, window), tree) if records else []
    if isinstance(row, str):
        rows = [rect for caption, _, rect in items if caption == row]
        check(len(rows) <= 1, "the tree lists %d items \"%s\"" % (len(rows), row))
    else:
        rows = sorted((rect for _, _, rect in items if rect), key=lambda rect: rect[1])[row:row + 1]
    if not rows or not rows[0]:
        return None
    x, y, w, h = rows[0]
    return x + min(30, w // 2), y + h // 2


def tree_point(items, caption):
    """A point on the row of the one item captioned caption."""
    rows = [rect for c, _, rect in items if c == caption]
    check(len(rows) == 1, "the project tree lists %d items \"%s\"" % (len(rows), caption))
    check(rows[0] is not None, "the item \"%s\" is out of sight" % caption)
    x, y, w, h = rows[0]
    return x + min(30, w // 2), y + h // 2


# The session always has the program describe its windows; kept for the journeys that ask for it.
watch_controls = watch_windows


def control_rect(s, window, name, timeout=DEADLINE, steady=True):
    """The screen rectangle (x, y, w, h) of the control of that object name, as the window's latest
    description gives it, once the window has described it shown and stands still (wait_steady)."""
    def find():
        found = window_records(s, window, steady)
        controls = [c for c in found[-1]["controls"] if c["name"] == name] if found else []
        if not controls or not controls[-1]["shown"]:
            return None
        x, y, w, h = controls[-1]["shown"]
        wx, wy, _, _ = s.geometry(window)
        return wx + x, wy + y, w, h
    return wait_until("the control %s of window %s" % (name, window), find, timeout)


def click_control(s, window, name):
    """Clicks the middle of the control of that object name (Session.click_found)."""
    def middle():
        try:
            x, y, w, h = control_rect(s, window, name, timeout=0, steady=False)
        except JourneyFailure:
            return None
        return x + w // 2, y + h // 2
    s.click_found(window, "the control %s of window %s" % (name, window), middle)


def window_image(s, window):
    """A window's inside read from the window itself, positions relative to its top left corner: a
    window that draws through OpenGL in a visual of its own reads black from the screen's root."""
    r = subprocess.run(["xwd", "-id", str(window), "-silent"], env=s.env(), stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=30)
    check(r.returncode == 0, "xwd could not read the window %s" % window)
    return read_xwd(r.stdout)


def window_still(s, window, rect, timeout=DEADLINE):
    """The window's image once the program has drawn what it was asked to so far (settle: the
    drawing it posted is done, however long a loaded machine holds it back) and two readings in a
    row agree within rect (window coordinates)."""
    end = time.monotonic() + timeout
    s.settle(timeout=timeout)
    img = window_image(s, window)
    while True:
        time.sleep(0.3)
        nxt = window_image(s, window)
        if difference(img, nxt, rect, threshold=10) == 0:
            return nxt
        if time.monotonic() > end:
            raise JourneyFailure("the window %s kept changing in %s for %.0f s" % (window, rect, timeout))
        img = nxt


def click_tab(s, window, caption, timeout=DEADLINE, pages=None):
    """Clicks the tab of that caption on a tab bar of the window, as the window described it; with
    pages, on the tab bar of the page control of that name (two may share a caption)."""
    import json

    def find():
        try:
            with open(s.geometry_log, encoding="utf-8") as f:
                found = [json.loads(line) for line in f if '"tabs"' in line]
        except OSError:
            return None
        found = [r for r in found if r["window"] == str(window)]
        controls = found[-1]["controls"] if found else []
        for c in controls:
            if "tabs" not in c or (pages and controls[c["parent"]]["name"] != pages):
                continue
            for tab in c["tabs"]:
                if tab[0] == caption:
                    return tab
        return None
    def middle():
        tab = find()
        if not tab:
            return None
        _, x, y, w, h = tab
        wx, wy, _, _ = s.geometry(window)
        return wx + x + w // 2, wy + y + h // 2
    s.click_found(window, "the tab %s of window %s" % (caption, window), middle, timeout)


def tree_rect(s, img=None):
    """The project tree's white box at the main window's bottom right: up the column by its right
    edge and left along the row above its bottom while the pixels stay white."""
    x, y, w, h = s.geometry(s.main_window)
    img = img or s.screenshot()
    white = (255, 255, 255)
    cx, cy = x + w - 12, y + h - 40
    while img.pixel(cx, cy) != white and cx > x + w - 60:  # left of a scroll bar
        cx -= 1
    check(img.pixel(cx, cy) == white, "no project tree at the main window's bottom right")
    # Up to the frame: white, or the colour of a selected row, which runs the tree's whole width.
    top = cy
    while img.pixel(cx, top - 1) == white or max(img.pixel(cx, top - 1)) - min(img.pixel(cx, top - 1)) > 40:
        top -= 1
    left = cx
    while img.pixel(left - 1, cy) == white:
        left -= 1
    right = cx
    while img.pixel(right + 1, cy) == white:
        right += 1
    bottom = cy
    while img.pixel(cx, bottom + 1) == white:
        bottom += 1
    return left, top, right - left + 1, bottom - top + 1


def text_rows(img, rect, background, left=None, limit=120):
    """Bands of rows of a rectangle holding pixels far from the background, separated by blank rows;
    bands under 5 rows (lines, separators) are left out."""
    x, y, w, h = rect
    left = x + 2 if left is None else left
    bands = []
    start = None
    for cy in range(y + 1, y + h - 1):
        ink = any(_far(img.pixel(cx, cy), background, limit) for cx in range(left, x + w - 3))
        if ink and start is None:
            start = cy
        elif not ink and start is not None:
            bands.append((start, cy))
            start = None
    return [b for b in bands if b[1] - b[0] >= 5]


def _far(p, q, limit):
    return abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > limit


def menu_rows(img, rect):
    """The (top, bottom) screen rows of the items an open menu shows, top to bottom: bands of rows
    holding text, separated by blank rows; the thin lines of separators are not items."""
    x, y, w, h = rect
    counts = {}
    for p in img.pixels((x + 2, y + 2, w - 4, h - 4), 3):
        counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    # Left of the text sits the icon column, in a colour of its own: start right of it.
    left = x + 2
    while left < x + w // 2 and _far(img.pixel(left, y + h // 2), background, 30):
        left += 1
    return text_rows(img, rect, background, left + 2)


def _row_index(items, item, rows):
    """The row of item in a menu whose known contents are items; "*" stands for a run of rows whose
    number varies (recent files, plug-in entries): items before it count from the top, items after
    it from the bottom."""
    if "*" not in items:
        return items.index(item) if rows == len(items) else None
    star = items.index("*")
    at = items.index(item)
    if at < star:
        return at
    return rows - (len(items) - at)


# The main menu's titles and the contents of its menus as the program builds them (its captions,
# separators left out). Menus are clicked by caption from the program's own description of them;
# what is listed here tells a menu's own items from its run of varying rows ("*").
MENU_TITLES = ["File", "Edit", "View 2d", "View 3d", "Texture", "Tools", "Plugins", "Help"]
MENUS = {
    # "*": the recent projects, between Objects and Exit.
    "File": ["New", "Open...", "Save", "Save As...", "Import", "Export", "Objects", "*", "Exit"],
    # The importers and exporters of the shipped plug-ins follow the program's own items.
    "File/Import": ["Import RAW...", "Import Terragen .ter file...", "Import GIS File...",
                    "Import Terrain from Bitmap...", "Import From DarkBasic Matrix..."],
    "File/Export": ["Export Texture...", "Export Mesh...", "Export Normal Map", "Export Terragen .ter file...",
                    "Export Objects", "HMP5 Exporter", "Export Terrain as Bitmap...", "Raw Exporter",
                    "Save As DarkBasic Matrix..."],
    # "*": the recent object files.
    "File/Objects": ["Import Objects...", "Export Objects...", "Clear Objects", "*"],
    "Edit": ["Undo", "Redo", "Select All", "Select None", "Select Invert"],
    "View 2d": ["Zoom Reset", "Zoom In", "Zoom Out", "Light"],
    "View 3d": ["Textured", "Shaded", "Wireframe", "Points", "Water", "Filter", "Detail", "Free Look",
                "Fixed Rotate", "Reset View", "North", "East", "South", "West", "Above", "Compass",
                "Show Object Text", "Go to Viewpoint", "Set Viewpoint"],
    "Texture": ["Create texture", "Edit Texture Settings...", "Create Bitmap", "Paint Brush Setup...",
                "Make Seamless Bitmap", "Preset Terrain Textures"],
    "Tools": ["Pan", "Build", "Dig", "Level", "Smooth", "Noise", "Sharpen", "Lines", "Road", "Paint",
              "Select Rectangle", "Select Freehand", "Move", "Rotate", "Scale", "Level Under", "Snap To Terrain",
              "Copy Selected", "Delete Selected", "Properties Selected", "Auto Terrain", "Erosion", "Resize...",
              "User Data Templates...", "Settings...", "Plugins..."],
    # The heightmap tools of the shipped plug-ins.
    "Plugins": ["Raise / Lower Heightmap...", "Edit Single Point...", "Scale Heightmap...", "Select Height Range",
                "View terrain in Tester..."],
    "Help": ["Contents", "Online Support", "About..."],
    # The project tree's menus, by the node right-clicked.
    "tree/Objects": ["Import Objects...", "Export Objects...", "Clear Objects"],
    "tree/Markers": ["Add Marker"],
    "tree/Marker": ["Remove", "Properties..."],
    "tree/Object Inserts": ["Add Insert", "Add Group", "Add Multiple Inserts", "Show All", "Hide All"],
    # An insert's menu ("Hide" reads "Show" on a hidden insert).
    "tree/Insert": ["Add Insert", "Add Group", "Add Multiple Inserts", "Copy", "Remove", "Toggle Select",
                    "Select Children", "Goto insert", "Hide", "Properties..."],
}


def resize_map(s, width, height):
    """Tools > Resize... to a custom width and height, Ok, and the program idle again."""
    since = s.mark()
    s.menu("Tools", "Resize...")
    dialog, _ = s.wait_dialog(".*Resize")
    s.click_control(dialog, "UseCustomSize", since)
    for name, value in (("CustomX", width), ("CustomY", height)):
        s.type_into(dialog, name, value, since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()


def texture_settings_ok(s, act=None):
    """Texture > Edit Texture Settings (Ctrl+E); act(window, since) fills the window's fields when
    given; Ok, No to making a texture now, and the program idle again."""
    since = s.mark()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    if act:
        act(window, since)
    s.click_control(window, "OkButton", since)
    question, _ = s.wait_dialog("Korvalen3d")  # generate a texture now? No
    s.key("n")
    s.wait_closed(question)
    s.wait_closed(window)
    s.wait_main_active()
    s.wait_idle()


def terrain_below(s, view):
    """The share of the lower half of the 3D view that shows terrain (neither background nor sky)."""
    x, y, w, h = view
    lower = (x + 4, y + h // 2, w - 8, h // 2 - 4)
    img = s.wait_still(lower)
    return share(img.pixels(lower, 6), lambda p: not is_black(p) and not is_sky(p))


def paint_on_the_ground(s):
    """Water off, North, Tools > Paint, the 3D view made Textured if Paint asks: the flat map ahead,
    its near half filling the lower view, ready for paint strokes with the tool button."""
    s.key("ctrl+shift+w")
    s.key("F3")
    since = s.mark()
    s.menu("Tools", "Paint")

    # Paint asks before its bar shows, so one of the two comes: the question, or the bar when the
    # view was Textured already.
    def asked_or_shown():
        active = s.xdotool("getactivewindow", check_rc=False).strip()
        if active and active != s.main_window:
            return "asked"
        return "shown" if s.control_point(s.main_window, "UseSolidColour", since) else None
    if wait_until("Paint's question or its bar", asked_or_shown) == "asked":
        dialog, _ = s.wait_dialog()
        s.key("y")
        s.wait_closed(dialog)
        s.wait_control(s.main_window, "UseSolidColour", since)


def small_picture(s):
    """A 16 x 16 24-bit BMP in the work folder, for the windows that start from a picture."""
    path = os.path.join(s.work, "picture.bmp")
    if not os.path.exists(path):
        side = 16
        pixels = b"".join(bytes((x * 16 % 256, y * 16 % 256, 128)) for y in range(side) for x in range(side))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + pixels)
    return path


def folder_snapshot(folder):
    """Every file of the folder with its bytes and its modification time, a folder as such: equal
    snapshots say that nothing in the folder was written, replaced, added or removed."""
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            files[name] = "a folder"
            continue
        with open(path, "rb") as f:
            files[name] = (f.read(), os.stat(path).st_mtime_ns)
    return files


def run(main):
    """Runs a journey: argv holds the runtime folder and the evidence folder."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    runtime_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "bin")
    evidence = sys.argv[2] if len(sys.argv) > 2 else os.path.join(runtime_dir, "..", "journeys", name)
    signal.signal(signal.SIGTERM, _stop_on_term)
    started = time.monotonic()
    s = None
    status = 1
    try:
        s = Session(name, runtime_dir, evidence)
        main(s)
        status = 0
    except Exception as e:
        why = "".join(traceback.format_exception(type(e), e, e.__traceback__))
        print(why)
        if s:
            print("---- program output\n" + s.output())
            s.save_evidence(why)
    finally:
        if s:
            s.close()
    print("journey %s %s in %.1f s" % (name, "passed" if status == 0 else "FAILED", time.monotonic() - started))
    if s:
        print("%d waits for a steady layout took %.1f s" % (s.steady_waits, s.steady_seconds))
    sys.exit(status)


def stored_setting(s, form, name):
    """A value the settings file holds for a window, as its text has it (typed: "int:36")."""
    parser = configparser.RawConfigParser(strict=False, interpolation=None)
    parser.optionxform = str
    parser.read(s.settings, encoding="utf-8")
    for section in parser.sections():
        for key, value in parser.items(section):
            if key.endswith("\\Forms\\%s\\%s" % (form, name)):
                return value.split(":", 1)[-1]
    return None
