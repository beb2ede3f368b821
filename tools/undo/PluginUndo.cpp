#include "tools/undo/PluginUndo.h"

#include "services/EditorServices.h"

void TPluginCompUndo::Undo() {
  TCompUndoOp::Undo();
  FWindow->RefreshAfterHeightMapChange();
}

void TPluginCompUndo::Redo() {
  TCompUndoOp::Redo();
  FWindow->RefreshAfterHeightMapChange();
}
