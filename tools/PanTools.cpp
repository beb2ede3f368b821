#include "tools/PanTools.h"

#include "services/EditorServices.h"
#include "viewers/BitmapViewer.h"
#include "viewers/HeightMapOverview.h"
#include "tools/undo/WindowUndo.h"

// --- TTerrainPanTool ---------------------------------------------------------------------------

void TTerrainPanTool::MouseDown(int32_t x, int32_t y) {
  if (FMouseDown) return;
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  FMouseDown = true;
}

void TTerrainPanTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) {
  if (!FMouseDown) return;
  const int32_t dx = x - FLastX, dy = y - FLastY;
  if (TBitmapViewer* view = View()) {
    if (shift & Qt::ShiftModifier) {
      // A factor of 0 or below (100 pixels or more upwards at once) is refused by the view.
      view->ZoomAt(double(FAnchorX), double(FAnchorY), 1.0 + 0.01 * dy);
    } else {
      double ox, oy;
      view->GetOffset(ox, oy);
      view->SetOffset(ox - dx, oy - dy);
    }
  }
  FLastX = x;
  FLastY = y;
}

void TTerrainPanTool::MouseUp(int32_t, int32_t) { FMouseDown = false; }

// --- TOverviewTool -----------------------------------------------------------------------------

void TOverviewTool::MouseDown(int32_t x, int32_t y) {
  if (FMouseDown || !FEditor) return;
  THeightMapOverview* overview = FEditor->GetOverview();
  if (!overview) return;
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  // The window as it is now is the state an undo returns to.
  FSavedWindow = FEditor->GetEditWindowRect();
  FSavedWindowed = FEditor->IsWindowed();
  overview->CentreViewRectAt(double(x), double(y));
  FEditor->ShowWindowRectInOverview(overview->GetViewRect());
  FMouseDown = true;
}

void TOverviewTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) {
  if (!FMouseDown || !FEditor) return;
  if (THeightMapOverview* overview = FEditor->GetOverview()) {
    overview->CentreViewRectAt(double(x), double(y));
    FEditor->ShowWindowRectInOverview(overview->GetViewRect());
  }
  FLastX = x;
  FLastY = y;
}

void TOverviewTool::MouseUp(int32_t, int32_t) {
  if (!FMouseDown) return;
  FMouseDown = false;
  THeightMapOverview* overview = FEditor ? FEditor->GetOverview() : nullptr;
  if (!overview) return;
  const TAreaRect target = overview->GetViewRect();
  if (target == FSavedWindow) return;
  auto* undo = new TChangeWindowUndo(FEditor, FSavedWindow, FSavedWindowed, target, FSavedWindowed);
  undo->Redo();
  FEditor->PushUndo(undo);
}

void TOverviewTool::EndStroke() {
  if (!FMouseDown) return;
  FMouseDown = false;
  if (THeightMapOverview* overview = FEditor ? FEditor->GetOverview() : nullptr) {
    overview->SetViewRect(FSavedWindow);
    FEditor->ShowWindowRectInOverview(FSavedWindow);
  }
}
