// The main window's side of the world of placed objects: importing, exporting and clearing the
// objects, the object file and its recent-files entries, the services that change objects as undo
// steps, and the object commands' enabled states.
#include <QAbstractEventDispatcher>
#include <QAction>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/CameraAim.h"
#include "engine/KorTerrain.h"
#include "foundation/FileFormats.h"
#include "foundation/UndoList.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "objects/ObjectFile.h"
#include "objects/UserDataTemplate.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "objects/ui/DialogParts.h"
#include "objects/ui/UserDataTemplateForms.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "ui/Product.h"
#include "ui/ProgressForm.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "tools/TerrainTool.h"
#include "tools/undo/ObjectUndo.h"

namespace {

constexpr char kLoadFailed[] = "The object file could not be loaded";

TFileRequest ObjectFileRequest(const char* caption) {
  TFileRequest request;
  request.Caption = caption;
  // Built in place: a longer string moved into the field trips a false array-bounds warning of GCC 12.
  request.Filter.assign(ProductName).append(kObjectFileFilter);
  request.FilterIndex = 1;
  request.DefaultExtension = ".kof";
  return request;
}

// The template dialogs reach the program's one template list through this.
class TTemplateListOwner : public TUserDataTemplatesOwner {
public:
  TTemplateListOwner(TUserDataTemplateList& list, std::function<void(const std::vector<TTemplateRename>&)> renamed)
      : FList(list), FRenamed(std::move(renamed)) {}
  TUserDataTemplateList& UserDataTemplates() override { return FList; }
  void TemplatesRenamed(const std::vector<TTemplateRename>& renames) override { FRenamed(renames); }

private:
  TUserDataTemplateList& FList;
  std::function<void(const std::vector<TTemplateRename>&)> FRenamed;
};

// A rename of user-data templates is a step of its own, as a layer's or an object's is: the
// templates, the objects naming them and the windows offering the one chosen last follow it both
// ways, so an object that an undo brings back finds its template under the name it holds. The
// templates are found by key, since each Ok of the templates window makes the list anew.
class TTemplateRenameUndo : public TUndoOp {
public:
  TTemplateRenameUndo(TEditorServices* window, TUserDataTemplateList& templates, std::vector<TTemplateRename> renames)
      : FWindow(window), FTemplates(templates), FRenames(std::move(renames)) {}

  void Undo() override {
    std::vector<TTemplateRename> back;
    for (const TTemplateRename& r : FRenames) back.push_back({r.To, r.From, r.Key});
    Apply(back, true);
  }
  void Redo() override { Apply(FRenames, false); }

private:
  // The first run finds the objects by the names they hold and remembers them; every later run
  // moves those objects alone, so an object that came to name a template after the rename, or
  // named its new name before it, keeps the name it holds.
  void Apply(const std::vector<TTemplateRename>& renames, bool back) {
    const std::vector<TTemplateRename> holding = FTemplates.Rename(renames);
    if (TWorld* world = FWindow->GetWorld()) {
      if (!FRan)
        FMoved = RenameObjectTemplates(*world, holding);
      else
        MoveObjectTemplates(*world, FMoved, holding, back);
    }
    FRan = true;
    RenameRememberedTemplates(holding);
    FWindow->SetObjectsSaved(false);
  }

  TEditorServices* FWindow;
  TUserDataTemplateList& FTemplates;
  std::vector<TTemplateRename> FRenames;
  std::vector<TObjectTemplateMove> FMoved;
  bool FRan = false;
};

}  // namespace

// --- Commands ---

void THeightMapEditorForm::LoadObjectsActionExecute() {
  std::optional<std::string> chosen = Dialogs().AskOpenFile(ObjectFileRequest("Import Objects"));
  if (chosen) LoadObjectFile(*chosen);
}

void THeightMapEditorForm::SaveObjectsActionExecute() { ExportObjects(); }

void THeightMapEditorForm::SaveObjectsAsActionExecute() { ExportObjects(); }

