# Every window that the menus, the tool bars and the project tree's menus reach, opened as a person
# opens it: it opens wholly on the screen; none of its controls is cut by it or by the control it
# stands in or overlaps another of the same parent, every caption has the room it needs in the
# font it is drawn in, every field and list the room its text needs, and Ok and the button beside it
# stand either side of their panel's middle (tests/support/window_check.py); Return presses its
# default button and Escape
# closes it; and opened three times it stands at the same place each time.
#
# The program describes each window it shows (its controls' places, the room their captions need,
# its default button) in the file that LANDWEAVER_WIDGET_GEOMETRY names; everything else is read
# from the X server.
# timeout: 3600
import json
import os
import re
import time

import journey
from journey import check, wait_until
from window_check import faults_of

journey.MENUS.update({
    "tree/Height maps": ["Add Mask Layer", "Edit Texture Settings...", "Create texture"],
    "tree/Layer": ["Make Current", "Create Mask", "Erosion...", "Merge...", "Resize...", "Copy", "Delete",
                   "Options...", "View Paint..."],
})

# Project tree rows once a layer is copied and a marker added (see set_up), by caption: the main layer,
# its copy, the marker. Only a layer other than the main one has Options.
ROW_HEIGHT_MAPS, ROW_LAYER, ROW_COPY = "Height maps", "Main Heightmap", "Mask"
ROW_MARKERS, ROW_MARKER, ROW_INSERTS = "Markers", "cube", "Object Inserts"


def choose(s, menu_name, path, known, since, timeout=journey.DEADLINE):
    """Clicks the items of path in the menu that opens, where the program's description of it puts
    them (since: the descriptions' mark taken before the click that opens it)."""
    s._choose(menu_name, list(path), known, timeout, since)


def menu(*path):
    return lambda s: s.menu(*path)


def key(*keys):
    return lambda s: s.key(*keys)


def tree(row, menu_name, item):
    return lambda s: s.tree_menu(row, menu_name, item)


def new_file(s):
    """Ctrl+N; a changed map is first offered for saving, which No declines (once the program
    describes the question as the active window: its key reaches it)."""
    s.key("ctrl+n")
    while True:
        window, title = s.wait_dialog("Korvalen3d|New File")
        if title == "New File":
            return
        s.key("n")
        s.wait_closed(window)


def choose_tool(s, tool):
    """Chooses a tool by the Tools menu; returns a mark taken before its bar showed. Pan is chosen
    first, so that the tool's bar shows anew, and the main window's description after the mark is
    the one with that bar (a description from before would show another bar's controls)."""
    menu("Tools", "Pan")(s)
    since = s.mark()
    menu("Tools", tool)(s)
    return since


def f1_in_bar(s):
    """F1 in the Paint bar's brush size field, whose help page is paint.htm."""
    since = choose_tool(s, "Paint")
    s.click_found(s.main_window, "the Paint bar's brush size field", lambda: field_point(s, "BrushWidth", since))
    # The key goes once the program gives the field the keys (the window manager may hold them
    # elsewhere a moment on a loaded machine).
    s.wait_focus(s.main_window, "BrushWidth", since)
    s.key("F1")


BUTTONS = ("QPushButton", "QToolButton")


def tool_bar(tool, name):
    """Chooses a tool (Tools menu) and clicks the button of its bar named name, as the main window's
    description shows it once the bar is up."""
    def open_(s):
        since = choose_tool(s, tool)
        s.click_control(s.main_window, name, since, BUTTONS)
    return open_


def button(name):
    """Clicks the button named name in the window the entry's parent opened."""
    def open_(s, parent):
        s.click_control(parent, name, OPENED.get(parent, 0), BUTTONS)
    return open_


def page_button(tab, name):
    """Turns the parent window to the page tab, then clicks the button named name on it. A page not
    shown has no controls in the description: the button is found in the latest one written since
    the window opened that holds it (the window may open on that page already)."""
    def open_(s, parent):
        def tab_centre():
            r = s.description(parent, OPENED.get(parent, 0))
            found = [t for c in (r["controls"] if r else []) for t in c.get("tabs", []) if t[0] == tab]
            check(len(found) <= 1, "%d pages are captioned \"%s\"" % (len(found), tab))
            if not found:
                return None
            cx, cy, _, _ = s.geometry(parent)
            t = found[0]
            return cx + t[1] + t[3] // 2, cy + t[2] + t[4] // 2
        s.click_found(parent, "the page \"%s\"" % tab, tab_centre)
        s.click_control(parent, name, OPENED.get(parent, 0), BUTTONS)
    return open_


