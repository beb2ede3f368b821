# Auto Terrain: F5 in the dialog refreshes the preview with the settings typed.
import time

import journey
from journey import check


def main(s):
    s.start()
    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog("Auto Terrain")
    x, y, w, h = s.geometry(dialog)
    preview = (x + 375, y + 40, 240, 230)  # the preview picture, right of the pages
    s.key("ctrl+Tab", "ctrl+Tab")  # Presets, Textures, Basic
    before = s.wait_still(preview)
    s.click(x + 182, y + 104)  # the Random Seed field
    s.key("ctrl+a")
    s.type("4242")
    time.sleep(0.5)
    typed = s.wait_still(preview)
    check(journey.difference(before, typed, preview) < 0.01, "typing the seed changed the preview by itself")
    s.key("F5")
    after = s.wait_repaint(preview, typed, timeout=5)
    changed = journey.difference(typed, after, preview)
    if changed < 0.05:
        # The same settings through the Update Preview button (Alt+U), to show the seed was typed.
        s.key("alt+u")
        button = journey.difference(typed, s.wait_repaint(preview, typed, timeout=5), preview)
        check(False, "F5 left the preview as it was (%.0f%% changed); Update Preview changes %.0f%% of it" %
              (100 * changed, 100 * button))
    print("F5 changed %.0f%% of the preview" % (100 * changed))
    s.key("Escape")
    s.wait_closed(dialog)
    s.close_program(answer="n")


journey.run(main)
