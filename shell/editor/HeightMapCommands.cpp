// The whole-map, selection and layer services that the undo operations exchange states through.
// Windowed editing (an edit window cut out of the layer) joins these with the layer commands.
#include <QAction>
#include <QApplication>
#include <QCursor>

#include "engine/Camera.h"
#include "platform/Dialogs.h"
#include "engine/KorTerrain.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorvalenWorld.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "viewers/HeightMapOverview.h"
#include "tools/HeightMapViewer.h"
#include "shell/HeightmapResizeForm.h"
#include "platform/WidgetDialogs.h"
#include "texture/ui/RawImporterForm.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "tools/TerrainTool.h"
#include <QToolButton>

#include <algorithm>
#include <optional>

#include "foundation/Progress.h"
#include "shell/editor/LongCommand.h"

namespace {
int64_t CellCount(const TTileHeightMap& map) { return int64_t(map.GetWidth()) * map.GetHeight(); }
}  // namespace

std::unique_ptr<TTerrainHeightMap> THeightMapEditorForm::ReplaceHeightMap(std::unique_ptr<TTerrainHeightMap> map,
                                                                          std::unique_ptr<TSelectionMask> mask,
                                                                          std::unique_ptr<TSelectionMask>& oldMask) {
  const int32_t oldWidth = FHeightMap->GetWidth(), oldHeight = FHeightMap->GetHeight();
  const float worldWidth = FHeightMap->WorldWidth;
  // Outside windowed editing the layer takes the new map's size.
  if (!FWindowed) EndRecordingForSize(map->GetWidth(), map->GetHeight());
  // Installing a large map takes seconds (three copies of it and its picture): undo and redo of
  // such an exchange run as long commands of their own; a command that made the map hands on
  // the rest of its bar.
  std::optional<TLongCommand> own;
  if (!FLongCommand && std::max(CellCount(*map), CellCount(*FHeightMap)) > kLongWorkCells) own.emplace(*this, false);
  TProgressPart install = FLongCommand ? FLongCommand->Rest() : TProgressPart(nullptr, 0, 1);
  std::swap(map, FHeightMap);
  if (FTerrain) {
    FTerrain->SetHeightMap(FHeightMap.get(), FWorkingTexture.get());
    FTerrain->SetSize(worldWidth);
  }
  TProgressPart store(&install, 0.0, 0.3);
  StoreLiveHeightMap(&store);
  // Outside windowed editing the overview shows nothing; entering it sizes its picture to the
  // layer, so a picture of the whole map is not made here.
  UpdateAllObjects();
  UpdateSampleSteps();
  // A map of another shape can leave the camera off its ground.
  AimCameraAtMap();
  Repaint3DView();
  TProgressPart picture(&install, 0.3, 0.7);
  RedrawHeightMapBitmap(&picture);
  ExchangeSelectionMask(oldWidth, oldHeight, oldMask, std::move(mask));
  if (FHeightMapView) FHeightMapView->ZoomToFit();
  RedrawOverview();
  TProgressPart shadow(&install, 0.7, 1.0);
  FShadowHeightMap->Assign(*FHeightMap, &shadow);
  SetBrushWidth(FBrushWidth);
  UpdateSizeStatus();
  return map;
}

void THeightMapEditorForm::ExchangeSelectionMask(int32_t oldWidth, int32_t oldHeight,
                                                 std::unique_ptr<TSelectionMask>& oldMask,
                                                 std::unique_ptr<TSelectionMask> mask) {
  if (!mask && FHeightMap->GetWidth() == oldWidth && FHeightMap->GetHeight() == oldHeight) {
    oldMask.reset();
  } else {
    oldMask = std::move(FSelection);
    FSelection = std::move(mask);
    if (FHeightMapView) FHeightMapView->SetSelection(FSelection.get());
  }
  UpdateSelection3d();
}

std::unique_ptr<TSelectionMask> THeightMapEditorForm::SetSelectionMask(std::unique_ptr<TSelectionMask> mask) {
  std::swap(mask, FSelection);
  if (FHeightMapView) FHeightMapView->SetSelection(FSelection.get());
  UpdateSelection3d();
  return mask;
}

