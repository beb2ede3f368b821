# New File's details tell the pixel width of the size it shows: after a 1024 x 1024 map was made
# with typed sizes (kept for the next time), File New on the 256 x 256 map saved before (opened
# again) shows "Predefined 256x256" with 1024 in the typed fields, and its details read
# "Pixel width : 15.625 metres" (4000 metres over 256 cells), not the typed size's 3.90625.
import journey
from journey import check


def main(s):
    s.start()
    small = s.save_as("small")
    s.new_project(1024)
    s.menu("File", "Open...")
    s.file_dialog(small)
    s.wait_active("small.* - " + journey.MAIN_TITLE)
    s.wait_idle()

    since = s.mark()
    s.key("ctrl+n")
    dialog, _ = s.wait_dialog("New File")
    s.wait_control(dialog, "HeightDetails", since)
    record = journey.window_records(s, dialog)[-1]
    details = journey.control_text(record, "HeightDetails") or ""
    print("its details read: %r" % details)
    lines = details.splitlines()
    check(len(lines) == 4, "New File's details are %r" % details)
    check(lines[0] == "Region covered : 4000 metres", "New File's first line reads %r" % lines[0])
    check(lines[1] == "Pixel width : 15.625 metres",
          "on the 256 x 256 map with 1024 x 1024 typed last time, New File's second line reads %r" % lines[1])
    s.key("Escape")
    s.wait_closed(dialog)
    s.close_program(answer="n")


journey.run(main)
