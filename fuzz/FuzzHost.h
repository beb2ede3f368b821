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
    State() = {w, h, 1.0f, 1.0f, allowResize, std::vector<int16_t>(size_t(w) * size_t(h)), true};
    FirstW = w, FirstH = h;
    First.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < First.size(); ++i) First[i] = int16_t(int(i * 2654435761u % 65521u) - 32760);
    Table.GetHeightMapWidth = [] { return State().W; };
    Table.GetHeightMapHeight = [] { return State().H; };
    Table.GetHeightScale = [] { return State().Scale; };
    Table.SetHeightScale = [](float s) { State().Scale = s, State().Touched = true; };
    Table.SetTileSize = [](float width) { State().TileSize = width, State().Touched = true; };
    Table.SetHeight = [](int32_t x, int32_t y, int32_t v) {
      TState& s = State();
      s.Touched = true;
      if (x >= 0 && y >= 0 && x < s.W && y < s.H) s.Heights[size_t(y) * size_t(s.W) + size_t(x)] = int16_t(v);
    };
    Table.GetHeight = [](int32_t x, int32_t y) {
      const TState& s = State();
      return x >= 0 && y >= 0 && x < s.W && y < s.H ? int32_t(s.Heights[size_t(y) * size_t(s.W) + size_t(x)]) : 0;
    };
    Table.ResizeHeightMap = [](int32_t w, int32_t h, int32_t) -> int32_t {
      TState& s = State();
      if (!s.AllowResize || w < 1 || h < 1 || w > 16384 || h > 16384) return 0;
      s.Touched = true;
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
  // A map nothing was written to since is left as it is: most inputs are refused.
  void Reset() {
    TState& s = State();
    if (!s.Touched) return;
    s.W = FirstW, s.H = FirstH, s.Scale = 1, s.TileSize = 1;
    s.Heights = First;
    s.Touched = false;
  }
  // Whether the map is as Reset left it.
  bool AsReset() const {
    const TState& s = State();
    return s.W == FirstW && s.H == FirstH && s.Scale == 1 && s.TileSize == 1 && s.Heights == First;
  }

private:
  int32_t FirstW = 0, FirstH = 0;
  std::vector<int16_t> First;  // the heights Reset puts back
  struct TState {
    int32_t W, H;
    float Scale, TileSize;
    bool AllowResize;
    std::vector<int16_t> Heights;
    bool Touched;  // written to since the last Reset
  };
  static TState& State() {
    static TState state;
    return state;
  }
};

}  // namespace lwfuzz
