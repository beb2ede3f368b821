# Hand paint shows as painted, on a layer with or without a texture of its own.
# On a new flat 129 x 129 map (its white texture), Water off, North, Tools > Paint with Solid Colour
# (the bar's check box). Add Mask Layer (made current, no texture of its own) and a stroke on it;
# the 3D view is compared with the same project with its paint cleared (View Paint... in the tree,
# Clear, Ok, then Edit > Undo) just after the stroke, after making the main layer current and the
# mask again, and after Save As and reopening.
# Then Make Current on the main layer, not built yet, and a stroke on its white; View Paint...,
# Clear, Ok shows the white again and Export Texture refuses, Edit > Undo gives the stroke back;
# F12 builds its texture from the preset it was given, File > Export > Export Texture...; Edit > Undo
# of the stroke and Export Texture: the built texture without the paint, and so after F12 again;
# Edit > Redo: Export Texture gives, pixel for pixel, the build with the paint (the paint lies under
# the preset's light, as the build lays it); View Paint..., Clear, Ok, F12 and Export Texture again,
# the same as the build after the Undo. Read back, the built texture has no rim: in no pixel is the
# painted texture lighter than both the paint colour and the ground the same build makes without
# paint. Last, Edit > Undo of the Clear, F12, Save As and reopen (no layer holds a built texture
# then, the file keeps the texture as the build made it under the paint): View Paint..., Clear, Ok
# and Export Texture gives, pixel for pixel, the build without the paint; Edit > Undo gives the painted texture back, pixel for pixel; and the
# same Clear through View Paint... in Texture Settings, kept by its Ok without a build.
import os
import struct

import journey
from journey import check

journey.MENUS["tree/Height maps"] = ["Add Mask Layer", "Edit Texture Settings...", "Create texture"]
journey.MENUS["tree/Layer"] = ["Make Current", "Create Mask", "Erosion...", "Merge...", "Resize...", "Copy",
                               "Delete", "Options...", "View Paint..."]

PAINT = (229, 25, 25)  # the bar's solid colour to start with: 0.9, 0.1, 0.1


def stroke(s, view, start, end):
    """A paint stroke with the tool button, the picture awaited before and after."""
    s.move(*end)
    before = s.wait_still(view)
    # Tool strokes in the 3D view take the button the camera does not (the right one by default).
    s.drag([start, end], button=3)
    s.wait_repaint(view, before)
    s.wait_idle()


def create_texture(s, view):
    """F12, and the program idle once every window it opened has closed."""
    before = s.wait_still(view)
    s.key("F12")
    s.wait_repaint(view, before)

    def others():
        return [n for n in s.window_names() if n != "Openbox" and not n.endswith(journey.MAIN_TITLE)]
    journey.wait_until("the windows F12 opened to close", lambda: not others())
    s.wait_main_active()
    s.wait_idle()


def export_texture(s, name):
    """File > Export > Export Texture... to name.bmp; its pixels as rows of (r, g, b)."""
    path = os.path.join(s.work, name + ".bmp")
    s.menu("File", "Export", "Export Texture...")
    s.file_dialog(path)
    journey.wait_until(path, lambda: os.path.exists(path) and os.path.getsize(path) > 54)
    s.wait_main_active()
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    check(bits == 24, "%s has %d bits a pixel" % (path, bits))
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        at = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        rows.append([(data[at + 3 * x + 2], data[at + 3 * x + 1], data[at + 3 * x]) for x in range(width)])
    return rows


def export_refused(s, name, when):
    """File > Export > Export Texture... refused with its message, no file dialog, nothing written."""
    before = sorted(os.listdir(s.work))
    s.menu("File", "Export", "Export Texture...")
    message, _ = s.wait_dialog()
    text = journey.wait_until("the message's text", lambda: " ".join(
        c["text"] for c in (s.description(message) or {}).get("controls", []) if c["text"]))
    print("Export Texture %s says: %s" % (when, text))
    check("There is no texture generated yet to save." in text, "Export Texture %s said: %s" % (when, text))
    s.key("Return")
    s.wait_closed(message)
    s.wait_main_active()
    check(sorted(os.listdir(s.work)) == before, "Export Texture %s wrote %s" % (when, sorted(os.listdir(s.work))))


