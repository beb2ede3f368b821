# Each heightmap layer keeps its own water height and height scale through the texture settings
# window: a project of two layers, "Main Heightmap" (water 3 m, scale 0.5) and "Snow" (water 7 m,
# scale 0.25), opened with Snow current; Ctrl+E and Ok with nothing edited; Make Current on the
# main layer; Save As. The saved layers, read by the tests' project reader, hold 3 and 0.5 and 7 and
# 0.25 as before.
import os
import sys
import zlib

import journey
from journey import check
from journey_long_map_depth import control, with_geometry_log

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


def texture_settings_ok(s):
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    s.click(*control(s, window, "OkButton"))
    question, _ = s.wait_dialog("Korvalen3d")  # generate a texture now? No
    s.key("n")
    s.wait_closed(question)
    s.wait_closed(window, timeout=60)
    s.wait_main_active()
    s.wait_idle()


def main(s):
    with_geometry_log(s)
    s.start(two_layers(s, "layers"))
    s.wait_idle()
    texture_settings_ok(s)
    # Project, Height maps, Main Heightmap, Snow.
    s.context_menu(*journey.tree_row(s, 2), "tree/Layer", "Make Current")
    s.wait_idle()
    saved = layers_of(s.save_as("kept"))
    expected = {"Main Heightmap": (3.0, 0.5), "Snow": (7.0, 0.25)}
    check(saved == expected, "the saved layers hold (water, height scale) %s, not %s" % (saved, expected))
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
