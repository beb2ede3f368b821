// A module that hands the host everything a careless module might: writes and reads outside the
// map, indexes and rectangles out of range, null out-pointers, refused sizes, blocks of other
// heaps, a throw after changing heights, and an entry of a kind the interface does not know.
// What each run saw comes back through the exported LwMisbehaveReport, which the test finds by
// opening the loaded module again.
//
// LW_MISBEHAVE_INFO chooses what GetPluginDLLInfo hands over:
//   0 the entries below           1 a null record             2 a Count of -5
//   3 a Count of 50 over a block of 2 entries                 4 a record from the module's heap
//   5 a host record whose Entries block comes from the module's heap
//   6 nothing: it throws
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "plugin-api/PluginInterface.h"

#ifndef LW_MISBEHAVE_INFO
#define LW_MISBEHAVE_INFO 0
#endif

namespace {

std::string gReport;
// What the module allocated with its own heap and handed over: the host must leave it alone, so
// the module frees it when it is unloaded.
void* gOwnBlocks[2] = {nullptr, nullptr};
__attribute__((destructor)) void FreeOwnBlocks() {
  for (void* block : gOwnBlocks) std::free(block);
}
template <class T>
T* OwnBlock(int slot, size_t size) {
  std::free(gOwnBlocks[slot]);
  gOwnBlocks[slot] = std::calloc(1, size);
  return static_cast<T*>(gOwnBlocks[slot]);
}

void Add(const std::string& s) { gReport += (gReport.empty() ? "" : " ") + s; }
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
void Str(TPluginHostTable* host, char* s) {
  Add(s ? "'" + std::string(s) + "'" : "null");
  host->HostFree(s);
}

constexpr int32_t kBig = std::numeric_limits<int32_t>::max(), kSmall = std::numeric_limits<int32_t>::min();

void OutsideTheMap(TPluginHostTable* host) {
  const int32_t w = host->GetHeightMapWidth(), h = host->GetHeightMapHeight();
  const int32_t cells[][2] = {{-1, 0}, {w, 0}, {0, h}, {w, h}, {kSmall, kBig}, {kBig, -1}};
  for (auto& c : cells) host->SetHeight(c[0], c[1], 999);
  for (auto& c : cells) Add(Num(host->GetHeight(c[0], c[1])));
  for (auto& c : cells) host->SetSelected(c[0], c[1], 0);
  for (auto& c : cells) Add(Num(host->IsSelected(c[0], c[1])));
}

void IndexesOutOfRange(TPluginHostTable* host) {
  char* s = reinterpret_cast<char*>(1);
  for (int32_t i : {-1, kBig, kSmall}) {
    host->GetMeshFileName(i, &s);
    Str(host, s);
    Add(Num(host->GetInsertMeshIndex(i)) + "," + Num(host->GetParentIndex(i)) + "," + Num(host->GetUserDataCount(i)));
    float v[4] = {7, 7, 7, 7};
    host->GetInsertPos(i, v);
    host->GetInsertRot(i, v + 1);  // writes three from v[1]: the buffer is four long below
    Add(Num(v[0]) + "," + Num(v[1]));
    float scale = 7;
    host->GetInsertScale(i, &scale);
    Add(Num(scale));
    char* value = nullptr;
    Add(Num(host->FindUserData(i, "key", &value)) + (value ? "!" : ""));
    char *key = nullptr, *text = nullptr;
    host->GetUserKeyValue(i, i, &key, &text);
    Str(host, key);
    Str(host, text);
  }
}

void RectanglesOutOfRange(TPluginHostTable* host) {
  host->UpdateRegion(-100, kBig, 5, -5);
  host->UpdateRegion(kSmall, kBig, kSmall, kBig);
  host->UpdateRegion(10, 0, 10, 0);  // inverted
  host->UpdateRegion(kBig, kBig, kBig, kBig);
  host->UpdateRegion(kSmall, kSmall, kSmall, kSmall);
  float n[3] = {0, 0, 0};
  for (float u : {-5.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    host->GetNormal(u, -u, n);
    Add(Num(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]) ? 1 : 0));
  }
}

void NullOutPointers(TPluginHostTable* host) {
  host->GetMinMaxHeight(nullptr, nullptr);
  host->GetNormal(0.5f, 0.5f, nullptr);
  host->GetTexture(nullptr, nullptr, nullptr);
  host->GetRegistryKey(nullptr);
  host->GetMeshFileName(0, nullptr);
  host->GetInsertPos(0, nullptr);
  host->GetInsertRot(0, nullptr);
  host->GetInsertScale(0, nullptr);
  Add(Num(host->FindUserData(0, nullptr, nullptr)));
  host->GetUserKeyValue(0, 0, nullptr, nullptr);
  // The test answers the question: the chosen name has nowhere to go and is not kept.
  Add(Num(host->OpenFileDialog(nullptr, nullptr)));
  Add(Num(host->SaveFileDialog(nullptr, "")));
}

