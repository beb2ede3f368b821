#include "shell/plugins/HostTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// The blocks handed out and not yet freed, with their sizes.
std::unordered_map<const void*, size_t>& Blocks() {
  static std::unordered_map<const void*, size_t> blocks;
  return blocks;
}

TPluginHostServices* GServices = nullptr;

void* Record(void* block, size_t size) {
  if (block) Blocks()[block] = size;
  return block;
}

void* Malloc(int32_t size) { return size < 0 ? nullptr : HostAllocate(size_t(size)); }

void* Calloc(int32_t count, int32_t size) {
  if (count < 0 || size < 0) return nullptr;
  const int64_t bytes = int64_t(count) * size;
  if (bytes > INT32_MAX) return nullptr;
  return Record(std::calloc(size_t(bytes ? bytes : 1), 1), size_t(bytes));
}

void* Realloc(void* block, int32_t size) {
  if (!block) return Malloc(size);
  // A block of another heap is neither resized nor freed: the module keeps it.
  if (size < 0 || !Blocks().count(block)) return nullptr;
  void* grown = std::realloc(block, size_t(size ? size : 1));
  if (!grown) return nullptr;
  Blocks().erase(block);
  return Record(grown, size_t(size));
}

// Hands the text out through the out-pointer; a null out-pointer gets nothing, so nothing leaks.
void HandOut(char** target, const std::string& text) {
  if (target) *target = HostCopyString(text);
}

bool SizeAllowed(int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && width <= kPluginMaxSize && height <= kPluginMaxSize;
}

bool ScaleAllowed(float v) { return std::isfinite(v) && v > 0.0f; }

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN becomes 0

// Each slot asks the current services; without any it answers as an empty document would.
template <class R, class F>
R Ask(R fallback, F&& call) {
  return GServices ? call(*GServices) : fallback;
}
template <class F>
void Do(F&& call) {
  if (GServices) call(*GServices);
}

}  // namespace

void* HostAllocate(size_t size) { return Record(std::malloc(size ? size : 1), size); }

void HostRelease(void* block) {
  if (!block) return;
  if (!Blocks().erase(block)) return;  // not ours: freeing it would corrupt another heap
  std::free(block);
}

size_t HostLiveBlockCount() { return Blocks().size(); }

size_t HostBlockSize(const void* block) {
  auto found = Blocks().find(block);
  return found == Blocks().end() ? 0 : found->second;
}

char* HostCopyString(const std::string& text) {
  auto* s = static_cast<char*>(HostAllocate(text.size() + 1));
  if (s) std::memcpy(s, text.c_str(), text.size() + 1);
  return s;
}

void ReleaseHostServices(TPluginHostServices* services) {
  if (GServices == services) GServices = nullptr;
}

