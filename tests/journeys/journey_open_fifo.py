# A FIFO chosen where the program reads a file is refused with what it is, and the program never
# waits on it: File > Open with work/pipe.kpj typed (opening a FIFO waits for a writer that never
# comes), then File > Import RAW... with the same FIFO in its file field. Each time a message names
# the FIFO, the main window answers a ping within 1 s throughout, and Return closes the message.
import os
import re

import journey
from journey import check, wait_until

PING_LIMIT = 1.0  # seconds: a window that takes longer to paint again looks hung to a person


def answers(ping, what):
    took = ping.ask(PING_LIMIT)
    check(took is not None, "the main window did not paint again within %.1f s %s" % (PING_LIMIT, what))


def texts(s, window):
    r = s.description(window)
    return [c["text"] for c in r["controls"] if c["text"]] if r else []


def refused(s, ping, pipe, others, what):
    """Waits for the message naming the FIFO as one, pinging the main window, and closes it."""
    message, _ = s.wait_dialog("(?!%s$).*" % "|".join(others)) if others else s.wait_dialog()
    said = wait_until("the message of %s naming the FIFO" % what,
                      lambda: [t for t in texts(s, message) if pipe in t and "FIFO" in t])
    print("%s says %s" % (what, said))
    answers(ping, "with the message of %s shown" % what)
    s.key("Return")
    s.wait_closed(message)
    answers(ping, "after the message of %s closed" % what)


def main(s):
    s.start()
    x, y, w, h = s.geometry(s.main_window)
    ping = journey.WindowPing(s, (x + 10, y + h - 14, 60, 8))  # over the status bar, beside any dialog
    pipe = os.path.join(s.work, "pipe.kpj")
    os.mkfifo(pipe)
    try:
        answers(ping, "before any dialog")
        s.menu("File", "Open...")
        s.file_dialog(pipe)
        refused(s, ping, pipe, [], "File > Open")
        s.wait_main_active()

        since = s.mark()
        s.menu("File", "Import", "Import RAW...")
        window, _ = s.wait_dialog(".*")
        s.type_into(window, "RawFilename", pipe, since)
        s.click_control(window, "OkButton", since)
        title = s.xdotool("getwindowname", window, check_rc=False).strip()
        refused(s, ping, pipe, [re.escape(title)], "Import RAW")
        wait_until("the Import RAW window active again",
                   lambda: s.xdotool("getactivewindow", check_rc=False).strip() == window)
        answers(ping, "with the Import RAW window open again")
        s.key("Escape")
        s.wait_closed(window)
        s.wait_main_active()
    finally:
        ping.close()
    s.close_program(answer="n")


journey.run(main)
