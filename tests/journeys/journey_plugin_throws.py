# Modules that throw while the editor loads them (one from GetInterfaceVersion, one from
# GetPluginDLLInfo): the editor opens all the same, and names both with their reasons in one
# message after start-up.
import os
import shutil

import journey
from journey import check

MODULES = {
    "misbehave_info6.kpi": "GetPluginDLLInfo stopped with an error: info throws",
    "refused_version_throws.kpi": "GetInterfaceVersion stopped with an error: version throws",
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
    for name in MODULES:
        check(os.path.isfile(os.path.join(built, name)), "the test module %s is not built" % name)
        shutil.copy(os.path.join(built, name), os.path.join(s.program_dir, "Plugins", name))
    s.start()
    box, _ = s.wait_dialog("Plugins Not Loaded")
    for name, reason in MODULES.items():
        line = "the plug-in %s was not loaded: %s" % (os.path.join(s.program_dir, "Plugins", name), reason)
        check(line in s.output(), "the program did not name %s: %s" % (name, s.output()))
    s.key("Return")
    s.wait_closed(box)
    s.wait_main_active()
    check(s.close_program() == 0, "the program did not end cleanly")


journey.run(main)
