#pragma once
// A host table over a small in-memory document for the file-format tests: a height grid with the
// terrain's extent and height scale, a normal function, a texture, a resize that can be refused,
// and an allocator that knows every block it handed out.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin-api/PluginInterface.h"

class TFakeDocument {
public:
  TFakeDocument(int32_t w, int32_t h) : W(w), H(h), Heights(size_t(w) * h, 0) {
    Current = this;
    Fill();
  }
  ~TFakeDocument() {
    for (auto& [block, size] : Live) std::free(block);
    Current = nullptr;
  }
  TFakeDocument(const TFakeDocument&) = delete;
  TFakeDocument& operator=(const TFakeDocument&) = delete;

  int32_t W, H;
  std::vector<int16_t> Heights;
  float TerrainW = 100, TerrainD = 100, Scale = 1;
  std::function<void(float u, float v, float* n)> Normal = [](float, float, float* n) {
    n[0] = 0, n[1] = 0, n[2] = 1;
  };
  int32_t TexW = 0, TexH = 0;
  std::vector<uint8_t> Texture;  // RGBA
  bool AllowResize = true;
  std::string FileName;          // what the file dialogs answer; empty: cancelled
  std::string RegistryKey = "Software\\LandweaverTests\\Formats\\";
  std::vector<std::string> Log;  // changes of the document other than heights
  int Writes = 0;                // SetHeight calls
  std::vector<std::pair<float, float>> NormalQueries;
  std::map<void*, size_t> Live;
  int ForeignFrees = 0;
  TPluginHostTable Table{};

  int16_t& At(int32_t x, int32_t y) { return Heights[size_t(y) * W + x]; }
  void SetAll(std::initializer_list<int> values) {
    size_t i = 0;
    for (int v : values) Heights.at(i++) = static_cast<int16_t>(v);
  }

  static TFakeDocument* Current;

private:
  static void* Take(void* block, size_t size) {
    if (block) Current->Live[block] = size;
    return block;
  }
  static void* Malloc(int32_t size) { return size < 0 ? nullptr : Take(std::malloc(size ? size : 1), size); }
  static void Free(void* block) {
    if (!block) return;
    if (!Current->Live.erase(block)) {
      ++Current->ForeignFrees;
      return;
    }
    std::free(block);
  }
  static char* Copy(const std::string& text) {
    char* s = static_cast<char*>(Malloc(static_cast<int32_t>(text.size() + 1)));
    std::memcpy(s, text.c_str(), text.size() + 1);
    return s;
  }
  static bool Inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < Current->W && y < Current->H; }
  static std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
  }

  void Fill() {
    TPluginHostTable& t = Table;
    t.GetHeightMapWidth = [] { return Current->W; };
    t.GetHeightMapHeight = [] { return Current->H; };
    t.GetTerrainWidth = [] { return Current->TerrainW; };
    t.GetTerrainDepth = [] { return Current->TerrainD; };
    t.GetHeightScale = [] { return Current->Scale; };
    t.SetTileSize = [](float size) {
      Current->Log.push_back("SetTileSize " + Num(size));
      Current->TerrainD = Current->TerrainD * size / Current->TerrainW;
      Current->TerrainW = size;
    };
    t.SetHeightScale = [](float scale) {
      Current->Log.push_back("SetHeightScale " + Num(scale));
      Current->Scale = scale;
    };
    t.GetMinMaxHeight = [](int32_t* mn, int32_t* mx) {
      int32_t lo = 32767, hi = -32768;
      for (int16_t v : Current->Heights) lo = std::min<int32_t>(lo, v), hi = std::max<int32_t>(hi, v);
      if (mn) *mn = lo;
      if (mx) *mx = hi;
    };
    t.ResizeHeightMap = [](int32_t w, int32_t h, int32_t method) -> int32_t {
      Current->Log.push_back("ResizeHeightMap " + std::to_string(w) + " " + std::to_string(h) + " " +
                             std::to_string(method));
      if (!Current->AllowResize || w < 1 || h < 1) return 0;
      std::vector<int16_t> grown(size_t(w) * h, 0);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          grown[size_t(y) * w + x] = Current->At(int32_t(int64_t(x) * Current->W / w), int32_t(int64_t(y) * Current->H / h));
      Current->W = w, Current->H = h, Current->Heights = std::move(grown);
      return 1;
    };
    t.SetHeight = [](int32_t x, int32_t y, int32_t h) {
      ++Current->Writes;
      if (Inside(x, y)) Current->At(x, y) = static_cast<int16_t>(h);
    };
    t.GetHeight = [](int32_t x, int32_t y) { return Inside(x, y) ? int32_t(Current->At(x, y)) : 0; };
    t.GetNormal = [](float u, float v, float* out) {
      Current->NormalQueries.emplace_back(u, v);
      Current->Normal(u, v, out);
    };
    t.OpenFileDialog = [](char** name, const char* filter) -> int32_t {
      Current->Log.push_back(std::string("OpenFileDialog ") + filter);
      if (Current->FileName.empty()) return 0;
      *name = Copy(Current->FileName);
      return 1;
    };
    t.SaveFileDialog = [](char** name, const char* filter) -> int32_t {
      Current->Log.push_back(std::string("SaveFileDialog ") + filter);
      if (Current->FileName.empty()) return 0;
      *name = Copy(Current->FileName);
      return 1;
    };
    t.GetRegistryKey = [](char** key) { *key = Copy(Current->RegistryKey); };
    t.HostMalloc = Malloc;
    t.HostCalloc = [](int32_t n, int32_t size) -> void* {
      return n < 0 || size < 0 ? nullptr : Take(std::calloc(n ? n : 1, size ? size : 1), size_t(n) * size);
    };
    t.HostFree = Free;
    t.GetTexture = [](int32_t* w, int32_t* h, void** pixels) -> void* {
      *w = Current->TexW;
      *h = Current->TexH;
      *pixels = nullptr;
      if (Current->Texture.empty()) return nullptr;
      *pixels = Malloc(static_cast<int32_t>(Current->Texture.size()));
      std::memcpy(*pixels, Current->Texture.data(), Current->Texture.size());
      return &Current->TexW;
    };
  }
};

inline TFakeDocument* TFakeDocument::Current = nullptr;
