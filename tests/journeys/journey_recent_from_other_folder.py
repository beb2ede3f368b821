# A project opened by a relative name from the command line is listed among the recent projects by
# its full path, and once: after a restart from another folder its entry opens it. On the way, New
# File's "Custom size" clicked a second time stays chosen, and the map gets the size typed.
import configparser
import os
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def dot(s, option):
    """How many dark pixels the round box of a radio button holds: its dot when it is chosen."""
    x, y, w, h = option
    box = (x, y, min(h, 20), h)
    return sum(1 for p in s.screenshot(box).pixels(box) if max(p) < 100)


def recent_projects(s):
    """The recent projects the settings file holds, in order (values are stored typed: "int:1",
    "str:/path")."""
    parser = configparser.RawConfigParser(strict=False, interpolation=None)
    parser.optionxform = str
    parser.read(s.settings, encoding="utf-8")
    values = {key.rsplit("\\", 1)[-1]: value.split(":", 1)[-1] for section in parser.sections()
              for key, value in parser.items(section) if "HeightMapEditorForm" in key}
    return [values["MRUCount%d" % k] for k in range(int(values.get("MRUCount", 0)))]


def main(s):
    maps = os.path.join(s.work, "maps")
    os.makedirs(maps)
    project = os.path.join(maps, "p1.kpj")

    s.start()
    s.key("ctrl+n")
    dialog, _ = s.wait_dialog("New File")
    # Places are read once the window stands still after its last layout.
    custom = s.control_rect(dialog, "UseCustomSize")
    predefined = s.control_rect(dialog, "UsePredefined")
    width = s.control_rect(dialog, "CustomX")
    s.click_control(dialog, "UseCustomSize")
    journey.wait_until("\"Custom size\" to be chosen", lambda: dot(s, custom) > dot(s, predefined) + 4)
    s.click_control(dialog, "UseCustomSize")
    # The map's size typed after the second click: once the field shows it, the click was taken.
    before = s.screenshot(width)
    s.type_into(dialog, "CustomX", "200")
    s.wait_repaint(width, before)
    check(dot(s, custom) > dot(s, predefined) + 4, "a second click on the chosen \"Custom size\" left neither size "
          "option chosen")
    s.type_into(dialog, "CustomY", "120")
    s.click_control(dialog, "NoAutoCB")
    s.wait_focus(dialog, "NoAutoCB")
    s.key("Return")
    s.wait_closed(dialog)
    s.wait_main_active()
    s.menu("File", "Save As...")
    s.file_dialog(os.path.join(maps, "p1"))
    journey.wait_until(project, lambda: os.path.exists(project))
    s.wait_active("p1.kpj - " + journey.MAIN_TITLE)
    w, h, _ = project_check.heightmap_cells(project)
    check((w, h) == (200, 120), "the new map is %d x %d, not the 200 x 120 typed" % (w, h))
    s.close_program()

    # The project comes to a person without a history: opened by its name in its own folder.
    os.remove(s.settings)
    s.start("p1.kpj", cwd=maps)
    s.wait_active("p1.kpj - " + journey.MAIN_TITLE)
    s.close_program()
    recent = recent_projects(s)
    check(recent == [project], "the recent projects are %s, not the project's full path once" % recent)

    # Started from another folder, the entry still opens the project; opened again by File > Open
    # it stays listed once.
    s.start(cwd=s.work)
    s.menu("File", "*")
    s.wait_active("p1.kpj - " + journey.MAIN_TITLE)
    s.key("ctrl+o")
    s.file_dialog(project)
    s.wait_active("p1.kpj - " + journey.MAIN_TITLE)
    s.wait_idle()
    s.close_program()
    recent = recent_projects(s)
    check(recent == [project], "after opening it again the recent projects are %s" % recent)


journey.run(main)