void RefusedSizes(TPluginHostTable* host) {
  const int32_t requests[][3] = {{0, 0, 0}, {10, 10, 9}, {10, 10, -1}, {-1, 5, 1}, {16385, 4, 0}, {4, 16385, 3},
                                 {kSmall, kSmall, 0}};
  for (auto& r : requests) Add(Num(host->ResizeHeightMap(r[0], r[1], r[2])));
  const unsigned char pixels[16 * 4] = {1, 2, 3, 4};
  host->SetTexture(0, 0, pixels);
  host->SetTexture(-1, 5, pixels);
  host->SetTexture(5, -1, pixels);
  host->SetTexture(16385, 1, pixels);
  host->SetTexture(4, 4, nullptr);
  // Scales that no terrain can have.
  host->SetTileSize(-5);
  host->SetTileSize(std::numeric_limits<float>::quiet_NaN());
  host->SetHeightScale(0);
  host->SetHeightScale(std::numeric_limits<float>::infinity());
  host->SetTileSizeFromSpacing(std::numeric_limits<float>::quiet_NaN());
  // Allocations of sizes below 0.
  Add(Num(host->HostMalloc(-1) == nullptr) + Num(host->HostCalloc(-2, 4) == nullptr) +
      Num(host->HostCalloc(kBig, kBig) == nullptr));
}

void ThrowAfterHeights(TPluginHostTable* host) {
  host->SetHeight(1, 1, 77);
  host->SetHeight(2, 3, -32768);
  throw std::runtime_error("bad block in file");
}

void ThrowSomethingElse(TPluginHostTable* host) {
  host->SetHeight(4, 4, 5);
  throw 42;
}

void ForeignBlocks(TPluginHostTable* host) {
  int local = 5;
  host->HostFree(&local);
  void* own = std::malloc(32);
  host->HostFree(own);  // freed by the host, the module's free below would be a double free
  Add(Num(host->HostRealloc(own, 64) == nullptr));
  std::free(own);
  auto* block = static_cast<char*>(host->HostMalloc(16));
  host->HostFree(block + 8);  // inside a block, not its start
  Add(Num(host->HostRealloc(block + 8, 4) == nullptr));
  block = static_cast<char*>(host->HostRealloc(block, 4096));
  Add(Num(block != nullptr));
  host->HostFree(block);
  host->HostFree(block);  // a second free of the same block
  host->HostFree(nullptr);
}

struct TEntry {
  const char* Name;
  TPluginKind Kind;
  void (*Run)(TPluginHostTable*);
};

const TEntry kEntries[] = {
    {"Outside the map", pkHeightMapTool, OutsideTheMap},
    {"Indexes out of range", pkHeightMapTool, IndexesOutOfRange},
    {"Rectangles out of range", pkHeightMapTool, RectanglesOutOfRange},
    {"Null out-pointers", pkHeightMapTool, NullOutPointers},
    {"Refused sizes", pkHeightMapTool, RefusedSizes},
    {"Throw after heights", pkHeightMapTool, ThrowAfterHeights},
    {"Throw something else", pkHeightMapTool, ThrowSomethingElse},
    {"Foreign blocks", pkHeightMapTool, ForeignBlocks},
    {"Unknown kind", 7, OutsideTheMap},
};
constexpr int32_t kCount = int32_t(sizeof kEntries / sizeof kEntries[0]);

[[maybe_unused]] void Fill(TPluginEntryInfo& e, const char* name, TPluginKind kind) {
  LwPluginSetFixedString(e.Name, LW_PLUGIN_NAME_WIDTH, name);
  LwPluginSetFixedString(e.Author, LW_PLUGIN_AUTHOR_WIDTH, "Landweaver tests");
  LwPluginSetFixedString(e.Description, LW_PLUGIN_DESCRIPTION_WIDTH, "");
  e.Kind = kind;
}

}  // namespace

extern "C" LW_PLUGIN_EXPORT int32_t GetInterfaceVersion(void) { return LW_PLUGIN_INTERFACE_VERSION; }

extern "C" LW_PLUGIN_EXPORT TPluginDLLInfo* GetPluginDLLInfo(TPluginHostTable* host) {
#if LW_MISBEHAVE_INFO == 0
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, kCount);
  for (int32_t i = 0; info && i < kCount; ++i) Fill(info->Entries[i], kEntries[i].Name, kEntries[i].Kind);
  return info;
#elif LW_MISBEHAVE_INFO == 1
  (void)host;
  return nullptr;
#elif LW_MISBEHAVE_INFO == 2
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, 1);
  Fill(info->Entries[0], "Count minus five", pkHeightMapTool);
  info->Count = -5;
  return info;
#elif LW_MISBEHAVE_INFO == 3
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, 2);
  Fill(info->Entries[0], "Count fifty, first", pkHeightMapTool);
  Fill(info->Entries[1], "Count fifty, second", pkHeightMapTool);
  info->Count = 50;
  return info;
#elif LW_MISBEHAVE_INFO == 4
  (void)host;
  auto* info = OwnBlock<TPluginDLLInfo>(0, sizeof(TPluginDLLInfo));
  info->Count = 1;
  info->Entries = OwnBlock<TPluginEntryInfo>(1, sizeof(TPluginEntryInfo));
  Fill(info->Entries[0], "Record of the module's heap", pkHeightMapTool);
  return info;
#elif LW_MISBEHAVE_INFO == 5
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, 0);
  info->Count = 1;
  info->Entries = OwnBlock<TPluginEntryInfo>(1, sizeof(TPluginEntryInfo));
  Fill(info->Entries[0], "Entries of the module's heap", pkHeightMapTool);
  return info;
#elif LW_MISBEHAVE_INFO == 6
  (void)host;
  throw std::runtime_error("info throws");
#endif
}

extern "C" LW_PLUGIN_EXPORT void RunPlugin(TPluginHostTable* host, int32_t index) {
  gReport.clear();
  if (index >= 0 && index < kCount) kEntries[index].Run(host);
}

extern "C" LW_PLUGIN_EXPORT const char* LwMisbehaveReport(void) { return gReport.c_str(); }
