#include "tools/LineTools.h"

#include <algorithm>
#include <cmath>

#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "services/EditorServices.h"
#include "viewers/BitmapViewer.h"
#include "viewers/GUICursor.h"
#include "viewers/PixelCanvas.h"
#include "tools/undo/HeightMapUndo.h"

namespace {
int32_t SaturateHeight(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32767, 32767)); }

bool Inside(const TTileHeightMap& map, const TVector2d& p) {
  return p.x >= 0 && p.y >= 0 && p.x < float(map.GetWidth()) && p.y < float(map.GetHeight());
}
}  // namespace

// --- TShownRubberLine ---------------------------------------------------------------------------

void TShownRubberLine::Toggle(TBitmapViewer* view) const {
  if (!view) return;
  // The exclusive-or line must meet the picture as painted, not a part redrawn under it later.
  view->BringBitmapUpToDate();
  TDibBitmap* picture = view->GetBitmap();
  if (!picture || picture->IsEmpty() || picture->PixelFormat() != TPixelFormat::pf32Bit) return;
  TPixelCanvas canvas;
  canvas.Attach(reinterpret_cast<uint32_t*>(picture->ScanLine(0)), picture->BytesPerLine() / 4, picture->Width(),
                picture->Height());
  canvas.SetPenColour(clWhite);
  canvas.SetPenMode(TPenMode::pmXor);
  canvas.MoveTo(FX0, FY0);
  canvas.LineTo(FX1, FY1);
  view->InvalidateBitmapRect(std::min(FX0, FX1), std::min(FY0, FY1), std::max(FX0, FX1) + 1, std::max(FY0, FY1) + 1);
}

void TShownRubberLine::Show(TBitmapViewer* view, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Hide(view);
  if (!view) return;
  const TVector2d a = view->ScreenToBitmap(double(x0), double(y0));
  const TVector2d b = view->ScreenToBitmap(double(x1), double(y1));
  FX0 = TTerrainTool::CellOf(a.x);
  FY0 = TTerrainTool::CellOf(a.y);
  FX1 = TTerrainTool::CellOf(b.x);
  FY1 = TTerrainTool::CellOf(b.y);
  // Ends on one pixel: nothing drawn, so a chain's fresh start leaves no dot.
  if (FX0 == FX1 && FY0 == FY1) return;
  Toggle(view);
  FShown = true;
}

void TShownRubberLine::Hide(TBitmapViewer* view) {
  if (!FShown) return;
  FShown = false;
  Toggle(view);
}

void TShownRubberLine::Refresh(TEditorServices* editor, TBitmapViewer* view) {
  if (!FShown || !editor) return;
  editor->RedrawHeightMapRect(
      TCellRect(std::min(FX0, FX1), std::max(FY0, FY1) + 1, std::max(FX0, FX1) + 1, std::min(FY0, FY1)));
  Toggle(view);
}

// --- TTerrainLineTool --------------------------------------------------------------------------

TTerrainLineTool::TTerrainLineTool(TEditorServices* editor) : TTerrainTool(tiLines, editor) {
  // The option bar is created here: it restores the width through SetWidth, offers NewStart and
  // is docked with ShowToolOptionBar.
  CreateOptionBar();
}

TTerrainLineTool::~TTerrainLineTool() {
  FOptionBar.reset();
  NewStart();
}

void TTerrainLineTool::SetWidth(int32_t width) {
  if (width != FWidth) FWidth = width;
  if (FEditor) FEditor->SetBrushWidth(float(width));
}

void TTerrainLineTool::DrawRubberLine() { FRubber.Show(View(), FAnchorX, FAnchorY, FLastX, FLastY); }

void TTerrainLineTool::DocumentChanged() { FRubber.Refresh(FEditor, View()); }

void TTerrainLineTool::NewStart() {
  if (!FMouseDown) return;
  FRecordedGroup.reset();
  FRubber.Hide(View());
  FMouseDown = false;
}

void TTerrainLineTool::MouseDown(int32_t x, int32_t y) {
  if (FMouseDown || !FEditor) return;
  FMouseDown = true;
  TTerrainTool::MouseDown(x, y);
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  FEditor->UpdateCursorPosition(ViewToBitmap(x, y), false);
  FEditor->Repaint3DView();
}

void TTerrainLineTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) {
  if (!FEditor) return;
  if (FMouseDown) {
    FLastX = x;
    FLastY = y;
    DrawRubberLine();
  }
  FEditor->UpdateCursorPosition(ViewToBitmap(x, y), true);
}

