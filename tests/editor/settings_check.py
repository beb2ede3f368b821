#!/usr/bin/env python3
"""Independent reader of the settings file (an INI file): prints name=value for every value stored
under a window's key "Software\\Amberlode Works\\Korvalen3d\\Forms\\<window>". Typed values carry
their type before a colon ("int:5", "dbl:0.25", "str:text"); integers and strings are printed as
stored, doubles as %g.

settings_check.py FILE WINDOW
"""
import sys
import urllib.parse


def unescape(text):
    """The INI file's escapes: a doubled backslash is one backslash; quotes around a value go."""
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        text = text[1:-1]
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append(text[i + 1])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def main():
    path, window = sys.argv[1], sys.argv[2]
    prefix = "Amberlode Works\\Korvalen3d\\Forms\\" + window + "\\"
    section = None
    for raw in open(path, encoding="utf-8"):
        line = raw.rstrip("\r\n")
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        if section != "Software" or "=" not in line:
            continue
        key, value = line.split("=", 1)
        key = urllib.parse.unquote(key)
        if not key.startswith(prefix) or "\\" in key[len(prefix):]:
            continue
        name = key[len(prefix):]
        value = unescape(value)
        kind, _, payload = value.partition(":")
        if kind == "dbl":
            payload = "%g" % float(payload)
        elif kind not in ("int", "str"):
            raise ValueError("value of unknown type: " + name)
        print(name + "=" + payload)


if __name__ == "__main__":
    main()