# What Return does in a window, beyond closing it: CLOSES closes it; FILE is the file dialog, whose
# Open button needs a name typed first; NONE: the window has no default button (a view, not a
# question). A function answers what follows the Return (a second window, a message).
# KEPT: Return is not tried (the window's own entry tries it).
CLOSES, FILE, NONE, KEPT = "closes", "file", "none", "kept"


def answer(title, keys):
    """What follows a Return that may ask or tell something in a window titled title (Save changes?,
    the export's report): keys answer it. Whether anything followed is the program's answer, not
    the time it stood still: once it has handled the Return and what that set going (settle: a
    progress window waited out), a question or message it opened has been shown and described."""
    pattern = re.compile("^(%s)$" % title)

    def follow(s, window, since):
        s.settle()
        asked = [r["window"] for r in s.descriptions()[since:] if r["window"] not in (window, s.main_window)
                 and "actions" not in r and pattern.match(r["title"])]
        if asked:
            s.wait_window_active(asked[-1], since)  # the keys that answer it reach it
            s.key(keys)
            s.wait_closed(asked[-1])
    return follow


def refused(title):
    """Ok refuses what the window holds in one message titled title (Return closes it); the window
    stays open, and Escape then closes it."""
    def follow(s, window, since):
        message, _ = s.wait_dialog(title)
        since = s.mark()
        s.key("Return")
        s.wait_closed(message)
        s.wait_window_active(window, since)  # the Escape that follows reaches it
        s.key("Escape")
    return follow


def stays(s, window, since):
    """The default button acts within the window (Auto Terrain's Update Preview): once the program
    has handled the Return and what it set going (settle), the window is still open, and Escape
    closes it."""
    s.settle()
    check(window in s.windows(), "Return closed the window, whose default button keeps it open")
    s.key("Escape")


def seamless(s):
    """Make Seamless Bitmap asks for a picture first (the file dialog), then shows the window."""
    menu("Texture", "Make Seamless Bitmap")(s)
    s.file_dialog(journey.small_picture(s), "Make Seamless Bitmap")


def long_folder(s, length=200):
    """A folder of the scratch folder whose path has length characters, made."""
    path = s.work
    while len(path) < length:
        path = os.path.join(path, "long-folder-name"[:max(1, min(16, length - len(path) - 1))])
    os.makedirs(path, exist_ok=True)
    return path


def optimise(s, parent):
    """Mesh Exporter's Output Folder given a folder of 200 characters, then Optimise: the mesher runs
    under its progress window, which gives way to Optimise Mesh showing that folder."""
    since = OPENED.get(parent, 0)
    s.type_into(parent, "Directory", long_folder(s), since, ("QLineEdit",))
    s.click_control(parent, "OptimiseBtn", since, BUTTONS)


def with_long_path(how, title, field, chooser=None, leaf=None):
    """Opens a window as how does, then puts a path of 200 characters into its field named field:
    typed (a folder of 200 characters, and the file leaf in it when the field names a file), or
    through the folder dialog of the button named chooser (beside a read-only field). The opening
    ends once the program describes the window with that path in the field."""
    def open_(s, *parent):
        known = set(s.windows())
        opened = s.mark()
        how(s, *parent)
        window = wait_until("the window \"%s\"" % title, lambda: (
            lambda w: w if w not in known and w not in parent else None)(s.wait_dialog(title, timeout=0.5)[0]))
        path = long_folder(s)
        if chooser:
            s.click_control(window, chooser, opened, BUTTONS)
            s.file_dialog(path)
            s.wait_active(title)
        else:
            path = os.path.join(path, leaf) if leaf else path
            s.type_into(window, field, path, opened, ("QLineEdit",))
        since = s.mark()
        s.key("Tab")  # the focus moves on: the program describes the window anew
        wait_until("%s holding the long path" % field, lambda: (
            lambda c: c and c["text"].rstrip("/") == path)(s.control(window, field, since)))
    return open_