void TTerrainLineTool::MouseUp(int32_t x, int32_t y) {
  if (!FMouseDown || !FEditor) return;
  FMouseDown = false;
  TTerrainTool::MouseUp(x, y);
  // The rubber line goes now rather than with the next redraw of the picture, which a line
  // that draws nothing never brings.
  FRubber.Hide(View());
  FLastX = x;
  FLastY = y;
  bool drawn = false;
  if (FLastX != FAnchorX || FLastY != FAnchorY) {
    const TVector2d start = ViewToBitmap(FAnchorX, FAnchorY);
    const TVector2d end = ViewToBitmap(FLastX, FLastY);
    TCellRect ramp;
    if (TTerrainHeightMap* map = FEditor->GetHeightMap())
      map->DrawRamp(FWidth, 0, FEditor->GetSelectionMask(), start, end, ramp);
    FStrokeRect.Grow(ramp);
    if (FStrokeRect.Set) {
      const TCellRect rect = FStrokeRect.ToCellRect();
      FStrokeRect.Clear();
      auto undo = std::make_unique<THeightMapUndo>(FEditor, rect, TakeRecordedGroup(), true);
      // A ramp over cells that already had its heights changes nothing: no step.
      if (undo->ChangesCells()) {
        drawn = true;
        FEditor->PushUndo(undo.release());
        FEditor->UpdateObjectsInRegion(rect);
        FEditor->Repaint3DView();
        FEditor->SetModified();
        FEditor->UpdateTerrainRegion(ramp);
        FEditor->CommitHeightMapRect(rect);
      }
    }
  }
  // A click without moving, or a line wholly off the map, draws nothing and records nothing.
  if (!drawn) FRecordedGroup.reset();
  // The chain goes on from the end of this line.
  FAnchorX = x;
  FAnchorY = y;
  MouseDown(x, y);
}

void TTerrainLineTool::Playback(const THMPointGroupList* list) {
  if (!list || !FEditor) return;
  PlaybackFrame(list, [this](TPointGroupIterator& points, int32_t count, THeightMapCompUndo& composite) {
    TTerrainHeightMap* map = FEditor->GetHeightMap();
    if (!map) return;
    TVector2d previous = points.GetPoint(0);
    for (int32_t j = 1; j < count; ++j) {
      const TVector2d p = points.GetPoint(j);
      TCellRect ramp;
      map->DrawRamp(FWidth, 0, FEditor->GetSelectionMask(), previous, p, ramp);
      FStrokeRect.Grow(ramp);
      CloseStrokeInto(composite);
      previous = p;
    }
  });
}

// --- TTerrainRoadTool --------------------------------------------------------------------------

TTerrainRoadTool::TTerrainRoadTool(TEditorServices* editor)
    : TTerrainTool(tiRoad, editor),
      FSmoothFilter(std::make_unique<TBoxFilter>(1, 1.0f)),
      FEdgeFilter(std::make_unique<TBoxFilter>(1, FEdgeStrength)) {
  TBitmapViewer* view = View();
  FCursor = std::make_unique<TCircleCursor>(view ? view->GetCanvas() : nullptr);
  FCursor->SetRadius(FWidth * 0.5);
  if (view) view->SetGUICursor(FCursor.get());
  FEdgeBrush = std::make_unique<TBrushBitmap>(3);
  FEdgeBrush->MakeDisc(1);
  // The option bar is created last, once every brush and filter exists: it restores adjustment,
  // width, ramp mode, smooth edges, edge strength and straight-road mode through the setters and
  // is docked with ShowToolOptionBar.
  CreateOptionBar();
}

TTerrainRoadTool::~TTerrainRoadTool() {
  FOptionBar.reset();
  EndStroke();
  if (TBitmapViewer* view = View(); view && view->GetGUICursor() == FCursor.get()) view->SetGUICursor(nullptr);
}

void TTerrainRoadTool::SetHeightAdjust(int32_t adjust) {
  if (adjust == FHeightAdjust) return;
  FHeightAdjust = adjust;
  FLevelBrush.reset();
}

void TTerrainRoadTool::SetWidth(int32_t width) {
  if (width != FWidth) {
    FWidth = width;
    FCursor->SetRadius(width * 0.5);
    FLevelBrush.reset();
    FSmoothBrush.reset();
  }
  if (FEditor) FEditor->SetBrushWidth(float(width));
}

void TTerrainRoadTool::SetEdgeSmoothStrength(float strength) {
  FEdgeStrength = strength;
  FEdgeFilter = std::make_unique<TBoxFilter>(1, strength);
}

