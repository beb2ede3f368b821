#pragma once
// Undo steps of heightmap strokes: one rectangle of cells changed by a brush stroke, a line or a
// plug-in, and the composite that gathers the groups of one playback so the 3D terrain is
// re-meshed once for all of them.
#include <memory>

#include "foundation/UndoList.h"
#include "foundation/heightmap/CellRect.h"
#include "tools/undo/RecordedGroup.h"

class TEditorServices;
class THeightMapRect;
class TPointGroup;

// Built after the stroke has changed the live heightmap and before the shadow copy is committed:
// the live map gives the cells after the stroke, the shadow copy the cells before it.
class THeightMapUndo : public TUndoOp {
 public:
  // The rectangle is clipped to the map; one wholly outside records nothing. A group is passed
  // only while a recording is under way: it joins that recording, and the operation keeps it
  // while the stroke is undone.
  THeightMapUndo(TEditorServices* window, const TCellRect& rect, std::unique_ptr<TPointGroup> group, bool refresh);
  ~THeightMapUndo() override;
  THeightMapUndo(const THeightMapUndo&) = delete;
  THeightMapUndo& operator=(const THeightMapUndo&) = delete;

  void Undo() override;
  void Redo() override;

  bool IsRecorded() const { return FRecorded; }
  // Whether any cell differs between before and after: a stroke that changed nothing is no step.
  bool ChangesCells() const;
  // The clipped rectangle (the rectangle as given when nothing was recorded).
  const TCellRect& Rect() const { return FRect; }
  // Whether the operation holds its point group (none given, or not in a recording).
  bool OwnsGroup() const { return FGroup.Owns(); }

 private:
  void Apply(const THeightMapRect& cells, int32_t minimum, int32_t maximum);

  TEditorServices* FWindow;
  TCellRect FRect;
  std::unique_ptr<THeightMapRect> FAfter;
  std::unique_ptr<THeightMapRect> FBefore;
  bool FRecorded = false;
  bool FRefresh;
  // The map's tracked extremes before and after: the cells alone would leave them widened by the
  // stroke after an undo, and the project file keeps them.
  int32_t FBeforeMinimum = 0, FBeforeMaximum = 0, FAfterMinimum = 0, FAfterMaximum = 0;
  TRecordedGroup FGroup;
};

// The groups of one playback: its children are THeightMapUndo steps built without refresh, and
// the composite updates the 3D terrain over the whole region once after them.
class THeightMapCompUndo : public TCompUndoOp {
 public:
  explicit THeightMapCompUndo(TEditorServices* window) : FWindow(window) {}

  void SetRegion(const TCellRect& region) { FRegion = region; }
  const TCellRect& Region() const { return FRegion; }

  void Undo() override;
  void Redo() override;

 private:
  TEditorServices* FWindow;
  // Empty until the caller sets it, so an unset region updates nothing.
  TCellRect FRegion;
};
