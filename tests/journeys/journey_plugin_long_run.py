# A module's long run on a 4097 x 4097 map: Raise / Lower, then Save As DarkBasic Matrix, whose
# first OK is aborted as the files are written (its window stands again and no file is left), the
# second let run. While the export writes its 6,729 files a progress window stands over the main
# window and its bar moves, and the main window answers throughout: a part of it uncovered is
# painted again while the export still runs, ping after ping (journey.WindowPing);
# "Export Complete" then shows alone. The files are those the export always made: a list of 58 x 58
# tiles read by the tests' struct reader, each tile of 71 samples a side but the last column and
# row (107), every height the raised one, and a 24-bit picture beside each tile.
# timeout: 1500
import os
import sys
import time

import journey
from journey import check

READ_DBM = os.path.join(journey.HERE, "..", "plugins", "read_dbm.py")  # the tests' DarkBasic reader


def read(path):
    import subprocess
    r = subprocess.run([sys.executable, READ_DBM, path], stdout=subprocess.PIPE, timeout=60)
    check(r.returncode == 0, "%s does not read: %s" % (path, r.stdout[:200]))
    return r.stdout.decode().split("\n")


def watch_run(s, ping, until_title, what):
    """Pings the main window and reads the progress window's bar until a window titled until_title
    shows; returns how many different pictures of the bar were seen, the longest answer and how
    many pings were answered while the progress window still stood. A window that stops answering
    for the run answers its pings only once the run is over: how soon a working one answers is the
    machine's load, not the program's."""
    bars, longest, seen_progress, answered = set(), 0.0, False, 0
    deadline = time.monotonic() + 600
    while True:
        done = s.find_window(until_title)
        if done:
            return done, bars, longest, seen_progress, answered
        check(time.monotonic() < deadline, "%s: no \"%s\" within 600 s" % (what, until_title))
        answer = ping.ask(journey.DEADLINE)
        check(answer is not None or s.find_window(until_title),
              "%s: the main window did not answer a ping within %.0f s" % (what, journey.DEADLINE))
        longest = max(longest, answer or 0.0)
        if answer is not None and s.find_window("Progress"):
            answered += 1
        progress = s.find_window("Progress")
        if progress:
            seen_progress = True
            try:
                x, y, w, h = s.geometry(progress)
                img = s.screenshot((x, y, w, h))
                bars.add(tuple(img.pixels((x, y, w, h), 3)))
            except journey.JourneyFailure:
                pass  # the window went between the search and the look
        time.sleep(0.2)


def main(s):
    s.start()
    s.new_project(4097, answer="n")
    x, y, w, h = s.geometry(s.main_window)
    ping = journey.WindowPing(s, (x + 10, y + h - 14, 60, 8))  # over the status bar
    try:
        # Raise / Lower by 50 m: a tool that reads and writes every sample.
        s.menu("Plugins", "Raise / Lower Heightmap...")
        dialog, _ = s.wait_dialog("Raise/Lower")
        s.key("ctrl+a")
        s.type("50")
        s.key("Return")
        s.wait_closed(dialog)
        s.wait_idle(timeout=300)

        out = os.path.join(s.work, "out")
        os.makedirs(out)
        s.menu("File", "Export", "Save As DarkBasic Matrix...")
        dialog, _ = s.wait_dialog("Export as Dark Basic Matrix")
        s.key("ctrl+a")
        s.type(out)
        s.key("Tab", "Tab", "ctrl+a")
        s.type("m")
        # The first OK is aborted once the files are being written: the export's window stands
        # again, with the keys and what was typed, and no file of the export is in the folder.
        since = s.mark()
        s.key("Return")
        progress = journey.wait_until("the progress window", lambda: s.find_window("Progress"), 600)
        s.click_control(progress, "AbortButton", since, timeout=600)
        s.wait_closed(progress, 600)
        s.wait_window_active(dialog, since)
        check(os.listdir(out) == [], "the aborted export left %s" % sorted(os.listdir(out))[:5])
        s.key("Return")
        done, bars, longest, seen, answered = watch_run(s, ping, "Korvalen3d", "the DarkBasic export")
        print("export: %d pictures of the progress bar, %d pings answered during it, the longest in %.2f s" %
              (len(bars), answered, longest))
        check(seen, "the export showed no progress window")
        # The ping under way as the run ends may be answered by its end: the others came during it.
        check(answered >= 2, "the main window answered %d pings while the export ran" % answered)
        check(len(bars) >= 3, "the progress bar did not move: %d pictures of it" % len(bars))
        check(s.find_window("Progress") is None, "the progress window stands beside \"Export Complete\"")
        # Return answers the message once the program, too, has it as the active window: a key sent
        # while only the window manager has made it active can reach the main window instead.
        s.activate(done)
        answered, _ = s.wait_dialog("Korvalen3d")
        check(answered == done, "the window active after the export is %s, not the message %s" % (answered, done))
        s.key("Return")
        s.wait_closed(done)
        # The run's end: the main window answers again at once.
        answer = ping.ask(60)
        check(answer is not None, "the main window did not answer after the export")
        print("after the export the main window answered in %.2f s" % answer)
        s.wait_main_active()
    finally:
        ping.close()

    names = os.listdir(out)
    dbm = [n for n in names if n.endswith(".dbm")]
    bmp = [n for n in names if n.endswith(".bmp")]
    check(len(dbm) == 58 * 58 and len(bmp) == 58 * 58 and "m.gdb" in names,
          "the export made %d tiles, %d pictures, list %s" % (len(dbm), len(bmp), "m.gdb" in names))
    listing = read(os.path.join(out, "m.gdb"))
    check(listing[0].split()[3:] == ["58", "58"], "m.gdb reads as %s" % listing[0])
    listed = listing[1].split()
    check(len(listed) == 2 * 58 * 58 and listed[:2] == ["m_0_0.dbm", "m_0_0.bmp"] and
          listed[-1] == "m_57_57.bmp", "m.gdb lists %s ... %s" % (listed[:2], listed[-2:]))
    raised = set()
    for tx, ty in ((0, 0), (57, 0), (57, 57), (3, 57)):
        name = "m_%d_%d.dbm" % (tx, ty)
        tile = read(os.path.join(out, name))
        sides = [int(v) for v in tile[0].split()[1:3]]
        check(sides == [106 if tx == 57 else 70, 106 if ty == 57 else 70], "%s reads as %s" % (name, tile[0]))
        raised |= {float(v) for v in tile[1].split()}
    check(len(raised) == 1 and raised.pop() > 0, "the tiles hold heights %s" % sorted(raised)[:5])
    with open(os.path.join(out, "m_0_0.bmp"), "rb") as f:
        head = f.read(30)
    check(head[:2] == b"BM" and int.from_bytes(head[28:30], "little") == 24, "m_0_0.bmp is no 24-bit BMP")
    s.close_program(answer="n")


journey.run(main)