void TTerrainRoadTool::SetStraightRoads(bool straight) {
  // A road begun in one mode is ended in that mode.
  if (straight != FStraight) EndStroke();
  FStraight = straight;
}

void TTerrainRoadTool::PrepareBrush() {
  if (!FLevelBrush) FLevelBrush = std::make_unique<TBrushBitmap>(std::max(FWidth, 0));
  if (!FSmoothBrush) {
    // Below a width of 3 the disc has no cells and nothing is smoothed.
    FSmoothBrush = std::make_unique<TBrushBitmap>(std::max(FWidth - 2, 0));
    FSmoothBrush->MakeDisc(1);
  }
}

bool TTerrainRoadTool::FarEnough(const TVector2d& p) const {
  const float dx = p.x - FLastStamp.x, dy = p.y - FLastStamp.y;
  return std::sqrt(dx * dx + dy * dy) - 1.0f > float(FWidth) * 0.5f;
}

void TTerrainRoadTool::SmoothAlongSegment(const TBrushBitmap& brush, const TBoxFilter& filter, const TVector2d& from,
                                          const TVector2d& to, TStrokeRect& changed) {
  TTerrainHeightMap* map = FEditor ? FEditor->GetHeightMap() : nullptr;
  if (!map) return;
  const TSelectionMask* mask = FEditor->GetSelectionMask();
  WalkCells(from, to, [&](const TVector2d& q) {
    const int32_t x = CellOf(q.x), y = CellOf(q.y);
    map->SmoothBrush(brush, filter, mask, x, y);
    // Every smoothed cell belongs to the stroke's undo step, however far the segment reaches.
    const TCellRect r = brush.GetRect(x, y);
    FStrokeRect.Grow(r);
    changed.Grow(r);
  });
}

void TTerrainRoadTool::SmoothEdges(const TVector2d& from, const TVector2d& to, TStrokeRect& changed) {
  TTerrainHeightMap* map = FEditor ? FEditor->GetHeightMap() : nullptr;
  if (!map) return;
  TVector2d a = from, b = to, c0, c1, c2, c3;
  if (!map->GetStripCorners(std::max(FWidth - 2, 1), a, b, c0, c1, c2, c3)) return;
  SmoothAlongSegment(*FEdgeBrush, *FEdgeFilter, c0, c1, changed);
  SmoothAlongSegment(*FEdgeBrush, *FEdgeFilter, c2, c3, changed);
}

void TTerrainRoadTool::StampAt(const TVector2d& p, TStrokeRect& changed) {
  TTerrainHeightMap* map = FEditor ? FEditor->GetHeightMap() : nullptr;
  if (!map || !Inside(*map, p)) return;
  PrepareBrush();
  const TSelectionMask* mask = FEditor->GetSelectionMask();
  const int32_t x = int32_t(p.x), y = int32_t(p.y);
  FLevelBrush->MakeDisc(SaturateHeight(int64_t(map->GetValue(x, y)) + FHeightAdjust));
  map->SetToBrush(*FLevelBrush, mask, x, y);
  const TCellRect level = FLevelBrush->GetRect(x, y);
  if (FRampMode) {
    FStrokeRect.Grow(level);
    changed.Grow(level);
    TCellRect ramp;
    map->DrawRamp(FWidth, RampAdjust, mask, FLastStamp, p, ramp);
    const int32_t lx = CellOf(FLastStamp.x), ly = CellOf(FLastStamp.y);
    map->SmoothBrush(*FSmoothBrush, *FSmoothFilter, mask, lx, ly);
    map->SmoothBrush(*FSmoothBrush, *FSmoothFilter, mask, x, y);
    for (const TCellRect& r : {FSmoothBrush->GetRect(lx, ly), FSmoothBrush->GetRect(x, y)}) {
      FStrokeRect.Grow(r);
      changed.Grow(r);
    }
    if (FSmoothEdges) SmoothEdges(FLastStamp, p, changed);
    FStrokeRect.Grow(ramp);
    changed.Grow(ramp);
  } else {
    SmoothAlongSegment(*FSmoothBrush, *FSmoothFilter, FLastStamp, p, changed);
    SmoothAlongSegment(*FSmoothBrush, *FSmoothFilter, FLastStamp, p, changed);
    if (FSmoothEdges) SmoothEdges(FLastStamp, p, changed);
    FStrokeRect.Grow(level);
    changed.Grow(level);
  }
  FEditor->UpdateObjectsInRegion(changed.ToCellRect());
}

void TTerrainRoadTool::DrawRubberLine() { FRubber.Show(View(), FAnchorX, FAnchorY, FLastX, FLastY); }

void TTerrainRoadTool::DocumentChanged() { FRubber.Refresh(FEditor, View()); }

