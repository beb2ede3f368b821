# A heightmap layer with no texture shows a blank "Texture Preview" in the texture settings window,
# not the picture shown there before: F12 gives a new project's main layer a texture, which Ctrl+E
# previews; then a project whose two layers have none is opened, and Ctrl+E previews each of them
# black from edge to edge (the window's pixels read back).
import journey
from journey import check
from journey_layer_water_heights import two_layers

PANEL = (239, 239, 239)  # the pages' background


def preview(s, window, name, tile=None):
    """Selects the layer name in the window's heightmap list and shows its Texture Preview page;
    returns the picture's rectangle and the window's settled picture (window coordinates). The
    picture is read once the program has described the layer chosen: its Options page showing the
    layer's tile size (tile; any when None), and then the Texture Preview page shown."""
    journey.click_tab(s, window, "Layers", pages="LowerPages")
    chosen = s.mark()
    s.tree_click(name, window=window, tree="HeightMapsTreeView")
    journey.click_tab(s, window, "Options", pages="LowerPages")
    journey.wait_until("the Options page of %s (its tile size %s)" % (name, tile or "any"), lambda: (
        lambda c: c and c["shown"] and c["shown"][2] > 0 and (tile is None or c["text"] == tile))(
            s.control(window, "TileSizeEdit", chosen)))
    turned = s.mark()
    journey.click_tab(s, window, "Texture Preview", pages="LowerPages")
    image = journey.wait_until("the Texture Preview page of %s" % name, lambda: (
        lambda c: c and c["shown"] and c["shown"][2] > 4 and c["shown"][3] > 4 and c)(
            s.control(window, "LayerImage", turned)))
    x, y, w, h = image["shown"]
    inner = (x + 2, y + 2, w - 4, h - 4)
    # The page's place shows what stood there before (the Options page) until the program paints the
    # picture: a still window is read only once that is gone, black or coloured as the layer has it.
    return inner, journey.wait_until("the Texture Preview of %s painted over the page before it" % name, lambda: (
        lambda img: img if journey.share(img.pixels(inner, 4), lambda p: p == PANEL) < 0.05 else None)(
            journey.window_still(s, window, inner)))


def main(s):
    s.start()
    s.new_project()
    s.key("F12")
    s.wait_idle()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    rect, img = preview(s, window, "Main Heightmap")
    coloured = 1 - journey.share(img.pixels(rect, 4), journey.is_black)
    check(coloured > 0.5, "the main layer's texture after F12 is not previewed (%.0f%% coloured)" % (100 * coloured))
    s.click_control(window, "CancelButton")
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
    # The tests' project gives its layers tiles of 2000 and 1000 metres.
    for name, tile in (("Snow", "2000"), ("Main Heightmap", "1000")):
        rect, img = preview(s, window, name, tile)
        black = journey.share(img.pixels(rect, 2), journey.is_black)
        check(black > 0.999, "%s has no texture, yet its preview is %.1f%% not black" % (name, 100 * (1 - black)))
    s.click_control(window, "CancelButton")
    s.wait_closed(window)
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