# Each window once: (name, how to open it, its title, what Return does, the window it opens from).
# A window opened from another (a button of it) names that parent; the parent stays open meanwhile.
WINDOWS = [
    # The project tree's menus first, bottom row first, while Ok adds rows only below the rows still
    # to come (the windows after these add layers and may clear the objects).
    # OK with no mesh chosen says one must be.
    ("Add Insert", tree(ROW_INSERTS, "tree/Object Inserts", "Add Insert"), "Insert Object", refused("Korvalen3d"),
     None),
    ("Add Group", tree(ROW_INSERTS, "tree/Object Inserts", "Add Group"), "Add Group", CLOSES, None),
    ("Add Multiple Inserts", tree(ROW_INSERTS, "tree/Object Inserts", "Add Multiple Inserts"),
     "Multiple Object Placement", CLOSES, None),
    ("Marker Properties", tree(ROW_MARKER, "tree/Marker", "Properties..."), "Marker Properties", CLOSES, None),
    ("Add Marker", tree(ROW_MARKERS, "tree/Markers", "Add Marker"), "Korvalen3d Marker", CLOSES, None),
    # Merge is offered for the current layer only (the copy, since it was made), and Options for a
    # layer other than the main one.
    ("Layer Merge", tree(ROW_COPY, "tree/Layer", "Merge..."), "Merge Heightmaps", CLOSES, None),
    ("Layer Options", tree(ROW_COPY, "tree/Layer", "Options..."), "Edit Height Map Layer", CLOSES, None),
    # Ok adds a mask layer after the others.
    ("Mask Editor", tree(ROW_COPY, "tree/Layer", "Create Mask"), "Mask Editor", CLOSES, None),
    # The paint settings, also reached by Texture > Paint Brush Setup....
    ("Paint bar settings", tool_bar("Paint", "Button1"), "Paint Tool Setttings", CLOSES, None),
    # Ok makes a new map (a changed map is offered for saving first).
    ("New File", new_file, "New File", CLOSES, None),
    # The file dialog, the same window for every Open, Save As, Import and Export that asks for a file.
    ("File dialog", menu("File", "Open..."), ".*", FILE, None),
    ("Import GIS", menu("File", "Import", "Import GIS File..."), "Select GIS File", CLOSES, None),
    # OK exports the meshes into the folder the window shows (the home folder on a first run), checked
    # as every writer checks a name and folder, and says so.
    ("Mesh Exporter", menu("File", "Export", "Export Mesh..."), "Mesh Exporter", answer("Korvalen3d", "Return"),
     None),
    ("Normal Map Export", menu("File", "Export", "Export Normal Map"), "Normal Map Export", CLOSES, None),
    ("Hmp5 Exporter", menu("File", "Export", "HMP5 Exporter"), "Hmp5 Exporter", CLOSES, None),
    # OK without a file name asks for one, the window staying open.
    ("Bitmap Exporter", menu("File", "Export", "Export Terrain as Bitmap..."), "Terrain to Bitmap Exporter",
     refused("Korvalen3d"), None),
    # OK with the fresh settings' empty name asks for one instead of writing a hidden ".raw".
    ("Raw Exporter", menu("File", "Export", "Raw Exporter"), "Raw Exporter", refused("Korvalen3d"), None),
    ("DarkBasic Exporter", menu("File", "Export", "Save As DarkBasic Matrix..."), "Export as Dark Basic Matrix",
     CLOSES, None),
    # Ok offers to generate the texture not generated yet, which No declines.
    ("Texture Settings", menu("Texture", "Edit Texture Settings..."), "Korvalen3d Texture Settings",
     answer("Korvalen3d", "n"), None),
    ("Create Bitmap", menu("Texture", "Create Bitmap"), "Texture Creator", CLOSES, None),
    ("Seamless Bitmap", seamless, "Seamless Bitmap", CLOSES, None),
    ("Preset Terrain Textures", menu("Texture", "Preset Terrain Textures"), "Preset Terrain Textures", CLOSES,
     None),
    # Its default button is Update Preview, which keeps it open.
    ("Auto Terrain", menu("Tools", "Auto Terrain"), "Auto Terrain", stays, None),
    # Erosion and Resize, also reached by the layer's menu in the project tree.
    ("Erosion", menu("Tools", "Erosion"), "Erosion", CLOSES, None),
    ("Resize", menu("Tools", "Resize..."), "Resize", CLOSES, None),
    ("User Data Templates", menu("Tools", "User Data Templates..."), "User Data Templates", CLOSES, None),
    ("Settings", menu("Tools", "Settings..."), "Korvalen3d Settings", CLOSES, None),
    ("Plugin Manager", menu("Tools", "Plugins..."), "Plugin Manager", CLOSES, None),
    ("Raise / Lower", menu("Plugins", "Raise / Lower Heightmap..."), "Raise/Lower", CLOSES, None),
    # Its default button, Set, sets the point and keeps it open.
    ("Edit Single Point", menu("Plugins", "Edit Single Point..."), "Edit Single Point", stays, None),
    ("Scale", menu("Plugins", "Scale Heightmap..."), "Scale", CLOSES, None),
    ("Select Height Range", menu("Plugins", "Select Height Range"), "Select Height Range", CLOSES, None),
    ("Tester", menu("Plugins", "View terrain in Tester..."), "Set Tester Path", CLOSES, None),
    ("About", menu("Help", "About..."), "About Korvalen3d", CLOSES, None),
    # No help pages are installed: Contents and F1 say so.
    ("Help Contents", menu("Help", "Contents"), "Korvalen3d", CLOSES, None),
    ("F1", f1_in_bar, "Korvalen3d", CLOSES, None),
    # Windows opened from a button of another.
    ("Paint Brush", button("AddBrushButton"), "Paint Brush", CLOSES, "Paint bar settings"),
    ("Paint Texture", button("AddTextureButton"), "Paint Texture", CLOSES, "Paint bar settings"),
    ("Brush Groups", button("ChangeBrushGroupButton"), "Brush Groups", CLOSES, "Paint bar settings"),
    ("Texture Groups", button("ChangeTextureGroupButton"), "Texture Groups", CLOSES, "Paint bar settings"),
    # The noise presets' name prompt (the same window from Auto Terrain's Save).
    ("Save Preset Name", page_button("Parameters", "SaveCurrentSettings"), "Save Preset Name", CLOSES,
     "Create Bitmap"),
    ("User Data Template", button("AddButton"), "User Data Template", CLOSES, "User Data Templates"),
    ("Tiling Test", button("TestBtn"), "Tiling Test", CLOSES, "Seamless Bitmap"),
    # Ok without a folder chosen says one must be.
    ("Alpha Light Map Exporter", page_button("Overall Texture", "AlphaMapButton"), "Alpha Light Map Exporter",
     refused("Korvalen3d"), "Texture Settings"),
    # Ok without a file says it could not be read.
    ("Raw Import", menu("File", "Import", "Import RAW..."), "Raw Import", refused("Korvalen3d"), None),
    # With an output folder of 200 characters; the window has no default button.
    ("Optimise Mesh", optimise, "Optimise Mesh", NONE, "Mesh Exporter"),
    # The fixed windows with a path of 200 characters: each stays whole (what Return does there is
    # tried above).
    ("Raw Import, long file name", with_long_path(menu("File", "Import", "Import RAW..."), "Raw Import",
                                                  "RawFilename", leaf="heights.raw"), "Raw Import", KEPT, None),
    ("Alpha Light Map Exporter, long folder",
     with_long_path(page_button("Overall Texture", "AlphaMapButton"), "Alpha Light Map Exporter", "Directory",
                    "Button1"), "Alpha Light Map Exporter", KEPT, "Texture Settings"),
    ("Mesh Exporter, long folder", with_long_path(menu("File", "Export", "Export Mesh..."), "Mesh Exporter",
                                                  "Directory"), "Mesh Exporter", KEPT, None),
    # The plug-ins' windows, of fixed places too.
    ("Normal Map Export, long file name",
     with_long_path(menu("File", "Export", "Export Normal Map"), "Normal Map Export", "Filename", leaf="normal.bmp"),
     "Normal Map Export", KEPT, None),
    ("Bitmap Exporter, long file name",
     with_long_path(menu("File", "Export", "Export Terrain as Bitmap..."), "Terrain to Bitmap Exporter", "Filename",
                    leaf="terrain.bmp"), "Terrain to Bitmap Exporter", KEPT, None),
    ("Hmp5 Exporter, long folder",
     with_long_path(menu("File", "Export", "HMP5 Exporter"), "Hmp5 Exporter", "FolderEdit"), "Hmp5 Exporter", KEPT,
     None),
    ("Raw Exporter, long folder",
     with_long_path(menu("File", "Export", "Raw Exporter"), "Raw Exporter", "Directory", "ChangeDirectory"),
     "Raw Exporter", KEPT, None),
    ("DarkBasic Exporter, long folder",
     with_long_path(menu("File", "Export", "Save As DarkBasic Matrix..."), "Export as Dark Basic Matrix",
                    "FolderEdit"), "Export as Dark Basic Matrix", KEPT, None),
    ("Import GIS, long file name",
     with_long_path(menu("File", "Import", "Import GIS File..."), "Select GIS File", "FilenameEdit",
                    leaf="heights.tif"), "Select GIS File", KEPT, None),
    ("Tester, long path",
     with_long_path(menu("Plugins", "View terrain in Tester..."), "Set Tester Path", "TesterPath",
                    leaf="Korvalen3dTester.exe"), "Set Tester Path", KEPT, None),
]


