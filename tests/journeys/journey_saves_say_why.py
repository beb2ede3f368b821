# A save either writes its file or says why not: Seamless Bitmap's Export to out.png (a kind of
# picture no writer makes) shows a message naming the file and writes nothing; Export to out.bmp
# writes a BMP and says nothing. A long export says when it is done: Texture Settings' Alpha Map...
# ends with "Export completed.", its weight maps written as 32-bit Targa files.
import os
import struct

import journey
from journey import check, wait_until


def texts(s, window):
    r = s.description(window)
    return [c["text"] for c in r["controls"] if c["text"]] if r else []


def export(s, window, since, path):
    s.click_control(window, "ExportButton", since)
    s.file_dialog(path, "Export Seamless Bitmap")


def back_to(s, window):
    wait_until("the Seamless Bitmap window active again",
               lambda: s.xdotool("getactivewindow", check_rc=False).strip() == window)


def main(s):
    s.start()
    s.menu("Texture", "Make Seamless Bitmap")
    since = s.mark()
    s.file_dialog(journey.small_picture(s), "Make Seamless Bitmap")
    window, _ = s.wait_dialog("Seamless Bitmap")

    png = os.path.join(s.work, "out.png")
    export(s, window, since, png)
    message, title = s.wait_dialog("(?!Seamless Bitmap$).*")
    said = wait_until("the message's description", lambda: [t for t in texts(s, message) if "out.png" in t])
    print("Export to out.png: \"%s\" says %s" % (title, said))
    s.key("Return")
    s.wait_closed(message)
    check(not os.path.exists(png), "out.png was written")
    back_to(s, window)

    bmp = os.path.join(s.work, "out.bmp")
    export(s, window, since, bmp)
    back_to(s, window)
    wait_until("out.bmp written", lambda: os.path.exists(bmp) and os.path.getsize(bmp) > 54)
    with open(bmp, "rb") as f:
        head = f.read(26)
    width, height = struct.unpack("<ii", head[18:26])
    check(head[:2] == b"BM" and width > 0 and height > 0, "out.bmp is no bitmap: %r" % head)
    print("Export to out.bmp wrote a %dx%d bitmap" % (width, height))
    s.key("Escape")
    s.wait_closed(window)
    s.wait_main_active()
    alpha_map_done(s)
    s.close_program(answer="n")


def alpha_map_done(s):
    s.new_project(64)
    s.key("F12")  # the texture, whose size the weight maps take
    s.wait_idle()
    since = s.mark()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    journey.click_tab(s, window, "Overall Texture")
    s.click_control(window, "AlphaMapButton", since)
    dialog, _ = s.wait_dialog("Alpha Light Map Exporter")
    s.click_control(dialog, "Button1", since)  # "...": the folder the maps go to
    # The folder dialog opens in the program's current folder, the work folder: Choose takes it.
    folders, _ = s.wait_dialog("Find Directory")
    s.click_control(folders, "Choose", since, ("QPushButton",))
    s.wait_closed(folders)
    wait_until("the exporter active again",
               lambda: s.xdotool("getactivewindow", check_rc=False).strip() == dialog)
    s.click_control(dialog, "OkButton", since)  # "..." holds the focus: Return would press it
    s.wait_closed(dialog)
    message, title = s.wait_dialog("(?!.*Texture Settings$).*")
    said = wait_until("the message's description", lambda: [t for t in texts(s, message) if "Export" in t])
    print("Alpha Map...: \"%s\" says %s" % (title, said))
    check(said == ["Export completed."], "the alpha map export ended saying %s" % said)
    s.key("Return")
    s.wait_closed(message)
    weight = os.path.join(s.work, "texLayer_Weight_1.tga")
    check(os.path.exists(weight), "no weight map was written: %s" % sorted(os.listdir(s.work)))
    with open(weight, "rb") as f:
        head = f.read(18)
    width, height, bits = struct.unpack("<HHB", head[12:17])
    print("texLayer_Weight_1.tga: %dx%d, %d bits" % (width, height, bits))
    check(head[2] == 2 and bits == 32 and width > 0 and height > 0, "the weight map is no 32-bit Targa: %r" % head)
    s.key("Escape")
    s.wait_closed(window)
    s.wait_main_active()


journey.run(main)
