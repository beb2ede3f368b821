# Clear gives back the texture as the build made it, whatever the heights became since.
# On a new flat 129 x 129 map, F12 builds the main layer's texture from the preset it was given and
# File > Export > Export Texture... writes it ("built.bmp"). Tools > Paint, a Solid Colour stroke on
# the main layer; Tools > Auto Terrain raises hills over the whole map (heights a build would light
# and colour otherwise); File > Save As and File > Open of the saved project; the texture exported
# shows the stroke. The tree's View Paint... on the main layer, Clear, Ok: the texture exported is
# the first export, byte for byte (read back here, not by the program); Edit > Undo gives the
# painted texture back, byte for byte.
import os

import journey
from journey import check
from journey_paint_layer_shows import clear_paint, create_texture, export_texture, start_painting, stroke


def exported(s, name):
    """Export Texture to name.bmp: the file's bytes, the pixels read back as rows."""
    rows = export_texture(s, name)
    with open(os.path.join(s.work, name + ".bmp"), "rb") as f:
        return f.read(), rows


def main(s):
    view = start_painting(s)
    x, y, w, h = view
    s.click_control(s.main_window, "UseSolidColour")
    create_texture(s, view)
    built, built_rows = exported(s, "built")

    stroke(s, view, (x + w // 4, y + 5 * h // 6), (x + 3 * w // 4, y + 5 * h // 6))
    journey.auto_terrain(s)
    path = s.save_as("edited")
    s.key("ctrl+o")
    s.file_dialog(path)
    s.wait_active("edited.* - " + journey.MAIN_TITLE)
    s.wait_idle()

    painted, painted_rows = exported(s, "painted")
    shown = sum(1 for row_a, row_b in zip(painted_rows, built_rows) for a, b in zip(row_a, row_b) if a != b)
    print("the stroke changes %d pixels of the exported texture" % shown)
    check(shown > 50, "the reopened texture shows the stroke in only %d pixels" % shown)

    clear_paint(s, "Main Heightmap")
    cleared, cleared_rows = exported(s, "cleared")
    off = sum(1 for row_a, row_b in zip(cleared_rows, built_rows) for a, b in zip(row_a, row_b) if a != b)
    print("after Clear the texture differs from the one built before the stroke in %d pixels" % off)
    check(cleared == built, "after Clear the exported texture is not the one built before the stroke "
          "(%d of its pixels differ)" % off)
    s.menu("Edit", "Undo")
    s.wait_idle()
    undone, _ = exported(s, "undone")
    check(undone == painted, "Undo of the Clear did not give the painted texture back")

    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
