#include "shell/editor/LongCommand.h"

#include <QApplication>

#include "ui/ProgressForm.h"
#include "shell/editor/HeightMapEditorForm.h"

TLongCommand::TLongCommand(THeightMapEditorForm& window, bool abortable, bool changesMap)
    : FWindow(window), FChangesMap(changesMap) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FForm = std::make_unique<TProgressForm>(&window);
  FForm->ShowAbort(abortable);
  FForm->show();
  FWindow.BeginLongCommand(this);
  FForm->Step(0, 1);
}

TLongCommand::~TLongCommand() {
  // The views show the result before the box goes: their first frame of a large map takes a
  // moment of its own, and it passes under the box rather than after it.
  FWindow.EndLongCommand(this);
  FForm->Step(1, 1);
  FForm.reset();
  QApplication::restoreOverrideCursor();
}

bool TLongCommand::Aborted() const { return FForm->Aborted(); }

bool TLongCommand::Step(int64_t count, int64_t maximum) {
  FDone = maximum > 0 ? double(count) / double(maximum) : 1.0;
  return FForm->Step(count, maximum);
}
