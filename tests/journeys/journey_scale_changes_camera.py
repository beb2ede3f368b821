# The 3D camera keeps seeing the map through changes of its scale, and a viewpoint comes back over
# the window in windowed editing: on the long 300 x 129 map with Auto Terrain's hills (the water
# plane off), Texture Settings (Ctrl+E) with a tile size of 500 metres, then, with the camera moved
# down towards the hills, Tools > Settings... with ten times the height scale, each leave the lower
# half of the 3D view showing terrain, aimed already (Reset View changes nothing); the height scale,
# changed after a save, makes Alt+F4 ask to save; and a viewpoint set on the whole map, gone to
# once Windowed is down, shows the terrain.
import journey
from journey import check

journey.MENUS["View 3d/Set Viewpoint"] = ["Set View%d" % i for i in range(1, 9)]
journey.MENUS["View 3d/Go to Viewpoint"] = ["View%d" % i for i in range(1, 9)]

HEIGHT_SCALE = 0.04  # a new project's


def terrain_seen(s, view, when):
    """The lower half of the 3D view shows mostly terrain or water. (Reset View itself stands 400
    metres over the near edge of a map 215 metres deep: the ground ends above the view's bottom.)"""
    share = journey.terrain_below(s, view)
    print("%s the lower half of the 3D view shows %.0f %% terrain" % (when, 100 * share))
    check(share > 0.5, "%s the lower half of the 3D view shows %.0f %% terrain" % (when, 100 * share))


def aimed_already(s, view, when):
    """Reset View changes nothing: the program aimed the camera itself (Reset View's is its aim for
    a camera left off the map or inside its ground)."""
    before = s.wait_still(view)
    s.menu("View 3d", "Reset View")
    s.wait_idle()
    changed = journey.difference(before, s.wait_still(view), view)
    print("%s Reset View changes %.1f %% of the 3D view" % (when, 100 * changed))
    check(changed < 0.01, "%s Reset View changes %.1f %% of the 3D view: the camera was not aimed at the map"
          % (when, 100 * changed))


def dialog_ok(s, since, dialog):
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    s.wait_main_active()
    s.wait_idle()


def type_into(s, dialog, name, since, value):
    """Clicks the field, waits until it holds the keys and replaces its text."""
    s.click_control(dialog, name, since)
    s.wait_focus(dialog, name, since)
    s.key("ctrl+a")
    s.type(value)


def main(s):
    s.start()
    s.new_project(300, 129)
    view = journey.view3d_rect(s)
    # Without the water plane, a camera inside the ground sees through it to black.
    s.menu("View 3d", "Water")
    since = s.mark()
    s.menu("Tools", "Auto Terrain")
    dialog, _ = s.wait_dialog(".*Auto Terrain")
    dialog_ok(s, since, dialog)
    terrain_seen(s, view, "with Auto Terrain's hills")

    # Texture Settings: the tile size typed, Ok; no texture made now.
    def tile_500(window, since):
        journey.click_tab(s, window, "Options", pages="LowerPages")
        type_into(s, window, "TileSizeEdit", since, "500")
    journey.texture_settings_ok(s, tile_500)
    terrain_seen(s, view, "after a tile size of 500 metres")
    aimed_already(s, view, "after a tile size of 500 metres")
    # A viewpoint on the whole map, from where the camera was aimed.
    s.menu("View 3d", "Set Viewpoint", "Set View1")
    s.save_as("hills")

    # The camera moved along its view down towards the hills (the pointer over the 3D view gives it
    # the keys), drawn before the pointer leaves the view, then Tools > Settings: ten times the
    # height scale, Ok.
    x, y, w, h = view
    s.move(x + w // 2, y + h // 2)
    before = s.wait_still(view)
    s.key("shift+Up", "Up", "Up", "Up", "Up", "Up")
    moved = journey.difference(before, s.wait_repaint(view, before), view)
    s.settle()  # the camera's moves are drawn
    check(moved > 0.002, "shift+Up and Up over the 3D view did not move the camera (%.2f %% changed)" % (100 * moved))
    terrain_seen(s, view, "closer to the hills")
    since = s.mark()
    s.menu("Tools", "Settings...")
    dialog, _ = s.wait_dialog(".*Settings")
    type_into(s, dialog, "HeightScale1", since, "%g" % (10 * HEIGHT_SCALE))
    dialog_ok(s, since, dialog)
    terrain_seen(s, view, "after ten times the height scale")
    aimed_already(s, view, "after ten times the height scale")

    # The height scale is the project's: closing asks to save it. Cancel keeps the program open.
    s.activate(s.main_window)
    s.key("alt+F4")
    question, title = s.wait_dialog()
    print("closing asked \"%s\"" % title)
    s.key("Escape")
    s.wait_closed(question)
    s.wait_main_active()

    # Windowed (a window of 128 cells at the map's origin, drawn 300 / 128 times larger), then the
    # viewpoint set on the whole map.
    s.click_control(s.main_window, "WindowMode")
    s.wait_idle()
    s.menu("View 3d", "Go to Viewpoint", "View1")
    s.wait_idle()
    terrain_seen(s, view, "windowed, at the viewpoint set on the whole map,")
    s.close_program(answer="n")


journey.run(main)