# Where the descriptions stood before each open window was opened (its X id): a control of it is
# looked up only in descriptions written since.
OPENED = {}


# ---------------------------------------------------------------------------------------------
# What the program says of its windows


def record(s, window, since=0):
    """The latest description of a window (its X id as xdotool gives it)."""
    return s.description(window, since)


# ---------------------------------------------------------------------------------------------


def open_window(s, entry, parent):
    name, how, title, _, _ = entry
    known = set(s.windows())
    since = s.mark()
    if parent:
        how(s, parent)
    else:
        how(s)

    def opened():
        w, t = s.wait_dialog(title, timeout=0.5)
        return (w, t) if w not in known and w != parent else None
    try:
        w, t = wait_until("the window %s (\"%s\")" % (name, title), opened)
    except journey.JourneyFailure:
        raise journey.JourneyFailure("%s did not open (the active window is \"%s\")" % (name, s.active_name()))
    OPENED[w] = since
    return w, t


def close_by(s, window, keys, follow=None):
    since = s.mark()
    s.key(keys)
    if follow:
        follow(s, window, since)
    s.wait_closed(window)


def back_to(s, parent, since):
    """Waits until the parent window (the main window when None) is active again; since: a mark
    taken before the window over it closed."""
    if parent:
        s.wait_window_active(parent, since)
    else:
        s.wait_main_active()