def check_same(got, want, what, other):
    """The two textures read back are the same, pixel for pixel."""
    off = sum(1 for row_a, row_b in zip(got, want) for a, b in zip(row_a, row_b) if a != b)
    print("%s differs from %s in %d pixels" % (what, other, off))
    check(len(got) == len(want) and len(got[0]) == len(want[0]), "%s has another size than %s" % (what, other))
    check(off == 0, "%s differs from %s in %d pixels" % (what, other, off))


def layer_point(s, name):
    return journey.tree_caption_point(s, name)


def clear_paint(s, name):
    """The tree's View Paint... on the layer, Clear, Ok."""
    since = s.mark()
    s.tree_menu(name, "tree/Layer", "View Paint...")
    dialog, _ = s.wait_dialog("Hand Painted Texture View")
    s.click_control(dialog, "Clear", since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()


def make_current(s, name):
    s.tree_menu(name, "tree/Layer", "Make Current")
    s.wait_idle()


def paint_shown(s, view, ground, when):
    """The share of the ground the paint changes in the 3D view: the view as it is against the view
    of the same project with the paint cleared, the paint then given back by Edit > Undo."""
    s.move(*layer_point(s, "Mask"))  # the brush circle away from the view in both pictures
    painted = s.wait_still(view)
    clear_paint(s, "Mask")
    s.move(*layer_point(s, "Mask"))
    cleared = s.wait_repaint(view, painted)
    s.menu("Edit", "Undo")
    s.wait_idle()
    s.move(*layer_point(s, "Mask"))
    again = s.wait_repaint(view, cleared)
    shown = journey.difference(painted, cleared, ground)
    back = journey.difference(painted, again, ground)
    print("%s the paint changes %.1f%% of the ground in the 3D view; after Undo %.1f%% differs" %
          (when, 100 * shown, 100 * back))
    check(shown > 0.03, "%s the 3D view shows no paint: %.1f%% of the ground differs from the view with the "
          "paint cleared" % (when, 100 * shown))
    check(back < 0.002, "%s Undo of the clear left %.1f%% of the ground unlike before" % (when, 100 * back))


def start_painting(s):
    """A new project with the paint tool on the ground; returns the 3D view's rectangle."""
    s.start()
    s.new_project(129)
    view = journey.view3d_rect(s)
    journey.paint_on_the_ground(s)
    return view


def main(s):
    view = start_painting(s)
    x, y, w, h = view
    s.click_control(s.main_window, "UseSolidColour")
    ground = (x + w // 8, y + 3 * h // 4, 3 * w // 4, h // 5)
    start, end = (x + w // 4, y + 5 * h // 6), (x + 3 * w // 4, y + 5 * h // 6)

    # A mask layer has no texture of its own: its paint lies on the white the layer is shown on.
    s.tree_menu("Height maps", "tree/Height maps", "Add Mask Layer")
    s.wait_idle()
    stroke(s, view, start, end)
    paint_shown(s, view, ground, "just painted,")
    make_current(s, "Main Heightmap")
    make_current(s, "Mask")
    paint_shown(s, view, ground, "after making the main layer current and the mask again,")
    path = s.save_as("painted")
    s.key("ctrl+o")
    s.file_dialog(path)
    s.wait_active("painted.* - " + journey.MAIN_TITLE)
    s.wait_idle()
    paint_shown(s, view, ground, "reopened,")
    # On the main layer, not built yet: a stroke on its white. Cleared, the project is untextured
    # again (Export Texture refuses); Undo gives the stroke back. Then the texture built under it.
    make_current(s, "Main Heightmap")
    stroke(s, view, start, end)
    s.move(*layer_point(s, "Mask"))
    painted_view = s.wait_still(view)
    clear_paint(s, "Main Heightmap")
    s.move(*layer_point(s, "Mask"))
    cleared_view = s.wait_repaint(view, painted_view)
    check(journey.difference(painted_view, cleared_view, ground) > 0.03,
          "Clear on the main layer never built left the stroke in the 3D view")
    export_refused(s, "unpainted", "after Clear on the main layer never built")
    s.menu("Edit", "Undo")
    s.wait_idle()
    s.move(*layer_point(s, "Mask"))
    again = s.wait_repaint(view, cleared_view)
    check(journey.difference(painted_view, again, ground) < 0.002, "Undo of the Clear did not give the stroke back")
    create_texture(s, view)
    painted = export_texture(s, "painted")
    # Undo of the stroke after the build takes its paint off the layer: the next build is without it.
    # Redo gives it back for the Clear that follows.
    s.menu("Edit", "Undo")
    s.wait_idle()
    unbuilt = export_texture(s, "undone_unbuilt")
    create_texture(s, view)
    undone = export_texture(s, "undone")
    s.menu("Edit", "Redo")
    s.wait_idle()
    redone = export_texture(s, "redone")
    check_same(redone, painted, "after Redo of the stroke across two builds, the texture", "the build with the paint")
    clear_paint(s, "Main Heightmap")
    create_texture(s, view)
    bare = export_texture(s, "ground")
    check(len(painted) == len(bare) and len(painted[0]) == len(bare[0]), "the two builds differ in size")
    left = sum(1 for row_u, row_g in zip(undone, bare) for u, g in zip(row_u, row_g)
               if max(abs(a - b) for a, b in zip(u, g)) > 2)
    print("the build after Undo of the stroke differs from the unpainted build in %d pixels" % left)
    check(len(undone) == len(bare) and left == 0,
          "the build after Undo of the stroke still shows its paint in %d pixels" % left)
    left = sum(1 for row_u, row_g in zip(unbuilt, bare) for u, g in zip(row_u, row_g)
               if max(abs(a - b) for a, b in zip(u, g)) > 2)
    print("the texture just after Undo of the stroke differs from the unpainted build in %d pixels" % left)
    check(len(unbuilt) == len(bare) and left == 0,
          "the texture built with the stroke still shows its paint after its Undo in %d pixels" % left)
    changed = lighter = 0
    worst = None
    for row_p, row_g in zip(painted, bare):
        for p, g in zip(row_p, row_g):
            if max(abs(a - b) for a, b in zip(p, g)) <= 2:
                continue
            changed += 1
            excess = sum(p) - max(sum(g), sum(PAINT))
            if excess > 6:
                lighter += 1
                if worst is None or excess > worst[0]:
                    worst = (excess, p, g)
    print("the paint changes %d pixels of the built texture; %d are lighter than both paint and ground%s" %
          (changed, lighter, " (the most: %s over %s)" % (worst[1], worst[2]) if worst else ""))
    check(changed > 50, "the built texture shows only %d painted pixels" % changed)
    check(lighter == 0, "%d pixels of the built texture are lighter than both the paint %s and the ground under "
          "them, e.g. %s over %s" % (lighter, PAINT, worst[1], worst[2]) if worst else "")

    # Built with the paint, saved and opened again: no layer holds a built texture, and Clear shows
    # what the file kept of the build under the paint.
    s.menu("Edit", "Undo")
    s.wait_idle()
    create_texture(s, view)
    path = s.save_as("built")
    s.key("ctrl+o")
    s.file_dialog(path)
    s.wait_active("built.* - " + journey.MAIN_TITLE)
    s.wait_idle()
    reopened = export_texture(s, "reopened")
    check_same(reopened, painted, "reopened, the texture", "the build with the paint")
    clear_paint(s, "Main Heightmap")
    check_same(export_texture(s, "reopened_cleared"), bare, "after Clear in the reopened project, the texture",
               "the build without the paint")
    s.menu("Edit", "Undo")
    s.wait_idle()
    check_same(export_texture(s, "reopened_undone"), reopened, "after Undo of that Clear, the texture",
               "the painted texture it had")

    # The same Clear from the Texture window: its View Paint..., Clear, Ok, then its Ok, no build.
    def clear_in_window(window, since):
        journey.click_tab(s, window, "Layers", pages="LowerPages")
        s.tree_click("Main Heightmap", window=window, tree="HeightMapsTreeView")
        s.click_control(window, "ViewPaintButton", since)
        dialog, _ = s.wait_dialog("Hand Painted Texture View")
        s.click_control(dialog, "Clear", since)
        s.click_control(dialog, "OkButton", since)
        s.wait_closed(dialog)
        s.wait_window_active(window, since)
    journey.texture_settings_ok(s, clear_in_window)
    check_same(export_texture(s, "window_cleared"), bare, "after Clear in the Texture window, the texture",
               "the build without the paint")

    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
