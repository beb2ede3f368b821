"""The window check: what is wrong in the program's description of one window (one line of the file
that LANDWEAVER_WIDGET_GEOMETRY names, see ui/WidgetGeometryLog.h). A control is wrong when it lies
outside its window, is cut by a parent, has less room than its caption needs in the font it is drawn
in, or overlaps a sibling (two controls of one parent; a container and what it holds are not
siblings)."""


FURNITURE = ("QSizeGrip", "QSplitterHandle")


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
        if need and w > 0 and h > 0 and (need[0] > w or need[1] > h):
            font = c.get("font")
            faults.append("%s is %dx%d, its caption needs %dx%d%s" % (
                what, w, h, need[0], need[1], " in %s %s%s" % (font[0], font[1], " bold" if font[2] else "")
                if font else ""))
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
