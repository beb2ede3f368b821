// The main window's view commands and view services: redraws of the 2D bitmap and the 3D view,
// render modes, stored viewpoints, status texts and the conversions between scene and terrain.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/Camera.h"
#include "engine/HeightMapSubMesh.h"
#include "engine/KorTerrain.h"
#include "engine/SelectionMask3d.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Progress.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorvalenWorld.h"
#include "platform/WidgetDialogs.h"
#include "shell/HeightMapEditorSettingsForm.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/StatusTextPanel.h"
#include "shell/editor/LongCommand.h"
#include "tools/TerrainTool.h"
#include "foundation/UndoList.h"
#include "shell/editor/MainActions.h"
#include "shell/editor/ViewMaths.h"
#include "project/HeightMapEditorSettings.h"
#include "project/ProjectFile.h"
#include "texture/HeightMapLayer.h"
#include "viewers/HeightMapOverview.h"
#include "tools/HeightMapViewer.h"
#include "viewers/GUICursor.h"

namespace {
// The map drawn shaded or as grey levels, the bitmap following the map's size (a picture of
// another size is replaced, not carried over: every pixel is drawn anew). With a progress the
// rows are drawn in bands, each band the very pixels the whole drawing gives.
void DrawMap(const TTileHeightMap& map, TDibBitmap& bitmap, bool shaded, TProgress* progress = nullptr) {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  if (bitmap.Width() != w || bitmap.Height() != h) bitmap.SetSizeBlank(w, h);
  constexpr int32_t kBand = 256;
  if (!progress || h < 2 * kBand || w < 2) {
    if (shaded)
      map.RenderShaded(bitmap);
    else
      map.SaveToBitmap(bitmap);
    return;
  }
  for (int32_t y0 = 0; y0 < h; y0 += kBand) {
    const int32_t y1 = std::min(h, y0 + kBand);
    // The shaded rectangle takes one more cell on every side: asked one cell short, it covers
    // the band's rows and the whole width exactly.
    if (shaded)
      map.RenderShadedRect(1, y1 - 1, w - 1, y0 + 1, bitmap);
    else
      map.SaveRectToBitmap(0, y1, w, y0, bitmap);
    progress->Step(y1, h);
  }
}
}  // namespace

void THeightMapEditorForm::RedrawHeightMapBitmap() { RedrawHeightMapBitmap(nullptr); }

void THeightMapEditorForm::RedrawHeightMapBitmap(TProgress* progress) {
  if (!FHeightMapBitmap) return;
  // The whole picture is drawn: nothing left for later stays due.
  FPicture2d.Clear();
  DrawMap(*FHeightMap, *FHeightMapBitmap, FLight, progress);
  if (FHeightMapView) FHeightMapView->Invalidate();
}

bool THeightMapEditorForm::PictureFitsMap() {
  if (FHeightMapBitmap->Width() == FHeightMap->GetWidth() && FHeightMapBitmap->Height() == FHeightMap->GetHeight())
    return true;
  RedrawHeightMapBitmap();
  return false;
}

void THeightMapEditorForm::RenderHeightMapRect(const TCellRect& r) {
  if (!PictureFitsMap()) return;
  if (FLight)
    FHeightMap->RenderShadedRect(r, *FHeightMapBitmap);
  else
    FHeightMap->SaveRectToBitmap(r, *FHeightMapBitmap);
}

void THeightMapEditorForm::RedrawHeightMapRect(const TCellRect& r) {
  if (!FHeightMapBitmap) return;
  // Changes left for the next paint come first, so the picture's cells are drawn in the order of
  // the calls (an exclusive-or overlay may follow this one).
  FlushPending2d();
  RenderHeightMapRect(r);
  // Only the view's pixels over the rectangle are painted again (a shaded cell also depends on
  // its neighbours, which the rendering of the rectangle takes in).
  if (FHeightMapView) FHeightMapView->InvalidateBitmapRect(r.Left - 1, r.Bottom - 1, r.Right + 1, r.Top + 1);
}

void THeightMapEditorForm::TPendingCells::Add(const TCellRect& r) {
  Rect = Set ? United(Rect, r) : r;
  Set = true;
}

