# Auto Terrain: F5 in the dialog refreshes the preview with the settings typed.
import journey
from journey import check


def main(s):
    s.start()
    since = s.mark()
    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog("Auto Terrain")
    panel = journey.wait_until("the preview panel in the description of Auto Terrain",
                               lambda: s.control(dialog, "PreviewPanel", since))
    x, y, _, _ = s.geometry(dialog)
    px, py, pw, ph = panel["shown"]
    preview = (x + px, y + py, pw, ph)  # the preview picture, right of the pages
    since = s.mark()
    s.key("ctrl+Tab", "ctrl+Tab")  # Presets, Textures, Basic
    s.wait_control(dialog, "Seed", since)  # shown once the Basic page is up
    before = s.wait_still(preview)
    s.type_into(dialog, "Seed", "4242", since)
    s.settle()  # what the typed seed set going has run
    typed = s.wait_still(preview)
    check(journey.difference(before, typed, preview) < 0.01, "typing the seed changed the preview by itself")
    s.key("F5")
    after = s.wait_repaint(preview, typed)
    changed = journey.difference(typed, after, preview)
    if changed < 0.05:
        # The same settings through the Update Preview button (Alt+U), to show the seed was typed.
        s.key("alt+u")
        button = journey.difference(typed, s.wait_repaint(preview, typed), preview)
        check(False, "F5 left the preview as it was (%.0f%% changed); Update Preview changes %.0f%% of it" %
              (100 * changed, 100 * button))
    print("F5 changed %.0f%% of the preview" % (100 * changed))
    s.key("Escape")
    s.wait_closed(dialog)
    s.close_program(answer="n")


journey.run(main)
