#pragma once
// The frame every plug-in module is built on: its three exports over a table of entries, the
// host's strings and blocks held until they are released with HostFree, the settings key of a
// module's dialogs and the host's file questions.
//
// A module lists its entries once and defines its exports with one macro:
//
//   const lwplugin::TEntryDef kEntries[] = {
//       {"Raw Exporter", lwplugin::kAuthor, "Export heightmap as RAW file", pkExporter, ExportRaw},
//   };
//   LW_PLUGIN_DEFINE_MODULE(kEntries)
//
// Memory at the boundary: the info record and its entries come from the host's allocator (the host
// frees them); every string and pixel copy the host hands out is released with HostFree by the
// holder below; what a module allocates for itself stays in its own heap.
//
// An exception that leaves an entry (an unreadable or damaged file) goes on to the host, which
// swallows it; entries check everything they read before they change the document, so such an
// exception never leaves the document half changed.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "plugin-api/PluginInterface.h"

namespace lwplugin {

using TEntryRun = void (*)(TPluginHostTable* host);

struct TEntryDef {
  const char* Name;
  const char* Author;
  const char* Description;
  TPluginKind Kind;
  TEntryRun Run;
};

inline constexpr const char* kAuthor = "Amberlode Works Ltd";

// The record GetPluginDLLInfo returns: both blocks from the host's allocator, sized by the
// interface's own records. Null when the host's allocator fails.
TPluginDLLInfo* BuildDLLInfo(const TPluginHostTable* host, const TEntryDef* entries, int32_t count);

// Runs the entry of that index; an index the module does not have does nothing.
void RunEntry(TPluginHostTable* host, const TEntryDef* entries, int32_t count, int32_t index);

// A block handed out by the host (a string, a pixel copy), released with HostFree when the holder
// goes, whatever way the run ends. Null is fine.
class THostBlock {
public:
  explicit THostBlock(const TPluginHostTable* host, void* block = nullptr) : FHost(host), FBlock(block) {}
  ~THostBlock() { Release(); }
  THostBlock(const THostBlock&) = delete;
  THostBlock& operator=(const THostBlock&) = delete;

  void Release() {
    if (FBlock && FHost && FHost->HostFree) FHost->HostFree(FBlock);
    FBlock = nullptr;
  }
  void* Get() const { return FBlock; }
  // Where a host slot writes a string it hands out.
  char** StringSlot() { return reinterpret_cast<char**>(&FBlock); }
  // Where a host slot writes a block it hands out.
  void** BlockSlot() { return &FBlock; }
  // The string held, or "" when none.
  std::string Text() const { return FBlock ? std::string(static_cast<const char*>(FBlock)) : std::string(); }

private:
  const TPluginHostTable* FHost;
  void* FBlock;
};

// The editor's settings key (ending in a backslash) followed by suffix, e.g. "Plugins\plainout".
std::string SettingsKey(const TPluginHostTable* host, const char* suffix);

// The host's open or save dialog with a filter of "description|pattern" pairs. The chosen name, or
// nothing when the user cancelled; the host's string is released either way.
std::optional<std::string> AskHostFile(const TPluginHostTable* host, bool save, const char* filter);

}  // namespace lwplugin

// Defines the module's three exports over an array of TEntryDef. Use it in one source of a module.
#define LW_PLUGIN_DEFINE_MODULE(entries)                                                          \
  LW_PLUGIN_DEFINE_GET_INTERFACE_VERSION()                                                        \
  extern "C" LW_PLUGIN_EXPORT TPluginDLLInfo* GetPluginDLLInfo(TPluginHostTable* host) {         \
    return lwplugin::BuildDLLInfo(host, entries, static_cast<int32_t>(std::size(entries)));       \
  }                                                                                               \
  extern "C" LW_PLUGIN_EXPORT void RunPlugin(TPluginHostTable* host, int32_t index) {            \
    lwplugin::RunEntry(host, entries, static_cast<int32_t>(std::size(entries)), index);           \
  }
