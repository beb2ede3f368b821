#include "tools/MaskGeneratorUndo.h"

#include "foundation/geometry/PointGroup.h"
#include "tools/MaskGeneratorServices.h"

TMGAddPointGroupUndo::TMGAddPointGroupUndo(TMaskGeneratorServices* window, std::unique_ptr<TMaskPointGroup> group)
    : FWindow(window), FGroup(group.get()), FOwned(std::move(group)) {}

TMGAddPointGroupUndo::~TMGAddPointGroupUndo() = default;

void TMGAddPointGroupUndo::Undo() {
  if (FOwned) return;
  FWindow->RemovePointGroup(FGroup);
  FOwned.reset(FGroup);
}

void TMGAddPointGroupUndo::Redo() {
  if (!FOwned) return;
  FWindow->AddPointGroup(FOwned.release());
}

TMGAddNewPointUndo::TMGAddNewPointUndo(TMaskGeneratorServices* window, TMaskPointGroup* group,
                                       std::unique_ptr<TVector2d> point)
    : FWindow(window), FGroup(group), FPoint(point.get()), FOwned(std::move(point)) {}

TMGAddNewPointUndo::~TMGAddNewPointUndo() = default;

void TMGAddNewPointUndo::Undo() {
  if (FOwned) return;
  FWindow->RemovePoint(FGroup, FPoint);
  FOwned.reset(FPoint);
}

void TMGAddNewPointUndo::Redo() {
  if (!FOwned) return;
  FWindow->AddPoint(FGroup, FOwned.release());
}