void THeightMapEditorForm::ClearObjectsActionExecute() {
  if (!FWorld) return;
  FObjectFileName.clear();
  auto step = std::make_unique<TKorMeshCompUndo>(this);

  // Every insert at once, whatever their number; undo puts them back where they stood.
  if (FTerrain && FTerrain->GetInsertCount() > 0) {
    auto* op = new TKorInsertClearUndoOp(this);
    step->Add(op);
    op->Redo();
  }

  // Then the mesh objects, again from the back. An object still in use (a marker an editor mesh
  // links) waits until its users are gone; the loop stops rather than try one the world refuses.
  while (FWorld->GetMeshCount() > 0) {
    TWorldObject* next = nullptr;
    for (int32_t i = FWorld->GetMeshCount() - 1; i >= 0 && !next; --i)
      if (!FWorld->IsObjectInUse(FWorld->GetMesh(i))) next = FWorld->GetMesh(i);
    if (!next) break;
    auto op = std::make_unique<TKorMeshRemoveUndoOp>(this, next);
    op->Redo();
    if (!op->Removed()) break;
    step->Add(op.release());
  }

  // A step that changed nothing would only push real ones out of the history.
  if (step->Count() > 0) {
    PushUndo(step.release());
    SetObjectsSaved(false);
  }
  RebuildMeshTreeNodes();
  RebuildMarkerTreeNodes();
  RebuildInsertTreeNodes();
  RefreshStatusBar();
  UpdateObjectActions();
  Repaint3DView();
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::UserDataActionExecute() {
  // The list already holds the new names; the step's first run carries the rest along.
  TTemplateListOwner owner(*FUserDataTemplates, [this](const std::vector<TTemplateRename>& renames) {
    auto step = std::make_unique<TTemplateRenameUndo>(this, *FUserDataTemplates, renames);
    step->Redo();
    PushUndo(step.release());
  });
  TUserDataTemplatesForm dialog(owner, this);
  ExecModal(dialog);
}

void THeightMapEditorForm::UpdateObjectActions() {
  const bool any = FWorld && FWorld->GetMeshCount() > 0;
  for (const char* name : {"SaveObjectsAction", "ClearObjectsAction"})
    if (QAction* a = Action(name); a && a->isEnabled() != any) a->setEnabled(any);
}

std::unique_ptr<QObject> THeightMapEditorForm::MakeObjectActionUpdater() {
  auto updater = std::make_unique<QObject>();
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, updater.get(), [this] {
      // Not before the actions and the world exist.
      if (!FActions.empty()) UpdateObjectActions();
    });
  return updater;
}

// --- The object file ---

bool THeightMapEditorForm::SaveObjectFile(const std::string& fileName) {
  // Written through a temporary file: a failed write leaves the previous file as it was.
  if (!FWorld || !::SaveObjectFile(fileName.c_str(), *FWorld)) return false;
  FObjectFileName = fileName;
  FRecentObjects.Add(fileName);
  RebuildMRUMenus();
  UpdateTitle();
  // Exporting does not make the objects saved: only the project holds them.
  RefreshStatusBar();
  return true;
}

bool THeightMapEditorForm::LoadObjectFile(const std::string& fileName) {
  // The file is read whole before anything joins the world: a file that cannot be read, is of
  // another kind or is damaged leaves the world as it was, and is said. A large file shows its
  // progress, and Abort leaves the world as it was without a word.
  TObjectFileLoad result = TObjectFileLoad::Failed;
  if (FWorld) {
    TProgressForm progress(this);
    progress.SetMax(100);
    progress.ShowAbort(true);
    progress.show();
    result = ::LoadObjectFile(fileName.c_str(), *FWorld, &progress);
    progress.hide();
  }
  if (result == TObjectFileLoad::Cancelled) return false;
  if (result != TObjectFileLoad::Loaded) {
    MessageDlg(kLoadFailed, TMsgDlgType::Error, mbOK);
    return false;
  }
  UpdateAllObjects();
  FObjectFileName = fileName;
  SetObjectsSaved(false);
  FRecentObjects.Add(fileName);
  RebuildMRUMenus();
  UpdateTitle();
  RebuildMeshTreeNodes();
  RebuildMarkerTreeNodes();
  RebuildInsertTreeNodes();
  UpdateObjectActions();
  Repaint3DView();
  return true;
}

bool THeightMapEditorForm::ExportObjects() {
  // An object file under a picture's name would fool whoever opens it by its name.
  return SaveAskingAgain("object file", ".kof", ObjectFileRequest("Export Mesh File"),
                         [this](const std::string& file) { return SaveObjectFile(file); });
}

// --- Services of the world of objects ---

