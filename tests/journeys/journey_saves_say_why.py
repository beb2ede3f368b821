# A save either writes its file or says why not: Seamless Bitmap's Export to out.png (a kind of
# picture no writer makes) shows a message naming the file and writes nothing; Export to out.bmp
# writes a BMP and says nothing.
import os
import struct

import journey
from journey import check, wait_until


def picture(s):
    """A small 24-bit BMP to make seamless."""
    path = os.path.join(s.work, "picture.bmp")
    side = 16
    pixels = b"".join(bytes((x * 16 % 256, y * 16 % 256, 128)) for y in range(side) for x in range(side))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)
    return path


def texts(s, window):
    r = s.description(window)
    return [c["text"] for c in r["controls"] if c["text"]] if r else []


def export(s, window, since, path):
    s.click_control(window, "ExportButton", since)
    s.file_dialog(path, "Export Seamless Bitmap")


def back_to(s, window):
    wait_until("the Seamless Bitmap window active again",
               lambda: s.xdotool("getactivewindow", check_rc=False).strip() == window, 20)


def main(s):
    s.start()
    s.menu("Texture", "Make Seamless Bitmap")
    since = s.mark()
    s.file_dialog(picture(s), "Make Seamless Bitmap")
    window, _ = s.wait_dialog("Seamless Bitmap")

    png = os.path.join(s.work, "out.png")
    export(s, window, since, png)
    message, title = s.wait_dialog("(?!Seamless Bitmap$).*")
    said = wait_until("the message's description", lambda: [t for t in texts(s, message) if "out.png" in t], 10)
    print("Export to out.png: \"%s\" says %s" % (title, said))
    s.key("Return")
    s.wait_closed(message)
    check(not os.path.exists(png), "out.png was written")
    back_to(s, window)

    bmp = os.path.join(s.work, "out.bmp")
    export(s, window, since, bmp)
    back_to(s, window)
    wait_until("out.bmp written", lambda: os.path.exists(bmp) and os.path.getsize(bmp) > 54, 10)
    with open(bmp, "rb") as f:
        head = f.read(26)
    width, height = struct.unpack("<ii", head[18:26])
    check(head[:2] == b"BM" and width > 0 and height > 0, "out.bmp is no bitmap: %r" % head)
    print("Export to out.bmp wrote a %dx%d bitmap" % (width, height))
    s.key("Escape")
    s.wait_closed(window)
    s.close_program(answer="n")


journey.run(main)
