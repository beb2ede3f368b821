#include "FakeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TFakeHost* TFakeHost::Current = nullptr;

namespace {

TFakeHost& H() { return *TFakeHost::Current; }

void Call(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Call(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  H().Calls.push_back(buf);
}

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

bool MayAllocate() {
  if (H().AllocationsLeft == 0) return false;
  if (H().AllocationsLeft > 0) --H().AllocationsLeft;
  return true;
}
void* Take(void* block, size_t size) {
  if (block) {
    H().Live[block] = size;
    ++H().Allocations;
  }
  return block;
}
void* Malloc(int32_t size) {
  if (size < 0 || !MayAllocate()) return nullptr;
  return Take(std::malloc(size ? size : 1), size);
}
void* Calloc(int32_t count, int32_t size) {
  if (count < 0 || size < 0 || !MayAllocate()) return nullptr;
  return Take(std::calloc(count ? count : 1, size ? size : 1), size_t(count) * size);
}
void* Realloc(void* block, int32_t size) {
  if (!block) return Malloc(size);
  if (!H().Live.count(block)) {
    ++H().ForeignFrees;
    return nullptr;
  }
  if (size < 0 || !MayAllocate()) return nullptr;
  void* grown = std::realloc(block, size ? size : 1);
  if (!grown) return nullptr;
  H().Live.erase(block);
  return Take(grown, size);
}
void Free(void* block) { H().HostFree(block); }

char* HandOut(const std::string& text) {
  char* s = static_cast<char*>(Malloc(int32_t(text.size() + 1)));
  if (!s) return nullptr;
  std::memcpy(s, text.c_str(), text.size() + 1);
  H().HandedOut.push_back(s);
  return s;
}

bool Inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < H().Width && y < H().Height; }

const TWorldInsert* Insert(int32_t i) {
  return i >= 0 && i < int32_t(H().Inserts.size()) ? &H().Inserts[size_t(i)] : nullptr;
}
void Copy3(int32_t i, std::array<float, 3> TWorldInsert::*field, float* out) {
  for (int k = 0; k < 3; ++k) out[k] = Insert(i) ? (Insert(i)->*field)[k] : 0;
}

int32_t AskFile(const char* slot, char** name, const char* filter, std::vector<std::string>& filters) {
  Call("%s %s", slot, filter ? filter : "");
  H().Log.push_back(std::string(slot) + " " + (filter ? filter : ""));
  filters.push_back(filter ? filter : "");
  std::optional<std::string> answer;
  if (!H().FileAnswers.empty()) {
    answer = H().FileAnswers.front();
    H().FileAnswers.pop_front();
  }
  if (!answer) return 0;
  *name = HandOut(*answer);
  return 1;
}

}  // namespace

void TFakeHost::HostFree(void* block) {
  if (!block) return;
  if (!Live.erase(block)) {
    ++ForeignFrees;  // not ours: leave it alone rather than corrupt another heap
    return;
  }
  std::free(block);
}

bool TFakeHost::AllHandedOutFreed() const {
  return std::none_of(HandedOut.begin(), HandedOut.end(), [this](void* b) { return Live.count(b) > 0; });
}

void TFakeHost::SetAll(std::initializer_list<int> values) {
  size_t i = 0;
  for (int v : values) Heights.at(i++) = static_cast<int16_t>(v);
}

