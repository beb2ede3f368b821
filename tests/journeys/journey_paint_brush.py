# Paint with a shipped brush on the texture F12 made: the stroke shows in the 3D view where it went,
# and one Ctrl+Z removes it.
# expected-to-fail: default paint brushes shipped beside the program (and the texture presets F12 needs)
import journey
from journey import check
from journey_texture_preset import make_texture


def main(s):
    view, middle, _, textured = make_texture(s)
    s.menu("Tools", "Paint")
    # Paint offers to switch the 3D view to Textured when it is not.
    try:
        dialog, title = s.wait_dialog(timeout=3)
        s.key("y")
        s.wait_closed(dialog)
    except journey.JourneyFailure:
        pass
    before = s.wait_still(view)
    # A stroke across the 3D view's middle, where the map lies seen from above.
    x, y, w, h = middle
    s.drag([(x + w // 4, y + h // 2), (x + 3 * w // 4, y + h // 2)])
    painted = s.wait_repaint(view, before, timeout=10)
    changed = journey.difference(before, painted, middle)
    print("the stroke changed %.1f%% of the middle of the 3D view" % (100 * changed))
    check(changed > 0.01, "painting left the 3D view as it was")
    s.key("ctrl+z")
    undone = s.wait_repaint(view, painted, timeout=10)
    left = journey.difference(before, undone, middle)
    check(left < 0.002, "after Ctrl+Z %.1f%% of the middle still differs from before the stroke" % (100 * left))
    s.close_program(answer="n")


journey.run(main)