def check_window(s, entry, parent):
    """Opens the window three times; returns its faults."""
    name, _, _, on_return, _ = entry
    faults = []
    places = []
    for opening in range(3):
        w, title = open_window(s, entry, parent)
        closing = s.mark()  # the parent's descriptions from here on follow the window's opening
        # Its place once it stands still: a window that fits its fields to their text after it shows
        # is placed again around its new size, later on a loaded machine.
        s.wait_steady(w)
        place = s.frame(w)[:4]
        places.append(place)
        if opening == 0:
            x, y, fw, fh = place
            if x < 0 or y < 0 or x + fw > journey.SCREEN_W or y + fh > journey.SCREEN_H:
                faults.append("stands at %s, not wholly on the %dx%d screen" % (place, journey.SCREEN_W,
                                                                                 journey.SCREEN_H))
            r = wait_until("the program's description of %s" % name, lambda: record(s, w, OPENED[w]))
            faults += faults_of(r)
            default = r["default"]
            if on_return in (CLOSES,) or callable(on_return):
                if default is None:
                    faults.append("has no default button for Return")
                    close_by(s, w, "Escape")
                elif not r["defaultEnabled"]:  # "Ok" waits for something to be chosen first
                    close_by(s, w, "Escape")
                else:
                    close_by(s, w, "Return", on_return if callable(on_return) else None)
                    if not parent:
                        s.settle()  # Ok may start work (a new map, erosion) that takes a moment
                back_to(s, parent, closing)
                continue
            if on_return == NONE and default is not None:
                faults.append("has the default button \"%s\", which the table does not expect" % default)
        close_by(s, w, "Escape")
        back_to(s, parent, closing)
    if len(set(places)) != 1:
        faults.append("opened at %s" % ", ".join("%d,%d" % p[:2] for p in places))
    return faults


# A field of each tool bar that has a button: Return there confirms the value and opens nothing.
BAR_FIELDS = [("Paint", "BrushWidth"), ("Build", "BrushWidth"), ("Lines", "LineWidth"), ("Move", "Delta"),
              ("Scale", "Delta"), ("Level Under", "ExtraArea")]