// The view's pixels over the owed cells were marked when the changes were left here.
void THeightMapEditorForm::FlushPending2d() {
  if (!FHeightMapBitmap || !FPicture2d.Owes() || !PictureFitsMap()) return;
  FPicture2d.BringUpToDate(*FHeightMap, *FHeightMapBitmap, FLight);
}

void THeightMapEditorForm::FlushShown2d() {
  if (!FHeightMapView) {
    FlushPending2d();
    return;
  }
  if (!FHeightMapBitmap || !FPicture2d.Owes() || !PictureFitsMap()) return;
  const QSize client = FHeightMapView->GetClientSize();
  FPicture2d.BringShownUpToDate(*FHeightMap, *FHeightMapBitmap, FLight, FHeightMapView->GetScaledBitmapStep(),
                                client.width(), client.height());
}

void THeightMapEditorForm::FlushPending3d() {
  if (!FPending3d.Set) return;
  const TCellRect r = FPending3d.Rect;
  FPending3d = {};
  if (FTerrain) FTerrain->UpdateMeshRegion(r);
}

void THeightMapEditorForm::CompileTerrainMesh(TProgress* progress) {
  if (!FTerrain || !FTerrain->GetSubMesh() || !FRenderer || !FCanvas3d || !FCanvas3d->isVisible()) return;
  FlushPending3d();
  THeightMapSubMesh& mesh = *FTerrain->GetSubMesh();
  // A piece at a time (the buffers' sizing or a band of rows, each some milliseconds on a large
  // grid), the view's context made current for each: the progress window's events may have made
  // another one current in between.
  constexpr int32_t kPiece = 1;
  if (!FCanvas3d->MakeCurrent()) return;
  const int32_t total = mesh.CompilePending(*FRenderer, 0);
  for (int32_t left = total; left > 0;) {
    if (!FCanvas3d->MakeCurrent()) return;
    left = mesh.CompilePending(*FRenderer, kPiece);
    if (progress) progress->Step(total - left, total);
  }
}

void THeightMapEditorForm::BringViewsUpToDate() {
  FlushShown2d();
  FlushPending3d();
  if (FPositionPanel) FPositionPanel->text();
}

void THeightMapEditorForm::RedrawOverview() {
  if (!FWindowed || !FOverviewBitmap) return;
  if (FEditedLayerIndex < 0 || FEditedLayerIndex >= FRecord->Layers.Count()) return;
  const THeightMapLayer* layer = FRecord->Layers.GetLayer(FEditedLayerIndex);
  if (!layer->Mask) return;
  DrawMap(*layer->Mask, *FOverviewBitmap, FLight);
  if (FOverview) FOverview->ZoomToFit();
}

void THeightMapEditorForm::RefreshTerrainTexture() {
  if (FTerrain) FTerrain->SetHeightMap(FHeightMap.get(), FWorkingTexture.get());
  Repaint3DView();
  RedrawHeightMapBitmap();
}

void THeightMapEditorForm::Repaint3DView() {
  if (FCanvas3d) FCanvas3d->update();
}

void THeightMapEditorForm::SetBrushWidth(float width) {
  FBrushWidth = width;
  if (!FRenderer) return;
  float radius = width * FHeightMap->CellSize() * 0.5f;
  FRenderer->CircleRadius = TerrainToSceneScale(radius);
}

void THeightMapEditorForm::UpdateCursorPosition(const TVector2d& point, bool repaint) {
  if (FCursorPlacedAt && *FCursorPlacedAt == point) {
    // Placed there already by this move's routing (the height under it, the marker, the text).
    if (repaint) Repaint3DView();
    return;
  }
  const float spacing = FHeightMap->CellSize();
  TVector3d world(point.x * spacing, 0, point.y * spacing);
  world.y = FTerrain ? FTerrain->GetHeightMapHeight(world) : 0.0f;
  if (FRenderer) FRenderer->SetMarkerPosition(TerrainToSceneCoords(world));
  if (repaint) Repaint3DView();
  const float scale = FHeightMap->HeightScale;
  FPositionX = point.x;
  FPositionHeight = scale != 0 ? world.y / scale : world.y;
  FPositionZ = point.y;
  if (FPositionPanel) FPositionPanel->MarkDue();
}

