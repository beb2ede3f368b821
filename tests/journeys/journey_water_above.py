# The water plane never shows through land above it: on a new 4097 x 4097 map with Auto Terrain's
# hills and the water at its default 10 m, the 3D view from Above (F2) shows the water only as whole
# lakes. Compared with the same view with Water off, every pixel the water changes touches another
# one it changes: none stands alone in land that the water leaves as it is (the single blue pixels
# of land drawn behind the water plane).
import journey
from journey import check

SIDE = 4097


def changed(a, b, rect):
    """The set of (x, y) in rect whose colour differs between the two screenshots."""
    x0, y0, w, h = rect
    out = set()
    for y in range(y0, y0 + h):
        for x, (pa, pb) in enumerate(zip(a.pixels((x0, y, w, 1)), b.pixels((x0, y, w, 1))), x0):
            if abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2]) > 30:
                out.add((x, y))
    return out


def main(s):
    s.start()
    s.new_project(SIDE)
    journey.auto_terrain(s)

    view = journey.view3d_rect(s)
    vx, vy, vw, vh = view
    # The map's middle, clear of the compass at the top right.
    middle = (vx + vw // 6, vy + vh // 6, 2 * vw // 3, 2 * vh // 3)
    s.key("F2")
    s.wait_idle()
    water = s.wait_still(middle)
    s.key("ctrl+shift+w")  # Water off
    # Drawn once the program has taken the key (the lakes go; a map without them stays as it is).
    s.settle()  # the program has drawn the view without water
    dry = s.wait_still(middle)

    wet = changed(water, dry, middle)
    total = middle[2] * middle[3]
    check(len(wet) > 0.01 * total, "the water covers only %d pixels of the view: no lakes to judge by" % len(wet))
    check(len(wet) < 0.95 * total, "the water covers the whole view: no land above it to judge by")
    # A pixel of a lake touches others of the lake; one that the water changed with land all round
    # it shows the water through the land.
    alone = [(x, y) for (x, y) in wet
             if not any((x + dx, y + dy) in wet for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy)]
    print("the water changes %d of %d pixels; %d of them alone in land" % (len(wet), total, len(alone)))
    check(len(alone) == 0, "%d pixels of land above the water show the water through it, e.g. at %s" %
          (len(alone), sorted(alone)[:5]))
    s.close_program(answer="n")


journey.run(main)
