#pragma once
// The fake main window with what the undo steps ask beyond the shared fake (the displayed copies
// of the painted pictures, numbered recordings, an edit window that resizes the live map), and a
// capture of the whole document for comparing states cell by cell.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/FakeEditorServices.h"

class TUndoFake : public TFakeEditorServices {
 public:
  explicit TUndoFake(int32_t width = 8, int32_t height = 6) : TFakeEditorServices(width, height) {
    FillPattern(*Live, 100);
    Shadow->Assign(*Live);
    MainLayer()->SetMask(*Live);
    Displayed.Assign(Working);
  }


  THeightMapLayer* MainLayer() { return Record.Layers.GetLayer(0); }

  // Distinct heights per cell, so that any misplaced cell shows.
  static void FillPattern(TTileHeightMap& map, int32_t base) {
    for (int32_t y = 0; y < map.GetHeight(); ++y)
      for (int32_t x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, base + x + 10 * y);
  }

  // A new recording always draws a new number, even when its list reuses the old one's place;
  // the old recording's groups go with it.
  void StartRecording() {
    static uint64_t counter = 0;
    RecordingList.DeleteAll();
    Recording = true;
    Serial = ++counter;
  }
  void StopRecording() { Recording = false; }

  // A layer with a map of the given size, not yet in the list.
  static std::unique_ptr<THeightMapLayer> MakeLayer(const char* name, int32_t width, int32_t height, int32_t base) {
    auto layer = std::make_unique<THeightMapLayer>();
    layer->Name = TSimpleString(name);
    TTileHeightMap map(width, height);
    FillPattern(map, base);
    layer->SetMask(map);
    return layer;
  }
  THeightMapLayer* AddLayer(const char* name, int32_t width, int32_t height, int32_t base) {
    return Record.Layers.Add(MakeLayer(name, width, height, base).release());
  }

  // As in the editor: in windowed editing the live map is the window's cut of the current layer,
  // otherwise the whole layer, so a window change may change the map's size and the selection.
  void SetEditWindow(const TAreaRect& rect, bool windowed, std::unique_ptr<TSelectionMask>& oldMask,
                     std::unique_ptr<TSelectionMask> mask) override {
    Calls.push_back("SetEditWindow");
    const int32_t w = Live->GetWidth(), h = Live->GetHeight();
    THeightMapLayer* layer = GetCurrentHeightMapLayer();
    if (Windowed)
      layer->Mask->PutSubMap(*Live, WindowRect);
    else
      layer->SetMask(*Live);
    WindowRect = rect;
    Windowed = windowed;
    if (windowed) {
      Live->SetSize(rect.Width(), rect.Height());
      layer->Mask->GetSubMap(*Live, rect);
    } else {
      Live->TTileHeightMap::Assign(*layer->Mask);
    }
    ExchangeSelectionMask(w, h, oldMask, std::move(mask));
    Shadow->Assign(*Live);
  }
};

// The interior cells of a map with its size.
struct TCells {
  int32_t Width = 0, Height = 0;
  std::vector<int32_t> Values;
  bool operator==(const TCells&) const = default;
};
inline TCells CellsOf(const TTileHeightMap* map) {
  TCells c;
  if (!map) return c;
  c.Width = map->GetWidth();
  c.Height = map->GetHeight();
  for (int32_t y = 0; y < c.Height; ++y)
    for (int32_t x = 0; x < c.Width; ++x) c.Values.push_back(map->GetValue(x, y));
  return c;
}

struct TPixels {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Values;
  bool operator==(const TPixels&) const = default;
};
inline TPixels PixelsOf(const TBitmap32* bitmap) {
  TPixels p;
  if (!bitmap) return p;
  p.Width = bitmap->Width();
  p.Height = bitmap->Height();
  for (int32_t y = 0; y < p.Height; ++y)
    for (int32_t x = 0; x < p.Width; ++x) p.Values.push_back(bitmap->PixelWord(x, y));
  return p;
}

struct TMaskState {
  const TSelectionMask* Object = nullptr;
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Cells;
  bool operator==(const TMaskState&) const = default;
};

struct TLayerState {
  const THeightMapLayer* Object = nullptr;
  std::string Name;
  TCells Map;
  TPixels Paint;
  bool operator==(const TLayerState&) const = default;
};

// Everything a step may change, with the identity of the objects the document holds: equal
// states mean the same objects with the same contents.
struct TDocState {
  const TTerrainHeightMap* LiveObject = nullptr;
  TCells Live, Shadow;
  TMaskState Selection;
  std::vector<TLayerState> Layers;
  int32_t CurrentLayer = 0;
  bool Windowed = false;
  TAreaRect WindowRect;
  float TileSize = 0, HeightScale = 0;
  TPixels Working, Displayed, PaintView;
  std::vector<const TPointGroup*> Recording;
  bool operator==(const TDocState&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TDocState& s) {
  os << "live " << s.Live.Width << "x" << s.Live.Height << " layers " << s.Layers.size() << " current "
     << s.CurrentLayer << " selection " << s.Selection.Object << " recording " << s.Recording.size();
  return os;
}

inline TDocState Capture(TUndoFake& w) {
  TDocState s;
  s.LiveObject = w.Live.get();
  s.Live = CellsOf(w.Live.get());
  s.Shadow = CellsOf(w.Shadow.get());
  if (const TSelectionMask* m = w.Selection.get()) {
    s.Selection.Object = m;
    s.Selection.Width = m->GetWidth();
    s.Selection.Height = m->GetHeight();
    s.Selection.Cells.assign(m->Cells(), m->Cells() + size_t(m->GetWidth()) * size_t(m->GetHeight()));
  }
  for (int32_t i = 0; i < w.Record.Layers.Count(); ++i) {
    const THeightMapLayer* l = w.Record.Layers.GetLayer(i);
    s.Layers.push_back({l, l->Name.str(), CellsOf(l->Mask.get()), PixelsOf(l->GetPaintBitmap())});
  }
  s.CurrentLayer = w.LayerIndex;
  s.Windowed = w.Windowed;
  s.WindowRect = w.WindowRect;
  s.TileSize = w.Record.TileSize;
  s.HeightScale = w.Record.HeightScale;
  s.Working = PixelsOf(&w.Working);
  s.Displayed = PixelsOf(&w.Displayed);
  s.PaintView = PixelsOf(&w.PaintView);
  for (int32_t i = 0; i < w.RecordingList.Count(); ++i) s.Recording.push_back(w.RecordingList.Groups(i));
  return s;
}

// A selection of the given size with the cells of one rectangle selected.
inline std::unique_ptr<TSelectionMask> MakeMask(int32_t width, int32_t height, const TAreaRect& selected) {
  auto mask = std::make_unique<TSelectionMask>(width, height);
  mask->SelectRect(selected);
  return mask;
}

inline std::unique_ptr<TPointGroup> MakeGroup(float x, float y) {
  auto group = std::make_unique<TPointGroup>();
  group->Add(new TVector2d(x, y));
  return group;
}