QString THeightMapEditorForm::PositionText() const {
  char text[kPositionTextSize];
  const int length = FormatPositionText(text, FPositionX, FPositionHeight, FPositionZ);
  return QString::fromLatin1(text, length);
}

void THeightMapEditorForm::MoveViewCursor(int32_t x, int32_t y) {
  if (!FHeightMapView) return;
  if (TGUICursor* cursor = FHeightMapView->GetGUICursor()) {
    // The old place and the new one go to the window system as one region.
    const TViewerChanges changes(FHeightMapView);
    cursor->MoveTo(x, y);
  }
}

namespace {
float DisplayScaleOf(const TKorTerrain* t) { return t && t->DisplayTransformed && t->DisplayScale != 0 ? t->DisplayScale : 1.0f; }
TVector3d DisplayOffsetOf(const TKorTerrain* t) { return t && t->DisplayTransformed ? t->DisplayOffset : TVector3d(0, 0, 0); }
}  // namespace

TVector3d THeightMapEditorForm::SceneToTerrainCoords(const TVector3d& p) const {
  return p / DisplayScaleOf(FTerrain) - DisplayOffsetOf(FTerrain);
}
TVector3d THeightMapEditorForm::TerrainToSceneCoords(const TVector3d& p) const {
  return (p + DisplayOffsetOf(FTerrain)) * DisplayScaleOf(FTerrain);
}
TVector3d THeightMapEditorForm::RemoveSceneOffset(const TVector3d& p) const { return p - DisplayOffsetOf(FTerrain); }
float THeightMapEditorForm::SceneToTerrainScale(float v) const { return v / DisplayScaleOf(FTerrain); }
float THeightMapEditorForm::TerrainToSceneScale(float v) const { return v * DisplayScaleOf(FTerrain); }

void THeightMapEditorForm::UpdateSelection3d() {
  if (!FRenderer) return;
  if (!FSelection) {
    FRenderer->SetSelectionMask3d(nullptr);
    return;
  }
  const float spacing = FHeightMap->GetWidth() > 0 ? FHeightMap->CellSize() : 1.0f;
  const TSettingsColour& c = FRecord->SelectAreaMarkerColour;
  FRenderer->SetSelectionMask3d(std::make_unique<TSelectionMask3d>(FWorld.get(), FSelection.get(), spacing,
                                                                   DisplayScaleOf(FTerrain), TRenderColour{c[0], c[1], c[2], c[3]},
                                                                   FRecord->SelectAreaMarkerHeight));
}

void THeightMapEditorForm::UpdateSizeStatus() {
  StatusPanels[1]->setText(QString("%1x%2").arg(FHeightMap->GetWidth()).arg(FHeightMap->GetHeight()));
  // Every change of the map's size comes here. The camera's mark is kept in cells, which a map of
  // another size puts elsewhere: it is placed again where the camera stands over this map.
  FollowCameraIn2DView();
}

void THeightMapEditorForm::ShowToolOptionBar(QWidget* panel) {
  if (!panel) return;
  panel->setParent(ToolBarContainer);
  ToolBarContainer->layout()->addWidget(panel);
  panel->show();
  // The row is as high as the bar: a bar of a fixed height taller than its controls' hint would
  // otherwise reach under the point-group bar below.
  ToolBarContainer->setFixedHeight(std::max(panel->sizeHint().height(), panel->minimumHeight()));
}

void THeightMapEditorForm::UpdateViewAction(QAction* action, int index) {
  if (!action) return;
  bool set = index >= 0 && index < FRecord->Viewports.Count() && FRecord->Viewports[index]->Valid;
  action->setEnabled(set);
}

void THeightMapEditorForm::UpdateViewActions() {
  for (int i = 0; i < 8; ++i) UpdateViewAction(Action(("View" + std::to_string(i + 1) + "Action").c_str()), i);
}

void THeightMapEditorForm::EnableCommands() {
  for (const char* name : MainActionsEnabledAtSetUp())
    if (QAction* a = Action(name); a && FBuiltActions.count(name)) a->setEnabled(true);
  UpdateUndoActions();
}

