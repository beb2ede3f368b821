# A window that offers a name opens with that name selected, at every opening, so typing replaces
# it: Add Group offers "Group" twice and the names typed, gr1 and gr2, are the groups' names; Add
# Marker offers nothing at first and the last marker's name at the second opening, and the names
# typed, first and second, are the markers' names. The names are read back from the exported
# object file. User Data Template's "Change" offers tplA, the template's name, and typing tplB
# renames it tplB; Paint Brush's "Add" offers the selected brush's name, and typing mybrush names
# the new brush mybrush: both read from the lists of the windows they return to.
import os
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of the object records)

ROW_MARKERS, ROW_INSERTS = "Markers", "Object Inserts"


def name_by_typing(s, row, menu, item, title, typed):
    """Opens the window from the tree's menu on row, types a name without touching any field first
    and confirms with Return."""
    s.tree_menu(row, menu, item)
    dialog, _ = s.wait_dialog(title)
    s.type(typed)
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()


def list_items(s, window, name, since):
    """The captions of a list (a tree) of a window, as its latest description after since shows it."""
    c = s.control(window, name, since)
    return [item[0] for item in c["items"]] if c and "items" in c else None


def type_into_child(s, parent, button, title, typed):
    """Clicks a button of a window, types into the window it opens without touching a field first,
    confirms with Return and waits until the parent is active again."""
    s.click_control(parent, button, OPENED_AT[parent])
    dialog, _ = s.wait_dialog(title)
    s.type(typed)
    s.key("Return")
    s.wait_closed(dialog)
    journey.wait_until("the window %s active again" % parent,
                       lambda: s.xdotool("getactivewindow", check_rc=False).strip() == parent)


OPENED_AT = {}


def open_window(s, menu, item, title):
    since = s.mark()
    s.menu(menu, item)
    window, _ = s.wait_dialog(title)
    OPENED_AT[window] = since
    return window


def template_change(s):
    templates = open_window(s, "Tools", "User Data Templates...", "User Data Templates")
    type_into_child(s, templates, "AddButton", "User Data Template", "tplA")
    journey.wait_until("tplA listed", lambda: list_items(s, templates, "TemplateListView",
                                                         OPENED_AT[templates]) == ["tplA"])
    since = s.mark()
    type_into_child(s, templates, "ChangeButton", "User Data Template", "tplB")
    names = journey.wait_until("the list after Change", lambda: list_items(s, templates, "TemplateListView", since))
    print("templates after Change: %s" % names)
    check(names == ["tplB"], "typing tplB into Change of tplA gave the templates %s" % names)
    s.key("Escape")
    s.wait_closed(templates)
    s.wait_main_active()


def brush_add(s):
    settings = open_window(s, "Texture", "Paint Brush Setup...", "Paint Tool Setttings")
    before = journey.wait_until("the brushes listed", lambda: list_items(s, settings, "BrushesListView",
                                                                         OPENED_AT[settings]))
    since = s.mark()
    type_into_child(s, settings, "AddBrushButton", "Paint Brush", "mybrush")
    after = journey.wait_until("the brushes after Add", lambda: (lambda items: items if items and items != before
                                                                 else None)(list_items(s, settings,
                                                                                       "BrushesListView", since)))
    added = [name for name in after if name not in before]
    print("brushes %s, after Add %s" % (before, after))
    check(added == ["mybrush"], "typing mybrush into Paint Brush Add added the brushes %s" % added)
    s.key("Escape")
    s.wait_closed(settings)
    s.wait_main_active()


def main(s):
    s.start()
    template_change(s)
    brush_add(s)
    # Groups first: with no marker the Object Inserts row stays where it is.
    for typed in ("gr1", "gr2"):
        name_by_typing(s, ROW_INSERTS, "tree/Object Inserts", "Add Group", "Add Group", typed)
    for typed in ("first", "second"):
        name_by_typing(s, ROW_MARKERS, "tree/Markers", "Add Marker", "Korvalen3d Marker", typed)

    s.menu("File", "Objects", "Export Objects...")
    s.file_dialog(os.path.join(s.work, "named"))
    path = os.path.join(s.work, "named.kof")
    journey.wait_until("named.kof", lambda: os.path.exists(path) and not any(
        ".~" in name for name in os.listdir(s.work)))
    lines = project_check.object_file(path)
    markers = [line.split()[1] for line in lines if line.startswith("marker")]
    groups = [line.split()[3] for line in lines if line.startswith("insert")]
    print("markers %s, groups %s" % (markers, groups))
    check(sorted(groups) == ["gr1", "gr2"], "typing gr1 and gr2 into Add Group named the groups %s" % groups)
    check(sorted(markers) == ["first", "second"],
          "typing first and second into Add Marker named the markers %s" % markers)
    s.close_program(answer="n")


journey.run(main)
