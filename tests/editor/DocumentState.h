#pragma once
// Everything an undo step may touch in the main window's document, copied out so that two moments
// can be compared exactly: the live map (cells, size, extents) and its shadow copy, the layers (name,
// cells, scales, texture, window state), the current layer, the edit window, the selection and the
// textures. Diff names the parts that differ, so a failing comparison says what an undo missed.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"

struct TMapState {
  int32_t Width = 0, Height = 0;
  std::vector<int32_t> Cells;
  bool operator==(const TMapState&) const = default;
};

inline TMapState MapState(const TTileHeightMap* map) {
  TMapState s;
  if (!map) return s;
  s.Width = map->GetWidth();
  s.Height = map->GetHeight();
  s.Cells.reserve(size_t(s.Width) * size_t(s.Height));
  for (int32_t y = 0; y < s.Height; ++y)
    for (int32_t x = 0; x < s.Width; ++x) s.Cells.push_back(map->GetValue(x, y));
  return s;
}

inline std::vector<uint8_t> Bytes(const TBitmap32* b) {
  if (!b || b->IsEmpty()) return {};
  std::vector<uint8_t> out(size_t(b->Width()) * size_t(b->Height()) * 4 + 8);
  const int32_t w = b->Width(), h = b->Height();
  std::memcpy(out.data(), &w, 4);
  std::memcpy(out.data() + 4, &h, 4);
  std::memcpy(out.data() + 8, b->Pixels(), out.size() - 8);
  return out;
}

struct TLayerState {
  std::string Name;
  TMapState Map;
  float HeightScale = 0, TileSize = 0, WaterHeight = 0;
  std::vector<uint8_t> Texture;
  bool Windowed = false;
  TAreaRect Rect;
  bool operator==(const TLayerState&) const = default;
};

struct TDocumentState {
  TMapState Live, Shadow;
  float WorldWidth = 0, WorldDepth = 0, HeightScale = 0;
  int32_t LayerIndex = -1;
  std::vector<TLayerState> Layers;
  bool Windowed = false;
  TAreaRect Window;
  bool HasSelection = false;
  std::vector<uint8_t> Selection;
  int32_t SelectionWidth = 0, SelectionHeight = 0;
  std::vector<uint8_t> Working, Project;
  float ProjectHeightScale = 0, ProjectTileSize = 0, ProjectWaterHeight = 0;
};

inline TDocumentState DocumentState(THeightMapEditorForm& form) {
  TDocumentState s;
  TTerrainHeightMap* live = form.GetHeightMap();
  s.Live = MapState(live);
  s.Shadow = MapState(form.GetShadowHeightMap());
  s.WorldWidth = live->WorldWidth;
  s.WorldDepth = live->WorldDepth;
  s.HeightScale = live->HeightScale;
  s.LayerIndex = form.GetEditedLayerIndex();
  THeightMapEditorSettings& record = form.GetProjectSettings();
  for (int32_t i = 0; i < record.Layers.Count(); ++i) {
    const THeightMapLayer* layer = record.Layers.GetLayer(i);
    TLayerState l;
    l.Name = layer->Name.c_str();
    // What the current layer holds: its cells with the live map written back, as every reader of
    // the whole layer sees them (the layer's own copy may lag until the next write-back).
    if (i == s.LayerIndex && layer->Mask) {
      TTileHeightMap current;
      current.Assign(*layer->Mask);
      if (form.IsWindowed())
        current.PutSubMap(*live, form.GetEditWindowRect());
      else
        current.Assign(*live);
      l.Map = MapState(&current);
    } else {
      l.Map = MapState(layer->Mask.get());
    }
    l.HeightScale = layer->HeightScale;
    l.TileSize = layer->TileSize;
    l.WaterHeight = layer->WaterHeight;
    l.Texture = Bytes(layer->Texture.get());
    s.Layers.push_back(l);
  }
  s.Windowed = form.IsWindowed();
  s.Window = form.GetEditWindowRect();
  if (const TSelectionMask* mask = form.GetSelectionMask()) {
    s.HasSelection = true;
    s.SelectionWidth = mask->GetWidth();
    s.SelectionHeight = mask->GetHeight();
    s.Selection.assign(mask->Cells(), mask->Cells() + size_t(mask->GetWidth()) * size_t(mask->GetHeight()));
  }
  s.Working = Bytes(form.GetWorkingTexture());
  s.Project = Bytes(form.ProjectTexture());
  s.ProjectHeightScale = record.HeightScale;
  s.ProjectTileSize = record.TileSize;
  s.ProjectWaterHeight = record.WaterHeight;
  return s;
}

// The parts that differ, separated by spaces; empty when the two are the same.
inline std::string Diff(const TDocumentState& a, const TDocumentState& b) {
  std::string out;
  auto check = [&](bool same, const char* name) {
    if (!same) out += std::string(out.empty() ? "" : " ") + name;
  };
  check(a.Live.Width == b.Live.Width && a.Live.Height == b.Live.Height, "size");
  check(a.Live == b.Live, "cells");
  check(a.Shadow == b.Shadow, "shadow");
  check(a.WorldWidth == b.WorldWidth && a.WorldDepth == b.WorldDepth && a.HeightScale == b.HeightScale, "extents");
  check(a.LayerIndex == b.LayerIndex, "current-layer");
  check(a.Layers.size() == b.Layers.size(), "layer-count");
  if (a.Layers.size() == b.Layers.size())
    for (size_t i = 0; i < a.Layers.size(); ++i) {
      const std::string n = "layer" + std::to_string(i);
      check(a.Layers[i].Name == b.Layers[i].Name, (n + "-name").c_str());
      check(a.Layers[i].Map == b.Layers[i].Map, (n + "-map").c_str());
      check(a.Layers[i].HeightScale == b.Layers[i].HeightScale && a.Layers[i].TileSize == b.Layers[i].TileSize &&
                a.Layers[i].WaterHeight == b.Layers[i].WaterHeight,
            (n + "-scales").c_str());
      check(a.Layers[i].Texture == b.Layers[i].Texture, (n + "-texture").c_str());
    }
  check(a.Windowed == b.Windowed && a.Window == b.Window, "window");
  check(a.HasSelection == b.HasSelection && a.Selection == b.Selection && a.SelectionWidth == b.SelectionWidth &&
            a.SelectionHeight == b.SelectionHeight,
        "selection");
  check(a.Working == b.Working, "working-texture");
  check(a.Project == b.Project, "project-texture");
  check(a.ProjectHeightScale == b.ProjectHeightScale && a.ProjectTileSize == b.ProjectTileSize &&
            a.ProjectWaterHeight == b.ProjectWaterHeight,
        "project-scales");
  return out;
}
