#pragma once
// The base of the tools that work on placed inserts in the 3D view: the insert selection with its
// rules (click, Ctrl-click, rectangle), the three-axis handle at the selection's centre, and the
// drag framework: a drag starts on the handle or on an insert, changes the live inserts step by
// step (keeping the sphere tree in step, so the view culls them where they are), and ends as one
// undo step, or is cancelled, every insert put back where it was.
//
// The selection is the selected flag of the terrain's inserts: every tool rebuilds its list from
// the flags when it starts and whenever the document changes, so it survives tool switches, undo
// and redo. The tools get the 3D view's window pixels (x right, y down).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Frustum.h"
#include "engine/Transform.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Vector.h"
#include "objects/CoordSysAxis.h"
#include "tools/TerrainTool.h"

class TInsert;
class TKorInsert;
class TKorMeshCompUndo;
class TKorTerrain;
class TKorvalenWorld;
class TWorldRenderer;

// One selected insert and its local placement as it was when the entry was made or last
// committed: a cancelled drag puts the insert back to it exactly (inverse and position too).
struct TSelectedInsert {
  explicit TSelectedInsert(TKorInsert* insert);
  void RecordMatrix();
  void Restore() const;

  TMatrix Matrix;
  TTransform Local;
  TVector3d Position;
  TKorInsert* Insert;
};

// The selected inserts in the order they were selected (the last is the last selected).
class TSelectionList {
public:
  // Appends without looking for an entry of the same insert.
  void Add(TKorInsert* insert) { FItems.emplace_back(insert); }
  void Remove(const TInsert* insert);
  // -1 when absent.
  int32_t IndexOf(const TInsert* insert) const;
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TSelectedInsert& operator[](int32_t i) { return FItems[static_cast<size_t>(i)]; }
  const TSelectedInsert& operator[](int32_t i) const { return FItems[static_cast<size_t>(i)]; }
  // The mean of the entries' points: the centre of the world bounding sphere of an insert that
  // places an object, the world position of one that does not. (0, 0, 0) when empty.
  TVector3d GetCentre() const;
  void RecordMatrices();

private:
  std::vector<TSelectedInsert> FItems;
};

class TTerrainMeshTool : public TTerrainTool {
public:
  // showsHandle: whether the tool puts its handle into the 3D view (the one-shot commands do not).
  TTerrainMeshTool(TToolId id, TEditorServices* editor, bool showsHandle = true);
  ~TTerrainMeshTool() override;

  bool TakesScreenCoordinates() const override { return true; }
  void DocumentChanged() override;
  // Leaving the tool (or closing) cancels a drag: nothing half dragged becomes a step.
  void EndStroke() override { CancelDragging(); }

  // The mouse protocol of the interactive tools: a press cancels a drag still running and begins
  // a new one (on the handle part under the mouse, or on the insert picked, selecting it), or a
  // rectangle when nothing is under the mouse; a move hovers over the handle or takes a drag step;
  // the release ends the drag as one undo step (the tools that commit) or selects in the
  // rectangle. Ctrl is the routed event's.
  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  // Escape: a drag running is cancelled, every insert put back exactly, nothing pushed. False
  // when no drag ran.
  bool CancelDragging();
  bool IsDragging() const { return FDragging; }
  bool RubberBandPending() const { return FRubberBand; }

  // Settings (the option bars set them). A mode outside X..plane, a plane or system outside its
  // range is held to the nearest; a delta that is not a number is taken as 0.
  void SetAxisMode(TAxisMode mode);
  void SetAxisPlane(TAxisPlane plane);
  void SetCoordSystem(TCoordSystem system);
  void SetLockChildren(bool on) { FLockChildren = on; }
  virtual void SetDelta(float delta);
  TAxisMode GetAxisMode() const { return FAxisMode; }
  TAxisPlane GetAxisPlane() const { return FAxisPlane; }
  TCoordSystem GetCoordSystem() const { return FCoordSystem; }
  bool GetLockChildren() const { return FLockChildren; }
  float GetDelta() const { return FDelta; }

  // Told when the hover changed the axis mode, so that the bar shows it.
  std::function<void()> OnAxisModeHovered;

