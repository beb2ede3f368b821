# The Texture Creator's Save with the name field emptied asks "Save Preset Name" with an empty name:
# Escape closes the question, and so does its Cancel, with no message and nothing saved; only the
# preset saved under a name before is in the file the window writes as it closes.
import os
import subprocess
import sys

import journey
from journey import check

journey.MENUS.setdefault("Texture", ["Create texture", "Edit Texture Settings...", "Create Bitmap",
                                     "Paint Brush Setup...", "Make Seamless Bitmap", "Preset Terrain Textures"])
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "texture", "presets_check.py")


def main(s):
    # The window writes its presets beside the program, which finds its folder through its executable.
    s.own_program_copy()
    tsf = os.path.join(s.program_dir, "textureSettings.tsf")
    if os.path.lexists(tsf):
        os.remove(tsf)
    s.start()

    since = s.mark()
    s.menu("Texture", "Create Bitmap")
    creator, _ = s.wait_dialog("Texture Creator")
    s.wait_control(creator, "PageControl", since)
    since = s.mark()
    s.key("ctrl+Tab")  # the Parameters page
    s.type_into(creator, "SettingsName", "Moss", since)
    s.click_control(creator, "SaveCurrentSettings", since)
    s.settle()  # the preset is saved

    # Each way of turning the question down, the name field emptied first.
    for way in ("Escape", "CancelButton"):
        s.focus_control(creator, "SettingsName", since)
        s.key("ctrl+a")
        s.key("BackSpace")
        asked = s.mark()
        s.click_control(creator, "SaveCurrentSettings", since)
        prompt, _ = s.wait_dialog("Save Preset Name")
        again = s.mark()
        if way == "Escape":
            s.key("Escape")
        else:
            s.click_control(prompt, "CancelButton", asked)
        s.wait_closed(prompt)
        s.wait_window_active(creator, again)
        check(len(s.windows()) == 2, "%s left a window standing beside the Texture Creator: %s" %
              (way, s.window_names()))

    s.key("Escape")
    s.wait_closed(creator)
    s.wait_main_active()
    s.close_program(answer="n")

    check(os.path.isfile(tsf), "the Texture Creator wrote no textureSettings.tsf")
    listing = subprocess.run([sys.executable, READER, tsf], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(listing.returncode == 0, "the independent reader refused the file: %s" % listing.stderr.decode())
    # The last record of each file is the window's current settings; the presets come before it.
    names = [line.split("|")[0] for line in listing.stdout.decode().splitlines()][:-1]
    shipped = subprocess.run([sys.executable, READER, os.path.join(s.program_dir, "defaults", "textureSettings.tsf")],
                             stdout=subprocess.PIPE, check=True)
    before = [line.split("|")[0] for line in shipped.stdout.decode().splitlines()][:-1]
    check(sorted(names) == sorted(before + ["Moss"]), "the presets saved are %s, not %s and Moss" % (names, before))


journey.run(main)
