# The Texture Settings window's 3D View shows the overall texture on the main layer's map whichever
# layer is current: a new 129 x 129 map with Auto Terrain's hills and textures (its Textures page,
# Add Textures); Ctrl+E, Overall Texture, 3D View..., the preview's picture kept; then Add Mask
# Layer in the project tree (a flat mask, made current) and the same 3D View again: the preview
# shows the same hills, pixel for pixel, not the flat mask.
import journey
from journey import check

PREVIEW = "Terrain Texture Preview"
journey.MENUS["tree/Height maps"] = ["Add Mask Layer", "Edit Texture Settings...", "Create texture"]


def horizon(img, rect):
    """The row of the ground's top edge in each tenth column of the picture (window coordinates): up
    from the bottom row while the pixels are not black, to the black band below the sky."""
    x0, y0, w, h = rect
    rows = []
    for x in range(x0 + 10, x0 + w - 10, 10):
        y = y0 + h - 1
        while y > y0 + h // 4 and not journey.is_black(img.pixel(x, y)):
            y -= 1
        rows.append(y)
    return rows


def drawn(img, rect):
    """Whether the preview shows ground: its bottom quarter drawn, not black."""
    x0, y0, w, h = rect
    bottom = (x0, y0 + 3 * h // 4, w, h // 4)
    return journey.share(img.pixels(bottom, 4), journey.is_black) < 0.1


def hills(img, rect):
    """Whether the preview shows the hills: ground drawn, its top edge against the black band
    rising and falling across the picture (flat ground meets it in a straight row)."""
    rows = horizon(img, rect)
    return drawn(img, rect) and max(rows) - min(rows) >= 6


def texture_settings_view(s, shows, what):
    """Ctrl+E, Overall Texture, 3D View...: the preview's world picture once it stands still and
    shows(picture, rect) holds (what names it for the wait's message); the preview and the window
    are cancelled."""
    s.key("ctrl+e")
    settings, _ = s.wait_dialog(".*Texture Settings")
    journey.click_tab(s, settings, "Overall Texture")
    journey.click_control(s, settings, "View3DButton")
    preview = s.wait_for_window(PREVIEW)
    x, y, w, h = journey.control_rect(s, preview, "WorldPanel")
    wx, wy, _, _ = s.geometry(preview)
    inside = (x - wx + 4, y - wy + 4, w - 8, h - 8)
    # A preview not drawn yet (a loaded machine's late first frame) reads black, and two black
    # pictures agree: the comparison below holds only between pictures of the ground.
    picture = journey.wait_until(what, lambda: (lambda img: img if shows(img, inside) else None)(
        journey.window_still(s, preview, inside)))
    journey.click_control(s, preview, "CancelButton")
    s.wait_closed(preview)
    s.activate(settings)
    journey.click_control(s, settings, "CancelButton")
    s.wait_closed(settings)
    s.wait_main_active()
    s.wait_idle()
    return picture, inside


def main(s):
    s.start()
    s.new_project(129)
    since = s.mark()
    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog(".*Auto Terrain")
    journey.click_tab(s, dialog, "Textures")
    s.click_control(dialog, "AddTextures", since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()
    main_view, rect = texture_settings_view(s, hills, "the 3D View to show the hills with the main layer current")
    print("the ground's top edge in the 3D View runs from row %d to %d" % (min(horizon(main_view, rect)),
                                                                         max(horizon(main_view, rect))))
    # Project, Height maps.
    s.tree_menu("Height maps", "tree/Height maps", "Add Mask Layer")
    s.wait_idle()
    mask_view, _ = texture_settings_view(s, drawn, "the 3D View to show ground with the mask layer current")
    changed = journey.difference(main_view, mask_view, rect)
    print("with the mask layer current the 3D View differs from the main layer's in %.1f%% of its pixels" %
          (100 * changed))
    check(changed < 0.01, "with the mask layer current the 3D View shows other ground: %.1f%% of its pixels "
          "differ from the view with the main layer current" % (100 * changed))
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
