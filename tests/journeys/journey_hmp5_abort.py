# The HMP5 export of a 4097 x 4097 map in one tile (16.8 million vertices, each with its normal
# looked up, made before anything is written): OK, the 32000-vertex question answered Yes, and the
# progress window stands over the export's window offering Abort while the tile is made. Abort
# stops the export: no file is in the folder, the Hmp5 Exporter stands again, active, holding the
# folder and prefix typed, and Cancel closes it with no "Export Complete".
# timeout: 900
import os

import journey
from journey import check


def main(s):
    s.start()
    s.new_project(4097, answer="n")
    out = os.path.join(s.work, "out")
    os.makedirs(out)
    since = s.mark()
    s.menu("File", "Export", "HMP5 Exporter")
    dialog, _ = s.wait_dialog("Hmp5 Exporter")
    s.type_into(dialog, "FolderEdit", out, since)
    s.type_into(dialog, "PrefixEdit", "big", since)
    pressed = s.mark()
    s.click_control(dialog, "OkBtn", since)
    question, _ = s.wait_dialog("Korvalen3d")
    text = str(s.description(question))
    check("32000 vertices" in text, "OK asked: %s" % text)
    s.key("y")
    s.wait_closed(question)
    progress = journey.wait_until("the progress window", lambda: s.find_window("Progress"), 600)
    s.click_control(progress, "AbortButton", pressed, timeout=600)
    s.wait_closed(progress, 600)
    s.wait_window_active(dialog, pressed)
    check(os.listdir(out) == [], "the aborted export left %s" % sorted(os.listdir(out))[:5])
    for name, typed in (("FolderEdit", out), ("PrefixEdit", "big")):
        field = journey.wait_until("the field %s described" % name, lambda: s.control(dialog, name, pressed))
        check(field["text"] == typed, "after Abort %s holds %r" % (name, field["text"]))
    s.click_control(dialog, "CancelBtn", pressed)
    s.wait_closed(dialog)
    s.wait_main_active()  # no "Export Complete" stands in front
    check(os.listdir(out) == [], "Cancel left %s" % sorted(os.listdir(out))[:5])
    s.close_program(answer="n")


journey.run(main)
