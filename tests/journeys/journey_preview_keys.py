# Over a 3D preview's picture every key belongs to the camera: Texture Settings' 3D View, Free Look
# chosen, Escape and Return with the mouse over the picture leave the window open (Up after them
# moves the camera, so both were read), and with the mouse over the bottom bar Escape closes it.
import journey
from journey import check

PREVIEW = "Terrain Texture Preview"


def main(s):
    s.start()
    s.new_project(129)
    s.key("ctrl+e")
    settings, _ = s.wait_dialog(".* Texture Settings")
    journey.click_tab(s, settings, "Overall Texture")
    journey.click_control(s, settings, "View3DButton")
    preview = s.wait_for_window(PREVIEW)
    journey.click_control(s, preview, "CameraFreeLook")
    x, y, w, h = journey.control_rect(s, preview, "WorldPanel")
    wx, wy, _, _ = s.geometry(preview)
    whole = (x - wx + 4, y - wy + 4, w - 8, h - 8)
    s.move(x + w // 2, y + h // 2)
    for key in ("Escape", "Return"):
        before = journey.window_still(s, preview, whole)
        s.key(key, "Up")
        # Up was read after the key: once the camera has moved the key has been handled too.
        journey.wait_until("Up after %s to move the preview's camera" % key,
                           lambda: preview not in s.windows() or journey.difference(
                               before, journey.window_image(s, preview), whole) > 0.01)
        check(preview in s.windows(), "%s with the mouse over the preview's picture closed the window" % key)

    bx, by, bw, bh = journey.control_rect(s, preview, "BottomPanel")
    s.move(bx + 10, by + bh // 2)
    s.key("Escape")
    s.wait_closed(preview)
    s.activate(settings)
    journey.click_control(s, settings, "CancelButton")
    s.wait_closed(settings)
    s.wait_main_active()
    s.close_program(answer="n")


journey.run(main)
