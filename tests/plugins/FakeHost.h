#pragma once
// A host table over a small document, for loading the real plug-in modules with dlopen: heights,
// terrain size, height scale, texture, settings key and scripted answers to the file dialogs. Its
// allocator records every block it hands out and every block it is given back, so a test sees
// whether a module freed what it was handed and never gave the host a block of another heap. Reads
// and writes outside the map are answered as the editor does (0, ignored) and counted.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "plugin-api/PluginInterface.h"

class TFakeHost {
public:
  TFakeHost(int32_t width, int32_t height);
  ~TFakeHost();
  TFakeHost(const TFakeHost&) = delete;
  TFakeHost& operator=(const TFakeHost&) = delete;

  TPluginHostTable Table{};

  int32_t Width, Height;
  std::vector<int16_t> Heights;  // row-major
  float TerrainWidth = 100.0f, TerrainDepth = 100.0f, HeightScale = 1.0f;
  // Texture: TexWidth x TexHeight pixels of red, green, blue, alpha; empty gives no texture.
  int32_t TexWidth = 0, TexHeight = 0;
  std::vector<uint8_t> Texture;
  std::string RegistryKey = "Software\\Amberlode Works\\Korvalen3d\\";

  // Answers to OpenFileDialog / SaveFileDialog in order; nothing queued or nullopt = cancel.
  std::deque<std::optional<std::string>> FileAnswers;
  std::vector<std::string> OpenFilters, SaveFilters;

  // Allocator bookkeeping.
  std::map<void*, size_t> Live;  // blocks handed out and not yet freed
  int Allocations = 0;
  int ForeignFrees = 0;          // frees of blocks the host never handed out
  // Blocks the host handed to the module (strings, pixel copies), which the module must free.
  std::vector<void*> HandedOut;

  int SetHeightCalls = 0;
  int OutsideReads = 0;   // GetHeight outside the map
  int OutsideWrites = 0;  // SetHeight outside the map
  int TextureCalls = 0;

  int16_t& At(int32_t x, int32_t y) { return Heights[size_t(y) * Width + x]; }
  // Whether every block the host handed to the module came back.
  bool AllHandedOutFreed() const;
  // Frees a block the module handed over (the info record), as the host does.
  void HostFree(void* block);

  // The host the table's functions serve: the newest living one (an inner host hands back to the
  // outer one when it goes).
  static TFakeHost* Current;

private:
  TFakeHost* FPrevious;
};

// A module loaded from the build's Plugins folder with its three exports.
class TModule {
public:
  explicit TModule(const std::string& name);
  bool Loaded() const { return FLibrary.IsLoaded() && GetInterfaceVersion && GetPluginDLLInfo && RunPlugin; }
  const std::string& Error() const { return FLibrary.Error(); }

  TGetInterfaceVersionFunc GetInterfaceVersion = nullptr;
  TGetPluginDLLInfoFunc GetPluginDLLInfo = nullptr;
  TRunPluginFunc RunPlugin = nullptr;
  void* Symbol(const char* name) const { return FLibrary.Symbol(name); }

private:
  TDynamicLibrary FLibrary;
};

struct TEntryText {
  std::string Name, Author, Description;
  int32_t Kind;
  bool operator==(const TEntryText&) const = default;
};

// Calls GetPluginDLLInfo, copies the entries and frees both blocks through the host as the editor
// does; checks the record's block sizes against the interface's records.
std::vector<TEntryText> ReadEntries(TModule& module, TFakeHost& host);