def field_point(s, name, since):
    """The screen point of the text field inside the main window's control named name (a number
    field of a tool bar, whose unit buttons stand left of its text), in a description written after
    the mark since."""
    r = record(s, s.main_window, since)
    outer = s.control(s.main_window, name, since)
    if not r or not outer:
        return None
    ox, oy, ow, oh = outer["shown"]
    for c in r["controls"]:
        x, y, w, h = c["shown"]
        if c["class"] == "QLineEdit" and ox <= x and x + w <= ox + ow and oy <= y and y + h <= oy + oh:
            mx, my, _, _ = s.geometry(s.main_window)
            return mx + x + w // 2, my + y + h // 2
    return None


def check_bar_fields(s):
    faults = []
    for tool, field in BAR_FIELDS:
        since = choose_tool(s, tool)
        s.type_into(s.main_window, field, 7, since)
        before = s.mark()
        s.key("Return")
        # A window the Return opened is shown and described by the time the program answers, though
        # the window system may map it later: the descriptions say, and the screen is read after.
        s.settle()
        opened = {r["window"]: r["title"] for r in s.descriptions()[before:]
                  if r["window"] != s.main_window and "actions" not in r}
        if opened:
            faults.append("Return in the %s bar's %s opened %s" % (tool, field, sorted(opened.values())))
            for window in opened:
                journey.wait_until("the window %s to show" % window, lambda: window in s.windows())
                s.key("Escape")
            s.wait_main_active()
    s.menu("Tools", "Pan")
    return faults


def set_up(s):
    """A copy of the main layer (whose Options the main layer lacks) and a marker (for the marker's
    menu)."""
    s.tree_menu(ROW_LAYER, "tree/Layer", "Copy")
    s.settle()
    s.tree_menu(ROW_MARKERS, "tree/Markers", "Add Marker")
    dialog, _ = s.wait_dialog("Korvalen3d Marker")
    s.type("cube")
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()


def main(s):
    # A module that does not load, so that the Plugin Manager has its "Not Loaded" page.
    s.own_program_copy()
    with open(os.path.join(s.program_dir, "Plugins", "broken.kpi"), "wb") as f:
        f.write(b"not a module")
    s.start()
    box, _ = s.wait_dialog("Plugins Not Loaded")
    s.key("Return")
    s.wait_closed(box)
    s.wait_main_active()
    s.new_project(64)
    set_up(s)

    names = [e[0] for e in WINDOWS]
    check(len(names) == len(set(names)), "the table names a window twice")
    # EVERY_WINDOW_ONLY (a regular expression) checks only the windows whose names it finds, and not
    # the tool bars' fields: for a run that looks at a few windows.
    only = os.environ.get("EVERY_WINDOW_ONLY")
    entries = [e for e in WINDOWS if not only or re.search(only, e[0])]
    check(entries, "EVERY_WINDOW_ONLY finds no window")
    bar_faults = [] if only else check_bar_fields(s)
    print("tool bar fields: %s" % (("; ".join(bar_faults) or "ok") if not only else "not checked"))

    report = {}
    started = time.monotonic()
    for entry in entries:
        name, _, _, _, parent_name = entry
        t = time.monotonic()
        parent = None
        if parent_name:
            parent, _ = open_window(s, next(e for e in WINDOWS if e[0] == parent_name), None)
        try:
            report[name] = check_window(s, entry, parent)
        except journey.JourneyFailure as e:
            report[name] = ["could not be reached: %s" % e]
            # Whatever stands open (a window, a menu whose item did nothing) is closed, so that the
            # next window starts from the main window.
            for _ in range(4):
                others = [v for v in s.windows() if v != s.main_window and s.is_menu(v)]
                if not others and s.xdotool("getactivewindow", check_rc=False).strip() == s.main_window:
                    break
                s.key("Escape")
                s.settle()
        if parent:
            if parent in s.windows():
                s.activate(parent)
                s.wait_window_active(parent)
                close_by(s, parent, "Escape")
        s.wait_main_active()
        print("%-24s %4.1f s  %s" % (name, time.monotonic() - t, "; ".join(report[name]) or "ok"))
    print("%d windows in %.0f s" % (len(entries), time.monotonic() - started))
    failed = {n: f for n, f in report.items() if f}
    if bar_faults:
        failed["tool bars"] = bar_faults
    check(not failed, "\n".join("%s: %s" % (n, "; ".join(f)) for n, f in failed.items()))
    s.close_program(answer="n")


journey.run(main)
