# Two mask layers keep names of their own, and Erosion changes the layer chosen in its list: a new
# 129 x 129 map with Auto Terrain's hills, Add Mask Layer twice ("Mask" and "Mask_1"), the main
# layer made current again; Mask_1's Options... in the project tree, Name "Mask", Ok: refused with
# the message 'Another layer is already named "Mask". Choose a name of its own.' and the dialog
# stays, as it does for "Mask" with a blank Braille pattern after it, which shows the same; then
# "  Snow  " typed, Ok: the layer is "Snow". Tools > Erosion with the terrain left
# alone, no deposit mask and the erosion mask into the existing layer chosen in the list ("Snow",
# the last entry); OK while Snow is chosen for the unmade deposit mask as well is refused, saying
# why. Saved and read back by the tests' project reader: Snow holds the erosion mask, Mask and the
# main heightmap are byte for byte what they were before. Then Ctrl+E renames Mask "Mask_1"
# (Snow's old name) in its Options...; three Ctrl+Z give back Mask and Mask_1, each once, and the
# next Erosion offers Mask_1, the layer it erodes into, under the name it has again.
import os
import sys

import journey
from journey import check
from journey_layer_water_heights import ok_dialog

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402  (the tests' own reader of project records)

journey.MENUS["tree/Height maps"] = ["Add Mask Layer", "Edit Texture Settings...", "Create texture"]
journey.MENUS["tree/Layer"] = ["Make Current", "Create Mask", "Erosion...", "Merge...", "Resize...", "Copy",
                               "Delete", "Options...", "View Paint..."]

TAKEN = 'Another layer is already named "Mask". Choose a name of its own.'
# The deposit mask is left off, so its list is greyed: the message sends the person to the erosion one.
SAME_LAYER = ('The erosion mask and the deposit mask both name the existing layer "Snow". Choose another layer, or a '
              'new one, for the erosion mask.')


def layer_cells(path):
    """{name: the bytes of the layer's embedded map} of a saved project."""
    body, layers, _ = project_check.cell_spans(path)
    return {name: bytes(body[start:end]) for name, _, _, start, end in layers}


def tree_point(s, caption, since):
    """A point on the project tree's row captioned caption, once a description of the main window
    written after `since` descriptions lists it."""
    items = journey.wait_tree(s, since, "the project tree to list \"%s\"" % caption,
                              lambda items: caption in [c for c, _, _ in items])
    return journey.tree_point(items, caption)


def layer_menu(s, caption, item):
    since = journey.described(s)
    s.tree_menu(caption, "tree/Layer", item)
    return since


def message_saying(s, since, text):
    """The id of the program's window, other than the main window, described after the mark since
    with a control whose text is text (a message box), once it is active."""
    def shown():
        return next((r["window"] for r in reversed(s.descriptions()[since:]) if r["window"] != str(s.main_window)
                     and any(c["text"] == text for c in r["controls"])), None)
    box = journey.wait_until("a message saying '%s'" % text, shown)
    s.wait_window_active(box, since)
    return box


def ok_refused(s, dialog, since, text):
    """OK clicked in the dialog is refused with a message saying text; Return takes the message
    away and the dialog, still open, is active again. The message is looked for among the
    descriptions written after this click, so that an earlier refusal's closed box is never taken."""
    clicked = s.mark()
    s.click_control(dialog, "OkButton", since)
    box = message_saying(s, clicked, text)
    again = s.mark()
    s.key("Return")
    s.wait_closed(box)
    s.wait_window_active(dialog, again)


def main(s):
    s.start()
    s.new_project(129)
    ok_dialog(s, ".*Auto Terrain", lambda: s.menu("Tools", "Auto Terrain"))
    for name in ("Mask", "Mask_1"):
        since = journey.described(s)
        s.tree_menu("Height maps", "tree/Height maps", "Add Mask Layer")
        tree_point(s, name, since)
        s.wait_idle()
    layer_menu(s, "Main Heightmap", "Make Current")
    s.wait_idle()

    # Options... of Mask_1: the other layer's name refused, with the message; the dialog stays.
    since = s.mark()
    layer_menu(s, "Mask_1", "Options...")
    dialog, _ = s.wait_dialog("Edit Height Map Layer")
    s.type_into(dialog, "NameEdit", "Mask", since)
    ok_refused(s, dialog, since, TAKEN)
    # "Mask" ending in a blank Braille pattern looks the same and is the same name: refused alike.
    s.type_into(dialog, "NameEdit", "Mask\u2800", since)
    ok_refused(s, dialog, since, TAKEN)
    # Then a free name, typed with spaces round it: taken without them.
    s.type_into(dialog, "NameEdit", "  Snow  ", since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    tree_point(s, "Snow", 0)
    before = layer_cells(s.save_as("before"))
    check(sorted(before) == ["Main Heightmap", "Mask", "Snow"], "the saved layers are %s" % sorted(before))

    # Erosion into the existing layer chosen in the list: Snow, the list's last entry (Mask first).
    # Snow chosen for the deposit mask too, that mask then left off: OK says why it stays open.
    since = s.mark()
    s.menu("Tools", "Erosion")
    dialog, _ = s.wait_dialog(".*Erosion")
    for box_name in ("ErodeTerrain", "UseExistingErosionLayer", "UseExistingDepositLayer"):
        s.click_control(dialog, box_name, since)
    for list_name in ("ErosionLayers", "DepositLayers"):
        known = set(s.windows())
        s.click_control(dialog, list_name, since)
        popup = s.wait_popup(known)
        s.wait_still(s.geometry(popup))
        s.key("End", "Return")
        s.wait_closed(popup)
    s.click_control(dialog, "CreateDepositMask", since)
    ok_refused(s, dialog, since, SAME_LAYER)
    for box_name in ("CreateDepositMask", "UseNewDepositLayer", "CreateDepositMask"):
        s.click_control(dialog, box_name, since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()

    after = layer_cells(s.save_as("eroded"))
    check(sorted(after) == sorted(before), "after the erosion the saved layers are %s" % sorted(after))
    check(after["Snow"] != before["Snow"], "Snow, the layer chosen, holds no erosion mask")
    for name in ("Mask", "Main Heightmap"):
        check(after[name] == before[name], "the layer %s, not chosen, changed in the erosion" % name)

    # Ctrl+E, Mask's Options...: named "Mask_1", the name Snow had. Three Ctrl+Z (that rename, the
    # erosion, Snow's rename) give back Mask and Mask_1 as they were, never one name twice.
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    journey.click_tab(s, window, "Layers", pages="LowerPages")
    s.tree_click("Mask", window=window, tree="HeightMapsTreeView")
    since = s.mark()
    s.click_control(window, "OptionsButton")
    dialog, _ = s.wait_dialog("Edit Height Map Layer")
    s.type_into(dialog, "NameEdit", "Mask_1", since)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_window_active(window, since)
    listed = journey.described(s)
    s.click_control(window, "OkButton")
    question, _ = s.wait_dialog("Korvalen3d|Confirm")  # generate a texture now? No
    s.key("n")
    s.wait_closed(question)
    s.wait_closed(window)
    s.wait_main_active()
    tree_point(s, "Mask_1", listed)
    for _ in range(3):
        s.key("ctrl+z")
        s.wait_idle()
    body, layers, _ = project_check.cell_spans(s.save_as("undone"))
    names = sorted(name for name, _, _, _, _ in layers)
    check(names == ["Main Heightmap", "Mask", "Mask_1"], "after three undos the saved layers are %s" % names)
    undone = {name: bytes(body[start:end]) for name, _, _, start, end in layers}
    check(undone["Mask_1"] == before["Snow"] and undone["Mask"] == before["Mask"],
          "after three undos the layers do not hold the maps they had before the erosion")

    # Erosion kept the layer chosen for both masks by its name, "Snow"; the undone rename made that
    # layer Mask_1 again and the kept names followed it: the next Erosion offers Mask_1 in both
    # lists, not the lists' first layer, Mask.
    since = s.mark()
    s.menu("Tools", "Erosion")
    dialog, _ = s.wait_dialog(".*Erosion")
    s.wait_control(dialog, "ErosionLayers", since)
    for list_name in ("ErosionLayers", "DepositLayers"):
        shown = s.control(dialog, list_name, since)["text"]
        check(shown == "Mask_1", "Erosion offers \"%s\" in %s, not the layer it kept, now Mask_1" % (shown, list_name))
    s.key("Escape")
    s.wait_closed(dialog)
    s.wait_main_active()
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
