#include "shell/plugins/PluginList.h"

#include <algorithm>
#include <filesystem>

#include "shell/plugins/HostTable.h"

std::string CopyFixedString(const char* field, size_t width) {
  return std::string(field ? field : "", LwPluginFixedLength(field, width));
}

namespace {

// The files of the folder with the extension, sorted by name so the menus do not depend on the
// order the file system happens to return.
std::vector<std::string> FindModuleFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (path.extension() == ".kpi") files.push_back(path.string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void TPluginDLLList::LoadPlugins(const std::string& folder) {
  for (const std::string& file : FindModuleFiles(folder)) {
    auto module = std::make_unique<TPluginDLLDescriptor>();
    module->FileName = file;
    if (!module->Library.Load(file)) continue;
    module->GetPluginDLLInfo = module->Library.Function<TGetPluginDLLInfoFunc>(LW_PLUGIN_GET_DLL_INFO_NAME);
    module->RunPlugin = module->Library.Function<TRunPluginFunc>(LW_PLUGIN_RUN_NAME);
    auto version = module->Library.Function<TGetInterfaceVersionFunc>(LW_PLUGIN_GET_INTERFACE_VERSION_NAME);
    // The descriptor going out of scope unloads a module that is refused.
    if (!module->GetPluginDLLInfo || !module->RunPlugin || !version) continue;
    if (version() != LW_PLUGIN_INTERFACE_VERSION) continue;
    FModules.push_back(std::move(module));
  }
}

void TPluginDLLList::ListEntries(TPluginList& list, TPluginHostTable* host) const {
  for (int32_t m = 0; m < Count(); ++m) {
    const TPluginDLLDescriptor& module = Get(m);
    TPluginDLLInfo* info = module.GetPluginDLLInfo(host);
    // Only what the host's allocator handed out is read, and no further than the block reaches;
    // a record from anywhere else is neither read nor freed.
    if (HostBlockSize(info) < sizeof(TPluginDLLInfo)) continue;
    const size_t capacity = HostBlockSize(info->Entries) / sizeof(TPluginEntryInfo);
    const int32_t count = int32_t(std::min<int64_t>(LwPluginEntryCount(info), int64_t(capacity)));
    for (int32_t e = 0; e < count; ++e) {
      const TPluginEntryInfo& entry = info->Entries[e];
      auto plugin = std::make_unique<TPlugin>();
      plugin->Name = CopyFixedString(entry.Name, LW_PLUGIN_NAME_WIDTH);
      plugin->Author = CopyFixedString(entry.Author, LW_PLUGIN_AUTHOR_WIDTH);
      plugin->Description = CopyFixedString(entry.Description, LW_PLUGIN_DESCRIPTION_WIDTH);
      plugin->Kind = entry.Kind;
      plugin->FileName = module.FileName;
      plugin->ModuleIndex = m;
      plugin->EntryIndex = e;
      plugin->RunFunc = module.RunPlugin;
      list.Add(std::move(plugin));
    }
    // The host's HostFree refuses blocks it never handed out, so an Entries block from another
    // heap is left alone rather than freed into the wrong one.
    LwPluginFreeDLLInfo(host, info);
  }
}
