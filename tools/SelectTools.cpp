#include "tools/SelectTools.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/AreaRect.h"
#include "foundation/heightmap/BitmapBoundary.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "shell/services/EditorServices.h"
#include "tools/BitmapViewer.h"
#include "tools/GUICursor.h"
#include "tools/undo/SelectionUndo.h"

namespace {

TTerrainSelectTool::TModifierQuery& ModifierQuery() {
  static TTerrainSelectTool::TModifierQuery query;
  return query;
}

// A selection that selects no cell would refuse every edit while showing nothing, so a result
// without cells means no selection.
std::unique_ptr<TSelectionMask> NoneWhenEmpty(std::unique_ptr<TSelectionMask> mask) {
  if (mask && mask->IsEmpty()) mask.reset();
  return mask;
}

// The target's heights once the turned selection has landed there: every cell of the moved
// selection takes the height of the cell whose centre turns onto its centre; the other cells keep
// theirs. The outline turns about a corner point, so cells must turn by their centres too: turning
// cell numbers about that point would take every height from the row or column beside the
// selection. The target is clipped to the map first; none when nothing of it remains.
std::unique_ptr<THeightMapRect> TurnedHeights(const TTileHeightMap& map, TAreaRect& target, const TSelectionMask& moved,
                                              const TAreaRect& source, int32_t dx, int32_t dy, float angle,
                                              TBoundaryPoint centre) {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  if (!ClipAreaRect(target, w, h)) return nullptr;
  std::unique_ptr<THeightMapRect> result = map.CopyRect(AreaToCellRect(target));
  // Every selected cell lies in the source bounds; one cell around them absorbs rounding.
  TAreaRect from(source.Left - 1, source.Top - 1, source.Right + 1, source.Bottom + 1);
  if (!result || !ClipAreaRect(from, w, h)) return result;
  const std::unique_ptr<THeightMapRect> cells = map.CopyRect(AreaToCellRect(from));
  if (!cells) return result;
  // The outline's own turn, undone: it maps (x, y) to (x c - y s, x s + y c) about the centre.
  const double radians = double(angle) * double(0.017453292f);
  const double c = double(float(std::cos(radians))), s = double(float(std::sin(radians)));
  const size_t size = size_t(map.ElementSize());
  for (int32_t y = target.Top; y < target.Bottom; ++y)
    for (int32_t x = target.Left; x < target.Right; ++x) {
      if (!moved.IsSelected(x, y)) continue;
      const double u = double(x - dx) + 0.5 - centre.x, v = double(y - dy) + 0.5 - centre.y;
      const double fx = std::floor(u * c + v * s + centre.x), fy = std::floor(-u * s + v * c + centre.y);
      if (fx < from.Left || fx >= from.Right || fy < from.Top || fy >= from.Bottom) continue;
      const int32_t sx = int32_t(fx), sy = int32_t(fy);
      std::memcpy(result->RowAddress(y - target.Top) + size_t(x - target.Left) * size,
                  cells->RowAddress(sy - from.Top) + size_t(sx - from.Left) * size, size);
    }
  return result;
}

// Redone (installed) and pushed as one step. Replacing no selection by none changes nothing and
// makes no step.
void InstallSelection(TEditorServices* editor, std::unique_ptr<TSelectionMask> mask) {
  if (!mask && !editor->GetSelectionMask()) return;
  auto op = std::make_unique<TTerrainSelectUndo>(editor, std::move(mask));
  op->Redo();
  editor->PushUndo(op.release());
}

}  // namespace

// --- TTerrainSelectTool ------------------------------------------------------------------------

void TTerrainSelectTool::SetModifierQuery(TModifierQuery query) { ModifierQuery() = std::move(query); }

Qt::KeyboardModifiers TTerrainSelectTool::QueryModifiers() {
  if (const TModifierQuery& query = ModifierQuery()) return query();
  return QGuiApplication::queryKeyboardModifiers();
}

TTerrainSelectTool::TTerrainSelectTool(TEditorServices* editor, TToolId id)
    : TTerrainTool(id, editor), FFreehand(id != tiSelectRect) {
  // Last, once the angle holds its default: the bar restores the saved angle through the setter.
  CreateOptionBar();
}

