#!/usr/bin/env python3
"""Checks that no include runs from a lower floor of the code into a higher one.

The floors are the table in README.md's "Layout" section, listed from the bottom up: one row per
folder, its last column naming the folders its files may include ("*" for any). A file belongs to
the row of the longest folder that holds it; it may include files of its own row and of the rows
its row names, and a row may name only rows below it. Includes that name no file of the tree
(system and generated headers) are not checked.

    scripts/check-floors.py [root]      # prints each upward include; exit status 1 if any
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.c')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_floors(readme):
    """The Layout table's rows, bottom first: [(folder, [may include...])]."""
    text = open(readme, encoding='utf-8').read()
    section = re.search(r'^## Layout\n(.*?)(?=^## |\Z)', text, re.M | re.S)
    if not section:
        sys.exit(f'{readme}: no "## Layout" section')
    floors = []
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) < 3 or not cells[0].startswith('`'):
            continue
        folder = cells[0].strip('`').rstrip('/') + '/'
        may = [m.strip().strip('`').rstrip('/') + '/' for m in cells[-1].split(',') if m.strip() not in ('', '-', '—')]
        floors.append((folder, may))
    if not floors:
        sys.exit(f'{readme}: the Layout table names no folder')
    return floors


def floor_of(path, folders):
    best = None
    for folder in folders:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    floors = read_floors(os.path.join(root, 'README.md'))
    order = {folder: i for i, (folder, _) in enumerate(floors)}
    allowed = {}
    faults = []
    for folder, may in floors:
        for other in may:
            if other == '*/':
                continue
            if other not in order:
                faults.append(f'README.md: {folder} may include {other}, which is no row of the table')
            elif order[other] >= order[folder]:
                faults.append(f'README.md: {folder} may include {other}, which is not below it')
        allowed[folder] = set(may) | {folder}

    tracked = set()
    for directory, subdirs, files in os.walk(root):
        rel_dir = os.path.relpath(directory, root)
        subdirs[:] = [d for d in subdirs if not d.startswith(('.', 'build'))]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                tracked.add(os.path.normpath(os.path.join(rel_dir, name)))

    for path in sorted(tracked):
        own = floor_of(path, order)
        if own is None:
            if '/' in path:
                faults.append(f'{path}: its folder is no row of the Layout table')
            continue
        if '*/' in allowed[own]:
            continue
        text = open(os.path.join(root, path), encoding='utf-8', errors='replace').read()
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            target = beside if beside in tracked else name if name in tracked else None
            if target is None:
                continue
            floor = floor_of(target, order)
            if floor is not None and floor not in allowed[own]:
                line = text.count('\n', 0, match.start()) + 1
                faults.append(f'{path}:{line}: includes {target} ({floor} is not among what {own} may include)')

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
