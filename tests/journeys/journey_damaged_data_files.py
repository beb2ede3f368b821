# The data files beside the program damaged: the start names each in one message and sets it aside;
# a preset saved in the Texture Creator is written, and the next start finds it without a message,
# the damaged files still set aside as they were.
import glob
import os
import subprocess
import sys

import journey
from journey import check

FILES = ["presetTextures.kpt", "autoTerrainSettings.ats", "textureSettings.tsf"]
journey.MENUS.setdefault("Texture", ["Create texture", "Edit Texture Settings...", "Create Bitmap",
                                     "Paint Brush Setup...", "Make Seamless Bitmap", "Preset Terrain Textures"])
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "texture", "presets_check.py")


def set_aside(s, name):
    return sorted(glob.glob(os.path.join(s.program_dir, name + ".damaged-*")))


def main(s):
    # The program keeps its data files in its own folder, which it finds through its executable.
    s.own_program_copy()
    garbage = {}
    for i, name in enumerate(FILES):
        path = os.path.join(s.program_dir, name)
        if os.path.lexists(path):
            os.remove(path)
        garbage[name] = b"not a %s file %d" % (name.encode(), i)
        with open(path, "wb") as f:
            f.write(garbage[name])

    s.start()
    box, _ = s.wait_dialog("Data Files")
    output = s.output()
    for name in FILES:
        check(name in output, "the start did not name %s:\n%s" % (name, output))
        aside = set_aside(s, name)
        check(len(aside) == 1, "%s was not set aside once: %s" % (name, aside))
        check(open(aside[0], "rb").read() == garbage[name], "%s was not set aside whole" % name)
        check(not os.path.exists(os.path.join(s.program_dir, name)), "%s is still in place" % name)
    s.key("Return")
    s.wait_closed(box)
    s.wait_main_active()

    # A preset of the Texture Creator: its Parameters page, a click into the name field, the name
    # typed, a click on Save beside it; the window writes its presets when it closes. The fields
    # are found by name in the window's description once the page shows.
    since = s.mark()
    s.menu("Texture", "Create Bitmap")
    creator, _ = s.wait_dialog("Texture Creator")
    s.wait_control(creator, "PageControl", since)  # the window is laid out and takes keys
    since = s.mark()
    s.key("ctrl+Tab")       # the Parameters page
    s.type_into(creator, "SettingsName", "Journey Moss", since)
    s.click_control(creator, "SaveCurrentSettings", since)
    # Save adds the name to the presets' list (a name already there would be asked about; none is):
    # once the program has handled the click it has, and the window still holds the focus.
    s.settle()
    s.wait_active("Texture Creator")
    s.key("Escape")
    s.wait_closed(creator)
    s.wait_main_active()
    s.close_program(answer="n")

    tsf = os.path.join(s.program_dir, "textureSettings.tsf")
    check(os.path.isfile(tsf), "the Texture Creator wrote no textureSettings.tsf")
    listing = subprocess.run([sys.executable, READER, tsf], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(listing.returncode == 0, "the independent reader refused the file: %s" % listing.stderr.decode())
    names = [line.split("|")[0] for line in listing.stdout.decode().splitlines()]
    check("Journey Moss" in names, "the saved preset is not in the file: %s" % names)

    # The next start says nothing and keeps everything as it was.
    s.start()
    s.wait_main_active()
    check(s.active_name().endswith(journey.MAIN_TITLE), "the second start showed \"%s\"" % s.active_name())
    check("damaged" not in s.output(), "the second start reported:\n%s" % s.output())
    for name in FILES:
        aside = set_aside(s, name)
        check(len(aside) == 1 and open(aside[0], "rb").read() == garbage[name], "%s set aside changed" % name)
    s.close_program(answer="n")
    listing = subprocess.run([sys.executable, READER, tsf], stdout=subprocess.PIPE)
    check(b"Journey Moss|" in listing.stdout, "the preset is gone after the restart")


journey.run(main)
