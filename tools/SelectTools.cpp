#include "tools/SelectTools.h"

#include <algorithm>
#include <cmath>

#include "foundation/AreaRect.h"
#include "foundation/heightmap/BitmapBoundary.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "services/EditorServices.h"
#include "viewers/BitmapViewer.h"
#include "viewers/GUICursor.h"
#include "tools/undo/SelectionUndo.h"

namespace {

// Ctrl and Shift as the window routed them with the mouse event being handled: the keys held
// for that event, not the keyboard's state when the tool happens to look.
Qt::KeyboardModifiers RoutedKeys(const TEditorServices* editor) {
  return editor ? Qt::KeyboardModifiers::fromInt(int(editor->GetRoutedModifiers())) : Qt::NoModifier;
}

// A selection that selects no cell would refuse every edit while showing nothing, so a result
// without cells means no selection.
std::unique_ptr<TSelectionMask> NoneWhenEmpty(std::unique_ptr<TSelectionMask> mask) {
  if (mask && mask->IsEmpty()) mask.reset();
  return mask;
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
  const Qt::KeyboardModifiers keys = RoutedKeys(FEditor);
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
      FinishFreehand(RoutedKeys(FEditor));
    else
      FinishRectangle(x, y, RoutedKeys(FEditor));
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
  if (FDragAngle != 0) {
    // Every cell of the moved selection takes the height of the cell whose centre turns onto its
    // centre. The outline turns about a corner point; cell numbers stand for the cells' centres
    // half a cell further on, so they turn about that point less half a cell.
    const TVector2d cellCentre(float(centre.x) - 0.5f, float(centre.y) - 0.5f);
    heights = map.RotateSelectedArea(target, moved.get(), dx, dy, FDragAngle, cellCentre);
  } else if (ClipAreaRect(target, map.GetWidth(), map.GetHeight()))
    heights = map.CopySelectedArea(target, current, source, dx, dy);
  // A drop that lands no selected cell on the map changes nothing: the selection stays where it
  // was rather than vanishing.
  if (!heights || target.IsEmpty() || moved->IsEmpty()) return;

  // The source cells keep their heights: the selected terrain is copied, not cut.
  auto op = std::make_unique<TCopySelectedAreaUndo>(FEditor, target, std::move(heights), std::move(moved));
  if (!op->IsRecorded()) return;
  op->Redo();
  FEditor->PushUndo(op.release());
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
