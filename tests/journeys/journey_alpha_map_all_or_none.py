# Texture Settings' Alpha Map... writes its files together or not at all: a first export writes its
# log, maps and pictures; a second into the same folder asks once how many of its files exist and,
# answered Yes, fails at its first weight map, whose name a folder holds. The message names that
# file and the reason, the exporter window stays open, and every file of the first export keeps its
# bytes and times, the log written before the failure included. Cancel then closes the window.
import os

import journey
from journey import check, folder_snapshot as snapshot, wait_until


def said(s, window):
    """The texts the message box shows."""
    r = s.description(window)
    return " ".join(c["text"] for c in r["controls"] if c["text"]) if r else ""


def open_exporter(s, window, window_since, folder):
    """Alpha Map... with the folder chosen through "..." and base name "t" typed in; the
    exporter's window and its mark."""
    since = s.mark()
    s.click_control(window, "AlphaMapButton", window_since)
    dialog, _ = s.wait_dialog("Alpha Light Map Exporter")
    s.click_control(dialog, "Button1", since)  # the folder field takes only what "..." chose
    s.file_dialog(folder, "Find Directory")
    s.wait_window_active(dialog, since)
    s.type_into(dialog, "BaseName", "t", since)
    return dialog, since


def main(s):
    s.start()
    s.new_project(64)
    s.key("F12")  # the texture, whose size the weight maps take
    s.wait_idle()
    out = os.path.join(s.work, "alpha")
    os.makedirs(out)
    window_since = s.mark()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    journey.click_tab(s, window, "Overall Texture")

    dialog, since = open_exporter(s, window, window_since, out)
    s.click_control(dialog, "OkButton", since)
    s.wait_closed(dialog)
    message, _ = s.wait_dialog("Korvalen3d")
    wait_until("the end of the first export said", lambda: "Export completed." in said(s, message))
    s.key("Return")
    s.wait_closed(message)
    first = snapshot(out)
    check("t.txt" in first and "t_Weight_1.tga" in first, "the first export wrote %s" % sorted(first))

    # The first weight map's name is taken by a folder: the log and the base layer's map come
    # before it, so a writer that put each file in place as it went would replace them.
    os.remove(os.path.join(out, "t_Weight_1.tga"))
    os.makedirs(os.path.join(out, "t_Weight_1.tga"))
    before = snapshot(out)
    s.wait_window_active(window, since)
    dialog, since = open_exporter(s, window, window_since, out)
    s.click_control(dialog, "OkButton", since)
    question, _ = s.wait_dialog("Korvalen3d")
    asked = wait_until("the replace question", lambda: said(s, question))
    check("%d of the %d files of this export already exist in %s" % (len(first) - 1, len(first), out) in asked,
          "the second export asked: %s" % asked)
    s.key("y")
    s.wait_closed(question)
    failure, _ = s.wait_dialog("Korvalen3d")
    text = wait_until("the failure's text", lambda: said(s, failure))
    check(os.path.join(out, "t_Weight_1.tga") + ": Is a directory" in text,
          "the failure names the file and its reason: %s" % text)
    s.key("Return")
    s.wait_closed(failure)
    s.wait_window_active(dialog, since)
    check(dialog in s.windows(), "the exporter window closed after the failure")
    check(snapshot(out) == before, "the failed export changed files: %s" % sorted(snapshot(out)))
    s.click_control(dialog, "CancelButton", since)
    s.wait_closed(dialog)
    s.wait_window_active(window, since)
    s.key("Escape")
    s.wait_closed(window)
    s.wait_main_active()
    check(snapshot(out) == before, "Cancel changed the files")
    s.close_program(answer="n")


journey.run(main)
