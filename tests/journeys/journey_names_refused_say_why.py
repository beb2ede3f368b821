# Names no file can have are refused where they are typed, with the reason, and what was typed
# stays for the person to mend:
# - File > Save As, a name of 255 letters typed into the file dialog (too long for a file once
#   ".kpj" is added): Return says "File name too long", and once that is answered the file dialog
#   stands again, active, holding the name as typed; Escape closes it, nothing written.
# - Export Mesh with the name "hill.png": OK says the window saves meshes of its own type only and
#   writes nothing; the Mesh Exporter stands again, active, holding "hill.png".
import os

import journey
from journey import check, wait_until


def file_dialog_with_keys(s):
    """The file dialog the program describes as active, its name field holding the keys."""
    def ready():
        active = s.xdotool("getactivewindow", check_rc=False).strip()
        r = s.description(active, steady=False) if active and active != s.main_window else None
        if r and r["class"] == "QFileDialog" and r.get("active") and "fileNameEdit" in r.get("focus", []):
            return active
        return None
    return wait_until("a file dialog with the keys in its file name field", ready)


def message_saying(s, said):
    """The program's message, its text holding said; answered with Return."""
    box, _ = s.wait_dialog("Korvalen3d")
    text = str(s.description(box))
    check(said in text, "the message says: %s" % text)
    s.key("Return")
    s.wait_closed(box)


def long_name_in_file_dialog(s):
    name = "n" * 255
    s.menu("File", "Save As...")
    dialog = file_dialog_with_keys(s)
    s.key("ctrl+a")
    s.type(name)
    since = s.mark()
    s.key("Return")
    message_saying(s, "File name too long")
    s.wait_window_active(dialog, since)
    field = wait_until("the name field described", lambda: s.control(dialog, "fileNameEdit", since))
    check(field["text"] == name, "the file dialog holds %r after the refusal" % field["text"][:40])
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()
    left = [n for n in os.listdir(s.work) if n.startswith("nnnn")]
    check(left == [], "the refused name left %s" % left)


def other_format_in_mesh_export(s):
    out = os.path.join(s.work, "meshes")
    os.makedirs(out)
    since = s.mark()
    s.menu("File", "Export", "Export Mesh...")
    dialog, _ = s.wait_dialog("Mesh Exporter")
    s.type_into(dialog, "Name", "hill.png", since)
    s.type_into(dialog, "Directory", out, since)
    pressed = s.mark()
    s.click_control(dialog, "OKBtn", since)
    message_saying(s, "files only")
    s.wait_window_active(dialog, pressed)
    field = wait_until("the name field described", lambda: s.control(dialog, "Name", pressed))
    check(field["text"] == "hill.png", "the Mesh Exporter holds %r after the refusal" % field["text"])
    check(os.listdir(out) == [], "the refused export wrote %s" % os.listdir(out))
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()


def main(s):
    s.start()
    long_name_in_file_dialog(s)
    other_format_in_mesh_export(s)
    s.close_program(answer="n")


journey.run(main)
