# Three starts and closes: the splitters stand where they stood and every stored setting reads the
# same after each run.
import configparser

import journey
from journey import check


def stored(s):
    """Every key of the settings file with its value, read as plain INI text."""
    parser = configparser.RawConfigParser(strict=False, interpolation=None)
    parser.optionxform = str
    parser.read(s.settings, encoding="utf-8")
    return {(section, key): value for section in parser.sections() for key, value in parser.items(section)}


def main(s):
    runs = []
    for run in range(3):
        s.start()
        view = journey.view3d_rect(s)
        s.close_program()
        runs.append((view, stored(s)))
        print("run %d: 3D view %s, %d stored settings" % (run + 1, view, len(runs[-1][1])))
    check(runs[0][1], "nothing was stored at the first close")
    faults = []
    for run in (1, 2):
        (view0, settings0), (view, settings) = runs[run - 1], runs[run]
        if view[2:] != view0[2:]:
            faults.append("run %d shows the 3D view %dx%d, run %d %dx%d" % (run + 1, view[2], view[3], run, view0[2],
                                                                            view0[3]))
        changed = sorted(k for k in set(settings0) | set(settings) if settings0.get(k) != settings.get(k))
        faults += ["run %d changed %s/%s: %s -> %s" % (run + 1, k[0], k[1], settings0.get(k), settings.get(k))
                   for k in changed]
    check(not faults, "; ".join(faults))


journey.run(main)