void THeightMapEditorForm::SetRenderMode(QAction* action, uint8_t drawMode, uint8_t shadingMode) {
  if (!action) return;
  // Triggering a checkable action has already checked it; the mode counts as unchanged only when
  // it was the current one before.
  if (FRenderModeAction == action) {
    action->setChecked(true);
    return;
  }
  if (FTerrain) FTerrain->SetDrawMode(drawMode);
  for (const char* name : {"TexturedAction", "ShadedAction", "WireframeAction", "PointsAction"})
    if (QAction* a = Action(name); a && a != action) a->setChecked(false);
  const bool textured = action == Action("TexturedAction");
  if (QAction* f = Action("FilterAction")) f->setEnabled(textured);
  if (QAction* d = Action("DetailAction")) d->setEnabled(textured && FMultiTexture);
  action->setChecked(true);
  FRenderModeAction = action;
  if (action == Action("ShadedAction")) PlaceMainLight();
  if (FTerrain) FTerrain->LightingStyle = shadingMode;
  Repaint3DView();
}

void THeightMapEditorForm::SetViewActionExecute(int index) {
  TCamera* camera = FWorld->GetCamera();
  if (!camera || index < 0 || index >= FRecord->Viewports.Count()) return;
  TViewport* v = FRecord->Viewports[index];
  // Kept in the whole map's frame, whatever the scene draws magnified now.
  v->Position = SceneToTerrainCoords(camera->GetPosition());
  v->Direction = camera->GetViewDirection();
  v->Valid = true;
  SetModified();
  UpdateViewActions();
}

void THeightMapEditorForm::ViewActionExecute(int index) {
  if (index < 0 || index >= FRecord->Viewports.Count()) return;
  const TViewport* v = FRecord->Viewports[index];
  const TVector3d position = TerrainToSceneCoords(v->Position);
  SetCameraView(position, v->Direction);
  // In windowed editing a viewpoint standing outside the window was set on other ground than the
  // window's, drawn magnified now: it is aimed again as on entering the window.
  if (FWindowed && FTerrain) {
    const TBoundingBox box = FTerrain->GetBounds();
    const float marginX = 0.001f * box.SizeX(), marginZ = 0.001f * box.SizeZ();
    if (position.x < box.Min.x - marginX || position.x > box.Max.x + marginX || position.z < box.Min.z - marginZ ||
        position.z > box.Max.z + marginZ) {
      ResetViewActionExecute();
      return;
    }
  }
  // A viewpoint stored before the ground changed its size or scale, or one looking past the
  // window's edge, can miss the map or see a sliver of it: it is aimed again; one that sees the
  // map is kept, on the whole map also from beyond its edge, where a person may stand to look
  // back across it.
  AimCameraAtMap();
}

void THeightMapEditorForm::SetCameraView(const TVector3d& position, const TVector3d& d) {
  TCamera* camera = FWorld->GetCamera();
  if (!camera) return;
  camera->SetPosition(position);
  ShowCameraIn2DView(position, d);
  TVector3d angles(0, 0, 0);
  if (d.x != 0 || d.z != 0) angles = TVector3d(std::atan2(-d.x, d.z), std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), 0);
  camera->SetRotation(angles);
  Repaint3DView();
}

void THeightMapEditorForm::ZoomView(double factor) {
  if (!FHeightMapView || !FHeightMapBitmap) return;
  // About the middle of what the view shows: the bitmap's own middle, taken as a client point,
  // lies outside the view on a map larger than it and would zoom away from the picture.
  FHeightMapView->ZoomAt(FHeightMapView->width() / 2, FHeightMapView->height() / 2, factor);
}

void THeightMapEditorForm::ExtentsActionExecute() {
  RedrawHeightMapBitmap();
  if (FHeightMapView) FHeightMapView->ZoomToFit();
}

void THeightMapEditorForm::LightActionExecute() {
  FLight = Action("LightAction")->isChecked();
  RedrawHeightMapBitmap();
  RedrawOverview();
}

