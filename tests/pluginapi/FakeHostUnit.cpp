// The module tests' stand-in host, built into this program too: the interface test module runs
// against it.
#include "tests/plugins/FakeHost.cpp"
