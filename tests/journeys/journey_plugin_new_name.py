# A module's exporter that asks the editor's open dialog where to write: a new name typed into the
# real dialog is taken, the default extension added, and the module writes the map there. The same
# module's exporter through the save dialog still asks before it replaces a file that exists.
# The test module (tests/editor/HeightsWriterModule.cxx) writes int32 width, int32 height and the
# samples as int16; the shipped modules are taken out, so File > Export holds the program's own
# items and the test module's two.
import os
import struct

import journey
from journey import check

MODULE = "heights_writer.kpi"
journey.MENUS["File/Export"] = ["Export Texture...", "Export Mesh...", "Open Dialog Heights...",
                                "Save Dialog Heights..."]


def read_heights(path):
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) >= 8, "%s holds %d bytes, no header" % (path, len(data)))
    width, height = struct.unpack_from("<ii", data, 0)
    check(len(data) == 8 + 2 * width * height,
          "%s holds %d bytes for %d x %d samples" % (path, len(data), width, height))
    return width, height


def main(s):
    s.own_program_copy()
    plugins = os.path.join(s.program_dir, "Plugins")
    for name in os.listdir(plugins):
        os.remove(os.path.join(plugins, name))
    s.install_test_modules([MODULE])
    s.start()

    # The open dialog takes a name no file has: "brandnew" becomes brandnew.lwh, written whole.
    s.menu("File", "Export", "Open Dialog Heights...")
    s.file_dialog(os.path.join(s.work, "brandnew"))
    made = os.path.join(s.work, "brandnew.lwh")
    journey.wait_until("brandnew.lwh", lambda: os.path.exists(made) and os.path.getsize(made) > 8)
    s.wait_main_active()
    size = read_heights(made)
    check(size == (256, 256), "brandnew.lwh holds a map of %s samples" % (size,))
    check(sorted(os.listdir(s.work)) == ["brandnew.lwh"], "the export made %s" % sorted(os.listdir(s.work)))

    # The save dialog asks before replacing old.lwh; Yes replaces it.
    old = os.path.join(s.work, "old.lwh")
    with open(old, "wb") as f:
        f.write(b"an older file")
    s.menu("File", "Export", "Save Dialog Heights...")
    dialog, _ = s.wait_dialog()
    s.key("ctrl+a")
    s.type(os.path.join(s.work, "old"))
    s.key("Return")
    question = journey.wait_until("a question over the save dialog", lambda: (lambda w: w if w and w not in (
        dialog, s.main_window) else None)(s.xdotool("getactivewindow", check_rc=False).strip()))
    with open(old, "rb") as f:
        check(f.read() == b"an older file", "old.lwh was replaced before the question was answered")
    s.key("alt+y")
    s.wait_closed(question)
    s.wait_closed(dialog)
    journey.wait_until("old.lwh rewritten", lambda: os.path.getsize(old) > 8 + 2 * 256 * 256 - 1)
    check(read_heights(old) == (256, 256), "old.lwh was not replaced by the map")
    s.wait_main_active()
    s.close_program(answer="n")


journey.run(main)
