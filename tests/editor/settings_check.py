#!/usr/bin/env python3
"""Independent reader of the settings file (an INI file): prints name=value for every value stored
under a window's key "Software\\Amberlode Works\\Korvalen3d\\Forms\\<window>". Typed values carry
their type before a colon ("int:5", "dbl:0.25", "str:text"); integers and strings are printed as
stored, doubles as %g.

settings_check.py FILE WINDOW
"""
import os
import sys

sys.dont_write_bytecode = True  # no cache folder beside the tests
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from form_values import read_values  # noqa: E402


def main():
    for name, _, payload in read_values(sys.argv[1], sys.argv[2]):
        print(name + "=" + payload)


if __name__ == "__main__":
    main()
