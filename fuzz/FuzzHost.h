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
    FirstW = w, FirstH = h;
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

  // Puts the map back to its first size, a pattern of heights no import writes by chance, height
  // scale 1 and width 1, so that every input starts from the same map and what one changed shows.
  void Reset() {
    TState& s = State();
    s.W = FirstW, s.H = FirstH, s.Scale = 1, s.TileSize = 1;
    s.Heights.resize(size_t(s.W) * size_t(s.H));
    for (size_t i = 0; i < s.Heights.size(); ++i) s.Heights[i] = Pattern(i);
  }
  // Whether the map is as Reset left it.
  bool AsReset() const {
    const TState& s = State();
    if (s.W != FirstW || s.H != FirstH || s.Scale != 1 || s.TileSize != 1) return false;
    for (size_t i = 0; i < s.Heights.size(); ++i)
      if (s.Heights[i] != Pattern(i)) return false;
    return true;
  }

private:
  static int16_t Pattern(size_t i) { return int16_t(int(i * 2654435761u % 65521u) - 32760); }
  int32_t FirstW = 0, FirstH = 0;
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
