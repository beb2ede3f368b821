# Export Mesh into an Output Folder that is not there: OK is offered, and pressed it names that
# folder in a message and writes nothing anywhere; once the message is answered the Mesh Exporter
# stands again, active, and the same OK, the folder made meanwhile, writes the meshes into it.
import os

import journey
from journey import check


def ours(folder):
    """The export's files in a folder: those named after the base name typed."""
    return sorted(n for n in os.listdir(folder) if n.startswith("ground"))


def main(s):
    s.start()
    missing = os.path.join(s.work, "meshes")
    since = s.mark()
    s.menu("File", "Export", "Export Mesh...")
    dialog, _ = s.wait_dialog("Mesh Exporter")
    s.type_into(dialog, "Name", "ground", since)
    s.type_into(dialog, "Directory", missing, since)
    s.click_control(dialog, "OKBtn", since)
    box, _ = s.wait_dialog("Korvalen3d")
    text = str(s.description(box))
    check("the folder %s does not exist" % missing in text, "OK said: %s" % text)
    s.key("Return")
    s.wait_closed(box)
    s.wait_window_active(dialog, since)
    check(not os.path.exists(missing), "the refused export made %s" % missing)
    check(ours(s.work) == [], "the refused export wrote %s into the program's folder" % ours(s.work))

    # The folder made, the window's OK as it stands writes into it.
    os.makedirs(missing)
    s.click_control(dialog, "OKBtn", since)
    box, _ = s.wait_dialog("Korvalen3d")
    text = str(s.description(box))
    check("Export completed." in text, "the second OK said: %s" % text)
    s.key("Return")
    s.wait_closed(box)
    s.wait_main_active()
    written = ours(missing)
    check(any(n.endswith(".x") for n in written), "the export wrote %s into %s" % (written, missing))
    check(ours(s.work) == [], "the export wrote %s into the program's folder" % ours(s.work))
    s.close_program(answer="n")


journey.run(main)
