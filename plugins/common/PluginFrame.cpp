#include "plugins/common/PluginFrame.h"

namespace lwplugin {

TPluginDLLInfo* BuildDLLInfo(const TPluginHostTable* host, const TEntryDef* entries, int32_t count) {
  // Sized from the records themselves: the info record holds a pointer, so it is 16 bytes here.
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, count);
  if (!info) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    TPluginEntryInfo& e = info->Entries[i];
    LwPluginSetFixedString(e.Name, LW_PLUGIN_NAME_WIDTH, entries[i].Name);
    LwPluginSetFixedString(e.Author, LW_PLUGIN_AUTHOR_WIDTH, entries[i].Author);
    LwPluginSetFixedString(e.Description, LW_PLUGIN_DESCRIPTION_WIDTH, entries[i].Description);
    e.Kind = entries[i].Kind;
  }
  return info;
}

void RunEntry(TPluginHostTable* host, const TEntryDef* entries, int32_t count, int32_t index) {
  if (!host || index < 0 || index >= count || !entries[index].Run) return;
  entries[index].Run(host);
}

std::string SettingsKey(const TPluginHostTable* host, const char* suffix) {
  THostBlock key(host);
  if (host && host->GetRegistryKey) host->GetRegistryKey(key.StringSlot());
  return key.Text() + suffix;
}

std::optional<std::string> AskHostFile(const TPluginHostTable* host, bool save, const char* filter) {
  THostBlock name(host);
  auto ask = save ? host->SaveFileDialog : host->OpenFileDialog;
  const int32_t ok = ask ? ask(name.StringSlot(), filter) : 0;
  if (!ok || !name.Get()) return std::nullopt;
  return name.Text();
}

}  // namespace lwplugin
