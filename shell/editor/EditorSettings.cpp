// The editor's program-wide settings in the settings store under the main window's own key: read
// and applied at set-up, written at close; and the camera presets of the View 3d menu.
#include <QAction>
#include <QSplitter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/Camera.h"
#include "engine/CameraAim.h"
#include "engine/KorTerrain.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Paths.h"
#include "foundation/UndoList.h"
#include "objects/KorInsert.h"
#include "objects/KorvalenWorld.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/HeightMapViewer.h"
#include "tools/TerrainTool.h"

namespace {

// Colours are stored as R | G << 8 | B << 16 of the components x 255 truncated; read back as
// byte / 255 with alpha 1.
int ColourToInt(const TSettingsColour& c) {
  auto byte = [](float v) { return std::clamp(int(v * 255.0f), 0, 255); };
  return byte(c[0]) | byte(c[1]) << 8 | byte(c[2]) << 16;
}
TSettingsColour IntToColour(int v) {
  return {float(v & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f, 1.0f};
}

constexpr float kPresetHeight = 400.0f;

}  // namespace

void THeightMapEditorForm::ReadEditorSettings() {
  TRegistryFormSaver& saver = RegistryFormSaver;
  FSettingsKeyOpened = saver.OpenRegistry();
  if (!FSettingsKeyOpened) return;
  struct TCloser {
    TRegistryFormSaver& Saver;
    ~TCloser() { Saver.CloseRegistry(); }
  } closer{saver};
  THeightMapEditorSettings& r = *FRecord;
  int i = 0;
  float f = 0;
  bool b = false;
  std::string text;
  auto colour = [&](const char* name, TSettingsColour& target) {
    if (saver.ReadInteger(name, i)) target = IntToColour(i);
  };
  saver.ReadFloat("MarkerSize3D", r.MarkerSize3D);
  colour("MarkerColour3D", r.MarkerColour3D);
  colour("BackgroundColour", r.BackgroundColour);
  saver.ReadFloat("SelectAreaMarkerHeight", r.SelectAreaMarkerHeight);
  colour("SelectAreaMarkerColour", r.SelectAreaMarkerColour);
  saver.ReadBool("Show3dBrushWidth", r.Show3dBrushWidth);
  // Stored values are held to what the settings dialog allows before anything uses them.
  if (saver.ReadInteger("UndoLevels", i)) r.UndoLevels = std::max(i, 1);
  saver.ReadBool("FillInbetweenPixels", r.FillInbetweenPixels);
  saver.ReadBool("MouseInvert", r.MouseInvert);
  saver.ReadBool("MouseWheelInvert", r.MouseWheelInvert);
  saver.ReadBool("LeftMouseCamera", r.LeftMouseCamera);
  saver.ReadFloat("RotateSensitivity", r.RotateSensitivity);
  saver.ReadFloat("ZoomSensitivity", r.ZoomSensitivity);
  saver.ReadFloat("PanSensitivity", r.PanSensitivity);
  if (saver.ReadInteger("XSampleStep", i)) r.XSampleStep = uint8_t(std::clamp(i, 0, 3));
  if (saver.ReadInteger("YSampleStep", i)) r.YSampleStep = uint8_t(std::clamp(i, 0, 3));
  r.Compass = true;
  saver.ReadBool("Compass", r.Compass);
  if (saver.ReadString("DetailTextureName", text)) r.DetailTextureName = TSimpleString(text);
  if (saver.ReadString("ObjectRepositoryName", text)) r.ObjectRepositoryName = TSimpleString(text);
  r.WaterTextureName = TSimpleString("textures\\Water.tga");
  if (saver.ReadString("WaterTextureName", text)) r.WaterTextureName = TSimpleString(text);
  saver.ReadFloat("DetailTextureScale", r.DetailTextureScale);
  saver.ReadFloat("WaterTextureScale", r.WaterTextureScale);
  saver.ReadString("SeamlessDirectory", FSeamlessDirectory);
  saver.ReadInteger("SeamlessFilterIndex", FSeamlessFilterIndex);
  saver.ReadBool("LimitViewDistance", r.LimitViewDistance);
  saver.ReadFloat("ViewDistance", r.ViewDistance);
  saver.ReadBool("ViewDistanceFogging", r.ViewDistanceFogging);
  saver.ReadBool("DrawTextLabels", r.DrawTextLabels);
  colour("TextColour", r.TextColour);
  if (saver.ReadInteger("MainSplitter", i)) FStoredSplitters[0] = i;
  if (saver.ReadInteger("BottomPanelSplitter", i)) FStoredSplitters[1] = i;
  if (saver.ReadInteger("OverviewSplitter", i)) FStoredSplitters[2] = i;
  auto readList = [&](const char* countName, TMRUList& list) {
    int n = 0;
    if (!saver.ReadInteger(countName, n)) return;
    // Oldest first, so that entry 0 ends up in front; files that are gone are dropped.
    for (int k = std::min(n, 100) - 1; k >= 0; --k)
      if (saver.ReadString(countName + std::to_string(k), text) && FileExists(text)) list.Add(text);
  };
  readList("MRUCount", FRecentProjects);
  readList("ObjectMRUCount", FRecentObjects);
  for (const char* name : {"ShowWater", "ShowFilter", "ShowDetail", "ShowTextured", "ShowShaded", "ShowWireframe",
                           "ShowPoints", "ShowLight", "FreeLook"})
    if (saver.ReadBool(name, b)) FStoredSwitches[name] = b;
  if (saver.ReadFloat("FieldOfView", f)) r.FieldOfView = std::clamp(f, 1.0f, 170.0f);
}

// Applies the record's settings (stored or default) to the window, the world and the views.
void THeightMapEditorForm::ApplyEditorSettings() {
  const THeightMapEditorSettings& r = *FRecord;
  FWindowed = false;
  if (FSettingsKeyOpened) FWindowSize = 256;
  UpdateWindowSizeBox();
  // The panels as they were left, exactly; the overview shows only in windowed editing, and
  // keeps its stored height for then.
  if (FSettingsKeyOpened && FStoredSplitters[2] > 0) FOverviewKeptHeight = FStoredSplitters[2];
  FOverviewShown = false;
  if (FSettingsKeyOpened)
    ApplyPanelSizes(FStoredSplitters[0], FStoredSplitters[1]);
  else
    UpdateOverviewPanel();
  FUndoList->SetLimit(r.UndoLevels);
  FWorld->SetClearColour({r.BackgroundColour[0], r.BackgroundColour[1], r.BackgroundColour[2], 1.0f});
  if (FTerrain) FTerrain->LimitViewDistance = r.LimitViewDistance;
  ApplyRendererSettings();
  FCanvas3d->GetCanvas().SetWorld(FWorld.get());
  FCanvas3d->GetCanvas().SetShowCompass(r.Compass);
  if (QAction* a = Action("CompassAction")) a->setChecked(r.Compass);
  ResetViewActionExecute();
  if (QAction* a = Action("PanAction")) a->setChecked(true);
  SetToolMode(tiPan);
  RebuildMRUMenus();
  auto stored = [this](const char* name, bool fallback) {
    auto found = FStoredSwitches.find(name);
    return found != FStoredSwitches.end() ? found->second : fallback;
  };
  if (FTerrain) {
    if (QAction* a = Action("WaterAction")) {
      a->setChecked(stored("ShowWater", FTerrain->IsWaterVisible()));
      FTerrain->SetWaterVisible(a->isChecked());
    }
    if (QAction* a = Action("FilterAction")) {
      a->setChecked(stored("ShowFilter", FTerrain->GetFilter()));
      FTerrain->SetFilter(a->isChecked());
    }
    // Detail texturing needs multitexturing, which is known once the 3D view has its context.
    if (QAction* a = Action("DetailAction")) a->setChecked(stored("ShowDetail", FTerrain->GetDetail()));
    FTerrain->SetDetail(false);
    FTerrain->SetDetailTexture(r.DetailTextureName);
    FTerrain->SetWaterTexture(r.WaterTextureName);
    FTerrain->SetDetailScale(r.DetailTextureScale);
    FTerrain->SetSampleSteps(r.XSampleStep, r.YSampleStep);
  }
  // The drawing mode: the first stored as chosen, Textured when none is.
  const char* modes[] = {"TexturedAction", "ShadedAction", "WireframeAction", "PointsAction"};
  const char* keys[] = {"ShowTextured", "ShowShaded", "ShowWireframe", "ShowPoints"};
  for (const char* m : modes)
    if (QAction* a = Action(m)) a->setChecked(false);
  FRenderModeAction = nullptr;
  if (QAction* a = Action("TexturedAction")) a->trigger();
  for (int k = 0; k < 4; ++k)
    if (stored(keys[k], false)) {
      if (k > 0)
        if (QAction* a = Action(modes[k])) a->trigger();
      break;
    }
  FLight = stored("ShowLight", FLight);
  if (QAction* a = Action("LightAction")) a->setChecked(FLight);
  RedrawHeightMapBitmap();
  const bool freeLook = stored("FreeLook", true);
  if (QAction* a = Action(freeLook ? "CameraFreeLookAction" : "CameraRotateAction")) a->setChecked(true);
  SetCameraTool(freeLook ? 0 : 1);
  FWorld->GetCamera()->SetFieldOfView(r.FieldOfView * float(M_PI) / 180.0f);
}

void THeightMapEditorForm::ApplyRendererSettings() {
  const THeightMapEditorSettings& r = *FRecord;
  // The inserts draw their text labels while object text is shown, in the stored colour.
  TKorInsert::ObjectText().Show = r.DrawTextLabels;
  TKorInsert::ObjectText().Colour = {r.TextColour[0], r.TextColour[1], r.TextColour[2]};
  if (QAction* a = Action("ShowObjectTextAction")) a->setChecked(r.DrawTextLabels);
  if (!FRenderer) return;
  FRenderer->MarkerHeight = r.MarkerSize3D;
  FRenderer->MarkerColour = {r.MarkerColour3D[0], r.MarkerColour3D[1], r.MarkerColour3D[2], r.MarkerColour3D[3]};
  FRenderer->WidthCircleShown = r.Show3dBrushWidth;
  FRenderer->ViewDistance = r.ViewDistance;
  FRenderer->FogOn = r.ViewDistanceFogging && r.LimitViewDistance;
}

void THeightMapEditorForm::WriteEditorSettings() {
  TRegistryFormSaver& saver = RegistryFormSaver;
  if (!saver.OpenRegistry()) return;
  const THeightMapEditorSettings& r = *FRecord;
  auto checked = [this](const char* name) {
    QAction* a = Action(name);
    return a && a->isChecked();
  };
  saver.SaveFloat("MarkerSize3D", r.MarkerSize3D);
  saver.SaveInteger("MarkerColour3D", ColourToInt(r.MarkerColour3D));
  saver.SaveInteger("BackgroundColour", ColourToInt(r.BackgroundColour));
  saver.SaveFloat("SelectAreaMarkerHeight", r.SelectAreaMarkerHeight);
  saver.SaveInteger("SelectAreaMarkerColour", ColourToInt(r.SelectAreaMarkerColour));
  saver.SaveBool("Show3dBrushWidth", r.Show3dBrushWidth);
  saver.SaveInteger("UndoLevels", r.UndoLevels);
  saver.SaveBool("FillInbetweenPixels", r.FillInbetweenPixels);
  // One width for the right-hand side, so the splitter does not drift from run to run.
  saver.SaveInteger("MainSplitter", Panel2->width());
  saver.SaveInteger("OverviewSplitter", FOverviewShown ? OverviewPanel->height() : FOverviewKeptHeight);
  saver.SaveInteger("BottomPanelSplitter", BottomPanel->height());
  saver.SaveBool("MouseInvert", r.MouseInvert);
  saver.SaveBool("MouseWheelInvert", r.MouseWheelInvert);
  saver.SaveFloat("RotateSensitivity", r.RotateSensitivity);
  saver.SaveFloat("ZoomSensitivity", r.ZoomSensitivity);
  saver.SaveFloat("PanSensitivity", r.PanSensitivity);
  saver.SaveBool("LeftMouseCamera", r.LeftMouseCamera);
  saver.SaveInteger("XSampleStep", r.XSampleStep);
  saver.SaveInteger("YSampleStep", r.YSampleStep);
  saver.SaveBool("Compass", r.Compass);
  saver.SaveBool("ShowWater", checked("WaterAction"));
  saver.SaveBool("ShowFilter", checked("FilterAction"));
  saver.SaveBool("ShowDetail", checked("DetailAction"));
  saver.SaveBool("ShowTextured", checked("TexturedAction"));
  saver.SaveBool("ShowShaded", checked("ShadedAction"));
  saver.SaveBool("ShowWireframe", checked("WireframeAction"));
  saver.SaveBool("ShowPoints", checked("PointsAction"));
  saver.SaveString("DetailTextureName", r.DetailTextureName.c_str());
  saver.SaveString("ObjectRepositoryName", r.ObjectRepositoryName.c_str());
  saver.SaveString("WaterTextureName", r.WaterTextureName.c_str());
  saver.SaveFloat("DetailTextureScale", r.DetailTextureScale);
  saver.SaveFloat("WaterTextureScale", r.WaterTextureScale);
  saver.SaveString("SeamlessDirectory", FSeamlessDirectory);
  saver.SaveInteger("SeamlessFilterIndex", FSeamlessFilterIndex);
  saver.SaveBool("LimitViewDistance", r.LimitViewDistance);
  saver.SaveFloat("ViewDistance", r.ViewDistance);
  saver.SaveBool("ViewDistanceFogging", r.ViewDistanceFogging);
  saver.SaveBool("DrawTextLabels", r.DrawTextLabels);
  saver.SaveInteger("TextColour", ColourToInt(r.TextColour));
  saver.SaveBool("ShowLight", checked("LightAction"));
  auto writeList = [&](const char* countName, const TMRUList& list) {
    saver.SaveInteger(countName, list.Count());
    for (int k = 0; k < list.Count(); ++k) saver.SaveString(countName + std::to_string(k), list.GetItem(k));
  };
  writeList("MRUCount", FRecentProjects);
  writeList("ObjectMRUCount", FRecentObjects);
  saver.SaveBool("FreeLook", !checked("CameraRotateAction"));
  saver.SaveFloat("FieldOfView", r.FieldOfView);
  // Written through now: the window may live on (a refused close) or the program end at once.
  saver.CloseRegistry();
}

void THeightMapEditorForm::LookAtMapFrom(const TVector3d& position, std::optional<float> framingYaw) {
  // The presets keep their places; each looks at the middle of the map, at the terrain's height
  // there. The direction handed on points from the looked-at point back to the eye, the camera's
  // own convention, so that it reads back unchanged.
  TVector3d target(0, 0, 0);
  TVector3d eye = position;
  if (FTerrain) {
    const TBoundingBox box = FTerrain->GetBounds();
    target = TVector3d((box.Min.x + box.Max.x) / 2, 0, (box.Min.z + box.Max.z) / 2);
    target.y = FTerrain->GetHeightAt(target);
    // A preset's height can lie inside high ground (a window drawn magnified raises its hills
    // with it): the eye is lifted as far above the ground there as the preset stands above sea.
    const float ground = GroundUnder(eye);
    if (eye.y <= ground) eye.y = ground + position.y;
  }
  TVector3d back = eye - target;
  const float length = back.Length();
  SetCameraView(eye, length > 0 ? back / length : TVector3d(0, 0, 1));
  KeepTerrainInView();
  // From a preset's height a map narrower than that height is seen from too steep above (the
  // ground is a patch in the middle of the view, or a speck), and hills can stand over the place:
  // the whole ground is framed from the same side instead.
  TCamera* camera = FWorld->GetCamera();
  if (!FTerrain || !camera) return;
  const TBoundingBox box = FTerrain->GetBounds();
  if (std::max(box.SizeX(), box.SizeZ()) < kPresetHeight || !CameraSeesTerrain(*camera, *FTerrain)) {
    FrameTerrain(*camera, *FTerrain, framingYaw.value_or(camera->GetRotation().x));
    SetCameraView(camera->GetPosition(), camera->GetViewDirection());
    KeepTerrainInView();
  }
}

float THeightMapEditorForm::GroundUnder(const TVector3d& point) const {
  return FTerrain ? DrawnGroundUnder(*FTerrain, point) : 0.0f;
}

void THeightMapEditorForm::KeepTerrainInView() {
  // A long map reaches further than the far plane of a square one: a preset shows the whole map.
  if (TCamera* camera = FWorld->GetCamera(); camera && FTerrain) ::KeepTerrainInView(*camera, *FTerrain);
}

void THeightMapEditorForm::AimCameraAtMap() {
  // The camera stays where the previous view left it, which on ground of another shape or scale
  // can be far off it, under it, facing away from it or seeing a sliver of it: a camera that sees
  // the map (the ground, objects aside, fills its share of the view) is kept, any other is given
  // Reset View. The far plane is moved out first: the ground is judged as it will be drawn.
  TCamera* camera = FWorld->GetCamera();
  if (!FTerrain || !camera) return;
  KeepTerrainInView();
  if (CameraSeesTerrain(*camera, *FTerrain)) {
    // Kept: its mark in the 2D view is placed again in the cells of the map now shown.
    FollowCameraIn2DView();
    return;
  }
  ResetViewActionExecute();
}

void THeightMapEditorForm::ResetViewActionExecute() {
  // The terrain as drawn: in windowed editing the window fills the whole terrain region.
  if (FTerrain) {
    const TBoundingBox box = FTerrain->GetBounds();
    // Framed, where it must be, from the first corner, as the preview windows open on a terrain.
    LookAtMapFrom(TVector3d((box.Min.x + box.Max.x) / 2, kPresetHeight, box.Max.z), kCornerYaw);
  } else {
    LookAtMapFrom(TVector3d(FRecord->TileSize / 2, kPresetHeight, FRecord->TileSize));
  }
}

void THeightMapEditorForm::CompassPresetExecute(int side) {
  if (!FTerrain) return;
  const TBoundingBox box = FTerrain->GetBounds();
  const float x = box.Max.x - box.Min.x, z = box.Max.z - box.Min.z;
  switch (side) {
    case 0: LookAtMapFrom(TVector3d(x / 2, kPresetHeight, 0)); break;  // north
    case 1: LookAtMapFrom(TVector3d(x, kPresetHeight, z / 2)); break;  // east
    case 2: LookAtMapFrom(TVector3d(x / 2, kPresetHeight, z)); break;  // south
    case 3: LookAtMapFrom(TVector3d(0, kPresetHeight, z / 2)); break;  // west
    default: break;
  }
}

void THeightMapEditorForm::AboveActionExecute() {
  if (!FTerrain) return;
  TCamera& camera = *FWorld->GetCamera();
  camera.FrameBox(FTerrain->GetBounds(), 4);
  KeepTerrainInView();
  // The terrain's extent is flat: hills rising towards that height stand over or into the view.
  // Then the whole ground, hills included, is framed from straight above.
  if (!CameraSeesTerrain(camera, *FTerrain)) FrameBoxFrom(camera, GroundBox(*FTerrain), 0, 1.5707963f);
  Repaint3DView();
  ShowCameraIn2DView(camera.GetPosition(), camera.GetViewDirection());
}

void THeightMapEditorForm::ShowObjectTextActionExecute() {
  QAction* a = Action("ShowObjectTextAction");
  FRecord->DrawTextLabels = a ? a->isChecked() : !FRecord->DrawTextLabels;
  ApplyRendererSettings();
  Repaint3DView();
}

void THeightMapEditorForm::CompassActionExecute() {
  QAction* a = Action("CompassAction");
  FRecord->Compass = a ? a->isChecked() : !FRecord->Compass;
  FCanvas3d->GetCanvas().SetShowCompass(FRecord->Compass);
  Repaint3DView();
}