void THeightMapEditorForm::AddMarker(TKorMarker* marker) {
  auto* op = new TKorMarkerAddUndoOp(this, marker);
  op->Redo();
  PushUndo(op);
  SetObjectsSaved(false);
  UpdateObjectActions();
}

bool THeightMapEditorForm::RemoveMesh(TWorldObject* mesh) {
  auto op = std::make_unique<TKorMeshRemoveUndoOp>(this, mesh);
  op->Redo();
  if (!op->Removed()) return false;
  PushUndo(op.release());
  SetObjectsSaved(false);
  UpdateObjectActions();
  return true;
}

void THeightMapEditorForm::RemoveInsert(TInsert* insert) {
  auto* op = new TKorInsertRemoveUndoOp(this, insert, true);
  op->Redo();
  PushUndo(op);
  SetObjectsSaved(false);
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::LookAtInsert(TInsert* insert) {
  TCamera* camera = FWorld ? FWorld->GetCamera() : nullptr;
  if (!camera || !insert || !FTerrain) return;
  const TBoundingBox box = insert->GetWorldBoundingBox();
  const TVector3d at = box.Centre();
  const std::string name = insert->GetName().str();
  // Where the insert stands in the layer's cells (insert space is the whole layer's map space).
  const THeightMapLayer* layer = GetCurrentHeightMapLayer();
  const TTileHeightMap* whole = FWindowed && layer && layer->Mask ? layer->Mask.get() : FHeightMap.get();
  const float cell = FWindowed && whole->GetWidth() > 0 ? FRecord->TileSize / float(whole->GetWidth()) : FHeightMap->CellSize();
  const float cellX = cell > 0 ? at.x / cell : -1, cellY = cell > 0 ? at.z / cell : -1;
  if (!(cellX >= 0 && cellX < whole->GetWidth() && cellY >= 0 && cellY < whole->GetHeight())) {
    // No ground is drawn there to show it over: the camera stays on the map.
    MessageDlg("The insert \"" + name + "\" stands outside the map, where no ground is drawn: "
               "move it onto the map to see it there.",
               TMsgDlgType::Information, mbOK);
    return;
  }
  // In windowed editing only the window's ground and inserts are drawn: the window moves to it.
  if (FWindowed && !MoveEditWindowToCell(cellX, cellY)) {
    MessageDlg("The edit window cannot be moved to the insert \"" + name + "\".",
               TMsgDlgType::Information, mbOK);
    return;
  }
  // The insert as it is drawn: in windowed editing the window's ground is shown magnified and
  // moved to the terrain region, and the insert with it. Framed on its own, from level, its face
  // fills the view and no ground shows: it is framed with room of half its width on every side,
  // looking down at it towards the middle of the map, so that the ground around it fills the view;
  // an insert among hills is seen from higher, above the ground as every camera command leaves it.
  // The ground hides an insert sunk wholly under it: the ground over it is framed instead.
  const TBoundingBox drawn(TerrainToSceneCoords(box.Min), TerrainToSceneCoords(box.Max));
  const float ground = DrawnGroundUnder(*FTerrain, drawn.Centre());
  const bool sunk = drawn.Max.y < ground;
  const TVector3d lift(0, sunk ? ground - drawn.Min.y : 0, 0);
  const float room = 0.5f * std::max(drawn.SizeX(), drawn.SizeZ());
  const TBoundingBox framed(drawn.Min + lift - TVector3d(room, 0, room), drawn.Max + lift + TVector3d(room, 0, room));
  const TVector3d towards = FTerrain->GetBounds().Centre() - drawn.Centre();
  const float yaw = towards.x != 0 || towards.z != 0 ? std::atan2(towards.x, -towards.z) : 0.0f;
  if (!FrameBoxOverTerrain(*camera, *FTerrain, framed, yaw)) {
    MessageDlg("The insert \"" + name + "\" stands too far above the ground to be seen together with it: the "
               "camera stays where it is.",
               TMsgDlgType::Information, mbOK);
    return;
  }
  ShowCameraIn2DView(camera->GetPosition(), camera->GetViewDirection());
  Repaint3DView();
  if (sunk)
    MessageDlg("The insert \"" + name + "\" lies under the ground, where it cannot be seen: the camera looks at "
               "the ground over it.",
               TMsgDlgType::Information, mbOK);
}

void THeightMapEditorForm::ToggleInsertSelected(TKorInsert* insert) {
  insert->Selected = !insert->Selected;
  if (FTool) FTool->DocumentChanged();
  Repaint3DView();
}

void THeightMapEditorForm::ToggleInsertVisible(TKorInsert* insert) {
  insert->Visible = !insert->Visible;
  if (FTool) FTool->DocumentChanged();
  Repaint3DView();
}

void THeightMapEditorForm::ShowAllInserts() {
  if (FTerrain) FTerrain->SetAllInsertsVisible(true);
  if (FTool) FTool->DocumentChanged();
  Repaint3DView();
}

void THeightMapEditorForm::HideAllInserts() {
  if (FTerrain) FTerrain->SetAllInsertsVisible(false);
  if (FTool) FTool->DocumentChanged();
  Repaint3DView();
}

void THeightMapEditorForm::ToggleChildrenSelected(TKorInsert* insert) {
  for (int32_t i = 0; i < insert->GetChildCount(); ++i)
    if (auto* child = dynamic_cast<TKorInsert*>(insert->GetChild(i))) child->Selected = !child->Selected;
  if (FTool) FTool->DocumentChanged();
}

void THeightMapEditorForm::SnapInsertToTerrain(TInsert* insert) {
  if (!FTerrain || !insert) return;
  const float pivotOffset = FTerrain->StandInsertOnGround(insert);
  if (auto* k = dynamic_cast<TKorInsert*>(insert)) k->TerrainOffset = pivotOffset;
}

TLevelUnderResult THeightMapEditorForm::LevelTerrainUnderInsert(TInsert* insert, TTerrainArea& area, int32_t margin) {
  area = TTerrainArea{};
  if (!FTerrain || !insert) return TLevelUnderResult::Levelled;
  // Inserts stand on the main ground: levelling a mask would change nothing they stand on.
  if (FEditedLayerIndex != 0) return TLevelUnderResult::MaskCurrent;
  // Off the map there is no height to level to (it would read 0 and dig a trench along the edge).
  if (!FTerrain->HasInsertGroundAt(insert->GetWorldBoundingBox().Centre())) return TLevelUnderResult::NoGround;
  TTerrainArea footprint;
  int32_t centreX = 0, centreZ = 0, height = 0;
  FTerrain->GetInsertMapArea(insert, footprint, centreX, centreZ, height);
  // In windowed editing only the window's cells can be levelled now.
  const bool windowed = WindowInForce();
  if (windowed &&
      (centreX < 0 || centreZ < 0 || centreX >= FHeightMap->GetWidth() || centreZ >= FHeightMap->GetHeight()))
    return TLevelUnderResult::OutsideWindow;
  // A footprint too small to level changes nothing, and says so by an unset area.
  const int32_t diameter =
      int32_t(std::fmax(footprint.MaxX - footprint.MinX, footprint.MaxZ - footprint.MinZ) + float(margin));
  if (diameter < 1) return TLevelUnderResult::Levelled;
  TBrushBitmap brush(diameter);
  brush.MakeDisc(height);
  const TCellRect r = brush.GetRect(centreX, centreZ);
  if (windowed) {
    // A disc reaching past the window onto the main map would be levelled in part, leaving a step
    // at the window's edge. Cells beyond the main map's own edge are no ground and do not count.
    const TAreaRect& w = FEditWindowRect;
    const THeightMapLayer* main = GetMainHeightMapLayer();
    const int32_t left = std::max(r.Left, -w.Left), right = std::min(r.Right, main->Mask->GetWidth() - w.Left);
    const int32_t bottom = std::max(r.Bottom, -w.Top), top = std::min(r.Top, main->Mask->GetHeight() - w.Top);
    if (left < 0 || bottom < 0 || right > w.Width() || top > w.Height()) return TLevelUnderResult::OutsideWindow;
  }
  FHeightMap->SetToBrush(brush, FSelection.get(), centreX, centreZ);
  area = TTerrainArea{float(r.Left), float(r.Bottom), float(r.Right), float(r.Top), true};
  return TLevelUnderResult::Levelled;
}

void THeightMapEditorForm::ApplyMarkerChange(TKorMarker* marker) {
  if (FWorld) FWorld->RefreshMarkerNames(marker);
  if (FTerrain) FTerrain->UpdateMeshInserts(marker);
}

// The project tree's refreshes live with the tree (ProjectTree.cpp).
