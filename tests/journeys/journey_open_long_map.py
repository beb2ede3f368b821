# A 300 x 129 map made with File New and saved as hills.kpj is shown in the 3D view when it is
# opened, wherever the previous map left the camera: started as `landweaver hills.kpj` (after the
# 256 x 256 start-up map) and opened with File > Open after a 1024 x 1024 map, the lower half of
# the 3D view shows terrain, not a far strip of it over black.
import os

import journey
from journey import check


def terrain_below(s, view):
    """The share of the lower half of the 3D view that shows terrain (neither background nor sky)."""
    x, y, w, h = view
    lower = (x + 4, y + h // 2, w - 8, h // 2 - 4)
    img = s.wait_still(lower)
    return journey.share(img.pixels(lower, 6), lambda p: not journey.is_black(p) and not journey.is_sky(p))


def main(s):
    s.start()
    s.new_project(300, 129)
    path = s.save_as("hills")
    s.close_program(answer="n")

    s.start("hills.kpj")
    s.wait_active("hills.* - " + journey.MAIN_TITLE, timeout=60)
    view = journey.view3d_rect(s)
    share = terrain_below(s, view)
    check(share > 0.8, "started with hills.kpj, the lower half of the 3D view shows %.0f %% terrain" % (100 * share))

    s.new_project(1024)
    s.menu("File", "Open...")
    s.file_dialog(path)
    s.wait_active("hills.* - " + journey.MAIN_TITLE, timeout=60)
    s.wait_idle()
    share = terrain_below(s, view)
    check(share > 0.8, "opened after a 1024 x 1024 map, the lower half of the 3D view shows %.0f %% terrain" %
          (100 * share))
    check(os.path.exists(path), "hills.kpj is gone")
    s.close_program(answer="n")


journey.run(main)
