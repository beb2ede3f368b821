#pragma once
// Undo operations, the composite that bundles several into one step, and the bounded history.
#include <cstdint>

#include "foundation/SimpleList.h"

// An operation is pushed after it has been applied, so the first call it gets is Undo.
class TUndoOp {
public:
  virtual ~TUndoOp() = default;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
};

class TCompUndoOp : public TUndoOp {
public:
  ~TCompUndoOp() override { DeleteAll(); }
  void Add(TUndoOp* operation) { FChildren.Add(operation); }
  void Undo() override;
  void Redo() override;
  void DeleteAll();
  int32_t Count() const { return FChildren.Count(); }

private:
  TTemplateList<TUndoOp> FChildren;
};

// Oldest operation at index 0, newest at the end; owns its operations.
class TUndoOpStack : public TSimpleList {
public:
  explicit TUndoOpStack(int32_t limit) : FLimit(limit < 0 ? 0 : limit) {}
  ~TUndoOpStack() override { DeleteAll(); }
  void Push(TUndoOp* operation);
  TUndoOp* Pop();
  void SetLimit(int32_t limit);
  void DeleteAll();
  int32_t Limit() const { return FLimit; }

private:
  int32_t FLimit;
};

class TUndoList {
public:
  explicit TUndoList(int32_t limit);
  ~TUndoList();
  TUndoList(const TUndoList&) = delete;
  TUndoList& operator=(const TUndoList&) = delete;

  void Add(TUndoOp* operation);
  void Undo();
  void Redo();
  void Clear();
  void SetLimit(int32_t limit);
  int32_t Limit() const { return FLimit; }
  int32_t UndoCount() const { return FUndoStack.Count(); }
  int32_t RedoCount() const { return FRedoStack.Count(); }

  // The save point: the place in the history whose document was last saved. Undo and Redo walk
  // away from it and back; a step added where the redo steps leading to it stood, or the oldest
  // step before it dropped beyond the limit, leave it out of reach.
  void MarkSavePoint() { FSavedDepth = FUndoStack.Count(); }
  // The document changed in a way no step records: no place in the history shows what was saved.
  void ForgetSavePoint() { FSavedDepth = kNoSavePoint; }
  bool AtSavePoint() const { return FSavedDepth == FUndoStack.Count(); }

private:
  static constexpr int32_t kNoSavePoint = -1;
  // The dropped oldest steps move the save point down with the rest of the history.
  void DropOldest(int32_t count);
  // A full stack drops its farthest redo step: a save point beyond those kept is out of reach.
  void ForgetUnreachable();

  TUndoOpStack FUndoStack;
  TUndoOpStack FRedoStack;
  int32_t FLimit;
  // The number of steps to undo from the start of the history to the saved document.
  int32_t FSavedDepth = 0;
};
