// The interface test module, run through the editor's real host table. The module hands its
// report to the host as the key of a FindUserData call on insert -1, which the real host answers
// with "not found" and forgets; this wrapper writes that key to the file named by
// LW_API_PROBE_REPORT before passing the call on. Every other slot call reaches the host as made.
#define RunPlugin LwApiProbeInnerRun
#include "tests/pluginapi/ApiTestPlugin.cxx"
#undef RunPlugin

#include <cstdlib>
#include <fstream>

namespace {

TPluginHostTable* gHost = nullptr;

int32_t KeepReport(int32_t insert, const char* key, char** value) {
  if (insert == -1 && key)
    if (const char* path = std::getenv("LW_API_PROBE_REPORT")) std::ofstream(path, std::ios::binary) << key;
  return gHost->FindUserData(insert, key, value);
}

}  // namespace

extern "C" LW_PLUGIN_EXPORT void RunPlugin(TPluginHostTable* host, int32_t index) {
  // The slots are plain functions, so a copy of the table with one slot replaced serves the same
  // editor.
  TPluginHostTable relay = *host;
  relay.FindUserData = KeepReport;
  gHost = host;
  LwApiProbeInnerRun(&relay, index);
}
