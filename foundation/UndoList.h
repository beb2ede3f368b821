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

private:
  TUndoOpStack FUndoStack;
  TUndoOpStack FRedoStack;
  int32_t FLimit;
};