void TTerrainRoadTool::BuildStraightRoad(TStrokeRect& changed) {
  const TVector2d start = ViewToBitmap(FAnchorX, FAnchorY);
  RecordDown(FAnchorX, FAnchorY);
  const TVector2d end = ViewToBitmap(FLastX, FLastY);
  FLastStamp = start;
  StampAt(start, changed);
  WalkCells(start, end, [&](const TVector2d& q) {
    if (!FarEnough(q)) return;
    StampAt(q, changed);
    int32_t vx, vy;
    BitmapToView(q, vx, vy);
    RecordPoint(vx, vy);
    FLastStamp = q;
  });
  RecordPoint(FLastX, FLastY);
}

void TTerrainRoadTool::MouseDown(int32_t x, int32_t y) {
  if (FMouseDown || !FEditor) return;
  FMouseDown = true;
  FStrokeRect.Clear();
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  const TVector2d p = ViewToBitmap(x, y);
  if (FStraight) {
    FEditor->UpdateCursorPosition(p, false);
    return;
  }
  TTerrainTool::MouseDown(x, y);
  PrepareBrush();
  FLastStamp = p;
  FEditor->UpdateCursorPosition(p, false);
  TStrokeRect changed;
  StampAt(p, changed);
  if (changed.Set) FEditor->UpdateTerrainRegion(changed.ToCellRect());
}

void TTerrainRoadTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) {
  if (!FEditor) return;
  const TVector2d p = ViewToBitmap(x, y);
  if (FMouseDown) {
    FEditor->UpdateCursorPosition(p, false);
    if (FStraight) {
      FLastX = x;
      FLastY = y;
      DrawRubberLine();
      FEditor->Repaint3DView();
    } else if (FarEnough(p)) {
      TTerrainTool::MouseMove(x, y, shift);
      TStrokeRect changed;
      StampAt(p, changed);
      if (changed.Set) FEditor->UpdateTerrainRegion(changed.ToCellRect());
      FLastX = x;
      FLastY = y;
      FLastStamp = p;
    }
  } else {
    FEditor->UpdateCursorPosition(p, true);
  }
  if (TBitmapViewer* view = View()) FCursor->SetScale(view->GetScale());
}

void TTerrainRoadTool::MouseUp(int32_t x, int32_t y) {
  if (!FMouseDown || !FEditor) return;
  FMouseDown = false;
  if (FStraight) {
    FRubber.Hide(View());
    FLastX = x;
    FLastY = y;
    PrepareBrush();
    TStrokeRect changed;
    BuildStraightRoad(changed);
    if (changed.Set) FEditor->UpdateTerrainRegion(changed.ToCellRect());
  } else {
    TTerrainTool::MouseUp(x, y);
  }
  FinishRoad();
  // A straight road chains: the next one starts at this one's end.
  if (FStraight) MouseDown(x, y);
}

void TTerrainRoadTool::FinishRoad() {
  if (FStrokeRect.Set) {
    const TCellRect rect = FStrokeRect.ToCellRect();
    FStrokeRect.Clear();
    auto undo = std::make_unique<THeightMapUndo>(FEditor, rect, TakeRecordedGroup(), true);
    // A road over cells its stamps left as they were is no step.
    if (undo->ChangesCells()) {
      FEditor->PushUndo(undo.release());
      FEditor->UpdateObjectsInRegion(rect);
      FEditor->Repaint3DView();
      FEditor->SetModified();
      // The stamps already redrew their cells in the 2D picture.
      FEditor->CommitHeightMapRect(rect);
    }
  }
  FRecordedGroup.reset();
}

void TTerrainRoadTool::EndStroke() {
  if (!FMouseDown) return;
  FMouseDown = false;
  if (FStraight) {
    FRubber.Hide(View());
    FRecordedGroup.reset();
    return;
  }
  if (FEditor) FinishRoad();
}

void TTerrainRoadTool::Playback(const THMPointGroupList* list) {
  if (!list || !FEditor) return;
  PrepareBrush();
  PlaybackFrame(list, [this](TPointGroupIterator& points, int32_t count, THeightMapCompUndo& composite) {
    TStrokeRect changed;
    FLastStamp = points.GetPoint(0);
    StampAt(FLastStamp, changed);
    for (int32_t j = 1; j < count; ++j) {
      const TVector2d p = points.GetPoint(j);
      if (!FarEnough(p)) continue;
      TStrokeRect stepChanged;
      StampAt(p, stepChanged);
      FLastStamp = p;
    }
    CloseStrokeInto(composite);
  });
}
