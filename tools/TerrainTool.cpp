#include "tools/TerrainTool.h"

#include <cmath>

#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "project/HeightMapEditorSettings.h"
#include "services/EditorServices.h"
#include "texture/HeightMapLayer.h"
#include "tools/HeightMapViewer.h"
#include "tools/undo/HeightMapUndo.h"

namespace {
// Far enough for any map and view, near enough that float steps of 1 stay exact.
constexpr float CellLimit = 4194304.0f;

int32_t RoundedBound(float v) {
  // + 0.5, truncated toward zero; out-of-range values are held first.
  const float w = v + 0.5f;
  if (!(w > -2.0e9f)) return -2000000000;
  if (w > 2.0e9f) return 2000000000;
  return int32_t(w);
}
}  // namespace

void TStrokeRect::Grow(float x, float y) {
  if (!Set) {
    Rect = TRect2d(x, y, x, y);
    Set = true;
    return;
  }
  if (x > Rect.MaxX) Rect.MaxX = x;
  if (y > Rect.MaxY) Rect.MaxY = y;
  if (x < Rect.MinX) Rect.MinX = x;
  if (y < Rect.MinY) Rect.MinY = y;
}

void TStrokeRect::Grow(const TCellRect& r) {
  if (r.Right <= r.Left || r.Top <= r.Bottom) return;
  Grow(float(r.Left), float(r.Bottom));
  Grow(float(r.Right), float(r.Top));
}

void TStrokeRect::Grow(const TStrokeRect& other) {
  if (!other.Set) return;
  Grow(other.Rect.MinX, other.Rect.MinY);
  Grow(other.Rect.MaxX, other.Rect.MaxY);
}

TCellRect TStrokeRect::ToCellRect() const {
  return TCellRect(RoundedBound(Rect.MinX), RoundedBound(Rect.MaxY), RoundedBound(Rect.MaxX), RoundedBound(Rect.MinY));
}

namespace {
TToolBarFactory& ToolBarFactory() {
  static TToolBarFactory factory;
  return factory;
}
}  // namespace

void SetToolBarFactory(TToolBarFactory factory) { ToolBarFactory() = std::move(factory); }

const TToolBarFactory& GetToolBarFactory() { return ToolBarFactory(); }

TTerrainTool::TTerrainTool(TToolId id, TEditorServices* editor) : TTool(id), FEditor(editor) {}

void TTerrainTool::CreateOptionBar() {
  FOptionBar.reset();
  if (const TToolBarFactory& factory = ToolBarFactory()) FOptionBar = factory(*this);
}

TTerrainTool::~TTerrainTool() = default;

int32_t TTerrainTool::CellOf(float v) {
  if (!(v > -CellLimit)) return -int32_t(CellLimit);
  if (v > CellLimit) return int32_t(CellLimit);
  return int32_t(v);
}

TBitmapViewer* TTerrainTool::View() {
  // The view is remembered once seen, so that a view the window has already destroyed is never
  // asked for again.
  if (!FViewSeen && FEditor) {
    if (THeightMapViewer* v = FEditor->GetHeightMapViewer()) {
      FView = v;
      FViewSeen = true;
    }
  }
  return FView.data();
}

TVector2d TTerrainTool::ViewToBitmap(int32_t x, int32_t y) {
  if (TBitmapViewer* v = View()) return v->ScreenToBitmap(double(x), double(y));
  return TVector2d(float(x), float(y));
}

void TTerrainTool::BitmapToView(const TVector2d& p, int32_t& x, int32_t& y) {
  if (TBitmapViewer* v = View()) {
    const QPoint q = v->BitmapToScreen(p);
    x = q.x();
    y = q.y();
    return;
  }
  x = CellOf(p.x);
  y = CellOf(p.y);
}

bool TTerrainTool::FillInbetweenPixels() { return FEditor && FEditor->GetProjectSettings().FillInbetweenPixels; }

TRect2d TTerrainTool::ReachBand() {
  const float reach = float(Reach());
  const TTerrainHeightMap* map = FEditor ? FEditor->GetHeightMap() : nullptr;
  const float w = map ? float(map->GetWidth()) : 0.0f, h = map ? float(map->GetHeight()) : 0.0f;
  return TRect2d(-reach, -reach, w + reach, h + reach);
}

void TTerrainTool::RecordDown(int32_t x, int32_t y) {
  if (!FEditor || !FEditor->IsRecordingPoints()) return;
  FRecordedGroup = std::make_unique<TPointGroup>();
  RecordPoint(x, y);
}

void TTerrainTool::RecordPoint(int32_t x, int32_t y) {
  if (!FRecordedGroup || !FEditor) return;
  const float p[2] = {float(x), float(y)};
  FRecordedGroup->Add(new TVector2d(FEditor->ViewToHeightMap(p)));
}

std::unique_ptr<TPointGroup> TTerrainTool::TakeRecordedGroup() {
  std::unique_ptr<TPointGroup> group = std::move(FRecordedGroup);
  if (group && !(FEditor && FEditor->IsRecordingPoints() && FEditor->GetRecordingPoints())) group.reset();
  return group;
}

void TTerrainTool::MouseDown(int32_t x, int32_t y) { RecordDown(x, y); }

void TTerrainTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) { RecordPoint(x, y); }

void TTerrainTool::MouseUp(int32_t x, int32_t y) { RecordPoint(x, y); }

void TTerrainTool::Playback(const THMPointGroupList*) {}

void TTerrainTool::CloseStrokeInto(THeightMapCompUndo& composite) {
  if (FStrokeRect.Set) {
    auto undo = std::make_unique<THeightMapUndo>(FEditor, FStrokeRect.ToCellRect(), nullptr, false);
    if (undo->ChangesCells()) {
      FPlayTotal.Grow(FStrokeRect);
      composite.Add(undo.release());
    }
  }
  FStrokeRect.Clear();
}

void TTerrainTool::PlaybackFrame(const THMPointGroupList* list, const TPlaybackGroup& group) {
  if (!list || !FEditor) return;
  FPlayTotal.Clear();
  FStrokeRect.Clear();
  auto composite = std::make_unique<THeightMapCompUndo>(FEditor);
  const THeightMapLayer* layer = FEditor->GetCurrentHeightMapLayer();
  const TTileHeightMap* target = layer && layer->Mask ? layer->Mask.get() : FEditor->GetHeightMap();
  TPointGroupIterator points(list, target, FEditor->GetEditWindowOffset());
  for (int32_t g = 0; g < list->Count(); ++g) {
    points.SelectGroup(g);
    const int32_t count = points.PointCount();
    if (count == 0) continue;
    group(points, count, *composite);
  }
  if (!FPlayTotal.Set) return;  // nothing changed: no undo step
  const TCellRect total = FPlayTotal.ToCellRect();
  composite->SetRegion(total);
  FEditor->PushUndo(composite.release());
  FEditor->UpdateObjectsInRegion(total);
  FEditor->SetModified();
  FEditor->CommitHeightMapRect(total);
  FEditor->UpdateTerrainRegion(total);
  FPlayTotal.Clear();
}
