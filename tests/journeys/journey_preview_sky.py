# The texture windows' 3D previews show the sky as the main 3D view does when the program was
# started from another folder than its own (a journey starts it from its scratch folder): Texture
# Settings' 3D View, the preset editor's 3d View and the 3d View of its layer Preview, each looked
# up in Free Look, show mostly sky, not a black one.
import journey
from journey import check

PREVIEW = "Terrain Texture Preview"


def is_sky(p):
    """The sky's gradient, deep blue near the horizon to pale blue high up: blue and bright, blue
    ahead of red and green. A sky without its picture is black."""
    r, g, b = p
    return b >= 30 and b >= r + 15 and b >= g


def sky_share(img, rect):
    return journey.share(img.pixels(rect, 4), is_sky)


def look_up_in_preview(s, what):
    """In the 3D preview just opened: Free Look, a drag that raises the view, the share of sky in the
    view's upper half (read from the preview window itself); then Cancel."""
    preview = s.wait_for_window(PREVIEW)
    journey.click_control(s, preview, "CameraFreeLook")
    x, y, w, h = journey.control_rect(s, preview, "WorldPanel")
    wx, wy, _, _ = s.geometry(preview)
    whole = (x - wx + 4, y - wy + 4, w - 8, h - 8)
    upper = (x - wx + 4, y - wy + 4, w - 8, h // 2 - 4)
    before = journey.window_still(s, preview, whole)
    # A drag up turns the view up (the mouse inverted, as the settings have it by default).
    s.drag([(x + w // 2, y + h // 2 + 20), (x + w // 2, y + h // 2 - 20)])
    journey.wait_until("the preview to turn", lambda: journey.difference(
        before, journey.window_image(s, preview), whole) > 0.05)
    img = journey.window_still(s, preview, whole)
    share = sky_share(img, upper)
    print("%s: %.0f%% sky in the upper half after looking up" % (what, 100 * share))
    journey.click_control(s, preview, "CancelButton")
    s.wait_closed(preview)
    return share


def first_row(s, window, tree):
    """A point on the first row of a tree of the window, as the window's latest description places
    it, once it describes that row in sight."""
    def find():
        record = s.description(window)
        found = [c for c in (record["controls"] if record else []) if c["name"] == tree and "items" in c]
        if not found or not found[0]["items"] or found[0]["items"][0][4] <= 0:
            return None
        _, _, x, y, w, h = found[0]["items"][0]
        wx, wy, _, _ = s.geometry(window)
        return wx + x + min(30, w // 2), wy + y + h // 2
    return journey.wait_until("the first row of %s in a description of the window %s" % (tree, window), find)


def main(s):
    journey.watch_controls(s)
    s.start()
    s.new_project()
    view = journey.view3d_rect(s)
    x, y, w, h = view
    # The start view looks along the ground: the sky shows in its top rows.
    upper = (x + 4, y + 2, w // 2, 5)
    main_share = sky_share(s.wait_still(upper), upper)
    print("main view: %.0f%% sky in its top rows" % (100 * main_share))
    check(main_share > 0.3, "the main 3D view shows no sky (%.0f%%)" % (100 * main_share))

    shares = {}
    # Texture Settings, Overall Texture, 3D View...
    s.key("ctrl+e")
    settings, _ = s.wait_dialog(".* Texture Settings")
    journey.click_tab(s, settings, "Overall Texture")
    journey.click_control(s, settings, "View3DButton")
    shares["Texture Settings"] = look_up_in_preview(s, "Texture Settings")
    s.activate(settings)
    journey.click_control(s, settings, "CancelButton")
    s.wait_closed(settings)
    s.wait_main_active()

    # Preset Terrain Textures, a preset opened in the preset editor.
    s.menu("Texture", "Preset Terrain Textures")
    presets, _ = s.wait_dialog("Preset Terrain Textures")
    # The first preset, chosen on its row where the window describes it, then Change.
    s.click(*first_row(s, presets, "SettingsListView"))
    s.click_control(presets, "ChangeButton")
    editor, _ = s.wait_dialog("Preset Textures")
    # The layer preview: the first layer chosen, Preview, and its 3d View once the picture is made.
    s.click(*first_row(s, editor, "TexLayerView"))
    journey.click_control(s, editor, "TextureLayerPreviewButton")
    layer_preview, _ = s.wait_dialog("Preview")
    # Its 3d View button is turned on once the picture is made.
    s.wait_enabled(layer_preview, {"View3DButton": True})
    journey.click_control(s, layer_preview, "View3DButton")
    shares["layer Preview"] = look_up_in_preview(s, "layer Preview")
    s.activate(layer_preview)
    journey.click_control(s, layer_preview, "CloseButton")
    s.wait_closed(layer_preview)
    # The preset editor's own 3d View, on its Texture Preview page.
    s.activate(editor)
    journey.click_tab(s, editor, "Texture Preview")
    journey.click_control(s, editor, "Button1")
    shares["preset editor"] = look_up_in_preview(s, "preset editor")

    dark = {k: v for k, v in shares.items() if v < 0.5}
    check(not dark, "previews without the sky the main view shows: %s" %
          ", ".join("%s %.0f%% sky" % (k, 100 * v) for k, v in dark.items()))
    s.activate(editor)
    journey.click_control(s, editor, "CancelButton")
    s.wait_closed(editor)
    s.activate(presets)
    journey.click_control(s, presets, "CancelButton")
    s.wait_closed(presets)
    s.close_program(answer="n")


journey.run(main)
