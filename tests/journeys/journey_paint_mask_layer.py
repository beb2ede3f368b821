# Hand paint on a layer that has no texture yet is made as on a layer with one: on a new flat
# 129 x 129 map, Water off, North, Tools > Paint, F12 (the main layer's texture built from its
# preset: coloured ground) and a stroke across the 3D view on the main layer; Add Mask Layer in the
# project tree (a flat mask, made current, no texture of its own: shown white) and the same stroke
# again. Saved and read by the tests' project reader: the mask layer's hand-paint bitmap has the size
# of the main layer's, and the same pixels are painted in the same colours with the same cover,
# whatever ground each was painted on.
import os
import sys

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of project records)
from journey_paint_layer_shows import create_texture, start_painting, stroke  # noqa: E402

journey.MENUS["tree/Height maps"] = ["Add Mask Layer", "Edit Texture Settings...", "Create texture"]


def main(s):
    view = start_painting(s)
    x, y, w, h = view
    create_texture(s, view)
    start, end = (x + w // 4, y + 5 * h // 6), (x + 3 * w // 4, y + 5 * h // 6)
    stroke(s, view, start, end)
    # Project, Height maps.
    s.tree_menu("Height maps", "tree/Height maps", "Add Mask Layer")
    s.wait_idle()
    stroke(s, view, start, end)

    paints = project_check.layer_paints(s.save_as("painted"))
    check(set(paints) == {"Main Heightmap", "Mask"}, "the saved layers with hand paint are %s" % sorted(paints))
    mw, mh, main_pixels = paints["Main Heightmap"]
    kw, kh, mask_pixels = paints["Mask"]
    check((kw, kh) == (mw, mh), "the mask layer's hand paint is %d x %d, the main layer's %d x %d" % (kw, kh, mw, mh))

    def painted(pixels):
        return {i // 4 for i in range(3, len(pixels), 4) if pixels[i] != 0}
    on_main, on_mask = painted(main_pixels), painted(mask_pixels)
    both = on_main & on_mask
    overlap = len(both) / max(len(on_main | on_mask), 1)
    colour = sum(abs(main_pixels[4 * p + c] - mask_pixels[4 * p + c]) for p in both for c in range(4)) / max(
        4 * len(both), 1)
    print("%d pixels painted on the main layer, %d on the mask; %.0f%% in common, their colours %.1f apart" %
          (len(on_main), len(on_mask), 100 * overlap, colour))
    check(len(on_main) > 100, "the stroke painted only %d pixels on the main layer" % len(on_main))
    check(overlap > 0.9, "the strokes cover other pixels: %.0f%% in common" % (100 * overlap))
    check(colour < 8, "the strokes' pixels differ in colour by %.1f on average" % colour)
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