int32_t THeightMapEditorForm::GetTextureSize(int32_t index) {
  static const int32_t sizes[8] = {32, 64, 128, 256, 512, 1024, 2048, 4096};
  return index >= 0 && index < 8 ? sizes[index] : 256;
}

void THeightMapEditorForm::SettingsActionExecute() {
  // The dialog shows the map's current height details.
  FHeightMap->RecalcMinMax();
  // Its pixel width is the whole map's cell, also while a window of it is edited.
  const THeightMapLayer* layer = GetCurrentHeightMapLayer();
  const int32_t across = FWindowed && layer && layer->Mask ? layer->Mask->GetWidth() : FHeightMap->GetWidth();
  // The first page's values belong to the document (the project file keeps them); the rest are
  // the program's own.
  const auto document = [](const THeightMapEditorSettings& r) {
    return std::make_tuple(r.TileSize, r.HeightScale, r.WaterHeight, r.TextureSizeIndex);
  };
  const auto before = document(*FRecord);
  THeightMapEditorSettingsForm dialog(this, *FRecord, across);
  if (ExecModal(dialog) != TModalResult::OK) return;
  RaiseToProjectLimits(FRecord->TileSize, FRecord->HeightScale);
  if (document(*FRecord) != before) SetModified();
  const THeightMapEditorSettings& r = *FRecord;
  if (FTerrain) {
    FTerrain->SetWaterHeight(r.WaterHeight);
    FTerrain->SetDetailScale(r.DetailTextureScale);
    FTerrain->SetDetailTexture(r.DetailTextureName);
    FTerrain->SetWaterTexture(r.WaterTextureName);
    FTerrain->SetDetailScale(r.DetailTextureScale);
  }
  // The view's angle first: the camera is aimed again with the ground's new scales.
  FWorld->GetCamera()->SetFieldOfView(r.FieldOfView * float(M_PI) / 180.0f);
  ApplyTerrainScales();
  FUndoList->SetLimit(r.UndoLevels);
  UpdateUndoActions();
  ApplyRendererSettings();
  FWorld->SetClearColour({r.BackgroundColour[0], r.BackgroundColour[1], r.BackgroundColour[2], 1.0f});
  if (FTerrain) FTerrain->LimitViewDistance = r.LimitViewDistance;
  PlaceMainLight();
  UpdateSampleSteps();
  UpdateObjectsInRegion(TCellRect(0, FHeightMap->GetHeight(), FHeightMap->GetWidth(), 0));
  UpdateSelection3d();
  Repaint3DView();
  RefreshConvertEdits();
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::BeginLongCommand(TLongCommand* command) {
  if (FLongCommand) return;
  FLongCommand = command;
  if (!command->ChangesMap()) return;
  // What strokes left to the views' next paint is made before the command changes the map.
  BringViewsUpToDate();
  // The views keep what they show until the command has installed its result: half-made
  // pictures and meshes are never painted, while the rest of the window repaints as it should.
  for (QWidget* view : {static_cast<QWidget*>(FHeightMapView), static_cast<QWidget*>(FCanvas3d),
                        static_cast<QWidget*>(FOverview)})
    if (view) view->setUpdatesEnabled(false);
}

void THeightMapEditorForm::EndLongCommand(TLongCommand* command) {
  if (FLongCommand != command) return;
  if (!command->ChangesMap()) {
    FLongCommand = nullptr;
    return;
  }
  // The 3D view's first frame of a new map compiles the whole mesh, which takes a moment of its
  // own on a large map: it is done here under the bar's last stretch.
  TProgressPart mesh = command->Part(TLongCommand::kInstalled, TLongCommand::kMeshCompiled);
  CompileTerrainMesh(&mesh);
  FLongCommand = nullptr;
  for (QWidget* view : {static_cast<QWidget*>(FHeightMapView), static_cast<QWidget*>(FCanvas3d),
                        static_cast<QWidget*>(FOverview)})
    if (view) {
      view->setUpdatesEnabled(true);
      // The result is shown while the progress window is still up.
      if (view->isVisible()) view->repaint();
    }
  // A paint the window system left for later (the 3D view's frame is composed into the window)
  // is made here too, while the bar still stands short of its end: the box never reads finished
  // over a frame still being drawn.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
