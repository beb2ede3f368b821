#pragma once
// The steps of the mask editor's own history: a drawn group added to the window's list, and a
// point added to a line chain. Each is built holding what it adds and applied by its maker with
// Redo; while undone (and before the first Redo) the step owns the group or point.
#include <memory>

#include "foundation/UndoList.h"

class TMaskGeneratorServices;
class TMaskPointGroup;
struct TVector2d;

class TMGAddPointGroupUndo : public TUndoOp {
public:
  TMGAddPointGroupUndo(TMaskGeneratorServices* window, std::unique_ptr<TMaskPointGroup> group);
  ~TMGAddPointGroupUndo() override;
  TMGAddPointGroupUndo(const TMGAddPointGroupUndo&) = delete;
  TMGAddPointGroupUndo& operator=(const TMGAddPointGroupUndo&) = delete;

  // Takes the group out of the window's list.
  void Undo() override;
  // Puts it back at the end of the list.
  void Redo() override;

  TMaskPointGroup* Group() const { return FGroup; }
  bool OwnsGroup() const { return FOwned != nullptr; }

private:
  TMaskGeneratorServices* FWindow;
  TMaskPointGroup* FGroup;
  std::unique_ptr<TMaskPointGroup> FOwned;
};

class TMGAddNewPointUndo : public TUndoOp {
public:
  TMGAddNewPointUndo(TMaskGeneratorServices* window, TMaskPointGroup* group, std::unique_ptr<TVector2d> point);
  ~TMGAddNewPointUndo() override;
  TMGAddNewPointUndo(const TMGAddNewPointUndo&) = delete;
  TMGAddNewPointUndo& operator=(const TMGAddNewPointUndo&) = delete;

  // Takes the point out of the group.
  void Undo() override;
  // Appends it to the group again.
  void Redo() override;

  bool OwnsPoint() const { return FOwned != nullptr; }

private:
  TMaskGeneratorServices* FWindow;
  TMaskPointGroup* FGroup;
  TVector2d* FPoint;
  std::unique_ptr<TVector2d> FOwned;
};
