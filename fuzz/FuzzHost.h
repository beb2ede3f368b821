#pragma once
// A host table over a small heightmap for the module importers' fuzz targets: sizes, scale and
// heights, a resize that may be refused, and nothing else (a module reaching for another entry
// stops the run on a null call, which is a finding).
#include <cstdint>
#include <vector>

#include "plugin-api/PluginInterface.h"

namespace lwfuzz {

class TFuzzHost {
public:
  // A w x h map at height scale 1; resizes refused unless allowed.
  TFuzzHost(int32_t w, int32_t h, bool allowResize = false) {
    State() = {w, h, 1.0f, 1.0f, allowResize, std::vector<int16_t>(size_t(w) * size_t(h))};
    Table.GetHeightMapWidth = [] { return State().W; };
    Table.GetHeightMapHeight = [] { return State().H; };
    Table.GetHeightScale = [] { return State().Scale; };
    Table.SetHeightScale = [](float s) { State().Scale = s; };
    Table.SetTileSize = [](float width) { State().TileSize = width; };
    Table.SetHeight = [](int32_t x, int32_t y, int32_t v) {
      TState& s = State();
      if (x >= 0 && y >= 0 && x < s.W && y < s.H) s.Heights[size_t(y) * size_t(s.W) + size_t(x)] = int16_t(v);
    };
    Table.GetHeight = [](int32_t x, int32_t y) {
      const TState& s = State();
      return x >= 0 && y >= 0 && x < s.W && y < s.H ? int32_t(s.Heights[size_t(y) * size_t(s.W) + size_t(x)]) : 0;
    };
    Table.ResizeHeightMap = [](int32_t w, int32_t h, int32_t) -> int32_t {
      TState& s = State();
      if (!s.AllowResize || w < 1 || h < 1 || w > 16384 || h > 16384) return 0;
      s.W = w, s.H = h;
      s.Heights.assign(size_t(w) * size_t(h), 0);
      return 1;
    };
  }

  TPluginHostTable Table{};
  // The terrain width last set (1 until then).
  float TileSize() const { return State().TileSize; }

private:
  struct TState {
    int32_t W, H;
    float Scale, TileSize;
    bool AllowResize;
    std::vector<int16_t> Heights;
  };
  static TState& State() {
    static TState state;
    return state;
  }
};

}  // namespace lwfuzz
