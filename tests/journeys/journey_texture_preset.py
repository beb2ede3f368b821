# F12 on a new project makes a texture from a shipped preset, and the 3D view shows its colours.
import journey
from journey import check


def coloured(p):
    return max(p) - min(p) >= 25 and not journey.is_sky(p)


def make_texture(s):
    """New project, water off, the view from above, F12: returns the 3D view's picture once it
    shows the texture (or at the deadline), "after", with the share of its middle "coloured" and the
    share "changed" from before F12."""
    s.start()
    s.new_project()
    view = journey.view3d_rect(s)
    x, y, w, h = view
    middle = (x + w // 4, y + h // 4, w // 2, h // 2)
    s.key("ctrl+shift+w")  # Water off: the flat new map lies under it
    s.key("F2")
    before = s.wait_still(view)
    s.key("F12")

    def others():
        return [n for n in s.window_names() if n != "Openbox" and not n.endswith(journey.MAIN_TITLE)]
    # Making the texture may show a progress window, which the view is read without (on a loaded
    # machine it stands over the view for a while); a question or a message fails the journey.
    s.wait_repaint(view, before, timeout=journey.DEADLINE)
    try:
        journey.wait_until("the windows F12 opened to close", lambda: not others())
    except journey.JourneyFailure:
        pass
    names = others()
    check(not names, "F12 opened %s" % names)
    # The view draws the texture once it has taken it in, which on a loaded machine may come a
    # while after the progress window has gone: read once it shows the colours, or at the deadline.
    found = {}

    def textured():
        found["after"] = s.wait_still(view)
        found["share"] = journey.share(found["after"].pixels(middle, 4), coloured)
        found["changed"] = journey.difference(before, found["after"], middle)
        return found["changed"] > 0.3 and found["share"] > 0.3
    try:
        journey.wait_until("the 3D view to show the texture's colours", textured)
    except journey.JourneyFailure:
        pass
    return found


def main(s):
    found = make_texture(s)
    share, changed = found["share"], found["changed"]
    print("after F12: %.0f%% of the middle coloured, %.0f%% changed" % (100 * share, 100 * changed))
    check(changed > 0.3 and share > 0.3, "F12 left the terrain without the texture's colours (%.0f%% coloured, "
          "%.0f%% changed)" % (100 * share, 100 * changed))
    s.close_program(answer="n")


if __name__ == "__main__":
    journey.run(main)
