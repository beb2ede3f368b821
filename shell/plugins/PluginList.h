#pragma once
// The loaded plug-in modules and the entries they offer. A module stays loaded as long as its
// descriptor lives; an entry keeps the module's RunPlugin and its own index in that module.
#include <memory>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "plugin-api/PluginInterface.h"

// The text of a fixed-width field: up to the first NUL or the whole width.
std::string CopyFixedString(const char* field, size_t width);

// One loaded module.
struct TPluginDLLDescriptor {
  std::string FileName;  // the full path it was loaded from
  TDynamicLibrary Library;
  TGetPluginDLLInfoFunc GetPluginDLLInfo = nullptr;
  TRunPluginFunc RunPlugin = nullptr;
};

// One entry of one module.
class TPlugin {
public:
  std::string Name, Author, Description;
  TPluginKind Kind = pkImporter;
  std::string FileName;     // the module's full path
  int32_t ModuleIndex = 0;  // position of the module in the module list
  int32_t EntryIndex = 0;   // position of the entry in the module's list
  TRunPluginFunc RunFunc = nullptr;

  // Calls the module's RunPlugin with the entry's index; what the module throws passes on.
  void Run(TPluginHostTable* host) const {
    if (RunFunc) RunFunc(host, EntryIndex);
  }
  // The menu item's hint: the description, or "<Name> by <Author>" without one.
  std::string Hint() const { return Description.empty() ? Name + " by " + Author : Description; }
};

// Every entry of every module, module by module in load order; a position is an entry's identity
// in the menus and the plug-in window.
class TPluginList {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  TPlugin* Get(int32_t index) const {
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
  }
  void Add(std::unique_ptr<TPlugin> plugin) { FItems.push_back(std::move(plugin)); }
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TPlugin>> FItems;
};

// A module file that was not loaded, and why, in words for the user.
struct TRefusedModule {
  std::string FileName;  // the full path
  std::string Reason;
};

class TPluginDLLList {
public:
  // Loads every "*.kpi" file of the folder in file-name order. A file that does not load, lacks one
  // of the three exports, answers another interface version or throws when asked for it is
  // unloaded, skipped and listed among the refused modules.
  void LoadPlugins(const std::string& folder);
  // Asks each module for its entries and appends them to the list; the blocks the module handed
  // over are freed through the host table's allocator. Entries beyond what a sane record holds
  // are not read. A module that throws or hands over no record the host can read is unloaded and
  // listed among the refused modules.
  void ListEntries(TPluginList& list, TPluginHostTable* host);
  const std::vector<TRefusedModule>& Refused() const { return FRefused; }

  int32_t Count() const { return int32_t(FModules.size()); }
  const TPluginDLLDescriptor& Get(int32_t index) const { return *FModules[size_t(index)]; }
  void Clear() { FModules.clear(); }

private:
  std::vector<std::unique_ptr<TPluginDLLDescriptor>> FModules;
  std::vector<TRefusedModule> FRefused;
};

// The one message that names every refused module and its reason; empty when none was refused.
std::string RefusedModulesMessage(const std::vector<TRefusedModule>& refused);
