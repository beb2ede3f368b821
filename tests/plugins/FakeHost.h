#pragma once
// The one stand-in host table of the module tests: a small document with no main window behind it,
// for tests that check a module's file bytes, its dialogs and its calls exactly. What a run does to
// the editor's document is tested through the real host instead (tests/editor).
//
// It holds heights, terrain extent and height scale, a normal function, a texture, a selection
// mask (made on the first selection write, every cell selected, as the editor does), a world of
// meshes and inserts with user data, scripted answers to the file dialogs and a resize that can be
// refused. It records every slot call (Calls), the document changes and dialogs (Log), the regions
// asked to redraw and the normal queries. Its allocator records every block it hands out, the
// blocks it hands to the module (which the module must free) and frees of blocks it never handed
// out, and can be made to fail. Reads and writes outside the map are answered as the editor does
// (0, ignored) and counted.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "plugin-api/PluginInterface.h"

struct TWorldInsert {
  int32_t Mesh = -1, Parent = -1;
  std::array<float, 3> Pos{}, Rot{};
  float Scale = 1;
  std::vector<std::pair<std::string, std::string>> UserData;
};

class TFakeHost {
public:
  TFakeHost(int32_t width, int32_t height);
  ~TFakeHost();
  TFakeHost(const TFakeHost&) = delete;
  TFakeHost& operator=(const TFakeHost&) = delete;

  TPluginHostTable Table{};

  // --- the document ---
  int32_t Width, Height;
  std::vector<int16_t> Heights;  // row-major
  float TerrainWidth = 100.0f, TerrainDepth = 100.0f, HeightScale = 1.0f;
  int32_t XSampleStep = 1, YSampleStep = 1;
  std::function<void(float u, float v, float* n)> Normal = [](float, float, float* n) {
    n[0] = 0, n[1] = 0, n[2] = 1;
  };
  bool AllowResize = true;  // a resize resamples to the nearest sample; refused: answers 0
  // Texture: TexWidth x TexHeight pixels of red, green, blue, alpha; empty gives no texture.
  int32_t TexWidth = 0, TexHeight = 0;
  std::vector<uint8_t> Texture;
  std::vector<uint8_t> Mask;  // empty: no selection mask
  std::vector<std::string> Meshes;
  std::vector<TWorldInsert> Inserts;
  std::string RegistryKey = "Software\\Amberlode Works\\Korvalen3d\\";

  // Answers to OpenFileDialog / SaveFileDialog in order (nullopt = cancel); a script always ends in
  // cancel, as a save dialog asked again after a refused name would otherwise be answered for ever.
  std::deque<std::optional<std::string>> FileAnswers;
  std::vector<std::string> OpenFilters, SaveFilters;

  // --- what happened ---
  std::vector<std::string> Calls;  // every slot call but the allocator's, "<slot> <arguments>"
  std::vector<std::string> Log;    // SetTileSize, SetHeightScale, ResizeHeightMap and the dialogs
  std::string Report;              // the key of a FindUserData call on insert -1 (a module's report)
  std::vector<std::array<int32_t, 4>> Regions;  // UpdateRegion: minX, maxX, minY, maxY
  std::vector<std::pair<float, float>> NormalQueries;
  int SetHeightCalls = 0;
  int SetSelectedCalls = 0;
  int OutsideReads = 0;   // GetHeight outside the map
  int OutsideWrites = 0;  // SetHeight outside the map
  int TextureCalls = 0;

  // --- the allocator ---
  std::map<void*, size_t> Live;  // blocks handed out and not yet freed
  int Allocations = 0;
  int AllocationsLeft = -1;      // -1: the allocator never fails
  int ForeignFrees = 0;          // frees (and resizes) of blocks the host never handed out
  std::vector<void*> HandedOut;  // blocks handed to the module (strings, pixel copies)

  int16_t& At(int32_t x, int32_t y) { return Heights[size_t(y) * Width + x]; }
  uint8_t& MaskAt(int32_t x, int32_t y) { return Mask[size_t(y) * Width + x]; }
  void SetAll(std::initializer_list<int> values);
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
