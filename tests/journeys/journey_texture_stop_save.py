# Texture Settings saves only a texture it finished building: on a new project, Generate at the
# largest output size and Stop pressed at once leave a half-built picture on the Overall Texture
# page, and Save refuses it, saying a texture must be generated first, with no file dialog and no
# file written. Generate at the smallest size, left to its end, then Save writes that texture: a
# 32 x 32 bitmap, read back here from its own header. Opened again, a finished Generate on the
# layer page is a texture too: Ok keeps it without asking, and Export Texture writes it.
import os
import struct

import journey
from journey import check, wait_until

# A build is over once its Stop button is off and Generate takes clicks again.
BUILD_OVER = {"GenerateButton": True, "OverallStopButton": False}


def said(s, window):
    """The texts the window shows."""
    r = s.description(window)
    return " ".join(c["text"] for c in r["controls"] if c["text"]) if r else ""


def choose_size(s, window, since, keys):
    """The output size on the Options page, chosen in the combo box's list with keys."""
    journey.click_tab(s, window, "Options", pages="UpperPages")
    known = set(s.windows())
    s.click_control(window, "TexSizeCombo", since)
    popup = s.wait_popup(known)
    s.wait_still(s.geometry(popup))
    s.key(*keys, "Return")
    s.wait_closed(popup)
    s.wait_window_active(window, since)


def main(s):
    s.start()
    s.new_project(64)
    since = s.mark()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")

    # 4096 x 4096: the build takes seconds even on an idle machine, so Stop lands long before its end.
    choose_size(s, window, since, ["End"])
    started = s.mark()
    s.click_control(window, "GenerateButton", since)
    s.click_control(window, "OverallStopButton", since)
    s.wait_enabled(window, BUILD_OVER, started)
    before = sorted(os.listdir(s.work))
    s.click_control(window, "SaveTextureButton", since)
    message, title = s.wait_dialog("(?!.*Texture Settings$).*")
    text = wait_until("the message's text", lambda: said(s, message))
    print("Save after Stop: \"%s\" says %s" % (title, text))
    check("There is no texture generated yet to save." in text, "Save after a stopped build said: %s" % text)
    s.key("Return")
    s.wait_closed(message)
    s.wait_window_active(window, since)
    check(sorted(os.listdir(s.work)) == before, "Save after a stopped build wrote %s" % sorted(os.listdir(s.work)))

    # 32 x 32, built to its end.
    choose_size(s, window, since, ["Home"])
    started = s.mark()
    s.click_control(window, "GenerateButton", since)
    s.wait_enabled(window, BUILD_OVER, started)
    out = os.path.join(s.work, "overall.bmp")
    s.click_control(window, "SaveTextureButton", since)
    s.file_dialog(out)
    wait_until("overall.bmp written", lambda: os.path.exists(out) and os.path.getsize(out) >= 54 + 32 * 32 * 3)
    with open(out, "rb") as f:
        data = f.read()
    width, height, _, bits = struct.unpack("<iiHH", data[18:30])
    print("overall.bmp: %dx%d, %d bits, %d bytes" % (width, height, bits, len(data)))
    check(data[:2] == b"BM" and (width, abs(height), bits) == (32, 32, 24),
          "the saved texture is no 32 x 32 24-bit bitmap: %r" % data[:30])
    s.wait_window_active(window, since)
    s.key("Escape")
    s.wait_closed(window)
    s.wait_main_active()

    # Opened again, Generate on the layer page, left to its end, builds the texture of the only
    # layer: Ok keeps it without asking whether to generate one, and Export Texture writes it.
    since = s.mark()
    s.key("ctrl+e")
    window, _ = s.wait_dialog(".*Texture Settings")
    journey.click_tab(s, window, "Texture Preview", pages="LowerPages")
    started = s.mark()
    s.click_control(window, "LayerGenerateButton", since)
    s.wait_enabled(window, {"LayerGenerateButton": True, "LayerStopButton": False}, started)
    known = set(s.windows())
    s.click_control(window, "OkButton", since)
    wait_until("the window closed or a question shown", lambda: (
        window not in s.windows() or any(w not in known for w in s.windows())))
    asked = [w for w in s.windows() if w not in known]
    check(not asked, "Ok after a finished Generate on the layer page asked: %s" % " | ".join(said(s, w) for w in asked))
    s.wait_closed(window)
    s.wait_main_active()
    exported = os.path.join(s.work, "exported.bmp")
    s.menu("File", "Export", "Export Texture...")
    s.file_dialog(exported)
    wait_until("exported.bmp written", lambda: os.path.exists(exported) and os.path.getsize(exported) >= 54)
    with open(exported, "rb") as f:
        data = f.read()
    width, height, _, bits = struct.unpack("<iiHH", data[18:30])
    print("exported.bmp: %dx%d, %d bits, %d bytes" % (width, height, bits, len(data)))
    check(data[:2] == b"BM" and width > 0 and bits == 24 and any(b != 0xFF for b in data[54:]),
          "Export Texture after the layer page's build wrote no built texture: %r" % data[:30])
    s.close_program(answer="n")


journey.run(main)
