// Every module of the build loads in a process that holds nothing but the module: it links what it
// uses, so it does not depend on what the editor happens to have loaded before it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/plugins/CommandOutput.h"

namespace {

TEST(ModuleLoad, EveryModuleLoadsAloneInABareProcess) {
  for (const char* name : {"corekit", "kestrelout", "mapwell", "pixelferry", "plainout", "quillgrid"}) {
    const std::string path = std::string(LW_TEST_PLUGIN_DIR) + "/" + name + ".kpi";
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << path << " not built";
      continue;
    }
    EXPECT_EQ(CommandOutput(std::string(LW_BARE_LOAD) + " '" + path + "' 2>&1"), "version 4\n") << name;
  }
}

}  // namespace
