# The status bar shows a tool-bar button's hint only while the pointer is on the button: with Pan
# the tool (its hint "Hold and drag the mouse to pan"), the pointer resting on Dig shows Dig's hint,
# and once it has moved on over the 3D view the status bar shows Pan's hint again, as before.
import journey
from journey import check


def is_text(p):
    return max(p) < 120


def main(s):
    s.start()
    view = journey.view3d_rect(s)
    s.move(view[0] + view[2] // 2, view[1] + view[3] // 2)
    s.key("ctrl+p")
    status = journey.control_rect(s, s.main_window, "StatusPanel3")
    pan = s.wait_still(status)
    check(journey.share(pan.pixels(status), is_text) > 0.005, "Pan shows no hint in the status bar")

    s.move(*s.wait_control(s.main_window, "Dig", classes=["QToolButton"]))
    hovered = s.wait_repaint(status, pan)
    check(journey.difference(pan, hovered, status) > 0.005, "the pointer on Dig did not show its hint")

    s.move(view[0] + view[2] // 2, view[1] + view[3] // 3)
    after = s.wait_repaint(status, hovered)
    left = journey.difference(pan, after, status, threshold=10, step=1)
    check(left == 0, "after the pointer left Dig the status bar does not show Pan's hint again "
          "(%.1f%% of it differs)" % (100 * left))
    s.close_program(answer="n")


journey.run(main)
