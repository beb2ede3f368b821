# The project tree from start-up on, and drags in it. At start-up "Main Heightmap" lists the
# texture layers that a project saved at once holds. With top-level groups A, B and C, a slow
# drag from C's row straight up to A's (the mouse crosses B's row before the drag begins) makes C
# a child of A and leaves B where it was. After Ctrl+O of the project saved before that drag, a
# drag in the tree works on the opened project's nodes: B dragged onto A becomes A's child, and
# the program goes on.
import os
import sys
import time
import zlib

import journey
from journey import check

sys.path.insert(0, os.path.join(journey.HERE, "..", "project"))
import project_check  # noqa: E402


def saved(path):
    """The layers and the inserts of a saved project, by the tests' reader: (layer lines, [(depth, name)])."""
    data = open(path, "rb").read()
    lines = project_check.read_body(zlib.decompressobj().decompress(data[57:]))
    inserts = [line.split(" places")[0].split(" ", 3) for line in lines if line.startswith("insert")]
    return [line for line in lines if line.startswith("layer")], [(int(i[1]), i[3]) for i in inserts]


def add_group(s, name):
    since = journey.described(s)
    s.tree_menu("Object Inserts", "tree/Object Inserts", "Add Group")
    dialog, _ = s.wait_dialog("Add Group")
    s.key("ctrl+a")
    s.type(name)
    s.key("Return")
    s.wait_closed(dialog)
    return journey.wait_tree(s, since, "the group %s in the tree" % name, lambda its: any(c == name for c, _, _ in its))


def slow_drag_up(s, source, target):
    """Presses near the top of the source's row and moves straight up, two pixels at a time, to the
    middle of the target's row, where it lets go: both rows as the settled tree shows them now."""
    items = journey.wait_tree(s, 0, "the rows %s and %s in sight" % (source, target), lambda its: all(
        any(c == name and rect for c, _, rect in its) for name in (source, target)))
    x, y, _, _ = [rect for c, _, rect in items if c == source][0]
    _, ty, _, th = [rect for c, _, rect in items if c == target][0]
    px = x + 20
    s.move(px, y + 3)
    s.xdotool("mousedown", 1)
    for at in range(y + 1, ty + th // 2 - 1, -2):
        s.move(px, at)
        time.sleep(0.01)
    s.move(px, ty + th // 2)
    s.xdotool("mouseup", 1)


def main(s):
    journey.watch_windows(s)
    s.start()
    items = journey.wait_tree(s, 0, "the project tree")
    at = next(i for i, (c, _, _) in enumerate(items) if c == "Main Heightmap")
    textures = []
    for caption, depth, _ in items[at + 1:]:
        if depth <= 2:
            break
        textures.append(caption)
    print("at start-up Main Heightmap lists %s" % textures)

    for name in ("A", "B", "C"):
        add_group(s, name)
    first = s.save_as("abc")
    layers, inserts = saved(first)
    check(inserts == [(0, "A"), (0, "B"), (0, "C")], "abc.kpj holds the inserts %s" % inserts)
    check("textures %d " % len(textures) in layers[0] and textures,
          "at start-up Main Heightmap lists the texture layers %s; the project saved at once holds %s" %
          (textures, layers[0]))

    slow_drag_up(s, "C", "A")
    after = s.save_as("dragged")
    _, inserts = saved(after)
    check(inserts == [(0, "A"), (1, "C"), (0, "B")], "after a drag from C up to A the project holds %s" % inserts)

    since = journey.described(s)
    s.key("ctrl+o")
    s.file_dialog(first)
    s.wait_active("abc.* - " + journey.MAIN_TITLE)
    journey.wait_tree(s, since, "abc.kpj's groups in the tree", lambda its: [
        (c, d) for c, d, _ in its if d >= 2 and c in "ABC"] == [("A", 2), ("B", 2), ("C", 2)])
    bx, by = journey.tree_caption_point(s, "B")
    ax, ay = journey.tree_caption_point(s, "A")
    s.drag([(bx, by), (bx, by + 12), (ax, ay)])
    last = s.save_as("moved")
    _, inserts = saved(last)
    check(inserts == [(0, "A"), (1, "B"), (0, "C")], "after Ctrl+O and a drag of B onto A the project holds %s" %
          inserts)
    s.close_program()


journey.run(main)
