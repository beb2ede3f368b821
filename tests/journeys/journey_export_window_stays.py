# Two exports whose window stays for the person to go on after what stopped them, one program run:
# - Export Mesh into an Output Folder that is not there: OK is offered, and pressed it names that
#   folder in a message and writes nothing anywhere; once the message is answered the Mesh Exporter
#   stands again, active, and the same OK, the folder made meanwhile, writes the meshes into it.
# - Export Normal Map of the largest picture, 10000 x 10000 pixels, over a name that already holds
#   a picture: Abort in the progress window that stands over the export's window while it writes
#   stops the writing. The earlier picture is left as it was, byte for byte, with nothing beside it
#   (nothing half-written); the export's window stands again, active, and Cancel closes it.
import os

import journey
from journey import check


def answer(s, window, since, said, key):
    """Presses OK in window, waits for the program's message holding said, answers it with key."""
    s.click_control(window, "OKBtn", since)
    box, _ = s.wait_dialog("Korvalen3d")
    text = str(s.description(box))
    check(said in text, "OK in %s said: %s" % (window, text))
    s.key(key)
    s.wait_closed(box)


def named(folder, prefix):
    return sorted(n for n in os.listdir(folder) if n.startswith(prefix))


def mesh_into_missing_folder(s):
    missing = os.path.join(s.work, "meshes")
    since = s.mark()
    s.menu("File", "Export", "Export Mesh...")
    dialog, _ = s.wait_dialog("Mesh Exporter")
    s.type_into(dialog, "Name", "ground", since)
    s.type_into(dialog, "Directory", missing, since)
    answer(s, dialog, since, "the folder %s does not exist" % missing, "Return")
    s.wait_window_active(dialog, since)
    check(not os.path.exists(missing), "the refused export made %s" % missing)
    check(named(s.work, "ground") == [], "the refused export wrote %s into the program's folder" %
          named(s.work, "ground"))
    # The folder made, the window's OK as it stands writes into it.
    os.makedirs(missing)
    answer(s, dialog, since, "Export completed.", "Return")
    s.wait_main_active()
    written = named(missing, "ground")
    check(any(n.endswith(".x") for n in written), "the export wrote %s into %s" % (written, missing))
    check(named(s.work, "ground") == [], "the export wrote %s into the program's folder" % named(s.work, "ground"))


def normal_map_aborted(s):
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
    # The name was typed, so the window asks before replacing the earlier picture: Yes.
    answer(s, dialog, opened, "%s already exists" % target, "y")
    # Abort is pressed once the progress window offers it: the writing reports each row.
    progress = journey.wait_until("the progress window", lambda: s.find_window("Progress"), 600)
    s.click_control(progress, "AbortButton", since, timeout=600)
    s.wait_closed(progress, 600)
    s.wait_window_active(dialog, since)
    with open(target, "rb") as f:
        kept = f.read()
    check(kept == earlier, "the aborted export changed %s: %d bytes" % (target, len(kept)))
    check(named(s.work, "normals") == ["normals.bmp"], "the aborted export left %s" % named(s.work, "normals"))
    s.click_control(dialog, "CancelBtn", opened)
    s.wait_closed(dialog)
    s.wait_main_active()


def main(s):
    s.start()
    mesh_into_missing_folder(s)
    normal_map_aborted(s)
    s.close_program(answer="n")


journey.run(main)
