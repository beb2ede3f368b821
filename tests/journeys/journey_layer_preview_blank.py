# A heightmap layer with no texture shows a blank "Texture Preview" in the texture settings window,
# not the picture shown there before: F12 gives a new project's main layer a texture, which Ctrl+E
# previews; then a project whose two layers have none is opened, and Ctrl+E previews each of them
# black from edge to edge (the window's pixels read back).
import journey
from journey import check
from journey_layer_water_heights import two_layers
from journey_long_map_depth import control, with_geometry_log


def shown(s, window, name):
    """The control's rectangle on the screen as the program last described it."""
    def find():
        found = journey.window_records(s, window)
        for c in (found[-1]["controls"] if found else []):
            if c["name"] == name and c["shown"][2] > 0:
                x, y, w, h = c["shown"]
                wx, wy, _, _ = s.geometry(window)
                return wx + x, wy + y, w, h
        return None
    return journey.wait_until("the control %s shown" % name, find)


def preview(s, window, row):
    """Selects the row of the window's heightmap list and shows its Texture Preview page; returns
    the settled picture's rectangle and the picture."""
    tx, ty, tw, th = shown(s, window, "HeightMapsTreeView")
    s.click(tx + tw // 2, ty + 10)  # the first row
    s.key("Home", *(["Down"] * row))
    lx, ly, lw, lh = shown(s, window, "LowerPages")
    s.click(lx + 20, ly + 10)  # the first tab, "Layers"
    s.click(lx + lw // 4, ly + lh // 2)  # into its page: the focus is inside the pages
    s.key("ctrl+Tab", "ctrl+Tab")  # "Texture Preview"
    rect = shown(s, window, "LayerImage")
    inner = (rect[0] + 2, rect[1] + 2, rect[2] - 4, rect[3] - 4)
    return inner, s.wait_still(inner)


def main(s):
    with_geometry_log(s)
    s.start()
    s.new_project()
    s.key("F12")
    s.wait_idle()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    rect, img = preview(s, window, 0)
    coloured = 1 - journey.share(img.pixels(rect, 4), journey.is_black)
    check(coloured > 0.5, "the main layer's texture after F12 is not previewed (%.0f%% coloured)" % (100 * coloured))
    s.click(*control(s, window, "CancelButton"))
    s.wait_closed(window)
    s.wait_main_active()

    s.menu("File", "Open...")
    question, _ = s.wait_dialog("Korvalen3d|Confirm")  # save the changes? No
    s.key("n")
    s.wait_closed(question)
    s.file_dialog(two_layers(s, "bare"))
    s.wait_main_active()
    s.wait_idle()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    for row, name in ((1, "Snow"), (0, "Main Heightmap")):
        rect, img = preview(s, window, row)
        black = journey.share(img.pixels(rect, 2), journey.is_black)
        check(black > 0.999, "%s has no texture, yet its preview is %.1f%% not black" % (name, 100 * (1 - black)))
    s.click(*control(s, window, "CancelButton"))
    s.wait_closed(window)
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
