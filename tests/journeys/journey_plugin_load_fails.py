# Modules that cannot be loaded (one needs a function no library has, one is not a library at all,
# one lacks RunPlugin, one is made for another interface version): the editor opens all the same,
# and names each with its reason in one message after start-up.
import os

import journey
from journey import check

BUILT = {
    "refused_unresolved.kpi": "it could not be loaded (",
    "refused_no_run.kpi": "it does not export RunPlugin",
    "refused_version3.kpi": "it is made for interface version 3, not 4",
}


def main(s):
    s.own_program_copy()
    s.install_test_modules(BUILT)
    with open(os.path.join(s.program_dir, "Plugins", "notes.kpi"), "w") as f:
        f.write("just text\n")
    s.start_with_refused_plugins(dict(BUILT, **{"notes.kpi": "it could not be loaded ("}))
    check(s.close_program() == 0, "the program did not end cleanly")


journey.run(main)
