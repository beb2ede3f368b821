# The insert dialogs as a person meets them: Insert Object, closed on its User Data page, opens on
# General the next time; an insert turned by a yaw of 90 keeps its saved matrix to the byte after
# Insert Properties is confirmed with Ok and nothing edited.
import os
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402

ROW_INSERT = "Insert of Beacon"  # the insert's name, the marker's that Insert Object offers


def described(s, window, condition):
    """The program's latest description of a window once it meets condition(record)."""
    def latest():
        found = journey.window_records(s, window)
        return found[-1] if found and condition(found[-1]) else None
    return journey.wait_until("the window's description", latest)


def names(record):
    return {c["name"] for c in record["controls"]}


def on_general(record):
    return "XEdit" in names(record) and "DrawGrid1" not in names(record)


def on_user_data(record):
    return "DrawGrid1" in names(record) and "XEdit" not in names(record)


def page_shown(record):
    return on_general(record) or on_user_data(record)


def open_insert_object(s):
    """Opens Insert Object; returns its id, its description once it shows a page, and the mark taken
    before it opened."""
    since = s.mark()
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Insert")
    dialog, _ = s.wait_dialog("Insert Object")
    return dialog, described(s, dialog, page_shown), since


def main(s):
    s.geometry_log = os.path.join(s.tmp, "geometry.jsonl")
    plain_env = s.env
    s.env = lambda: dict(plain_env(), LANDWEAVER_WIDGET_GEOMETRY=s.geometry_log)
    s.start()
    s.add_marker("Beacon")

    dialog, record, _ = open_insert_object(s)
    check(on_general(record), "Insert Object did not open on General")
    x, y, _, _ = s.geometry(dialog)
    bar = next(c for c in record["controls"] if c.get("tabs"))
    caption, tx, ty, tw, th = next(t for t in bar["tabs"] if t[0] == "User Data")
    s.click(x + tx + tw // 2, y + ty + th // 2)
    described(s, dialog, on_user_data)
    s.key("Escape")
    s.wait_closed(dialog)

    dialog, record, since = open_insert_object(s)
    check(on_general(record), "Insert Object opened on the page it was closed on (User Data), not on General")
    s.key("Tab", "Down")  # Object: the marker
    s.type_into(dialog, "YawAngleEdit", 90, since)
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()
    saved = project_check.insert_matrices(s.save_as("turned"))
    check(len(saved) == 1, "the saved project holds %d inserts, not the one made" % len(saved))

    s.tree_menu(ROW_INSERT, "tree/Insert", "Properties...")
    dialog, _ = s.wait_dialog("Insert Properties")
    record = described(s, dialog, lambda r: "YawAngleEdit" in names(r))
    check(record["default"] in ("Ok", "OK"), "Insert Properties has the default button %s" % record["default"])
    s.key("Return")  # Ok, nothing edited
    s.wait_closed(dialog)
    s.wait_main_active()
    kept = project_check.insert_matrices(s.save_as("kept"))
    check(kept == saved, "Ok without an edit changed the insert's matrix: %s -> %s" % (
        saved[0][1].hex(), kept[0][1].hex() if kept else None))
    s.close_program(answer="n")


journey.run(main)
