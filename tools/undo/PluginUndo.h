#pragma once
// The open composite of one plug-in run: every change the run made is one step, and the whole
// heightmap is refreshed once after undoing or redoing them.
#include "foundation/UndoList.h"

class TEditorServices;

class TPluginCompUndo : public TCompUndoOp {
 public:
  explicit TPluginCompUndo(TEditorServices* window) : FWindow(window) {}

  void Undo() override;
  void Redo() override;

 private:
  TEditorServices* FWindow;
};
