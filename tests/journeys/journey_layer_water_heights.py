# Each heightmap layer keeps its own water height and height scale through the texture settings
# window: a project of two layers, "Main Heightmap" (water 3 m, scale 0.5) and "Snow" (water 7 m,
# scale 0.25), opened with Snow current; Ctrl+E and Ok with nothing edited; Make Current on the
# main layer; Save As. The saved layers, read by the tests' project reader, hold 3 and 0.5 and 7 and
# 0.25 as before.
# Then a new layer starts with the water height in force for the layer it comes from, which for
# the current layer is the one Settings gave: Tools > Settings... water 100, Create Mask on the main
# layer (Ok in the Mask Editor); Make Current on the main layer, Settings water 60, Tools > Erosion
# (Ok: new layers "Erosion" and "Deposit"); Save As: Mask holds 100, Erosion and Deposit 60.
import os
import sys
import zlib

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader and writer of project records)

journey.MENUS["tree/Layer"] = ["Make Current", "Create Mask", "Erosion...", "Merge...", "Resize...", "Copy",
                               "Delete", "Options...", "View Paint..."]


def two_layers(s, name):
    """The tests' project of two layers, Snow current, the record's scales those of Snow."""
    path = os.path.join(s.work, name + ".kpj")
    project_check.write(path, ["water=7", "scale=0.25", "tile=2000"])
    return path


def layers_of(path):
    with open(path, "rb") as f:
        items = project_check.read_body(zlib.decompressobj().decompress(f.read()[57:]))
    found = {}
    for line in items:
        words = line.split()
        if words[0] == "layer":
            name = " ".join(words[1:words.index("tile")])
            found[name] = (float(words[words.index("water") + 1]), float(words[words.index("scale") + 1]))
    return found


def settings_water(s, metres):
    """Tools > Settings..., the water height typed, Ok."""
    since = s.mark()
    s.menu("Tools", "Settings...")
    dialog, _ = s.wait_dialog(".*Settings")
    s.type_into(dialog, "WaterHeight1", metres, since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()


def ok_dialog(s, title, opening, timeout=journey.DEADLINE):
    """Runs opening, which opens a dialog titled title, and presses its Ok; waits until the work
    it starts is done."""
    since = s.mark()
    opening()
    dialog, _ = s.wait_dialog(title)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog, timeout=timeout)
    s.wait_main_active(timeout=timeout)
    s.wait_idle(timeout=timeout)


def main(s):
    s.start(two_layers(s, "layers"))
    s.wait_idle()
    journey.texture_settings_ok(s)
    s.tree_menu("Main Heightmap", "tree/Layer", "Make Current")
    s.wait_idle()
    saved = layers_of(s.save_as("kept"))
    expected = {"Main Heightmap": (3.0, 0.5), "Snow": (7.0, 0.25)}
    check(saved == expected, "the saved layers hold (water, height scale) %s, not %s" % (saved, expected))

    # New layers from the current layer after Settings changed its water height.
    settings_water(s, 100)
    ok_dialog(s, ".*Mask Editor", lambda: s.tree_menu("Main Heightmap", "tree/Layer", "Create Mask"))
    s.tree_menu("Main Heightmap", "tree/Layer", "Make Current")
    s.wait_idle()
    settings_water(s, 60)
    ok_dialog(s, ".*Erosion", lambda: s.menu("Tools", "Erosion"))
    saved = {name: water for name, (water, _) in layers_of(s.save_as("made")).items()}
    expected = {"Main Heightmap": 60.0, "Snow": 7.0, "Mask": 100.0, "Erosion": 60.0, "Deposit": 60.0}
    check(saved == expected, "the saved layers hold the water heights %s, not %s" % (saved, expected))
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
