# Import GIS File... with damaged files in the shipped program: the 50 bytes named r.nc that once
# took the program down (GDAL's NDF driver, probing it, read a list entry it never set) and a
# GeoTIFF cut short that claims 16000 x 16000 samples are each refused with an error message, waited
# for by its text (a progress window may show and go first), the program alive and its map as it
# was; so is a netCDF file of two variables, its message naming both, its details (selected and
# copied as a person copies them) the gdal_translate command that saves each, which runs as pasted
# into a shell and saves the first variable as a GeoTIFF of its own; and one of 600 variables,
# whose message fits the screen with its OK in sight, before and after Show Details opens the list
# of every variable; a long import cancelled from its progress window leaves the map as it was; a whole GeoTIFF
# of 300 x 129 samples then imports (its heights read in the import's own reader process and handed
# back), which the saved project shows, and so does a Float32 GeoTIFF whose cells without a number
# or infinite become cells without data, the others keeping their heights. Once saved, a refused
# import leaves nothing to save: the program closes without a question.
import os
import subprocess
import sys
import zlib

import journey
from journey import check, wait_until

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402

NDF = bytes.fromhex("4e44465f5245564953494f4e3d3200000000000000000010000000036c61ffffff000aff000010000000036c61ffffffff00")


def cut_short_tiff():
    """128 kB: a header of 16000 x 16000 Int16 in one-row strips, every strip past the file's end."""
    import struct
    side, entries = 16000, 10
    arrays = 8 + 2 + entries * 12 + 4
    counts = arrays + 4 * side
    end = counts + 4 * side
    tags = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 1, 16), (259, 3, 1, 1), (262, 3, 1, 1),
            (273, 4, side, arrays), (277, 3, 1, 1), (278, 4, 1, 1), (279, 4, side, counts), (339, 3, 1, 2)]
    data = b"II" + struct.pack("<HI", 42, 8) + struct.pack("<H", entries)
    for tag, kind, count, value in tags:
        data += struct.pack("<HHII", tag, kind, count, value)
    data += struct.pack("<I", 0)
    data += b"".join(struct.pack("<I", end + 1024 + i * 2 * side) for i in range(side))
    data += struct.pack("<I", 2 * side) * side
    return data


def long_tiff():
    """About 530 kB: 16000 x 16000 Int16 of one height in DEFLATE strips of 16 rows, each strip its
    own copy of the same bytes; a gigabyte of heights to read."""
    import struct
    side, rows, entries = 16000, 16, 10
    strip = zlib.compress(b"\x07\x00" * side * rows, 9)
    strips = side // rows
    offsets = 8 + 2 + entries * 12 + 4
    counts = offsets + 4 * strips
    first = counts + 4 * strips
    tags = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 1, 16), (259, 3, 1, 8), (262, 3, 1, 1),
            (273, 4, strips, offsets), (277, 3, 1, 1), (278, 4, 1, rows), (279, 4, strips, counts), (339, 3, 1, 2)]
    data = b"II" + struct.pack("<HI", 42, 8) + struct.pack("<H", entries)
    for tag, kind, count, value in tags:
        data += struct.pack("<HHII", tag, kind, count, value)
    data += struct.pack("<I", 0)
    data += b"".join(struct.pack("<I", first + i * len(strip)) for i in range(strips))
    data += struct.pack("<I", len(strip)) * strips
    return data + strip * strips


def float_tiff_with_holes():
    """A 300 x 129 Float32 GeoTIFF of heights 100.25 but for three cells in its sixth row: one not a
    number, one of +infinity and one of -infinity."""
    import math
    import struct
    width, height, entries = 300, 129, 9
    values = [100.25] * (width * height)
    values[5 * width + 5: 5 * width + 8] = [math.nan, math.inf, -math.inf]
    pixels = struct.pack("<%df" % len(values), *values)
    first = 8 + 2 + entries * 12 + 4
    tags = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 32), (259, 3, 1, 1), (262, 3, 1, 1),
            (273, 4, 1, first), (277, 3, 1, 1), (279, 4, 1, len(pixels)), (339, 3, 1, 3)]
    data = b"II" + struct.pack("<HI", 42, 8) + struct.pack("<H", entries)
    for tag, kind, count, value in tags:
        data += struct.pack("<HHII", tag, kind, count, value)
    return data + struct.pack("<I", 0) + pixels


def import_gis(s, path):
    """File > Import > Import GIS File..., the file's name typed into the dialog, then Ok."""
    since = s.mark()
    s.menu("File", "Import", "Import GIS File...")
    dialog, _ = s.wait_dialog("Select GIS File")
    s.type_into(dialog, "FilenameEdit", path, since)
    # The dialog widens with the name as the program takes the keys, and Ok moves with it: clicked
    # where the program describes it once it has handled them all (click_found).
    s.click_control(dialog, "OkBtn", since)
    s.wait_closed(dialog)


