// A module for the loading rules: LW_CHECK_VERSION is what GetInterfaceVersion answers (it throws
// instead with LW_CHECK_VERSION_THROWS),
// LW_CHECK_NO_RUN leaves RunPlugin out under every name form a host might look for, and
// LW_CHECK_UNRESOLVED makes the module need a function no library defines, so that loading it
// with every symbol resolved at once fails.
#include "plugin-api/PluginInterface.h"

#ifdef LW_CHECK_UNRESOLVED
extern "C" int32_t LwNoLibraryDefinesThis(int32_t);
#endif

#ifdef LW_CHECK_VERSION_THROWS
#include <stdexcept>
extern "C" LW_PLUGIN_EXPORT int32_t GetInterfaceVersion(void) { throw std::runtime_error("version throws"); }
#else
extern "C" LW_PLUGIN_EXPORT int32_t GetInterfaceVersion(void) { return LW_CHECK_VERSION; }
#endif

extern "C" LW_PLUGIN_EXPORT TPluginDLLInfo* GetPluginDLLInfo(TPluginHostTable* host) {
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, 1);
  if (!info) return nullptr;
  LwPluginSetFixedString(info->Entries[0].Name, LW_PLUGIN_NAME_WIDTH, "Load check");
  LwPluginSetFixedString(info->Entries[0].Author, LW_PLUGIN_AUTHOR_WIDTH, "Landweaver tests");
  LwPluginSetFixedString(info->Entries[0].Description, LW_PLUGIN_DESCRIPTION_WIDTH, "");
  info->Entries[0].Kind = pkHeightMapTool;
  return info;
}

#ifndef LW_CHECK_NO_RUN
extern "C" LW_PLUGIN_EXPORT void RunPlugin(TPluginHostTable* host, int32_t) {
#ifdef LW_CHECK_UNRESOLVED
  host->SetHeight(0, 0, LwNoLibraryDefinesThis(1));
#else
  host->SetHeight(0, 0, 1);
#endif
}
#endif
