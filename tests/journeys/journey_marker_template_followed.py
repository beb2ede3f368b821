# The Marker window remembers the user-data template chosen last by its name, and that name follows
# the template: templates Alpha and Signs are made in User Data Templates; Add Marker makes Post with
# Signs chosen (one key down from Alpha); Signs is renamed Posts, and the next Add Marker offers
# Posts for Sign; Posts is deleted and a new template takes the name Posts, and the next Add Marker
# offers none for Stake, neither Alpha (the first) nor the new Posts. Saved, the markers read back
# by the tests' reader: Post and Sign on Posts (the rename carries Post along), Stake on none.
import os
import sys
import zlib

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of the project file)



def templates_window(s):
    since = s.mark()
    s.menu("Tools", "User Data Templates...")
    window, _ = s.wait_dialog("User Data Templates")
    return window, since


def listed(s, window, since):
    c = s.control(window, "TemplateListView", since)
    return [item[0] for item in c["items"]] if c and "items" in c else None


def back_to(s, window):
    journey.wait_until("the window %s active again" % window,
                       lambda: s.xdotool("getactivewindow", check_rc=False).strip() == window)


def name_template(s, window, since, button, typed):
    """The template window's button opens User Data Template, whose name (offered selected) the
    typing replaces; Return confirms."""
    s.click_control(window, button, since)
    dialog, _ = s.wait_dialog("User Data Template")
    s.type(typed)
    s.key("Return")
    s.wait_closed(dialog)
    back_to(s, window)


def select(s, window, name):
    def point():
        record = s.description(window)
        views = [c for c in (record["controls"] if record else []) if c["name"] == "TemplateListView"]
        rows = [i for i in (views[0]["items"] if views else []) if i[0] == name and i[4] > 0]
        if not rows:
            return None
        _, _, x, y, w, h = rows[0]
        wx, wy, _, _ = s.geometry(window)
        return wx + x + min(30, w // 2), wy + y + h // 2
    s.click_found(window, "the row %s" % name, point)


def close_templates(s, window, since):
    s.click_control(window, "OkButton", since)
    s.wait_closed(window)
    s.wait_main_active()


def add_marker(s, name, down):
    """Add Marker from the tree's menu: the name typed, the template box moved down `down` entries
    by the keyboard (reached by Tab from the name), then Return (OK); returns the template offered
    at the opening."""
    since = s.mark()
    s.tree_menu("Markers", "tree/Markers", "Add Marker")
    dialog, _ = s.wait_dialog("Korvalen3d Marker")
    offered = journey.wait_until("the template box described",
                                 lambda: s.control(dialog, "TemplateCombo", since))["text"]
    s.type(name)
    if down:
        # Name, file name, its "..." button, then the template box, which Down moves on while closed.
        for _ in range(3):
            s.key("Tab")
        s.wait_focus(dialog, "TemplateCombo", since)
        # (The choice shows in the saved file: a box's new choice is not described anew.)
        for _ in range(down):
            s.key("Down")
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()
    print("Add Marker %s: offered \"%s\"" % (name, offered))
    return offered


def main(s):
    s.start()
    window, since = templates_window(s)
    for typed in ("Alpha", "Signs"):
        name_template(s, window, since, "AddButton", typed)
    journey.wait_until("Alpha and Signs listed", lambda: listed(s, window, since) == ["Alpha", "Signs"])
    close_templates(s, window, since)

    first = add_marker(s, "Post", 1)
    check(first == "Alpha", "the first Add Marker offered \"%s\", not the first template" % first)

    window, since = templates_window(s)
    select(s, window, "Signs")
    name_template(s, window, since, "ChangeButton", "Posts")
    journey.wait_until("Signs renamed Posts", lambda: listed(s, window, since) == ["Alpha", "Posts"])
    close_templates(s, window, since)
    offered = add_marker(s, "Sign", 0)
    check(offered == "Posts", "after Signs was renamed Posts, Add Marker offered \"%s\"" % offered)

    window, since = templates_window(s)
    select(s, window, "Posts")
    s.click_control(window, "DeleteButton", since)
    question, _ = s.wait_dialog("(?!User Data Templates$).*")
    s.key("Return")  # Yes
    s.wait_closed(question)
    back_to(s, window)
    journey.wait_until("Posts deleted", lambda: listed(s, window, since) == ["Alpha"])
    name_template(s, window, since, "AddButton", "Posts")
    journey.wait_until("a new Posts listed", lambda: listed(s, window, since) == ["Alpha", "Posts"])
    close_templates(s, window, since)
    offered = add_marker(s, "Stake", 0)
    check(offered == "", "after Posts was deleted, Add Marker offered \"%s\", not none" % offered)

    path = s.save_as("templates")
    data = open(path, "rb").read()
    lines = project_check.read_body(zlib.decompressobj().decompress(data[57:]))
    markers = {}
    for line in lines:
        if line.startswith("marker "):
            words = line.split()
            markers[words[1]] = words[words.index("template") + 1]
    print("saved markers and their templates: %s" % markers)
    check(markers == {"Post": "Posts", "Sign": "Posts", "Stake": "-"}, "the saved markers name the templates %s" %
          markers)
    s.close_program()


journey.run(main)