def wait_message(s, since, text):
    """Waits for the message box that says text, in a description written after the mark since (a
    progress window may come and go before it), until it is the active window; returns its id and
    title."""
    def said():
        for r in reversed(s.descriptions()[since:]):
            if r["window"] != str(s.main_window) and any(text in (c["text"] or "") for c in r["controls"]):
                return r["window"]
        return None
    window = wait_until("a message saying \"%s\"" % text, said)
    # Active as the program too has it: the Return that answers it reaches it.
    s.wait_window_active(window, since)
    return window, s.active_name()


def heightmap_line(path):
    data = open(path, "rb").read()
    lines = project_check.read_body(zlib.decompressobj().decompress(data[57:]))
    return next(line for line in lines if line.startswith("heightmap "))


def two_variables(folder):
    """A netCDF file GDAL writes of two 20 x 10 bands, which it keeps as two variables."""
    path = os.path.join(folder, "made-two.nc")
    subprocess.run(["gdal_create", "-q", "-of", "netCDF", "-outsize", "20", "10", "-bands", "2", "-ot", "Int16",
                    "-burn", "5", path], check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


def many_variables(folder, count):
    """A netCDF file GDAL writes of count 3 x 2 bands, which it keeps as count variables."""
    path = os.path.join(folder, "made-many.nc")
    subprocess.run(["gdal_create", "-q", "-of", "netCDF", "-outsize", "3", "2", "-bands", str(count), "-ot", "Int16",
                    "-burn", "5", path], check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


def clipboard(s):
    """The text on the display's clipboard, as a program run there pastes it ("" while none)."""
    read = subprocess.run([sys.executable, "-c", "import tkinter\nr = tkinter.Tk()\nr.withdraw()\n"
                           "try:\n    print(r.clipboard_get(), end='')\nexcept tkinter.TclError:\n    pass\n"],
                          env=s.env(), capture_output=True, timeout=60)
    return read.stdout.decode("utf-8", "replace")


def copy_details(s, message, since):
    """Opens a message's details, selects their whole text as a person does (a click into it,
    Ctrl+A) and copies it (Ctrl+C); returns the clipboard's text."""
    shown = s.mark()
    s.click_control(message, "Show Details...", since)

    def details_point():
        r = s.description(message, shown, steady=False)
        for c in (r or {}).get("controls", []):
            if c["class"].endswith("TextEdit") and c["shown"] and min(c["shown"][2:]) > 0:
                x, y, w, h = c["shown"]
                cx, cy, _, _ = s.geometry(message)
                return cx + x + w // 2, cy + y + h // 2
        return None
    s.click_found(message, "the details of the message %s" % message, details_point)
    s.key("ctrl+a", "ctrl+c")
    def copied():
        text = clipboard(s)
        return text if "gdal_translate" in text else None
    return wait_until("the details on the clipboard", copied)


def check_on_screen(s, window, since, what):
    """Checks that a window's frame, and the OK button in it, lie within the screen, as the program
    has settled on them."""
    ok = s.control_rect(window, "OK", since)
    x, y, w, h, _ = s.frame(window)
    print("%s: frame %d,%d %dx%d on the %dx%d screen" % (what, x, y, w, h, journey.SCREEN_W, journey.SCREEN_H))
    check(x >= 0 and y >= 0 and x + w <= journey.SCREEN_W and y + h <= journey.SCREEN_H,
          "%s: the frame %d,%d %dx%d leaves the %dx%d screen" % (what, x, y, w, h, journey.SCREEN_W, journey.SCREEN_H))
    cx, cy, _, _ = s.geometry(window)
    bx, by, bw, bh = ok
    check(cx + bx >= 0 and cy + by >= 0 and cx + bx + bw <= journey.SCREEN_W and cy + by + bh <= journey.SCREEN_H,
          "%s: OK at %d,%d %dx%d is not all on the screen" % (what, cx + bx, cy + by, bw, bh))


def main(s):
    s.start()
    before = heightmap_line(s.save_as("before"))
    for name, data, said in (("r.nc", NDF, "The file could not be read: %s"),
                             ("cut-short.tif", cut_short_tiff(), "The file could not be read: %s"),
                             ("two.nc", two_variables(s.work),
                              "%s holds 2 rasters, and the import reads a file of one: "
                              "[10x20] Band1 (16-bit integer); [10x20] Band2 (16-bit integer). To import one")):
        path = os.path.join(s.work, name)
        with open(path, "wb") as f:
            f.write(data)
        since = s.mark()
        import_gis(s, path)
        message, title = wait_message(s, since, said.replace("%s", path))
        check(s.proc.poll() is None, "the program ended on %s" % name)
        if name == "two.nc":
            # The command the details give for the first variable, copied and run as it stands,
            # saves it as a GeoTIFF of its own.
            copied = copy_details(s, message, since)
            line = next((l for l in copied.splitlines() if l.startswith("[10x20] Band1 (16-bit integer): ")), None)
            check(line is not None, "no line for Band1 in the copied details: %r" % copied)
            command = line[line.index("gdal_translate "):]
            ran = subprocess.run(["sh", "-c", command], cwd=s.work, capture_output=True, timeout=120)
            saved = os.path.join(s.work, "Band1.tif")
            check(ran.returncode == 0 and os.path.exists(saved),
                  "the copied command %r failed: %s" % (command, ran.stderr.decode("utf-8", "replace")))
            info = subprocess.run(["gdalinfo", saved], capture_output=True, timeout=60).stdout.decode()
            check("Size is 20, 10" in info, "the saved variable reads: %s" % info)
            print("the copied command ran: %s" % command)
            s.click_control(message, "OK", since)
        else:
            s.key("Return")
        s.wait_closed(message)
        s.wait_main_active()
        print("%s refused in a message titled \"%s\"" % (name, title))

    # Six hundred variables: the message says how many and how to save one, and keeps the list of
    # them all under Show Details, where it scrolls; the box and its OK stay on the screen.
    many = os.path.join(s.work, "many.nc")
    with open(many, "wb") as f:
        f.write(many_variables(s.work, 600))
    since = s.mark()
    import_gis(s, many)
    message, _ = wait_message(s, since, "%s holds 600 rasters, and the import reads a file of one: "
                              "[2x3] Band1 (16-bit integer); [2x3] Band2 (16-bit integer); [2x3] Band3 (16-bit "
                              "integer) and 597 more, each listed under Show Details. To import one" % many)
    check_on_screen(s, message, since, "600 rasters")
    shown = s.mark()
    s.click_control(message, "Show Details...", since)

    def listed():
        r = s.description(message, shown, steady=False)
        return r and any("Band600 (16-bit integer)" in (c["text"] or "") for c in r["controls"])
    wait_until("the list of the 600 rasters under Show Details", listed)
    check_on_screen(s, message, shown, "600 rasters, details shown")
    s.click_control(message, "OK", shown)
    s.wait_closed(message)
    s.wait_main_active()
    check(heightmap_line(s.save_as("after-damaged")) == before, "the map changed on the damaged files")

    # A long read is cancelled from its progress window: the reader ends and the map stays.
    long = os.path.join(s.work, "long.tif")
    with open(long, "wb") as f:
        f.write(long_tiff())
    since = s.mark()
    import_gis(s, long)
    progress = s.wait_for_window("Progress")
    s.click_control(progress, "CancelButton", since)
    s.wait_closed(progress)
    s.wait_main_active()
    check(heightmap_line(s.save_as("after-cancel")) == before, "the map changed on a cancelled import")
    print("the import of a 16000 x 16000 GeoTIFF was cancelled from its progress window")

    whole = os.path.join(s.work, "whole.tif")
    subprocess.run(["gdal_create", "-q", "-outsize", "300", "129", "-ot", "Int16", "-burn", "100", whole],
                   check=True, timeout=60)
    import_gis(s, whole)
    s.wait_main_active()
    after = heightmap_line(s.save_as("imported"))
    check(after.startswith("heightmap 300x129 ") and after.endswith(" max 100"),
          "after the whole GeoTIFF the project reads: %s" % after)

    # Cells without a number or infinite are cells without data: the others keep their heights,
    # without a word.
    holes = os.path.join(s.work, "holes.tif")
    with open(holes, "wb") as f:
        f.write(float_tiff_with_holes())
    import_gis(s, holes)
    s.wait_main_active()
    after = heightmap_line(s.save_as("holes"))
    check(after == "heightmap 300x129 min 0 max 100", "after the GeoTIFF with holes the project reads: %s" % after)

    # Saved just now: a refused import changes nothing, so closing asks no question.
    since = s.mark()
    import_gis(s, os.path.join(s.work, "r.nc"))
    message, _ = wait_message(s, since, "The file could not be read: %s" % os.path.join(s.work, "r.nc"))
    s.key("Return")
    s.wait_closed(message)
    s.wait_main_active()
    s.close_program()


journey.run(main)
