# The 2D brush circle is the brush's size on the map: right after a zoom of the 2D view, before the
# mouse moves, it is drawn at the new zoom. Build on a 256 map, the mouse resting on the view's
# middle: Page Up doubles the circle, Home gives back the fitted size, Page Down halves it, a wheel
# turn grows it by the wheel's step, and after each the circle is the one a mouse move draws.
import math

import journey
from journey import check

REACH = 160

# Each fault is noted and the journey goes on, so one run tells every zoom that failed.
FAULTS = []


def expect(condition, message):
    if not condition:
        print("FAULT: " + message)
        FAULTS.append(message)


def ring(img, cx, cy, colour):
    return [(x, y) for y in range(cy - REACH, cy + REACH) for x in range(cx - REACH, cx + REACH)
            if img.pixel(x, y) == colour]


def radius(points, cx, cy):
    return sum(math.hypot(x - cx, y - cy) for x, y in points) / len(points) if points else 0.0


def circle_radius(s, cx, cy, colour, other=None):
    """The radius of the circle about (cx, cy) in a picture that has settled with a circle there
    (one of another radius than `other`, when given: the circle a zoom draws), or at the deadline
    whatever circle is there."""
    rect = (cx - REACH, cy - REACH, 2 * REACH, 2 * REACH)
    seen = {"points": []}

    def drawn():
        seen["points"] = ring(s.wait_still(rect), cx, cy, colour)
        return len(seen["points"]) > 20 and (other is None or abs(radius(seen["points"], cx, cy) - other) > 1.5)
    try:
        journey.wait_until("a brush circle about the mouse", drawn)
    except journey.JourneyFailure:
        pass
    points = seen["points"]
    check(len(points) > 20, "no brush circle about the mouse (%d pixels)" % len(points))
    return radius(points, cx, cy)


def nudged_radius(s, cx, cy, colour):
    """The circle's radius once the mouse has been moved a few pixels away and back, as a person's
    hand does, and the program has drawn what the moves bring."""
    s.move(cx + 3, cy)
    s.move(cx, cy)
    s.settle()  # the program has taken the mouse moves and drawn what they bring
    return circle_radius(s, cx, cy, colour)


def main(s):
    s.start()
    s.new_project(256)
    view = journey.control_rect(s, s.main_window, "HeightMapView")
    cx, cy = view[0] + view[2] // 2, view[1] + view[3] // 2
    s.move(cx, cy)
    ground = s.wait_still(view).pixel(cx, cy)
    circle = tuple(255 - c for c in ground)
    s.key("b")
    # The Build bar docks above the views; the fitted map is fitted again to the shorter view.
    circle_radius(s, cx, cy, circle)
    fitted = nudged_radius(s, cx, cy, circle)
    print("fitted: circle radius %.1f px" % fitted)

    last = fitted
    for step, zoom in (("Prior", 2.0), ("Home", 1.0), ("Next", 0.5), ("wheel", 1.24)):
        if step == "wheel":
            s.xdotool("click", 4)
        else:
            s.key(step)
        # Every step changes the zoom, and so the circle a mouse move draws.
        at_once = circle_radius(s, cx, cy, circle, other=last)
        moved = nudged_radius(s, cx, cy, circle)
        print("%s: circle radius %.1f px at once, %.1f px after a mouse move (%.1f before)" % (step, at_once, moved, last))
        expect(abs(at_once - moved) <= 1.5,
              "after %s the brush circle has radius %.1f px, %.1f px only once the mouse moves" % (step, at_once, moved))
        if step == "wheel":
            # The wheel's direction follows a setting: the step either way.
            expect(min(abs(moved - last * zoom), abs(moved - last / zoom)) <= 2.0,
                  "a wheel turn took the brush circle from %.1f px to %.1f px" % (last, moved))
        else:
            want = fitted * zoom
            expect(abs(moved - want) <= 2.0, "after %s the brush circle has radius %.1f px, not %.1f px" % (step, moved, want))
        last = moved
    s.close_program(answer="n")
    check(not FAULTS, "; ".join(FAULTS))


journey.run(main)
