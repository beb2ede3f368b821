/* A module for the dynamic-library tests: one exported function and a counter of how often the
   module was loaded, so the tests can tell a fresh load from a library that stayed in memory. */
static int loads = 0;

__attribute__((constructor)) static void OnLoad(void) { ++loads; }

__attribute__((visibility("default"))) int LwTestModuleAnswer(void) { return 42; }
__attribute__((visibility("default"))) int LwTestModuleLoads(void) { return loads; }