TTerrainSelectTool::~TTerrainSelectTool() {
  FOptionBar.reset();
  EndStroke();
}

void TTerrainSelectTool::DropCursor() {
  if (!FCursor) return;
  if (TBitmapViewer* view = View(); view && view->GetGUICursor() == FCursor.get()) view->SetGUICursor(nullptr);
  FCursor.reset();
}

void TTerrainSelectTool::EndStroke() {
  FMouseDown = false;
  FDragging = false;
  DropCursor();
}

void TTerrainSelectTool::MouseDown(int32_t x, int32_t y) {
  TBitmapViewer* view = View();
  // A second button pressed during a gesture would orphan the first one's rubber band.
  if (FMouseDown || !FEditor || !view) return;
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  FStartPoint = ViewToBitmap(x, y);
  const Qt::KeyboardModifiers keys = QueryModifiers();
  const bool modified = (keys & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
  const TSelectionMask* mask = FEditor->GetSelectionMask();
  FDragging = mask && !modified && mask->IsSelected(CellOf(FStartPoint.x), CellOf(FStartPoint.y));
  if (FDragging)
    FCursor = std::make_unique<TSelectDraggingCursor>(view, *mask, FStartPoint, FDragAngle);
  else if (FFreehand)
    FCursor = std::make_unique<TSelectFreehandCursor>(view, FStartPoint);
  else
    FCursor = std::make_unique<TSelectRectCursor>(view, FStartPoint);
  view->SetGUICursor(FCursor.get());
  FMouseDown = true;
}

void TTerrainSelectTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) {
  if (!FMouseDown) return;
  // The view's owner moves the cursor on every move; the lasso only needs to learn the point.
  if (!FDragging && FFreehand) static_cast<TSelectFreehandCursor*>(FCursor.get())->AddPoint(double(x), double(y));
  FLastX = x;
  FLastY = y;
}

void TTerrainSelectTool::MouseUp(int32_t x, int32_t y) {
  if (!FMouseDown) return;
  FMouseDown = false;
  FLastX = x;
  FLastY = y;
  if (FEditor && FEditor->GetHeightMap()) {
    if (FDragging)
      FinishDrag(x, y);
    else if (FFreehand)
      FinishFreehand(QueryModifiers());
    else
      FinishRectangle(x, y, QueryModifiers());
  }
  FDragging = false;
  DropCursor();
}

void TTerrainSelectTool::FinishRectangle(int32_t x, int32_t y, Qt::KeyboardModifiers keys) {
  const TTerrainHeightMap& map = *FEditor->GetHeightMap();
  const TVector2d end = ViewToBitmap(x, y);
  const int32_t x0 = CellOf(FStartPoint.x), y0 = CellOf(FStartPoint.y);
  const int32_t x1 = CellOf(end.x), y1 = CellOf(end.y);
  // The far cell is the exclusive bound: a drag from cell 10 to cell 20 covers cells 10 to 19.
  TAreaRect rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  // A click, or a rectangle with no cell on the map, leaves the selection as it was.
  if (!ClipAreaRect(rect, map.GetWidth(), map.GetHeight())) return;
  auto cells = std::make_unique<TSelectionMask>(map.GetWidth(), map.GetHeight());
  cells->SelectRect(rect);
  Combine(std::move(cells), keys);
}

void TTerrainSelectTool::FinishFreehand(Qt::KeyboardModifiers keys) {
  const TTerrainHeightMap& map = *FEditor->GetHeightMap();
  auto cells = std::make_unique<TSelectionMask>(map.GetWidth(), map.GetHeight());
  cells->SelectPolygon(static_cast<TSelectFreehandCursor*>(FCursor.get())->GetPoints());
  Combine(std::move(cells), keys);
}

