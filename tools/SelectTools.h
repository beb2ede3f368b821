#pragma once
// The select tools. The rectangle tool and the freehand (lasso) tool are one class: a
// press-drag-release draws a rubber rectangle or a lasso over the 2D view, and its cells become
// the new selection; with Shift they are added to the current selection, with Ctrl taken away
// from it. A press on a selected cell without either key drags the selection instead: on release
// the selected heights are copied to the new place (turned by the drag angle when it is not 0)
// and the selection moves with them. The one-shot tools select all, select none and invert the
// selection in their constructor. Every change is one undo step.
#include <Qt>
#include <cstdint>
#include <memory>

#include "foundation/geometry/Vector.h"
#include "tools/TerrainTool.h"

class TGUICursor;
class TSelectionMask;

class TTerrainSelectTool : public TTerrainTool {
public:
  // id tiSelectRect draws rectangles; any other id (tiSelectFreehand) draws lassos. The option
  // bar, when a bar factory is installed, is made last and restores the drag angle through
  // SetDragAngle.
  TTerrainSelectTool(TEditorServices* editor, TToolId id);
  // The bar goes first (it stores the drag angle), then a gesture in progress is dropped.
  ~TTerrainSelectTool() override;

  // Mouse positions are client pixels of the 2D view. Without a 2D view nothing happens: every
  // gesture draws its rubber band there.
  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  // A gesture changes nothing before its release, so ending it early drops it: the rubber band
  // leaves the view and the selection and the heights stay as they are.
  void EndStroke() override;

  // Degrees, clockwise on screen; applies to every later drag of the selection.
  void SetDragAngle(float angle) { FDragAngle = angle; }
  float GetDragAngle() const { return FDragAngle; }
  bool IsFreehand() const { return FFreehand; }
  // The press started a drag of the selection (only during a gesture).
  bool IsDragging() const { return FDragging; }
  // The heightmap position of the last press.
  const TVector2d& GetStartPoint() const { return FStartPoint; }
  // The rubber rectangle, lasso or dragged outline of the gesture in progress; none when idle.
  TGUICursor* GetCursor() const { return FCursor.get(); }

private:
  void FinishDrag(int32_t x, int32_t y);
  void FinishRectangle(int32_t x, int32_t y, Qt::KeyboardModifiers keys);
  void FinishFreehand(Qt::KeyboardModifiers keys);
  // Applies Ctrl (current minus new) or Shift (current plus new) to the new cells and installs the
  // result as one undo step.
  void Combine(std::unique_ptr<TSelectionMask> cells, Qt::KeyboardModifiers keys);
  // Takes the rubber band off the view (while the view exists) and frees it.
  void DropCursor();

  bool FFreehand;
  TVector2d FStartPoint{0, 0};
  std::unique_ptr<TGUICursor> FCursor;
  bool FDragging = false;
  float FDragAngle = 0;
};

// Select all (tiSelectAll), select none (tiSelectNone) or invert the selection
// (tiInvertSelection), done by the constructor as one undo step; other ids do nothing. The main
// window deletes the tool at once and keeps its current tool.
class TTerrainSelectFunctionTool : public TTerrainTool {
public:
  TTerrainSelectFunctionTool(TEditorServices* editor, TToolId id);

private:
  void SelectAll();
  void SelectNone();
  void InvertSelection();
  // Installs the selection (none: no selection) as one undo step.
  void Install(std::unique_ptr<TSelectionMask> mask);
};