void THeightMapEditorForm::SetEditWindow(const TAreaRect& rect, bool windowed, std::unique_ptr<TSelectionMask>& oldMask,
                                         std::unique_ptr<TSelectionMask> mask) {
  const int32_t oldWidth = FHeightMap->GetWidth(), oldHeight = FHeightMap->GetHeight();
  StoreLiveHeightMap();
  const bool wasWindowed = FWindowed;
  // A window must lie inside the layer: the live map is cut out of it and written back into it
  // cell by cell.
  const THeightMapLayer* current = GetCurrentHeightMapLayer();
  FWindowed = windowed && current && current->Mask && EditWindowFits(rect, *current->Mask);
  FEditWindowRect = rect;
  if (rect.Set) FWindowSize = rect.Width();
  if (THeightMapLayer* layer = GetCurrentHeightMapLayer()) {
    layer->EditWindow.Windowed = FWindowed;
    // Leaving keeps the window's last place in the layer, so entering again comes back to it.
    if (rect.Set) layer->EditWindow.Rect = rect;
    layer->EditWindow.Size = FWindowSize;
  }
  if (WindowMode) WindowMode->setChecked(FWindowed);
  if (FOverview) FOverview->SetViewRect(rect);
  UpdateWindowSizeBox();
  ApplyEditWindow();
  UpdateSampleSteps();
  // The window is drawn magnified over the whole terrain region (its hills with it), or the whole
  // map shown again: the camera is aimed at what is drawn now.
  AimCameraAtMap();
  Repaint3DView();
  RedrawHeightMapBitmap();
  ExchangeSelectionMask(oldWidth, oldHeight, oldMask, std::move(mask));
  FShadowHeightMap->Assign(*FHeightMap);
  // The inserts' ground: the whole main map outside the window that now holds its newest cells.
  UpdateAllObjects();
  // The status bar shows the size of the map being edited: the window's while windowed.
  UpdateSizeStatus();
  if (wasWindowed != FWindowed) {
    UpdateOverviewPanel();
    if (QAction* resize = Action("ResizeAction")) resize->setEnabled(!FWindowed);
  }
  if (FHeightMapView) FHeightMapView->ZoomToFit();
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
}

TVector2d THeightMapEditorForm::GetEditWindowOffset() const {
  return FWindowed ? TVector2d(-float(FEditWindowRect.Left), -float(FEditWindowRect.Top)) : TVector2d(0, 0);
}

void THeightMapEditorForm::ShowWindowRectInOverview(const TAreaRect& rect) {
  if (!FWindowed || !FOverview) return;
  FOverview->SetViewRect(rect);
  FOverview->ZoomToFit();
}

void THeightMapEditorForm::ApplyTerrainScales() {
  if (THeightMapLayer* layer = GetCurrentHeightMapLayer()) {
    layer->SetHeightScale(FRecord->HeightScale);
    layer->SetTileSize(FRecord->TileSize);
  }
  // In windowed editing the live map keeps the window's share of the new tile.
  ApplyLiveExtents();
  // The copy of the main map that the inserts stand on around a window takes the new scales.
  if (FEditedLayerIndex == 0 && WindowInForce()) UpdateAllObjects();
  if (TCamera* camera = FWorld->GetCamera()) camera->SetFarPlane(2 * FRecord->TileSize);
  // The ground is drawn at its new scales before the camera is judged against it.
  if (FTerrain) FTerrain->RebuildMesh();
  // Ground of another size or height can leave the camera off it or inside a hill.
  AimCameraAtMap();
}

void THeightMapEditorForm::RefreshAfterHeightMapChange() {
  PlaceMainLight();
  UpdateSampleSteps();
  if (FTerrain) FTerrain->RebuildMesh();
  Repaint3DView();
  if (FHeightMapView) FHeightMapView->SetSelection(FSelection.get());
  UpdateSelection3d();
  RedrawHeightMapBitmap();
  CommitHeightMap();
}

bool THeightMapEditorForm::IsRecordingPoints() const { return FSavedPoints && FSavedPoints->IsRecording(); }

THMPointGroupList* THeightMapEditorForm::GetRecordingPoints() {
  return IsRecordingPoints() ? FSavedPoints->RecordingList() : nullptr;
}

uint64_t THeightMapEditorForm::GetRecordingSerial() const { return FSavedPoints ? FSavedPoints->RecordingSerial() : 0; }

