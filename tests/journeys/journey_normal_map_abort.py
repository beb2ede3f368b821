# Export Normal Map of the largest picture, 10000 x 10000 pixels, over a name that already holds a
# picture: Abort in the progress window that stands over the export's window while it writes stops
# the writing. The earlier picture is left as it was, byte for byte, with nothing beside it (nothing
# half-written); the export's window stands again, active, and Cancel closes it, the main window
# answering.
import os

import journey
from journey import check


def main(s):
    s.start()
    target = os.path.join(s.work, "normals.bmp")
    earlier = b"BM an earlier picture"
    with open(target, "wb") as f:
        f.write(earlier)
    opened = s.mark()
    s.menu("File", "Export", "Export Normal Map")
    dialog, _ = s.wait_dialog("Normal Map Export")
    s.type_into(dialog, "Filename", target, opened)
    s.type_into(dialog, "Width", "10000", opened)
    s.type_into(dialog, "Height", "10000", opened)
    since = s.mark()
    s.click_control(dialog, "OKBtn", opened)
    # The name was typed, so the window asks before replacing the earlier picture: Yes.
    question, _ = s.wait_dialog("Korvalen3d")
    text = str(s.description(question))
    check("%s already exists" % target in text, "OK asked: %s" % text)
    s.key("y")
    s.wait_closed(question)
    # Abort is pressed once the progress window offers it: the writing reports each row.
    progress = journey.wait_until("the progress window", lambda: s.find_window("Progress"), 600)
    s.click_control(progress, "AbortButton", since, timeout=600)
    s.wait_closed(progress, 600)
    s.wait_window_active(dialog, since)
    with open(target, "rb") as f:
        kept = f.read()
    check(kept == earlier, "the aborted export changed %s: %d bytes" % (target, len(kept)))
    beside = sorted(n for n in os.listdir(s.work) if n.startswith("normals"))
    check(beside == ["normals.bmp"], "the aborted export left %s" % beside)
    s.click_control(dialog, "CancelBtn", opened)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.close_program(answer="n")


journey.run(main)