  // The Apply buttons: an exact move (delta world units) or turn (delta degrees) along the handle's
  // axis for the mode (single-axis modes only), or a scale by the factor delta (above 0); each one
  // undo step when something changed.
  void ApplyMoveDelta();
  void ApplyRotateDelta();
  void ApplyScaleDelta();

  // Changes of the selected inserts (world displacement; world axis and radians about the
  // selection's centre; uniform factor about it, refused at or below 0). With Lock Children on the
  // unselected direct children keep their world placement; with it off an insert with a selected
  // ancestor travels with it and takes no step of its own.
  void MoveSelection(const TVector3d& d);
  void RotateSelection(const TVector3d& axis, float angle);
  void ScaleSelection(float factor);

  // Selection rules, public for the commands and tests.
  void ClearSelection();
  void SelectInsert(TKorInsert* insert);
  void ToggleInsert(TKorInsert* insert);
  // A rectangle between two window pixels: the shown inserts in its frustum replace the selection
  // (ctrl: each is toggled); no width or no height is a click, which without ctrl clears it.
  void SelectInRectangle(const TVector2d& a, const TVector2d& b, bool ctrl);
  // The same for a frustum in insert space.
  void SelectInFrustum(const TFrustum& frustum, bool ctrl);
  static bool IsAncestorSelected(const TInsert* insert);

  const TSelectionList& GetSelection() const { return FSelection; }
  const TSelectionList& GetLockedChildren() const { return FLockedChildren; }
  TCoordSysAxis* GetHandle() const { return FHandle.get(); }
  const TCoordSysAxis& GetWorkingHandle() const { return FWorking; }
  const TFrustum& GetRectangleFrustum() const { return FFrustum; }
  // The handle's place: the selection's centre in the terrain's scene coordinates.
  TVector3d GetGizmoPosition() const;
  void UpdateGizmo();

protected:
  // The drag step of the tool (none for the tools that only select).
  virtual void DragStep(const TRay& ray) {}
  // Whether a drag ends as an undo step.
  virtual bool CommitsDrag() const { return true; }
  // The terrain offset an insert's new placement stores at a commit.
  virtual float NewTerrainOffset(TInsert* insert);

  bool BeginDrag();
  // Puts every locked child and selected insert back to its entry's matrix.
  void CancelDrag();
  // The changes since the entries were made become one undo step (none when nothing changed);
  // the entries then record the new matrices.
  // offsetsCount: a selected mesh insert whose terrain offset alone changes takes a step too.
  void CommitChanges(bool offsetsCount = false);
  void CollectLockedChildren(bool always = false);
  // A world displacement of the handle's (scene) space in insert space.
  TVector3d SceneToWorldDirection(const TVector3d& d) const;
  // The drag step's inserts, re-measured in the sphere tree.
  void RefreshSpheres();
  void KeepChildrenForMove(TInsert* insert, const TVector3d& w);
  void KeepChildrenForRotation(TInsert* insert, const TVector3d& centre, const TVector3d& axis, float angle);
  void KeepChildrenForScale(TInsert* insert, const TVector3d& pivot, float s);
  // Whether the insert takes a step of its own (see MoveSelection).
  bool TakesOwnStep(const TInsert* insert) const { return FLockChildren || !IsAncestorSelected(insert); }
  bool PickRay(int32_t x, int32_t y, TRay& ray);
  void Repaint();
  bool CtrlHeld() const;

  TKorvalenWorld* FWorld;
  TKorTerrain* FTerrain;
  TSelectionList FSelection;
  std::unique_ptr<TCoordSysAxis> FHandle;
  TCoordSysAxis FWorking;
  TSelectionList FLockedChildren;
  bool FDragging = false;
  // The objects' saved flag when the running drag began.
  bool FSavedAtDragStart = false;
  bool FRubberBand = false;
  TAxisMode FAxisMode = amX;
  TAxisPlane FAxisPlane = apXY;
  float FDelta = 0;
  TFrustum FFrustum;
  TCoordSystem FCoordSystem = csWorld;
  bool FLockChildren = false;
  bool FShowsHandle;
  // Inserts changed by the drag or Apply under way since the last sphere refresh.
  std::vector<TInsert*> FMoved;
};
