#include "tools/MeshTools.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QWidget>

#include "engine/Insert.h"
#include "engine/KorTerrain.h"
#include "foundation/geometry/PointGroup.h"
#include "objects/KorInsert.h"
#include "platform/Dialogs.h"
#include "services/EditorServices.h"
#include "tools/undo/HeightMapUndo.h"

// --- Move ---

TTerrainMeshShiftTool::TTerrainMeshShiftTool(TEditorServices* editor) : TTerrainMeshTool(tiMeshShift, editor) {
  CreateOptionBar();
}

// The bar goes first, storing the settings while every field is valid.
TTerrainMeshShiftTool::~TTerrainMeshShiftTool() { FOptionBar.reset(); }

void TTerrainMeshShiftTool::DragStep(const TRay& ray) {
  MoveSelection(SceneToWorldDirection(FWorking.GetMoveDelta(ray)));
}

// --- Rotate ---

TTerrainMeshRotateTool::TTerrainMeshRotateTool(TEditorServices* editor) : TTerrainMeshTool(tiMeshRotate, editor) {
  CreateOptionBar();
}

TTerrainMeshRotateTool::~TTerrainMeshRotateTool() { FOptionBar.reset(); }

void TTerrainMeshRotateTool::DragStep(const TRay& ray) {
  TVector3d axis;
  float angle = 0;
  if (FWorking.GetRotation(ray, axis, angle) && angle != 0) RotateSelection(axis, angle);
}

// --- Scale ---

TTerrainMeshScaleTool::TTerrainMeshScaleTool(TEditorServices* editor) : TTerrainMeshTool(tiMeshScale, editor) {
  FDelta = 2;
  CreateOptionBar();
}

TTerrainMeshScaleTool::~TTerrainMeshScaleTool() { FOptionBar.reset(); }

void TTerrainMeshScaleTool::SetDelta(float delta) {
  FDelta = std::isfinite(delta) ? std::clamp(delta, 0.0001f, 10000.0f) : 2.0f;
}

void TTerrainMeshScaleTool::DragStep(const TRay& ray) {
  TVector3d hit;
  if (!FWorking.GetDragPlane().IntersectRay(ray, hit)) return;
  const float factor = FWorking.GetScaleFactor(ray);
  if (factor != 1) ScaleSelection(factor);
}

// --- Level under ---

const char* const kLevelUnderMaskCurrent =
    "Level Under levels the main heightmap, which the objects stand on, but a mask layer is being edited. "
    "Make the main heightmap the current layer and press Level again.";

TTerrainMeshLevelUnderTool::TTerrainMeshLevelUnderTool(TEditorServices* editor)
    : TTerrainMeshTool(tiMeshLevelUnder, editor) {
  CreateOptionBar();
}

TTerrainMeshLevelUnderTool::~TTerrainMeshLevelUnderTool() { FOptionBar.reset(); }

void TTerrainMeshLevelUnderTool::SetExtraArea(int32_t cells) { FExtraArea = std::clamp(cells, -100, 100); }

void TTerrainMeshLevelUnderTool::LevelBeneath() {
  auto step = std::make_unique<THeightMapCompUndo>(FEditor);
  TStrokeRect all;
  std::string outside;   // the inserts left as they stand, outside the edit window
  std::string offMap;    // the inserts with no ground under their centre to take a height from
  for (int32_t i = 0; i < FSelection.Count(); ++i) {
    TKorInsert* insert = FSelection[i].Insert;
    if (insert->GetClassId() != ClassIdKorMeshInsert) continue;
    TTerrainArea area;
    const TLevelUnderResult result = FEditor->LevelTerrainUnderInsert(insert, area, FExtraArea);
    if (result == TLevelUnderResult::MaskCurrent) {
      MessageDlg(kLevelUnderMaskCurrent, TMsgDlgType::Error, mbOK);
      return;
    }
    std::string& named = result == TLevelUnderResult::NoGround ? offMap : outside;
    if (result == TLevelUnderResult::OutsideWindow || result == TLevelUnderResult::NoGround)
      named += std::string(named.empty() ? "\"" : ", \"") + insert->GetName().str() + "\"";
    if (!area.Set) continue;
    // Taken right after this insert's levelling: the cells before come from the shadow copy
    // (the terrain before the button), the cells after from the live map as it is now.
    TStrokeRect r;
    r.Grow(area.MinX, area.MinZ);
    r.Grow(area.MaxX, area.MaxZ);
    auto undo = std::make_unique<THeightMapUndo>(FEditor, r.ToCellRect(), nullptr, false);
    if (!undo->ChangesCells()) continue;
    step->Add(undo.release());
    all.Grow(r);
  }
  if (!offMap.empty())
    MessageDlg("There is no ground under the centre of " + offMap + ": it stands off the map, so the ground "
               "around it was not levelled. Move it over the map and press Level again.",
               TMsgDlgType::Warning, mbOK);
  if (!outside.empty())
    MessageDlg("The ground under " + outside + " does not lie wholly inside the edit window, so it was not "
               "levelled. Move the edit window over it, or leave windowed editing, and press Level again.",
               TMsgDlgType::Warning, mbOK);
  if (step->Count() == 0) return;
  const TCellRect region = all.ToCellRect();
  step->SetRegion(region);
  FEditor->PushUndo(step.release());
  FEditor->UpdateObjectsInRegion(region);
  FEditor->SetModified();
  FEditor->CommitHeightMapRect(region);
  FEditor->UpdateTerrainRegion(region);
}
