# Paint with a shipped brush on a fresh install: the stroke shows in the 3D view where it went, and
# one Ctrl+Z (the 3D view holding the keyboard after the stroke) removes it. Painted on the texture a
# new project makes from the first shipped preset.
import journey
from journey import check


def main(s):
    s.start()
    view = journey.view3d_rect(s)
    x, y, w, h = view
    journey.paint_on_the_ground(s)
    ground = (x + w // 8, y + 3 * h // 4, 3 * w // 4, h // 5)
    start, end = (x + w // 4, y + 5 * h // 6), (x + 3 * w // 4, y + 5 * h // 6)
    # The brush circle follows the mouse over the terrain: it stands where the stroke ends in every
    # picture compared.
    s.move(*end)
    before = s.wait_still(view)
    # Tool strokes in the 3D view take the button the camera does not (the right one by default).
    s.drag([start, end], button=3)
    painted = s.wait_repaint(view, before, timeout=journey.DEADLINE)
    changed = journey.difference(before, painted, ground)
    print("the stroke changed %.1f%% of the ground in the 3D view" % (100 * changed))
    check(changed > 0.05, "painting left the 3D view as it was")
    s.key("ctrl+z")
    # The undo shows once the program has drawn it: on a loaded machine the 3D view may draw the
    # stroke's removal a while after the first repaint the key brings.
    left = [1.0]

    def undone():
        left[0] = journey.difference(before, s.wait_still(view), ground)
        return left[0] < 0.002
    try:
        journey.wait_until("the ground as it was before the stroke", undone)
    except journey.JourneyFailure:
        check(False, "after Ctrl+Z %.1f%% of the ground still differs from before the stroke" % (100 * left[0]))
    s.close_program(answer="n")


journey.run(main)
