# Texture Settings, Lighting on, the overall Generate: once the build is over the Texture Preview
# page shows the whole light map it was drawn into, pixel for pixel the picture its Save writes
# (read back as a plain BMP), not the rows the last progress repaint caught.
import os
import struct

import journey
from journey import check


def read_bmp(path):
    """(width, height, rows of (r, g, b)) of an uncompressed 24-bit BMP, top row first."""
    data = open(path, "rb").read()
    check(data[:2] == b"BM", "%s is not a BMP" % path)
    (offset,) = struct.unpack_from("<I", data, 10)
    width, height, _, bpp, compression = struct.unpack_from("<iiHHI", data, 18)
    check(bpp == 24 and compression == 0, "%s holds %d bits a pixel, compression %d" % (path, bpp, compression))
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        at = offset + stride * (abs(height) - 1 - y if height > 0 else y)
        rows.append([(data[at + 3 * x + 2], data[at + 3 * x + 1], data[at + 3 * x]) for x in range(width)])
    return width, abs(height), rows


def main(s):
    s.start()
    s.key("ctrl+e")
    settings, _ = s.wait_dialog(".* Texture Settings")
    journey.click_tab(s, settings, "Lighting")
    journey.click_control(s, settings, "LightingCheck")
    since = s.mark()
    journey.click_control(s, settings, "GenerateButton")
    # The generation shows the Texture Preview page as it starts, and runs on the window's own
    # thread: it is over once its Stop button is off and Generate on again.
    s.wait_control(settings, "LayerImage", since)
    s.wait_enabled(settings, {"GenerateButton": True, "OverallStopButton": False}, since, timeout=180)
    x, y, w, h = journey.control_rect(s, settings, "LayerImage")
    shown = s.wait_still((x, y, w, h))

    journey.click_control(s, settings, "LayerSaveButton")
    path = os.path.join(s.work, "light.bmp")
    s.file_dialog(path)
    journey.wait_until(path, lambda: os.path.exists(path) and os.path.getsize(path) > 54)
    s.settle()  # the save, made as the file dialog closed, has ended
    pw, ph, picture = read_bmp(path)

    # The page stretches the picture by nearest pixel over the whole control.
    wrong = [(px, py) for py in range(h) for px in range(w)
             if shown.pixel(x + px, y + py) != picture[py * ph // h][px * pw // w]]
    rows = sorted({py for _, py in wrong})
    check(not wrong, "%d of the %d pixels of the Texture Preview page differ from the saved %dx%d picture, "
          "on the control's rows %d to %d" % (len(wrong), w * h, pw, ph, rows[0] if rows else 0,
                                              rows[-1] if rows else 0))
    s.activate(settings)
    journey.click_control(s, settings, "CancelButton")
    s.wait_closed(settings)
    s.wait_main_active()
    s.close_program(answer="n")


journey.run(main)
