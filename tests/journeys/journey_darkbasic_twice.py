# Save As DarkBasic Matrix twice into one folder with the same prefix: the first writes its tiles,
# pictures and list; the second asks once whether to replace the files already there, naming how
# many, and No keeps every file of the first export as it was, bytes and times, the export window
# staying open until Cancel closes it.
import os

import journey
from journey import check, folder_snapshot as snapshot


def export(s, folder, prefix):
    """Opens the export and types folder and prefix into it; its window."""
    since = s.mark()
    s.menu("File", "Export", "Save As DarkBasic Matrix...")
    dialog, _ = s.wait_dialog("Export as Dark Basic Matrix")
    s.type_into(dialog, "FolderEdit", folder, since)
    s.type_into(dialog, "PrefixEdit", prefix, since)
    return dialog, since


def main(s):
    s.start()
    out = os.path.join(s.work, "matrix")
    os.makedirs(out)

    dialog, _ = export(s, out, "m")
    s.key("Return")
    done, _ = s.wait_dialog("Korvalen3d")
    check(s.find_window("Export as Dark Basic Matrix") is None, "the export window stands beside its report")
    s.key("Return")
    s.wait_closed(done)
    s.wait_main_active()
    first = snapshot(out)
    tiles = [n for n in first if n.endswith(".dbm")]
    check("m.gdb" in first and len(tiles) >= 1 and len([n for n in first if n.endswith(".bmp")]) == len(tiles),
          "the first export wrote %s" % sorted(first))

    dialog, since = export(s, out, "m")
    s.key("Return")
    question, _ = s.wait_dialog("Korvalen3d")
    text = str(s.description(question))
    check("%d of the %d files of this export already exist in %s" % (len(first), len(first), out) in text,
          "the second export asked: %s" % text)
    s.key("n")
    s.wait_closed(question)
    s.wait_window_active(dialog, since)
    check(dialog in s.windows(), "No closed the export window")
    check(snapshot(out) == first, "No changed the first export's files: %s" % sorted(snapshot(out)))
    s.click_control(dialog, "CancelBtn")
    s.wait_closed(dialog)
    check(snapshot(out) == first, "Cancel changed the first export's files")
    s.close_program(answer="n")


journey.run(main)
