# A 300 x 129 map made with File New and saved as hills.kpj is shown in the 3D view when it is
# opened, wherever the previous map left the camera: started as `landweaver hills.kpj` (after the
# 256 x 256 start-up map) and opened with File > Open after a 1024 x 1024 map, the lower half of
# the 3D view shows terrain, not a far strip of it over black.
import os

import journey
from journey import check


def main(s):
    s.start()
    s.new_project(300, 129)
    path = s.save_as("hills")
    s.close_program(answer="n")

    s.start("hills.kpj")
    s.wait_active("hills.* - " + journey.MAIN_TITLE)
    view = journey.view3d_rect(s)
    share = journey.terrain_below(s, view)
    check(share > 0.8, "started with hills.kpj, the lower half of the 3D view shows %.0f %% terrain" % (100 * share))

    s.new_project(1024)
    s.menu("File", "Open...")
    s.file_dialog(path)
    s.wait_active("hills.* - " + journey.MAIN_TITLE)
    s.wait_idle()
    share = journey.terrain_below(s, view)
    check(share > 0.8, "opened after a 1024 x 1024 map, the lower half of the 3D view shows %.0f %% terrain" %
          (100 * share))
    check(os.path.exists(path), "hills.kpj is gone")
    s.close_program(answer="n")


journey.run(main)
