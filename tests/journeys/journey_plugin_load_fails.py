# Modules that cannot be loaded (one needs a function no library has, one is not a library at all,
# one lacks RunPlugin, one is made for another interface version): the editor opens all the same,
# and names each with its reason in one message after start-up.
import os
import shutil

import journey
from journey import check

BUILT = {
    "refused_unresolved.kpi": "it could not be loaded (",
    "refused_no_run.kpi": "it does not export RunPlugin",
    "refused_version3.kpi": "it is made for interface version 3, not 4",
}


def own_program_folder(s):
    """The program finds its Plugins folder beside its own file, with links resolved: a linked
    executable would look in the build's folder, so the scratch folder gets a copy of its own."""
    program = os.path.join(s.program_dir, "landweaver")
    if os.path.islink(program):
        real = os.path.realpath(program)
        os.remove(program)
        shutil.copy2(real, program)


def main(s):
    own_program_folder(s)
    built = os.path.join(s.runtime_dir, "..", "tests", "editor-modules")
    plugins = os.path.join(s.program_dir, "Plugins")
    for name in BUILT:
        check(os.path.isfile(os.path.join(built, name)), "the test module %s is not built" % name)
        shutil.copy(os.path.join(built, name), os.path.join(plugins, name))
    with open(os.path.join(plugins, "notes.kpi"), "w") as f:
        f.write("just text\n")
    expected = dict(BUILT, **{"notes.kpi": "it could not be loaded ("})
    s.start()
    box, _ = s.wait_dialog("Plugins Not Loaded")
    for name, reason in expected.items():
        line = "the plug-in %s was not loaded: %s" % (os.path.join(plugins, name), reason)
        check(line in s.output(), "the program did not name %s: %s" % (name, s.output()))
    s.key("Return")
    s.wait_closed(box)
    s.wait_main_active()
    check(s.close_program() == 0, "the program did not end cleanly")


journey.run(main)
