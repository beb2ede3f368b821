"""The window check: what is wrong in the program's description of one window (one line of the file
that LANDWEAVER_WIDGET_GEOMETRY names, see ui/WidgetGeometryLog.h). A control is wrong when it lies
outside its window, is cut by a parent, has less room than its caption needs in the font it is drawn
in (a field or a combo box: less room than the text it shows), or overlaps a sibling (two controls of
one parent; a container and what it holds are not siblings). A dialog's button pair is wrong when
its "Ok" and the button beside it do not stand either side of their panel's middle."""


FURNITURE = ("QSizeGrip", "QSplitterHandle")
# Controls whose "need" is the room of the text they show rather than of a caption.
TEXT_SHOWN = ("QLineEdit", "QComboBox")
# Qt's own windows: they shorten the paths they show themselves (the file dialog's folder list).
QT_WINDOWS = ("QFileDialog", "QColorDialog")
# Buttons that Qt's own windows lay out by the desktop's convention, not ours.
QT_BUTTON_BOXES = ("QDialogButtonBox",)
# How far the middle of a button pair's gap may lie from its panel's middle (halves are truncated),
# and the widest gap that makes a button left of "Ok" part of a row of three with it.
PAIR_SLACK = 1
ROW_GAP = 16


def describe(c):
    return "%s %s%s" % (c["class"], c["name"] or "", " \"%s\"" % c["text"] if c["text"] else "")


def overlap(a, b):
    """The area two rectangles (x, y, w, h) share."""
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return w * h if w > 0 and h > 0 else 0


def faults_of(r):
    faults = []
    _, _, cw, ch = r["client"]
    controls = r["controls"]
    for c in controls:
        x, y, w, h = c["rect"]
        what = describe(c)
        if x < 0 or y < 0 or x + w > cw or y + h > ch:
            faults.append("%s at %s lies outside the window's %dx%d" % (what, c["rect"], cw, ch))
        elif c["shown"] != c["rect"]:
            faults.append("%s at %s is cut to %s by its parent" % (what, c["rect"], c["shown"]))
        need = c["need"]
        if need and c["class"] in TEXT_SHOWN and r.get("class") in QT_WINDOWS:
            need = [0, need[1]]
        if need and w > 0 and h > 0 and (need[0] > w or need[1] > h):
            font = c.get("font")
            faults.append("%s is %dx%d, its %s needs %dx%d%s" % (
                what, w, h, "text" if c["class"] in TEXT_SHOWN else "caption", need[0], need[1],
                " in %s %s%s" % (font[0], font[1], " bold" if font[2] else "") if font else ""))
    faults += pair_faults(r)
    by_parent = {}
    for c in controls:
        # Qt's own furniture is left out: a size grip floats over the window's corner, and a splitter
        # handle's grab area reaches a pixel into the panes it divides.
        if c["class"] not in FURNITURE:
            by_parent.setdefault(c.get("parent"), []).append(c)
    for parent, siblings in by_parent.items():
        if parent is None or parent == -2:  # an older description, or a parent not described
            continue
        for i, a in enumerate(siblings):
            for b in siblings[i + 1:]:
                if a["rect"][2] > 0 and a["rect"][3] > 0 and overlap(a["rect"], b["rect"]):
                    faults.append("%s at %s overlaps %s at %s" % (describe(a), a["rect"], describe(b), b["rect"]))
    return faults


def is_ok(c):
    return (c["text"] or "").strip().lower() == "ok"


def pair_faults(r):
    """A dialog's "Ok" and the button right beside it in its row (Cancel, most often) stand either side
    of the middle of the panel that holds them, the same distance from it. A row of three (Create,
    Ok, Cancel) centres Ok itself and is left alone, as are Qt's own button boxes."""
    faults = []
    controls = r["controls"]
    _, _, cw, _ = r["client"]
    for ok in controls:
        if ok["class"] != "QPushButton" or not is_ok(ok) or ok["rect"][2] <= 0:
            continue
        parent = ok.get("parent")
        if parent is None or parent == -2:
            continue
        if parent >= 0 and controls[parent]["class"] in QT_BUTTON_BOXES:
            continue
        x, y, w, h = ok["rect"]
        row = [c for c in controls if c is not ok and c["class"] == "QPushButton" and c.get("parent") == parent
               and c["rect"][1] == y and c["rect"][2] > 0]
        left = [c for c in row if c["rect"][0] + c["rect"][2] <= x and x - (c["rect"][0] + c["rect"][2]) <= ROW_GAP]
        right = [c for c in row if c["rect"][0] >= x + w]
        if left or not right:
            continue
        other = min(right, key=lambda c: c["rect"][0])
        px, pw = (controls[parent]["rect"][0], controls[parent]["rect"][2]) if parent >= 0 else (0, cw)
        middle = px + pw / 2.0
        gap_middle = (x + w + other["rect"][0]) / 2.0
        if abs(gap_middle - middle) > PAIR_SLACK:
            faults.append("%s at %s and %s at %s stand %+d px off the middle of their panel (x %d)" % (
                describe(ok), ok["rect"], describe(other), other["rect"], round(gap_middle - middle), middle))
    return faults
