# The shipped plug-ins' exporters through their menus into new file names, and their importers
# from those files: every file exists under the typed name with its extension once, and a reader
# independent of the program reads it: GDAL (Terragen), ImageMagick (terrain bitmap, normal map),
# assimp (HMP5 tile), Python's struct (object list, DarkBasic matrix) and the file size (raw
# samples). A plug-in
# dialog (Raise / Lower) first gives the map its heights.
import os
import subprocess
import sys

import journey
from journey import check

READ_MES = os.path.join(journey.HERE, "..", "plugins-formats", "read_mes.py")  # the tests' .mes reader
READ_DBM = os.path.join(journey.HERE, "..", "plugins", "read_dbm.py")  # and of DarkBasic matrices


def made(s, name, timeout=journey.DEADLINE):
    path = os.path.join(s.work, name)
    journey.wait_until(name, lambda: os.path.exists(path) and os.path.getsize(path) > 0, timeout)
    return path


def tool(*args):
    r = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(r.returncode == 0, "%s failed: %s" % (" ".join(args), r.stdout.decode(errors="replace")))
    return r.stdout.decode(errors="replace")


def no_message(s):
    """After a plug-in ran, the main window is active again: no error box stands in front of it."""
    s.wait_main_active()


def main(s):
    s.start()
    # Heights that differ, through a plug-in tool's own dialog: Raise / Lower by 50 metres.
    s.menu("Plugins", "Raise / Lower Heightmap...")
    dialog, _ = s.wait_dialog("Raise/Lower")
    s.key("ctrl+a")
    s.type("50")
    s.key("Return")
    s.wait_closed(dialog)
    no_message(s)

    # Export Terragen asks for a new file: the typed "land" becomes land.ter, which GDAL reads.
    s.menu("File", "Export", "Export Terragen .ter file...")
    s.file_dialog(os.path.join(s.work, "land"))
    ter = made(s, "land.ter")
    info = tool("gdalinfo", ter)
    check("Driver: Terragen" in info and "Size is 256, 256" in info, "GDAL reads land.ter as: %s" % info)
    no_message(s)

    # Export Objects: world.mes, read by the tests' struct reader.
    s.menu("File", "Export", "Export Objects")
    s.file_dialog(os.path.join(s.work, "world"))
    mes = made(s, "world.mes")
    listing = tool(sys.executable, READ_MES, mes).split("\n")
    check(listing[:2] == ["objects 0", "inserts 0"], "world.mes reads as %s" % listing)
    no_message(s)

    # Export Terrain as Bitmap: its own dialog takes the name; ImageMagick reads the picture.
    s.menu("File", "Export", "Export Terrain as Bitmap...")
    dialog, _ = s.wait_dialog("Terrain to Bitmap Exporter")
    s.key("ctrl+a")
    s.type(os.path.join(s.work, "heights.bmp"))
    s.key("Return")
    s.wait_closed(dialog)
    bmp = made(s, "heights.bmp")
    shape = tool("identify", "-format", "%m %w %h", bmp).strip()
    check(shape in ("BMP 256 256", "BMP3 256 256"), "ImageMagick reads heights.bmp as %s" % shape)
    no_message(s)

    # Export Normal Map: its own dialog takes the name; ImageMagick reads the picture.
    s.menu("File", "Export", "Export Normal Map")
    dialog, _ = s.wait_dialog("Normal Map Export")
    s.key("ctrl+a")
    s.type(os.path.join(s.work, "normals.bmp"))
    s.key("Return")
    s.wait_closed(dialog)
    normals = made(s, "normals.bmp")
    shape = tool("identify", "-format", "%m %w %h", normals).strip()
    check(shape.split(" ")[0] in ("BMP", "BMP3"), "ImageMagick reads normals.bmp as %s" % shape)
    no_message(s)

    # Raw Exporter: a name, and the folder chosen through the folder dialog behind "...".
    s.menu("File", "Export", "Raw Exporter")
    dialog, _ = s.wait_dialog("Raw Exporter")
    s.key("ctrl+a")
    s.type("heights")  # the exporter adds ".raw"
    s.key("Tab", "Tab", "space")
    s.file_dialog(s.work)
    s.wait_active("Raw Exporter")
    # The window widens to show the folder chosen, and OK moves with it: click_control reads OK's
    # place once the program has handled the answer and the window stands still.
    s.click_control(dialog, "OKBtn")
    s.wait_closed(dialog)
    raw = made(s, "heights.raw")
    check(os.path.getsize(raw) == 256 * 256, "heights.raw holds %d bytes, not one a sample" % os.path.getsize(raw))
    no_message(s)

    # HMP5 Exporter: folder and prefix typed; a tile above GameStudio's 32000 vertices is confirmed.
    # assimp reads the tile.
    s.menu("File", "Export", "HMP5 Exporter")
    dialog, _ = s.wait_dialog("Hmp5 Exporter")
    s.key("ctrl+a")
    s.type(s.work)
    s.key("Tab", "Tab", "ctrl+a")
    s.type("hills")
    s.key("Return")
    question, _ = s.wait_dialog("Korvalen3d|Confirm|.*Hmp5.*|Question", other_than=dialog)
    s.key("Return")
    s.wait_closed(dialog)
    done, _ = s.wait_dialog("Korvalen3d")  # "Export Complete"
    s.key("Return")
    s.wait_closed(done)
    made(s, "hills.txt")
    tiles = journey.wait_until("an .hmp tile", lambda: [f for f in os.listdir(s.work) if f.endswith(".hmp")])
    check(tiles == ["hills_0_0.hmp"] or tiles == ["hills_1_1.hmp"], "the HMP5 export made %s" % tiles)
    info = tool("assimp", "info", os.path.join(s.work, tiles[0]))
    check("Meshes:" in info and "Vertices:" in info, "assimp reads %s as: %s" % (tiles[0], info))
    no_message(s)

    # Save As DarkBasic Matrix: folder and prefix typed; Python's struct reads the list and a tile.
    s.menu("File", "Export", "Save As DarkBasic Matrix...")
    dialog, _ = s.wait_dialog("Export as Dark Basic Matrix")
    s.key("ctrl+a")
    s.type(s.work)
    s.key("Tab", "Tab", "ctrl+a")
    s.type("matrix")
    s.key("Return")
    s.wait_closed(dialog)
    done, _ = s.wait_dialog("Korvalen3d")  # "Export Complete"
    s.key("Return")
    s.wait_closed(done)
    matrix = made(s, "matrix.gdb")
    listing = tool(sys.executable, READ_DBM, matrix)
    dbm = sorted(f for f in os.listdir(s.work) if f.endswith(".dbm"))
    check(dbm and all(name in listing for name in dbm), "matrix.gdb lists %s as: %s" % (dbm, listing))
    tile = tool(sys.executable, READ_DBM, os.path.join(s.work, dbm[0]))
    words = tile.split()
    check(words[:1] == ["tile"] and all(v.isdigit() for v in words[1:3]), "%s reads as: %s" % (dbm[0], tile[:200]))
    no_message(s)

    # The importers take those files back.
    s.menu("File", "Import", "Import Terragen .ter file...")
    s.file_dialog(ter)
    no_message(s)
    s.menu("File", "Import", "Import Terrain from Bitmap...")
    s.file_dialog(bmp)
    no_message(s)
    made_files = set(os.listdir(s.work))
    for name in ["heights.bmp", "heights.raw", "land.ter", "normals.bmp", "world.mes", "hills.txt", "matrix.gdb"] + tiles:
        check(name in made_files, "the exports made no %s: %s" % (name, sorted(made_files)))
    s.close_program(answer="n")


journey.run(main)
