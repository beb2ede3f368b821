#include "foundation/UndoList.h"

void TCompUndoOp::Undo() {
  for (int32_t i = FChildren.Count() - 1; i >= 0; --i) FChildren[i]->Undo();
}

void TCompUndoOp::Redo() {
  for (int32_t i = 0; i < FChildren.Count(); ++i) FChildren[i]->Redo();
}

void TCompUndoOp::DeleteAll() {
  for (int32_t i = FChildren.Count() - 1; i >= 0; --i) delete FChildren.Extract(i);
  FChildren.Clear();
}

void TUndoOpStack::Push(TUndoOp* operation) {
  Add(operation);
  if (FCount > FLimit) {
    TUndoOp* oldest = static_cast<TUndoOp*>(FItems[0]);
    RemoveAt(0);
    delete oldest;
  }
}

TUndoOp* TUndoOpStack::Pop() {
  if (FCount == 0) return nullptr;
  TUndoOp* newest = static_cast<TUndoOp*>(FItems[FCount - 1]);
  RemoveAt(FCount - 1);
  return newest;
}

// A negative limit (a damaged "UndoLevels" value) counts as 0.
void TUndoOpStack::SetLimit(int32_t limit) {
  if (limit < 0) limit = 0;
  if (limit == FLimit) return;
  FLimit = limit;
  while (FCount > FLimit) {
    TUndoOp* oldest = static_cast<TUndoOp*>(FItems[0]);
    RemoveAt(0);
    delete oldest;
  }
}

void TUndoOpStack::DeleteAll() {
  while (FCount > 0) delete Pop();
}

TUndoList::TUndoList(int32_t limit) : FUndoStack(limit), FRedoStack(limit), FLimit(limit < 0 ? 0 : limit) {}

TUndoList::~TUndoList() {
  FRedoStack.DeleteAll();
  FUndoStack.DeleteAll();
}

void TUndoList::Add(TUndoOp* operation) {
  if (!operation) return;
  FRedoStack.DeleteAll();
  FUndoStack.Push(operation);
}

void TUndoList::Undo() {
  if (FUndoStack.Count() == 0) return;
  TUndoOp* op = FUndoStack.Pop();
  op->Undo();
  FRedoStack.Push(op);
}

void TUndoList::Redo() {
  if (FRedoStack.Count() == 0) return;
  TUndoOp* op = FRedoStack.Pop();
  op->Redo();
  FUndoStack.Push(op);
}

void TUndoList::Clear() {
  FUndoStack.DeleteAll();
  FRedoStack.DeleteAll();
}

void TUndoList::SetLimit(int32_t limit) {
  FUndoStack.SetLimit(limit);
  FRedoStack.SetLimit(limit);
  FLimit = limit < 0 ? 0 : limit;
}
