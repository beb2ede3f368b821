// The plug-in tests' fake host table, built into this program too: the corekit tool tests load the
// module against it. Modules are found in the build's Plugins folder.
#define LW_TEST_PLUGIN_DIR LW_FORMAT_PLUGIN_DIR
#include "tests/plugins/FakeHost.cpp"