void FillHostTable(TPluginHostTable& t, TPluginHostServices* services) {
  GServices = services;
  t.GetHeightMapWidth = [] { return Ask(0, [](auto& s) { return s.MapWidth(); }); };
  t.GetHeightMapHeight = [] { return Ask(0, [](auto& s) { return s.MapHeight(); }); };
  t.GetTerrainWidth = [] { return Ask(0.0f, [](auto& s) { return s.TerrainWidth(); }); };
  t.GetTerrainDepth = [] { return Ask(0.0f, [](auto& s) { return s.TerrainDepth(); }); };
  t.GetHeightScale = [] { return Ask(0.0f, [](auto& s) { return s.HeightScale(); }); };
  // Scales no terrain can have (not finite, 0 or below) are ignored.
  t.SetTileSize = [](float size) {
    if (ScaleAllowed(size)) Do([&](auto& s) { s.SetTileSize(size); });
  };
  t.SetTileSizeFromSpacing = [](float spacing) {
    if (ScaleAllowed(spacing)) Do([&](auto& s) { s.SetTileSizeFromSpacing(spacing); });
  };
  t.SetHeightScale = [](float scale) {
    if (ScaleAllowed(scale)) Do([&](auto& s) { s.SetHeightScale(scale); });
  };
  t.GetXSampleStep = [] { return Ask(1, [](auto& s) { return s.XSampleStep(); }); };
  t.GetYSampleStep = [] { return Ask(1, [](auto& s) { return s.YSampleStep(); }); };
  t.GetMinMaxHeight = [](int32_t* min, int32_t* max) {
    int32_t lo = 0, hi = 0;
    Do([&](auto& s) { s.MinMaxHeight(lo, hi); });
    if (min) *min = lo;
    if (max) *max = hi;
  };
  t.ResizeHeightMap = [](int32_t width, int32_t height, int32_t method) -> int32_t {
    if (!SizeAllowed(width, height) || method < 0 || method > 3) return 0;
    return Ask(false, [&](auto& s) { return s.ResizeHeightMap(width, height, method); }) ? 1 : 0;
  };
  t.SetHeight = [](int32_t x, int32_t y, int32_t h) {
    // The low 16 bits as a signed sample; -32768 lies outside the map's range and becomes -32767.
    const int32_t sample = std::max<int32_t>(int16_t(uint16_t(uint32_t(h) & 0xFFFFu)), -32767);
    Do([&](auto& s) { s.SetHeight(x, y, sample); });
  };
  t.GetHeight = [](int32_t x, int32_t y) { return Ask(0, [&](auto& s) { return s.GetHeight(x, y); }); };
  t.GetNormal = [](float u, float v, float* out) {
    if (!out) return;
    float n[3] = {0.0f, 1.0f, 0.0f};
    Do([&](auto& s) { s.GetNormal(Clamp01(u), Clamp01(v), n); });
    std::copy(n, n + 3, out);
  };
  t.IsSelected = [](int32_t x, int32_t y) -> int32_t {
    return Ask(true, [&](auto& s) { return s.IsSelected(x, y); }) ? 1 : 0;
  };
  t.SetSelected = [](int32_t x, int32_t y, int32_t value) {
    Do([&](auto& s) { s.SetSelected(x, y, uint8_t(value & 0xFF)); });
  };
  static constexpr auto askFile = [](bool save, char** name, const char* filter) -> int32_t {
    const auto chosen =
        Ask(std::optional<std::string>(), [&](auto& s) { return s.AskFile(save, filter ? filter : ""); });
    if (!chosen) return 0;
    HandOut(name, *chosen);
    return 1;
  };
  t.OpenFileDialog = [](char** name, const char* filter) { return askFile(false, name, filter); };
  t.SaveFileDialog = [](char** name, const char* filter) { return askFile(true, name, filter); };
  t.GetRegistryKey = [](char** key) { HandOut(key, Ask(std::string(), [](auto& s) { return s.RegistryKey(); })); };
  t.HostMalloc = Malloc;
  t.HostRealloc = Realloc;
  t.HostCalloc = Calloc;
  t.HostFree = HostRelease;
  t.RefreshViews = [] { Do([](auto& s) { s.RefreshViews(); }); };
  t.UpdateRegion = [](int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
    Do([&](auto& s) { s.UpdateRegion(minX, maxX, minY, maxY); });
  };
  t.GetTexture = [](int32_t* width, int32_t* height, void** pixels) -> void* {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> copy;
    void* object = nullptr;
    const bool any = Ask(false, [&](auto& s) { return s.GetTexture(w, h, copy, object); });
    if (width) *width = any ? w : 0;
    if (height) *height = any ? h : 0;
    if (pixels) {
      *pixels = nullptr;
      if (any && !copy.empty()) {
        *pixels = HostAllocate(copy.size());
        if (*pixels) std::memcpy(*pixels, copy.data(), copy.size());
      }
    }
    return any ? object : nullptr;
  };
  t.SetTexture = [](int32_t width, int32_t height, const void* pixels) {
    if (!pixels || !SizeAllowed(width, height)) return;
    Do([&](auto& s) { s.SetTexture(width, height, static_cast<const uint8_t*>(pixels)); });
  };
  t.GetMeshCount = [] { return Ask(0, [](auto& s) { return s.MeshCount(); }); };
  t.GetMeshFileName = [](int32_t index, char** name) {
    HandOut(name, Ask(std::string(), [&](auto& s) { return s.MeshFileName(index); }));
  };
  t.GetInsertCount = [] { return Ask(0, [](auto& s) { return s.InsertCount(); }); };
  t.GetInsertMeshIndex = [](int32_t i) { return Ask(-1, [&](auto& s) { return s.InsertMeshIndex(i); }); };
  t.GetParentIndex = [](int32_t i) { return Ask(-1, [&](auto& s) { return s.ParentIndex(i); }); };
  t.GetInsertPos = [](int32_t i, float* out) {
    float v[3] = {0, 0, 0};
    Do([&](auto& s) { s.InsertPos(i, v); });
    if (out) std::copy(v, v + 3, out);
  };
  t.GetInsertRot = [](int32_t i, float* out) {
    float v[3] = {0, 0, 0};
    Do([&](auto& s) { s.InsertRot(i, v); });
    if (out) std::copy(v, v + 3, out);
  };
  t.GetInsertScale = [](int32_t i, float* out) {
    float v = 0;
    Do([&](auto& s) { s.InsertScale(i, v); });
    if (out) *out = v;
  };
  t.GetUserDataCount = [](int32_t i) { return Ask(0, [&](auto& s) { return s.UserDataCount(i); }); };
  t.FindUserData = [](int32_t i, const char* key, char** value) -> int32_t {
    if (!key) return 0;
    const auto found = Ask(std::optional<std::string>(), [&](auto& s) { return s.FindUserData(i, key); });
    if (!found) return 0;
    HandOut(value, *found);
    return 1;
  };
  t.GetUserKeyValue = [](int32_t i, int32_t index, char** key, char** value) {
    std::string k, v;
    Do([&](auto& s) { s.UserKeyValue(i, index, k, v); });
    HandOut(key, k);
    HandOut(value, v);
  };
}
