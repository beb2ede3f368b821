# Modules that throw while the editor loads them (one from GetInterfaceVersion, one from
# GetPluginDLLInfo): the editor opens all the same, and names both with their reasons in one
# message after start-up.
import journey
from journey import check

MODULES = {
    "misbehave_info6.kpi": "GetPluginDLLInfo stopped with an error: info throws",
    "refused_version_throws.kpi": "GetInterfaceVersion stopped with an error: version throws",
}


def main(s):
    s.own_program_copy()
    s.install_test_modules(MODULES)
    s.start_with_refused_plugins(MODULES)
    check(s.close_program() == 0, "the program did not end cleanly")


journey.run(main)