TBitmap32* THeightMapEditorForm::GetPaintDisplay() {
  THeightMapLayer* layer = GetCurrentHeightMapLayer();
  return layer && layer->GetPaintBitmap() ? FPaintDisplay.get() : nullptr;
}

THeightMapViewer* THeightMapEditorForm::GetHeightMapViewer() { return FHeightMapView; }
THeightMapOverview* THeightMapEditorForm::GetOverview() { return FOverview; }

void THeightMapEditorForm::ImportActionExecute() {
  auto imported = std::make_unique<TTerrainHeightMap>();
  uint8_t method = 0;
  TRawImporterForm importer(this, true, FRecord->RepositoryName.c_str(), imported.get(), &method, FLastImportFile);
  if (importer.ShowModal() != 1) return;
  // The merge and the install of a large map run under one progress window.
  std::optional<TLongCommand> command;
  if (int64_t(imported->GetWidth()) * imported->GetHeight() > kLongWorkCells ||
      CellCount(*FHeightMap) > kLongWorkCells)
    command.emplace(*this, false);
  std::unique_ptr<TTerrainHeightMap> result;
  try {
    imported->SetElementType(etInt16);
    if (FWindowed) {
      // The window keeps its size: the import is resampled into it, so the live map and the window
      // stay in step and the write-back stays inside the layer.
      result = std::make_unique<TTerrainHeightMap>();
      result->Assign(*FHeightMap);
      result->MergeResampled(*imported, TMergeMethod(method), 1.0f);
    } else if (method != 0) {
      // Merged into a copy of the live map, brought to the imported size first.
      result = std::make_unique<TTerrainHeightMap>();
      result->Assign(*FHeightMap);
      if (result->GetWidth() != imported->GetWidth() || result->GetHeight() != imported->GetHeight())
        result->Resize(imported->GetWidth(), imported->GetHeight(), rmBilinear);
      result->Merge(*imported, TMergeMethod(method), 1.0f);
    } else {
      result = std::move(imported);
    }
  } catch (const std::bad_alloc&) {
    // The document stays as it was.
    command.reset();
    MessageDlg("The heightmap could not be imported: not enough memory", TMsgDlgType::Error, mbOK);
    return;
  }
  result->SetExtents(FHeightMap->WorldWidth, FHeightMap->WorldDepth, FHeightMap->HeightScale);
  auto undo = std::make_unique<TReplaceHeightMapUndo>(this, std::move(result));
  undo->Redo();
  PushUndo(undo.release());
  SetModified();
}

void THeightMapEditorForm::ResizeActionExecute() {
  if (FWindowed) return;
  uint8_t method = 0;
  int32_t height = FHeightMap->GetHeight(), width = FHeightMap->GetWidth();
  THeightmapResizeForm dialog(this, method, height, width);
  if (ExecModal(dialog) != TModalResult::OK) return;
  if (width > kMaxMapSide || height > kMaxMapSide) {
    MessageDlg("A heightmap can be at most " + std::to_string(kMaxMapSide) + " cells a side", TMsgDlgType::Error, mbOK);
    return;
  }
  // One progress window over the whole command: the resample (one step per new row) and the
  // installing of the new map (the layer's copy, the 2D picture, the shadow copy).
  std::optional<TLongCommand> command(std::in_place, *this, false);
  auto resized = std::make_unique<TTerrainHeightMap>();
  try {
    // Resampled straight from the live map: no copy of it is needed first.
    TProgressPart resample = command->Part(0, TLongCommand::kResampleShare);
    TRowSteps rows{&resample, height};
    resized->ResizeFrom(*FHeightMap, width, height, TResampleMethod(method), &TRowSteps::Step, &rows);
  } catch (const std::bad_alloc&) {
    // A size the memory cannot hold leaves the document as it was.
    command.reset();
    MessageDlg("The heightmap could not be resized: not enough memory for " + std::to_string(width) + " x " +
                   std::to_string(height) + " cells",
               TMsgDlgType::Error, mbOK);
    return;
  }
  auto undo = std::make_unique<TReplaceHeightMapUndo>(this, std::move(resized));
  undo->Redo();
  PushUndo(undo.release());
  SetModified();
  UpdateSizeStatus();
}