TFakeHost::TFakeHost(int32_t width, int32_t height)
    : Width(width), Height(height), Heights(size_t(width) * height, 0), FPrevious(Current) {
  Current = this;
  TPluginHostTable& t = Table;
  t.GetHeightMapWidth = [] { return Call("GetHeightMapWidth"), H().Width; };
  t.GetHeightMapHeight = [] { return Call("GetHeightMapHeight"), H().Height; };
  t.GetTerrainWidth = [] { return Call("GetTerrainWidth"), H().TerrainWidth; };
  t.GetTerrainDepth = [] { return Call("GetTerrainDepth"), H().TerrainDepth; };
  t.GetHeightScale = [] { return Call("GetHeightScale"), H().HeightScale; };
  t.SetTileSize = [](float size) {
    Call("SetTileSize %g", size);
    H().Log.push_back("SetTileSize " + Num(size));
    H().TerrainDepth = H().TerrainDepth * size / H().TerrainWidth;
    H().TerrainWidth = size;
  };
  t.SetTileSizeFromSpacing = [](float s) { Call("SetTileSizeFromSpacing %g", s); };
  t.SetHeightScale = [](float s) {
    Call("SetHeightScale %g", s);
    H().Log.push_back("SetHeightScale " + Num(s));
    H().HeightScale = s;
  };
  t.GetXSampleStep = [] { return Call("GetXSampleStep"), H().XSampleStep; };
  t.GetYSampleStep = [] { return Call("GetYSampleStep"), H().YSampleStep; };
  t.GetMinMaxHeight = [](int32_t* mn, int32_t* mx) {
    Call("GetMinMaxHeight %s %s", mn ? "min" : "-", mx ? "max" : "-");
    int32_t lo = 32767, hi = -32768;
    for (int16_t v : H().Heights) lo = std::min<int32_t>(lo, v), hi = std::max<int32_t>(hi, v);
    if (mn) *mn = lo;
    if (mx) *mx = hi;
  };
  t.ResizeHeightMap = [](int32_t w, int32_t h, int32_t method) -> int32_t {
    Call("ResizeHeightMap %d %d %d", w, h, method);
    H().Log.push_back("ResizeHeightMap " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(method));
    if (!H().AllowResize || w < 1 || h < 1) return 0;
    std::vector<int16_t> resized(size_t(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        resized[size_t(y) * w + x] = H().At(int32_t(int64_t(x) * H().Width / w), int32_t(int64_t(y) * H().Height / h));
    H().Width = w, H().Height = h, H().Heights = std::move(resized);
    if (!H().Mask.empty()) H().Mask.assign(size_t(w) * h, 1);
    return 1;
  };
  t.SetHeight = [](int32_t x, int32_t y, int32_t h) {
    Call("SetHeight %d %d %d", x, y, h);
    ++H().SetHeightCalls;
    if (!Inside(x, y)) {
      ++H().OutsideWrites;
      return;
    }
    H().At(x, y) = static_cast<int16_t>(h);
  };
  t.GetHeight = [](int32_t x, int32_t y) -> int32_t {
    Call("GetHeight %d %d", x, y);
    if (!Inside(x, y)) {
      ++H().OutsideReads;
      return 0;
    }
    return H().At(x, y);
  };
  t.GetNormal = [](float u, float v, float* out) {
    Call("GetNormal %g %g", u, v);
    H().NormalQueries.emplace_back(u, v);
    H().Normal(u, v, out);
  };
  t.IsSelected = [](int32_t x, int32_t y) -> int32_t {
    Call("IsSelected %d %d", x, y);
    if (H().Mask.empty()) return 1;
    return Inside(x, y) && H().MaskAt(x, y) != 0;
  };
  t.SetSelected = [](int32_t x, int32_t y, int32_t value) {
    Call("SetSelected %d %d %d", x, y, value);
    ++H().SetSelectedCalls;
    if (H().Mask.empty()) H().Mask.assign(size_t(H().Width) * H().Height, 1);
    if (Inside(x, y)) H().MaskAt(x, y) = static_cast<uint8_t>(value);
  };
  t.OpenFileDialog = [](char** name, const char* filter) { return AskFile("OpenFileDialog", name, filter, H().OpenFilters); };
  t.SaveFileDialog = [](char** name, const char* filter) { return AskFile("SaveFileDialog", name, filter, H().SaveFilters); };
  t.GetRegistryKey = [](char** key) {
    Call("GetRegistryKey");
    *key = HandOut(H().RegistryKey);
  };
  t.HostMalloc = Malloc;
  t.HostRealloc = Realloc;
  t.HostCalloc = Calloc;
  t.HostFree = Free;
  t.RefreshViews = [] { Call("RefreshViews"); };
  t.UpdateRegion = [](int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
    Call("UpdateRegion %d %d %d %d", minX, maxX, minY, maxY);
    H().Regions.push_back({minX, maxX, minY, maxY});
  };
  t.GetTexture = [](int32_t* w, int32_t* h, void** pixels) -> void* {
    Call("GetTexture");
    ++H().TextureCalls;
    *w = H().TexWidth;
    *h = H().TexHeight;
    *pixels = nullptr;
    if (H().Texture.empty()) return nullptr;
    void* copy = Malloc(int32_t(H().Texture.size()));
    std::memcpy(copy, H().Texture.data(), H().Texture.size());
    H().HandedOut.push_back(copy);
    *pixels = copy;
    return &H();
  };
  t.SetTexture = [](int32_t w, int32_t h, const void* pixels) {
    // The first two pixels, as hexadecimal bytes.
    std::string shown;
    const auto* p = static_cast<const unsigned char*>(pixels);
    const int64_t bytes = pixels && w > 0 && h > 0 ? std::min<int64_t>(8, int64_t(w) * h * 4) : 0;
    for (int64_t i = 0; i < bytes; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", p[i]);
      shown += (i % 4 == 0 ? " " : "") + std::string(hex);
    }
    Call("SetTexture %d %d%s", w, h, shown.c_str());
  };
  t.GetMeshCount = [] { return Call("GetMeshCount"), int32_t(H().Meshes.size()); };
  t.GetMeshFileName = [](int32_t i, char** name) {
    Call("GetMeshFileName %d", i);
    *name = HandOut(i >= 0 && i < int32_t(H().Meshes.size()) ? H().Meshes[size_t(i)] : "");
  };
  t.GetInsertCount = [] { return Call("GetInsertCount"), int32_t(H().Inserts.size()); };
  t.GetInsertMeshIndex = [](int32_t i) { return Call("GetInsertMeshIndex %d", i), Insert(i) ? Insert(i)->Mesh : -1; };
  t.GetParentIndex = [](int32_t i) { return Call("GetParentIndex %d", i), Insert(i) ? Insert(i)->Parent : -1; };
  t.GetInsertPos = [](int32_t i, float* out) {
    Call("GetInsertPos %d", i);
    Copy3(i, &TWorldInsert::Pos, out);
  };
  t.GetInsertRot = [](int32_t i, float* out) {
    Call("GetInsertRot %d", i);
    Copy3(i, &TWorldInsert::Rot, out);
  };
  t.GetInsertScale = [](int32_t i, float* out) {
    Call("GetInsertScale %d", i);
    *out = Insert(i) ? Insert(i)->Scale : 0;
  };
  t.GetUserDataCount = [](int32_t i) {
    return Call("GetUserDataCount %d", i), Insert(i) ? int32_t(Insert(i)->UserData.size()) : 0;
  };
  t.FindUserData = [](int32_t i, const char* key, char** value) -> int32_t {
    if (i == -1) {  // a module's report, not a question
      H().Report = key ? key : "";
      return 0;
    }
    Call("FindUserData %d %s", i, key ? key : "");
    if (const TWorldInsert* insert = Insert(i))
      for (const auto& [k, v] : insert->UserData)
        if (key && k == key) {
          *value = HandOut(v);
          return 1;
        }
    return 0;
  };
  t.GetUserKeyValue = [](int32_t i, int32_t j, char** key, char** value) {
    Call("GetUserKeyValue %d %d", i, j);
    const TWorldInsert* insert = Insert(i);
    const bool inside = insert && j >= 0 && j < int32_t(insert->UserData.size());
    *key = HandOut(inside ? insert->UserData[size_t(j)].first : "");
    *value = HandOut(inside ? insert->UserData[size_t(j)].second : "");
  };
}

TFakeHost::~TFakeHost() {
  for (auto& [block, size] : Live) std::free(block);
  Current = FPrevious;
}

TModule::TModule(const std::string& name) {
  if (!FLibrary.Load(std::string(LW_TEST_PLUGIN_DIR) + "/" + name + ".kpi")) return;
  GetInterfaceVersion = FLibrary.Function<TGetInterfaceVersionFunc>(LW_PLUGIN_GET_INTERFACE_VERSION_NAME);
  GetPluginDLLInfo = FLibrary.Function<TGetPluginDLLInfoFunc>(LW_PLUGIN_GET_DLL_INFO_NAME);
  RunPlugin = FLibrary.Function<TRunPluginFunc>(LW_PLUGIN_RUN_NAME);
}

std::vector<TEntryText> ReadEntries(TModule& module, TFakeHost& host) {
  std::vector<TEntryText> out;
  const size_t before = host.Live.size();
  TPluginDLLInfo* info = module.GetPluginDLLInfo(&host.Table);
  EXPECT_NE(info, nullptr);
  if (!info) return out;
  EXPECT_EQ(host.Live.count(info), 1u) << "the info record must come from the host's allocator";
  EXPECT_EQ(host.Live[info], sizeof(TPluginDLLInfo));
  const int32_t n = LwPluginEntryCount(info);
  EXPECT_EQ(host.Live.count(info->Entries), 1u);
  EXPECT_EQ(host.Live[info->Entries], size_t(n) * sizeof(TPluginEntryInfo));
  for (int32_t i = 0; i < n; ++i) {
    const TPluginEntryInfo& e = info->Entries[i];
    out.push_back({std::string(e.Name, LwPluginFixedLength(e.Name, LW_PLUGIN_NAME_WIDTH)),
                   std::string(e.Author, LwPluginFixedLength(e.Author, LW_PLUGIN_AUTHOR_WIDTH)),
                   std::string(e.Description, LwPluginFixedLength(e.Description, LW_PLUGIN_DESCRIPTION_WIDTH)),
                   e.Kind});
  }
  LwPluginFreeDLLInfo(&host.Table, info);
  EXPECT_EQ(host.Live.size(), before) << "the module keeps no host block of its own";
  EXPECT_EQ(host.ForeignFrees, 0);
  return out;
}
