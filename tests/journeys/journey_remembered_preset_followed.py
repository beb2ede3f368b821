# A texture presets file from another program holding the categories "Rocky" and "Rocky" with a
# no-break space after it, and the settings of a program that remembered the second one, with its
# preset "Snow", by that very name: the start renames the second category "Rocky_1" and says so;
# Preset Terrain Textures then opens on Rocky_1 and its Snow, the category remembered, not on
# "Rocky", whose name the remembered one reads as.
import os
import struct
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "texture"))
import texture_presets_check as presets  # noqa: E402  (the tests' own writer of presets files)

journey.MENUS.setdefault("Texture", ["Create texture", "Edit Texture Settings...", "Create Bitmap",
                                     "Paint Brush Setup...", "Make Seamless Bitmap", "Preset Terrain Textures"])
SPACED = "Rocky\u00a0"


def write_presets(path):
    body = struct.pack("<ii", 0, 2)
    body += presets.category("Rocky", "first", presets.project_check.layer_record("Main Heightmap", 1000, 0.5, 3))
    body += presets.category(SPACED, "second", presets.project_check.layer_record("Snow", 2000, 0.25, 7))
    body += struct.pack("<i", 0)
    presets.container_check.write(path, presets.NAME, body, 0, "sync")


def remember(settings):
    """The settings file as the program writes it (Qt's INI form), remembering the spaced category."""
    os.makedirs(os.path.dirname(settings), exist_ok=True)
    group = "Amberlode%20Works\\Korvalen3d\\Forms\\PresetTextureSettingsForm\\"
    with open(settings, "w", encoding="utf-8") as f:
        f.write("[Software]\n%sCategory=str:%s\n%sTexSettingName=str:Snow\n" % (group, SPACED, group))


def main(s):
    # The program keeps its data files in its own folder, which it finds through its executable.
    s.own_program_copy()
    kpt = os.path.join(s.program_dir, "presetTextures.kpt")
    for name in ("presetTextures.kpt", "presetTextures.old"):
        path = os.path.join(s.program_dir, name)
        if os.path.lexists(path):
            os.remove(path)
    write_presets(kpt)
    remember(s.settings)

    s.start()
    box, _ = s.wait_dialog()  # the renaming, said once
    s.key("Return")
    s.wait_closed(box)
    s.wait_main_active()

    since = s.mark()
    s.menu("Texture", "Preset Terrain Textures")
    dialog, _ = s.wait_dialog("Preset Terrain Textures")
    s.wait_control(dialog, "PresetCategories", since)
    shown = s.control(dialog, "PresetCategories", since)["text"]
    check(shown == "Rocky_1", "Preset Terrain Textures opened on the category \"%s\", not on Rocky_1, the one "
          "remembered" % shown)
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()
    s.close_program(answer="n")


journey.run(main)
