# Every menu item that opens a window: the window opens, one Escape closes it, and the main window
# takes input again (a click on a menu title opens that menu).
# timeout: 1500
import time

import journey
from journey import check

ITEMS = [
    ("File", "New"),
    ("File", "Open..."),
    ("File", "Save As..."),
    ("File", "Import", "Import RAW..."),
    ("File", "Import", "Import Terragen .ter file..."),
    ("File", "Import", "Import GIS File..."),
    ("File", "Import", "Import Terrain from Bitmap..."),
    ("File", "Import", "Import From DarkBasic Matrix..."),
    ("File", "Export", "Export Mesh..."),
    ("File", "Export", "Export Normal Map"),
    ("File", "Export", "Export Terragen .ter file..."),
    ("File", "Export", "HMP5 Exporter"),
    ("File", "Export", "Export Terrain as Bitmap..."),
    ("File", "Export", "Raw Exporter"),
    ("File", "Export", "Save As DarkBasic Matrix..."),
    ("File", "Objects", "Import Objects..."),
    ("Texture", "Edit Texture Settings..."),
    ("Texture", "Create Bitmap"),
    ("Texture", "Paint Brush Setup..."),
    ("Texture", "Make Seamless Bitmap"),
    ("Texture", "Preset Terrain Textures"),
    ("Tools", "Auto Terrain"),
    ("Tools", "Erosion"),
    ("Tools", "Resize..."),
    ("Tools", "User Data Templates..."),
    ("Tools", "Settings..."),
    ("Tools", "Plugins..."),
    ("Plugins", "Raise / Lower Heightmap..."),
    ("Plugins", "Edit Single Point..."),
    ("Plugins", "Scale Heightmap..."),
    ("Plugins", "View terrain in Tester..."),
    ("Help", "About..."),
]


def others(s):
    """The program's windows left besides the main window: not a tool tip the pointer's place called up."""
    return [w for w in s.windows() if w != s.main_window and s.xdotool("getwindowname", w, check_rc=False).strip()
            not in ("", "Openbox") and s.is_menu(w)]


def none_left(s):
    """Whether every other window has gone once the program has handled the Escape and all it
    started (a dialog's own small windows, a file name field's completion list, are unmapped after
    the dialog itself): a window still there then is one left open."""
    s.wait_steady()
    return not others(s)


def takes_input(s):
    """A click on the Help menu's title opens it (a window left modal would swallow the click)."""
    known = set(s.windows())
    titles = s.menu_bar_items()
    x, y, w, h = titles[journey.MENU_TITLES.index("Help")]
    s.click(x + w // 2, y + h // 2)
    try:
        s.wait_popup(known)
    except journey.JourneyFailure:
        return False
    s.key("Escape")
    journey.wait_until("the Help menu to close", lambda: not [w for w in s.windows() if w not in known])
    return True


def main(s):
    s.start()
    faults = []
    for path in ITEMS:
        what = " > ".join(path)
        started = time.monotonic()
        s.menu(*path)
        try:
            dialog, title = s.wait_dialog()
        except journey.JourneyFailure:
            faults.append("%s: no window opened" % what)
            continue
        s.key("Escape")
        closed = True
        try:
            s.wait_closed(dialog)
        except journey.JourneyFailure:
            closed = False
        if not closed or not none_left(s):
            faults.append("%s: \"%s\" %s after Escape" % (what, title, "stays open" if not closed else
                                                           "left " + ", ".join(s.window_names())))
            # Close what is left as a person would, through the window manager, or start again.
            for w in others(s):
                s.activate(w)
                s.key("alt+F4")
            try:
                journey.wait_until("the windows left to close", lambda: not others(s))
            except journey.JourneyFailure:
                s.proc.kill()
                s.proc.wait()
                s.start()
            continue
        s.wait_main_active()
        if not takes_input(s):
            faults.append("%s: after \"%s\" closed, the main window takes no input" % (what, title))
        print("%s: \"%s\" closed with Escape (%.1f s)" % (what, title, time.monotonic() - started))
    check(not faults, "; ".join(faults))
    s.close_program(answer="n")


journey.run(main)
