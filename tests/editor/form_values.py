#!/usr/bin/env python3
"""Independent reader of the settings file: prints "name=kind:value" for every value stored under
"Software\\Amberlode Works\\Korvalen3d\\Forms\\<window>", kind being int, dbl or str as the file
carries it; doubles are printed with %g.

form_values.py FILE WINDOW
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


def read_values(path, window):
    """(name, kind, payload) for each value stored directly under the window's key, in file order;
    doubles as %g."""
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
        kind, _, payload = unescape(value).partition(":")
        if kind == "dbl":
            payload = "%g" % float(payload)
        elif kind not in ("int", "str"):
            raise ValueError("value of unknown type: " + key)
        yield key[len(prefix):], kind, payload


def main():
    for name, kind, payload in read_values(sys.argv[1], sys.argv[2]):
        print(name + "=" + kind + ":" + payload)


if __name__ == "__main__":
    main()
