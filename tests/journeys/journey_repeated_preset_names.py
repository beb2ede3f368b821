# A texture presets file from another program holding two categories of one name: the start says so
# in a message of its own, and at close the file holds the categories under names of their own, the
# other program's file kept as "presetTextures.old"; the next start says nothing. The file is written
# and read back by the tests' independent reader.
import os
import subprocess
import sys

import journey
from journey import check

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "texture", "texture_presets_check.py")


def categories(path):
    listing = subprocess.run([sys.executable, TOOL, "check", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(listing.returncode == 0, "the independent reader refused %s: %s" % (path, listing.stderr.decode()))
    return [line.split()[1] for line in listing.stdout.decode().splitlines() if line.startswith("category ")]


def main(s):
    # The program keeps its data files in its own folder, which it finds through its executable.
    s.own_program_copy()
    kpt = os.path.join(s.program_dir, "presetTextures.kpt")
    old = os.path.join(s.program_dir, "presetTextures.old")
    for path in (kpt, old):
        if os.path.lexists(path):
            os.remove(path)
    subprocess.run([sys.executable, TOOL, "write", kpt], check=True)
    check(categories(kpt) == ["Rocky", "Rocky"], "the written file holds %s" % categories(kpt))
    written = open(kpt, "rb").read()

    s.start()
    box, title = s.wait_dialog()
    s.key("Return")
    s.wait_closed(box)
    s.wait_main_active()
    s.close_program(answer="n")
    check(categories(kpt) == ["Rocky", "Rocky_1"], "at close the file holds %s" % categories(kpt))
    check(os.path.isfile(old) and open(old, "rb").read() == written,
          "the other program's file was not kept as presetTextures.old")

    s.start()
    s.wait_main_active()
    check(s.active_name().endswith(journey.MAIN_TITLE), "the second start showed \"%s\"" % s.active_name())
    s.close_program(answer="n")
    check(categories(kpt) == ["Rocky", "Rocky_1"], "after the second start the file holds %s" % categories(kpt))


journey.run(main)
