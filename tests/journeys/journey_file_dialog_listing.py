# The program's file dialogs list folders from the names of their files only, so a file whose read
# blocks can never stop them: File > Save As with "/proc/" typed at a person's pace (the folder holds
# /proc/kmsg, whose read blocks until the kernel logs; run as root, as the suite runs here, it can
# be read), then File > Open on a folder holding a FIFO (a reader waits for a writer that never
# comes), each folder entered with Return while the completion's list stands. Each listing shows,
# the list goes and the file name field is emptied; the main window answers a ping within 1 s after
# every key and while the listing stands; Escape, then Cancel, closes the dialog.
import os

import journey
from journey import check

PING_LIMIT = 1.0  # seconds: a window that takes longer to paint again looks hung to a person


def answers(ping, what):
    took = ping.ask(PING_LIMIT)
    check(took is not None, "the main window did not paint again within %.1f s %s" % (PING_LIMIT, what))


def open_dialog(s, *items):
    """Opens a file dialog through the menu; its window once its file name field holds the keys."""
    since = s.mark()
    s.menu(*items)
    dialog, _ = s.wait_dialog(".*")
    r = s.description(dialog, since)
    check(r and r["class"] == "QFileDialog", "%s opened %s, not a file dialog" % ("/".join(items), r and r["class"]))
    s.wait_focus(dialog, "fileNameEdit", since)
    return dialog


def completion_shows(s, dialog):
    """The completion's list, once it stands beside the dialog as a window of its own."""
    def popup():
        others = [w for w in s.windows() if w not in (s.main_window, dialog)]
        return others[0] if len(others) == 1 else None
    return journey.wait_until("the file name's completion list", popup)


class Listing:
    """The name column of a file dialog's list, under its header, as drawn on the screen."""

    def __init__(self, s, dialog):
        self.s = s
        c = s.control(dialog, "treeView")
        x, y, w, h = c["shown"]
        cx, cy, _, _ = s.geometry(dialog)
        self.rect = (cx + x + 24, cy + y + 22, min(w // 3, 120), h - 24)
        self.before = self.picture()

    def picture(self):
        img = self.s.screenshot(self.rect)
        x, y, w, h = self.rect
        return [img.pixel(px, row) for row in range(y, y + h, 2) for px in range(x, x + w, 2)]

    def text_lines(self, picture):
        w = len(range(0, self.rect[2], 2))
        return sum(1 for i in range(0, len(picture), w) if any(max(p) < 90 for p in picture[i:i + w]))

    def wait_shown(self, what, rows):
        """Waits until the list shows another folder than when this was made, with that many rows at
        least (a row's text spans some 8 pixels: several sampled lines each)."""
        def shown():
            now = self.picture()
            return now != self.before and self.text_lines(now) >= 3 * rows
        journey.wait_until("the file dialog to list %s (%d rows at least)" % (what, rows), shown)


def gone_to(s, dialog, popup, listing, folder, rows):
    """After Return on a folder typed with the completion's list standing: the list goes with the
    step (left standing, it took the next Escape or click, and Cancel looked dead), the dialog lists
    the folder, and its file name field is empty for the file's name."""
    s.wait_closed(popup)
    listing.wait_shown(folder, rows)
    x, y, w, h = s.control(dialog, "fileNameEdit")["shown"]
    cx, cy, _, _ = s.geometry(dialog)
    rect = (cx + x + 3, cy + y + 3, w - 6, h - 6)

    def empty():
        img = s.screenshot(rect)
        inked = {px for px in range(rect[0], rect[0] + rect[2]) for py in range(rect[1], rect[1] + rect[3])
                 if max(img.pixel(px, py)) < 90}
        return len(inked) <= 2  # the text cursor alone
    journey.wait_until("the file name field emptied once %s is listed" % folder, empty)


def cancel(s, dialog, ping, what):
    s.click_control(dialog, "Cancel")  # by its caption, as the dialog's latest description has it
    answers(ping, "once Cancel was pressed in the dialog %s" % what)
    s.wait_closed(dialog)


def main(s):
    s.start()
    x, y, w, h = s.geometry(s.main_window)
    ping = journey.WindowPing(s, (x + 10, y + h - 14, 60, 8))  # over the status bar, beside any dialog
    try:
        answers(ping, "before any dialog")

        # Save As, "/proc/" typed a key at a time, the window pinged after each.
        dialog = open_dialog(s, "File", "Save As...")
        listing = Listing(s, dialog)
        s.key("ctrl+a")
        for c in "/proc/":
            s.type(c)
            answers(ping, "after typing %r into Save As" % c)
        # The completion lists the folder; Return with its list standing opens the folder typed.
        popup = completion_shows(s, dialog)
        s.key("Return")
        answers(ping, "after Return on /proc/")
        gone_to(s, dialog, popup, listing, "/proc", 10)
        answers(ping, "with /proc listed")
        # Escape reaches the dialog itself and closes it.
        s.key("Escape")
        answers(ping, "once Escape was pressed in the dialog on /proc")
        s.wait_closed(dialog)

        # A folder holding a FIFO and a plain file, both named as projects so the dialog's filter
        # lists them (an extension nothing knows: a guess from contents would read the FIFO).
        folder = os.path.join(s.work, "with fifo")
        os.makedirs(folder)
        os.mkfifo(os.path.join(folder, "pipe.kpj"))
        with open(os.path.join(folder, "plain.kpj"), "w") as f:
            f.write("plain")
        dialog = open_dialog(s, "File", "Open...")
        listing = Listing(s, dialog)
        s.key("ctrl+a")
        for part in (folder[:len(folder) // 2], folder[len(folder) // 2:] + "/"):
            s.type(part)
            answers(ping, "after typing %r into Open" % part)
        popup = completion_shows(s, dialog)
        s.key("Return")
        answers(ping, "after Return on the FIFO's folder")
        gone_to(s, dialog, popup, listing, folder, 2)
        answers(ping, "with the FIFO's folder listed")
        cancel(s, dialog, ping, "on the FIFO's folder")
    finally:
        ping.close()
    s.close_program(answer="n")


journey.run(main)