void TTerrainSelectTool::Combine(std::unique_ptr<TSelectionMask> cells, Qt::KeyboardModifiers keys) {
  const TSelectionMask* current = FEditor->GetSelectionMask();
  if (keys & Qt::ControlModifier) {
    // No selection means every cell is selected: taking cells away leaves the others.
    auto result = current ? std::make_unique<TSelectionMask>(*current)
                          : std::make_unique<TSelectionMask>(cells->GetWidth(), cells->GetHeight());
    if (!current) result->Invert();
    result->Subtract(*cells);
    cells = std::move(result);
  } else if ((keys & Qt::ShiftModifier) && current) {
    auto result = std::make_unique<TSelectionMask>(*current);
    result->Union(*cells);
    cells = std::move(result);
  }
  InstallSelection(FEditor, NoneWhenEmpty(std::move(cells)));
}

void TTerrainSelectTool::FinishDrag(int32_t x, int32_t y) {
  const TSelectionMask* current = FEditor->GetSelectionMask();
  if (!current) return;
  TTerrainHeightMap& map = *FEditor->GetHeightMap();
  const TVector2d offset = static_cast<TSelectDraggingCursor*>(FCursor.get())->GetDragOffset(x, y);

  TBitmapBoundaryList outline;
  current->TraceOutline(outline);
  const TAreaRect source = outline.GetBounds();
  TBoundaryPoint centre;
  if (FDragAngle != 0) centre = outline.Rotate(FDragAngle);
  // Whole cells only, truncated toward zero: a drag of less than a cell moves nothing.
  const int32_t dx = CellOf(offset.x), dy = CellOf(offset.y);
  outline.Translate(dx, dy);
  TAreaRect target = outline.GetBounds();
  auto moved = std::make_unique<TSelectionMask>(current->GetWidth(), current->GetHeight());
  moved->FillFromOutline(outline);

  std::unique_ptr<THeightMapRect> heights;
  if (FDragAngle != 0)
    heights = TurnedHeights(map, target, *moved, source, dx, dy, FDragAngle, centre);
  else if (ClipAreaRect(target, map.GetWidth(), map.GetHeight()))
    heights = map.CopySelectedArea(target, current, source, dx, dy);
  // A drop that lands no selected cell on the map changes nothing: the selection stays where it
  // was rather than vanishing.
  if (!heights || target.IsEmpty() || moved->IsEmpty()) return;

  // The source cells keep their heights: the selected terrain is copied, not cut.
  auto op = std::make_unique<TCopySelectedAreaUndo>(FEditor, target, std::move(heights), std::move(moved));
  if (!op->IsRecorded()) return;
  op->Redo();
  FEditor->PushUndo(op.release());
  const TCellRect cells = AreaToCellRect(target);
  FEditor->UpdateObjectsInRegion(cells);
  // The heights changed: closing must offer to save them.
  FEditor->SetModified();
}

// --- TTerrainSelectFunctionTool ----------------------------------------------------------------

TTerrainSelectFunctionTool::TTerrainSelectFunctionTool(TEditorServices* editor, TToolId id)
    : TTerrainTool(id, editor) {
  if (!FEditor || !FEditor->GetHeightMap()) return;
  switch (id) {
    case tiSelectAll: SelectAll(); break;
    case tiSelectNone: SelectNone(); break;
    case tiInvertSelection: InvertSelection(); break;
    default: break;
  }
}

void TTerrainSelectFunctionTool::Install(std::unique_ptr<TSelectionMask> mask) {
  InstallSelection(FEditor, NoneWhenEmpty(std::move(mask)));
}

void TTerrainSelectFunctionTool::SelectAll() {
  const TTerrainHeightMap& map = *FEditor->GetHeightMap();
  auto mask = std::make_unique<TSelectionMask>(map.GetWidth(), map.GetHeight());
  mask->Invert();
  // A step even when everything was selected already, so that the command always answers.
  Install(std::move(mask));
}

void TTerrainSelectFunctionTool::SelectNone() {
  if (FEditor->GetSelectionMask()) Install(nullptr);
}

void TTerrainSelectFunctionTool::InvertSelection() {
  const TTerrainHeightMap& map = *FEditor->GetHeightMap();
  const TSelectionMask* current = FEditor->GetSelectionMask();
  auto mask = current ? std::make_unique<TSelectionMask>(*current)
                      : std::make_unique<TSelectionMask>(map.GetWidth(), map.GetHeight());
  mask->Invert();
  Install(std::move(mask));
}
