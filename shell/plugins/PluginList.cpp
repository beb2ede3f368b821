#include "shell/plugins/PluginList.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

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

namespace {

// Runs a call into a module; what it throws becomes the reason the module is refused.
template <class F>
std::optional<std::string> Guarded(const char* what, F&& call) {
  try {
    call();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(what) + " stopped with an error: " + e.what();
  } catch (...) {
    return std::string(what) + " stopped with an unknown error";
  }
}

}  // namespace

void TPluginDLLList::LoadPlugins(const std::string& folder) {
  for (const std::string& file : FindModuleFiles(folder)) {
    auto module = std::make_unique<TPluginDLLDescriptor>();
    module->FileName = file;
    auto refuse = [&](const std::string& reason) { FRefused.push_back({file, reason}); };
    // The descriptor going out of scope unloads a module that is refused.
    if (!module->Library.Load(file)) {
      refuse("it could not be loaded (" + module->Library.Error() + ")");
      continue;
    }
    module->GetPluginDLLInfo = module->Library.Function<TGetPluginDLLInfoFunc>(LW_PLUGIN_GET_DLL_INFO_NAME);
    module->RunPlugin = module->Library.Function<TRunPluginFunc>(LW_PLUGIN_RUN_NAME);
    auto version = module->Library.Function<TGetInterfaceVersionFunc>(LW_PLUGIN_GET_INTERFACE_VERSION_NAME);
    std::string missing;
    const std::pair<bool, const char*> exports[] = {{module->GetPluginDLLInfo != nullptr, LW_PLUGIN_GET_DLL_INFO_NAME},
                                                    {module->RunPlugin != nullptr, LW_PLUGIN_RUN_NAME},
                                                    {version != nullptr, LW_PLUGIN_GET_INTERFACE_VERSION_NAME}};
    for (const auto& [found, name] : exports)
      if (!found) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty()) {
      refuse("it does not export " + missing);
      continue;
    }
    int32_t answer = 0;
    if (auto error = Guarded(LW_PLUGIN_GET_INTERFACE_VERSION_NAME, [&] { answer = version(); })) {
      refuse(*error);
      continue;
    }
    if (answer != LW_PLUGIN_INTERFACE_VERSION) {
      refuse("it is made for interface version " + std::to_string(answer) + ", not " +
             std::to_string(LW_PLUGIN_INTERFACE_VERSION));
      continue;
    }
    FModules.push_back(std::move(module));
  }
}

void TPluginDLLList::ListEntries(TPluginList& list, TPluginHostTable* host) {
  for (size_t m = 0; m < FModules.size();) {
    const TPluginDLLDescriptor& module = *FModules[m];
    TPluginDLLInfo* info = nullptr;
    std::optional<std::string> error =
        Guarded(LW_PLUGIN_GET_DLL_INFO_NAME, [&] { info = module.GetPluginDLLInfo(host); });
    // Only what the host's allocator handed out is read, and no further than the block reaches;
    // a record from anywhere else is neither read nor freed.
    if (!error && HostBlockSize(info) < sizeof(TPluginDLLInfo))
      error = std::string(LW_PLUGIN_GET_DLL_INFO_NAME) + " gave no list of entries the host can read";
    if (error) {
      // Whatever the module handed over before it failed goes back to the host's allocator.
      if (HostBlockSize(info) >= sizeof(TPluginDLLInfo)) LwPluginFreeDLLInfo(host, info);
      FRefused.push_back({module.FileName, *error});
      FModules.erase(FModules.begin() + std::ptrdiff_t(m));
      continue;
    }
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
      plugin->ModuleIndex = int32_t(m);
      plugin->EntryIndex = e;
      plugin->RunFunc = module.RunPlugin;
      list.Add(std::move(plugin));
    }
    // The host's HostFree refuses blocks it never handed out, so an Entries block from another
    // heap is left alone rather than freed into the wrong one.
    LwPluginFreeDLLInfo(host, info);
    ++m;
  }
  // Named in the folder's order, whichever step refused them.
  std::stable_sort(FRefused.begin(), FRefused.end(),
                   [](const TRefusedModule& a, const TRefusedModule& b) { return a.FileName < b.FileName; });
}

std::string RefusedModulesMessage(const std::vector<TRefusedModule>& refused) {
  if (refused.empty()) return std::string();
  std::string text = refused.size() == 1 ? "This plug-in was not loaded:" : "These plug-ins were not loaded:";
  for (const TRefusedModule& r : refused)
    text += "\n\n" + std::filesystem::path(r.FileName).filename().string() + ": " + r.Reason + ".";
  text += "\n\nThe Plugin Manager lists them under \"Not Loaded\".";
  return text;
}
