#include "FakeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

TFakeHost* TFakeHost::Current = nullptr;

namespace {

TFakeHost& H() { return *TFakeHost::Current; }

void* Take(void* block, size_t size) {
  if (block) {
    H().Live[block] = size;
    ++H().Allocations;
  }
  return block;
}
void* Malloc(int32_t size) { return size < 0 ? nullptr : Take(std::malloc(size ? size : 1), size); }
void* Calloc(int32_t count, int32_t size) {
  if (count < 0 || size < 0) return nullptr;
  return Take(std::calloc(count ? count : 1, size ? size : 1), size_t(count) * size);
}
void* Realloc(void* block, int32_t size) {
  if (!block) return Malloc(size);
  if (!H().Live.count(block)) {
    ++H().ForeignFrees;
    return nullptr;
  }
  if (size < 0) return nullptr;
  void* grown = std::realloc(block, size ? size : 1);
  if (!grown) return nullptr;
  H().Live.erase(block);
  return Take(grown, size);
}
void Free(void* block) { H().HostFree(block); }

char* HandOut(const std::string& text) {
  char* s = static_cast<char*>(Malloc(int32_t(text.size() + 1)));
  std::memcpy(s, text.c_str(), text.size() + 1);
  H().HandedOut.push_back(s);
  return s;
}

bool Inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < H().Width && y < H().Height; }

int32_t AskFile(char** name, const char* filter, std::vector<std::string>& filters) {
  filters.push_back(filter ? filter : "");
  if (H().FileAnswers.empty()) return 0;
  std::optional<std::string> answer = H().FileAnswers.front();
  H().FileAnswers.pop_front();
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

TFakeHost::TFakeHost(int32_t width, int32_t height)
    : Width(width), Height(height), Heights(size_t(width) * height, 0), FPrevious(Current) {
  Current = this;
  TPluginHostTable& t = Table;
  t.GetHeightMapWidth = [] { return H().Width; };
  t.GetHeightMapHeight = [] { return H().Height; };
  t.GetTerrainWidth = [] { return H().TerrainWidth; };
  t.GetTerrainDepth = [] { return H().TerrainDepth; };
  t.GetHeightScale = [] { return H().HeightScale; };
  t.SetTileSize = [](float) {};
  t.SetTileSizeFromSpacing = [](float) {};
  t.SetHeightScale = [](float s) { H().HeightScale = s; };
  t.GetXSampleStep = [] { return 1; };
  t.GetYSampleStep = [] { return 1; };
  t.GetMinMaxHeight = [](int32_t* mn, int32_t* mx) {
    auto [lo, hi] = std::minmax_element(H().Heights.begin(), H().Heights.end());
    if (mn) *mn = *lo;
    if (mx) *mx = *hi;
  };
  t.ResizeHeightMap = [](int32_t, int32_t, int32_t) { return 0; };
  t.SetHeight = [](int32_t x, int32_t y, int32_t h) {
    ++H().SetHeightCalls;
    if (!Inside(x, y)) {
      ++H().OutsideWrites;
      return;
    }
    H().At(x, y) = static_cast<int16_t>(h);
  };
  t.GetHeight = [](int32_t x, int32_t y) -> int32_t {
    if (!Inside(x, y)) {
      ++H().OutsideReads;
      return 0;
    }
    return H().At(x, y);
  };
  t.GetNormal = [](float, float, float* out) {
    out[0] = 0;
    out[1] = 1;
    out[2] = 0;
  };
  t.IsSelected = [](int32_t, int32_t) { return 1; };
  t.SetSelected = [](int32_t, int32_t, int32_t) {};
  t.OpenFileDialog = [](char** name, const char* filter) { return AskFile(name, filter, H().OpenFilters); };
  t.SaveFileDialog = [](char** name, const char* filter) { return AskFile(name, filter, H().SaveFilters); };
  t.GetRegistryKey = [](char** key) { *key = HandOut(H().RegistryKey); };
  t.HostMalloc = Malloc;
  t.HostRealloc = Realloc;
  t.HostCalloc = Calloc;
  t.HostFree = Free;
  t.RefreshViews = [] {};
  t.UpdateRegion = [](int32_t, int32_t, int32_t, int32_t) {};
  t.GetTexture = [](int32_t* w, int32_t* h, void** pixels) -> void* {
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
  t.SetTexture = [](int32_t, int32_t, const void*) {};
  t.GetMeshCount = [] { return 0; };
  t.GetMeshFileName = [](int32_t, char** name) { *name = HandOut(""); };
  t.GetInsertCount = [] { return 0; };
  t.GetInsertMeshIndex = [](int32_t) { return -1; };
  t.GetParentIndex = [](int32_t) { return -1; };
  t.GetInsertPos = [](int32_t, float* out) { out[0] = out[1] = out[2] = 0; };
  t.GetInsertRot = [](int32_t, float* out) { out[0] = out[1] = out[2] = 0; };
  t.GetInsertScale = [](int32_t, float* out) { *out = 1; };
  t.GetUserDataCount = [](int32_t) { return 0; };
  t.FindUserData = [](int32_t, const char*, char**) { return 0; };
  t.GetUserKeyValue = [](int32_t, int32_t, char** key, char** value) {
    *key = HandOut("");
    *value = HandOut("");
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
