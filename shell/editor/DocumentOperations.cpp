// How tools, undo operations, dialogs and plug-ins change the open document and keep the views in
// step with it: the undo history, the commit of the live heightmap, the save state and title, and
// the region and texture updates.
#include <QAction>
#include <QScopedValueRollback>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "components/ConvertEdit.h"
#include "engine/KorTerrain.h"
#include "foundation/UndoList.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "ui/Product.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/ViewMaths.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/HeightMapViewer.h"
#include "tools/TerrainTool.h"

void THeightMapEditorForm::PushUndo(TUndoOp* op) {
  NoteSavePoint();
  FUndoList->Add(op);
  // A step is applied and marked while one input is handled (a stroke from its press to its
  // release, a command): the changes marked then, before the push or after it, are the step's.
  FStepInput = FInputsSeen;
  if (FUnrecordedInput == FInputsSeen) FUnrecordedInput.reset();
  // A step takes the document away from the save point, whatever it changed: the mark is on, as
  // the undo of the step will clear it, without each command having to say so.
  FTerrainSaved = false;
  RefreshStatusBar();
  UpdateUndoActions();
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::NoteSavePoint() {
  // Saved (or never changed) as it stands: this place in the history shows what the file holds.
  if (FTerrainSaved && FObjectsSaved) FUndoList->MarkSavePoint();
}

void THeightMapEditorForm::NoteChange() {
  // A step replayed, or the one pushed for this input, records the change (and its push noted the
  // save point before the step).
  if (FReplayingStep || FStepInput == FInputsSeen) return;
  // A change applied before its step is pushed: the place the history stands at is still the saved.
  NoteSavePoint();
  // Unless a step pushed for this same input records it, the change is in no step (texture
  // settings, a viewpoint): no undo brings the saved document back.
  FUnrecordedInput = FInputsSeen;
}

void THeightMapEditorForm::SettleUnrecordedChange(bool inputEnded) {
  if (FUnrecordedInput && (!inputEnded || *FUnrecordedInput != FInputsSeen)) {
    FUndoList->ForgetSavePoint();
    FUnrecordedInput.reset();
  }
}

// Undo and Redo are offered exactly while there is something to undo or redo, so their shortcuts
// work without the Edit menu having been opened.
void THeightMapEditorForm::UpdateUndoActions() { Edit1Click(); }

void THeightMapEditorForm::AddToCompositeUndo(TUndoOp* op) {
  // Outside a plug-in run nobody would own the operation: it is deleted rather than lost.
  if (FOpenComposite)
    FOpenComposite->Add(op);
  else
    delete op;
}

void THeightMapEditorForm::UndoActionExecute() { StepThroughHistory(&TUndoList::Undo); }

void THeightMapEditorForm::RedoActionExecute() { StepThroughHistory(&TUndoList::Redo); }

void THeightMapEditorForm::StepThroughHistory(void (TUndoList::*step)()) {
  SettleUnrecordedChange(false);
  NoteSavePoint();
  {
    const QScopedValueRollback replaying(FReplayingStep, true);
    (FUndoList.get()->*step)();
  }
  // The project is changed exactly while what is shown differs from what was last saved: a step
  // away from the save point marks it, a step back onto it clears the mark.
  if (FUndoList->AtSavePoint()) {
    FTerrainSaved = true;
    FObjectsSaved = true;
  } else {
    FTerrainSaved = false;
  }
  UpdateUndoActions();
  RefreshStatusBar();
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::CommitHeightMap() {
  FShadowHeightMap->Assign(*FHeightMap);
  RefreshStatusBar();
}

void THeightMapEditorForm::CommitHeightMapRect(const TCellRect& r) {
  TCellRect clipped = r;
  if (FShadowHeightMap->GetWidth() != FHeightMap->GetWidth() || FShadowHeightMap->GetHeight() != FHeightMap->GetHeight() ||
      FShadowHeightMap->ElementType() != FHeightMap->ElementType()) {
    CommitHeightMap();
    return;
  }
  if (FHeightMap->ClipRect(clipped))
    if (std::unique_ptr<THeightMapRect> cells = FHeightMap->CopyRect(clipped))
      FShadowHeightMap->PasteRect(clipped.Left, clipped.Bottom, *cells);
  // The extremes too: the next stroke's undo gives back the shadow's as the ones before it.
  FShadowHeightMap->Minimum = FHeightMap->Minimum;
  FShadowHeightMap->Maximum = FHeightMap->Maximum;
  RefreshStatusBar();
}

void THeightMapEditorForm::RefreshStatusBar() { StatusBar1DrawPanel(); }

void THeightMapEditorForm::SetModified() {
  NoteChange();
  FTerrainSaved = false;
  RefreshStatusBar();
}

void THeightMapEditorForm::SetModifiedPastItsStep() {
  SetModified();
  // The command's step (if it pushed one) records only part of what it changed: no place in the
  // history shows what was saved, so no undo may clear the mark. A needless question on New or
  // Close is harmless; discarding work without one is not.
  FUndoList->ForgetSavePoint();
  FUnrecordedInput.reset();
}

void THeightMapEditorForm::SetObjectsSaved(bool saved) {
  if (!saved) NoteChange();
  FObjectsSaved = saved;
  RefreshStatusBar();
}

void THeightMapEditorForm::UpdateTitle() {
  std::error_code ec;
  std::string name = "Untitled";
  if (!FProjectFileName.empty() && std::filesystem::is_regular_file(FProjectFileName, ec))
    name = std::filesystem::path(FProjectFileName).filename().string();
  setWindowTitle(QString::fromStdString(name + " - " + ProductName));
}

void THeightMapEditorForm::UpdateTerrainRegion(const TCellRect& r) {
  // A stroke calls this at every mouse move: the mesh and the 2D picture are brought up to date
  // when their views next paint, once for all the moves made in between. The view's pixels over
  // the cells are marked now.
  if (FTerrain) FPending3d.Add(r);
  if (FHeightMapBitmap) {
    FPicture2d.Add(r);
    if (FHeightMapView) FHeightMapView->InvalidateBitmapRect(r.Left - 1, r.Bottom - 1, r.Right + 1, r.Top + 1);
  }
  Repaint3DView();
}

void THeightMapEditorForm::UpdateTextureRegion(const TAreaRect& r) {
  if (FTerrain) FTerrain->UpdateTextureRect(r);
  Repaint3DView();
}

void THeightMapEditorForm::RefreshTextureRect(const TAreaRect& r) {
  if (!r.Set) return;
  FWorkingTexture->CopyRectTo(*FDisplayedTexture, r);
  if (FEditedLayerIndex >= 0 && FEditedLayerIndex < FRecord->Layers.Count())
    if (TBitmap32* paint = FRecord->Layers.GetLayer(FEditedLayerIndex)->GetPaintBitmap())
      paint->CopyRectTo(*FPaintDisplay, r);
  RefreshStatusBar();
}

void THeightMapEditorForm::UpdateObjectsInRegion(const TCellRect& r) {
  // A brush stamp calls this at every step: without inserts there is nothing to fix.
  if (FEditedLayerIndex != 0 || !FTerrain || FTerrain->GetInsertCount() == 0) return;
  FTerrain->FixInsertsToTerrain(CellRectToWorldArea(*FHeightMap, r));
}

void THeightMapEditorForm::UpdateSampleSteps() {
  if (!FTerrain) return;
  uint8_t x = FRecord->XSampleStep, y = FRecord->YSampleStep;
  if (!FWindowed) {
    int32_t c = SampleStepCode(SampleStepCount(FTerrain->GetMeshVertexCount()));
    x = uint8_t(std::max<int32_t>(c, x));
    y = uint8_t(std::max<int32_t>(c, y));
  }
  FTerrain->SetSampleSteps(x, y);
}

void THeightMapEditorForm::RegisterConvertEdit(TConvertEdit* e) { FConvertEdits.push_back(e); }

void THeightMapEditorForm::UnregisterConvertEdit(TConvertEdit* e) {
  auto found = std::find(FConvertEdits.begin(), FConvertEdits.end(), e);
  if (found != FConvertEdits.end()) FConvertEdits.erase(found);
}

void THeightMapEditorForm::RefreshConvertEdits() {
  for (TConvertEdit* e : FConvertEdits) e->SetValue(e->GetValue());
}

// The map's own cell, not the record's grid size: that stays as the project file stores it,
// while the map may have any width.
double THeightMapEditorForm::GetCellSizeFactor() const {
  if (!FHeightMap || FHeightMap->GetWidth() <= 0) return 0.0;
  return double(FHeightMap->DrawnWidth()) / double(FHeightMap->GetWidth());
}

double THeightMapEditorForm::GetHeightScaleFactor() const { return FRecord->HeightScale; }

void THeightMapEditorForm::OfferTexturedMode() {
  QAction* textured = Action("TexturedAction");
  if (!textured || textured->isChecked()) return;
  if (MessageDlg("Do you wish to switch to textured mode to see the texture?", TMsgDlgType::Confirmation,
                 mbYes | mbNo) == TModalResult::Yes)
    textured->trigger();
}
