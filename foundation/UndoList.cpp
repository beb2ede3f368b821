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
  ForgetUnreachable();
  const int32_t before = FUndoStack.Count();
  FUndoStack.Push(operation);
  DropOldest(before + 1 - FUndoStack.Count());
}

void TUndoList::DropOldest(int32_t count) {
  if (count <= 0 || FSavedDepth == kNoSavePoint) return;
  FSavedDepth = FSavedDepth >= count ? FSavedDepth - count : kNoSavePoint;
}

void TUndoList::Undo() {
  if (FUndoStack.Count() == 0) return;
  TUndoOp* op = FUndoStack.Pop();
  op->Undo();
  FRedoStack.Push(op);
  ForgetUnreachable();
}

void TUndoList::Redo() {
  if (FRedoStack.Count() == 0) return;
  TUndoOp* op = FRedoStack.Pop();
  op->Redo();
  const int32_t before = FUndoStack.Count();
  FUndoStack.Push(op);
  DropOldest(before + 1 - FUndoStack.Count());
}

void TUndoList::ForgetUnreachable() {
  if (FSavedDepth > FUndoStack.Count() + FRedoStack.Count()) FSavedDepth = kNoSavePoint;
}

void TUndoList::Clear() {
  // What is shown stays: saved when it was, out of reach of any history otherwise.
  FSavedDepth = AtSavePoint() ? 0 : kNoSavePoint;
  FUndoStack.DeleteAll();
  FRedoStack.DeleteAll();
}

void TUndoList::SetLimit(int32_t limit) {
  const int32_t before = FUndoStack.Count();
  FUndoStack.SetLimit(limit);
  DropOldest(before - FUndoStack.Count());
  FRedoStack.SetLimit(limit);
  ForgetUnreachable();
  FLimit = limit < 0 ? 0 : limit;
}
