// Moving the whole project between memory and its file: save, load, the question whether to save
// unsaved changes, dropped project and object files, and the export of the project texture.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/WorldRenderer.h"
#include "foundation/FileFormats.h"
#include "foundation/Paths.h"
#include "foundation/UndoList.h"
#include "foundation/UniqueNames.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorvalenWorld.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStatus.h"
#include "platform/SaveContract.h"
#include "ui/Product.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/LongCommand.h"
#include "platform/WidgetDialogs.h"
#include "shell/FileNewForm.h"
#include "project/ProjectFile.h"
#include "tools/TerrainTool.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/TextureSaves.h"
#include "viewers/HeightMapOverview.h"
#include "tools/HeightMapViewer.h"

namespace {

// The bytes one cell of the live map takes while it is edited: the live map, its shadow copy and
// the layer's copy (2 bytes each), the 2D picture (4), the 3D terrain's vertices and normals, and
// the undo steps of a few whole-map commands.
constexpr int64_t kEditedBytesPerCell = 40;

std::string FilePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}


// The request's filter is built in place: a longer string moved into it trips a false array-bounds
// warning of GCC 12.
void SetProjectFilter(TFileRequest& request) {
  request.Filter.assign(ProductName).append(kProjectFileFilter);
}

}  // namespace

void THeightMapEditorForm::SaveActionExecute() { SaveProjectAs(false); }

bool THeightMapEditorForm::SaveProjectAs(bool force) {
  // Save writes the project's own file without a question. When that fails, or for Save As or a
  // project without a file, the save dialog asks, and comes back with the name chosen after a
  // refused name or a failed write, so that nothing is lost for want of a place to write it.
  if (!force && IsFile(FProjectFileName)) {
    if (SaveProject(FProjectFileName)) return true;
  }
  TFileRequest request;
  SetProjectFilter(request);
  request.DefaultExtension = "kpj";
  request.FileName = FProjectFileName;
  // A project only: a picture's name would have its picture replaced by the project.
  return SaveAskingAgain("project", ".kpj", request,
                         [this](const std::string& file) { return SaveProject(file, false); });
}

void THeightMapEditorForm::OpenActionExecute() {
  if (QuerySaveChanges() == saCancel) return;
  TFileRequest request;
  SetProjectFilter(request);
  request.DefaultExtension = "kpj";
  if (std::optional<std::string> chosen = Dialogs().AskOpenFile(request)) LoadProject(*chosen);
}

// The live heightmap back into the current layer, so that whatever reads the whole layer sees it:
// every window, dialog, export and save that is handed a layer runs this first. The strokes keep
// no extremes, and the layer's pictures and bitmap saves scale by them.
void THeightMapEditorForm::StoreLiveHeightMap(TProgress* progress) {
  if (FEditedLayerIndex < 0 || FEditedLayerIndex >= FRecord->Layers.Count()) return;
  THeightMapLayer* layer = FRecord->Layers.GetLayer(FEditedLayerIndex);
  if (FWindowed && layer->Mask && FEditWindowRect.Set) {
    // The window's cells go back into their place in the layer.
    PutWindowIntoLayer(*layer);
  } else {
    FHeightMap->RecalcMinMax();
    layer->SetMask(*FHeightMap, progress);
  }
}

void THeightMapEditorForm::StoreLiveHeightMapOf(const THeightMapLayer* layer) {
  if (layer && layer == GetCurrentHeightMapLayer()) StoreLiveHeightMap();
}

bool THeightMapEditorForm::SaveProject(const std::string& fileName, bool sayFailure) {
  StopRecordingPoints();
  THeightMapLayer* layer = GetCurrentHeightMapLayer();
  // The saved project always holds the whole map. In windowed editing the live map is the window
  // only: the file takes the layer it was cut from, the window's cells written back into it first.
  // The window stays open, so a save adds nothing to what a person undoes.
  TTileHeightMap* whole = WindowInForce() ? layer->Mask.get() : FHeightMap.get();
  // On a large map the layer's copy and the file's bytes take seconds: one progress window
  // stands over both. The save runs to its end once begun, so it has no Abort; the map stays as
  // it is, so the views go on showing it.
  std::optional<TLongCommand> command;
  if (!FLongCommand && int64_t(whole->GetWidth()) * whole->GetHeight() > kLongWorkCells)
    command.emplace(*this, false, false);
  TProgressPart work = command ? command->Rest() : TProgressPart(nullptr, 0, 1);
  TProgressPart layerCopy(&work, 0.0, 0.1), file(&work, 0.1, 1.0);
  StoreLiveHeightMap(&layerCopy);
  StoreLayerTexture();
  // The current layer's own record holds what is in force for it: Settings changes its scales and
  // water height in the project record only.
  if (layer) GiveScales(*layer, ScalesInForce(*layer));
  FRecord->HeightMap = whole;
  FRecord->EditedLayerIndex = FEditedLayerIndex;
  // Without a texture of its own the file holds an empty record, not the white stand-in, so the
  // project reopens as one still to be textured.
  FRecord->Texture = FRecord->TextureExists(FProjectTexture.get()) ? FProjectTexture.get() : nullptr;
  // While the main layer holds painting, the texture as it was made goes beside it, so that a Clear
  // after reopening gives that texture back rather than one built from what has changed since.
  std::unique_ptr<TBitmap32> unpainted;
  const THeightMapLayer* main = GetMainHeightMapLayer();
  if (FRecord->Texture && FRecord->TextureMade && main && main->GetPaintBitmap())
    if (const TPaintGround* ground = PaintGround()) unpainted = ground->Unpainted(FRecord->Layers);
  FRecord->UnpaintedTexture = unpainted.get();
  FRecord->PointGroups = FSavedPoints.get();
  // The errno the file's failed call leaves is its reason when the folder does not tell it.
  errno = 0;
  const bool saved = SaveProjectFile(*FRecord, fileName.c_str(), command ? &file : nullptr);
  const int error = errno;
  FRecord->HeightMap = nullptr;
  FRecord->PointGroups = nullptr;
  FRecord->Texture = nullptr;
  FRecord->UnpaintedTexture = nullptr;
  command.reset();
  if (!saved) {
    // The old file is left as it was; nothing about the open project changes.
    if (sayFailure) SayNotSaved("project", fileName, error);
    return false;
  }
  // The file holds the document as it stands: this place in the history is the save point, and
  // what the last input changed outside any step is saved with it.
  FUndoList->MarkSavePoint();
  FUnrecordedInput.reset();
  FTerrainSaved = true;
  FObjectsSaved = true;
  RefreshStatusBar();
  FProjectFileName = fileName;
  UpdateTitle();
  FRecentProjects.Add(fileName);
  RebuildMRUMenus();
  return true;
}

bool THeightMapEditorForm::LoadProject(const std::string& fileName) {
  StopRecordingPoints();
  // Everything is read into fresh objects and swapped in only when the whole file was read, so a
  // failed load leaves the open document exactly as it was.
  auto record = std::make_unique<THeightMapEditorSettings>();
  record->AssignEditorSettings(*FRecord);
  auto map = std::make_unique<TTerrainHeightMap>();
  auto texture = std::make_unique<TBitmap32>(true);
  auto unpainted = std::make_unique<TBitmap32>();
  auto points = std::make_unique<TNamedSavedPoints>();
  record->HeightMap = map.get();
  record->Texture = texture.get();
  record->UnpaintedTexture = unpainted.get();
  record->PointGroups = points.get();
  record->World = FWorld.get();
  record->EditedLayerIndex = 0;
  record->ResetViewports();
  // A large file takes seconds to read and the swap after it as long again: one progress window
  // stands over the read, the install and the views' first frame. Like the other whole-map
  // commands that only make a document, it has no Abort.
  std::optional<TLongCommand> command;
  std::error_code ec;
  const auto fileBytes = std::filesystem::file_size(fileName, ec);
  if (!FLongCommand && ((!ec && int64_t(fileBytes) > kLongWorkFileBytes) ||
                        int64_t(FHeightMap->GetWidth()) * FHeightMap->GetHeight() > kLongWorkCells))
    command.emplace(*this, false);
  TProgressPart work = command ? command->Rest() : TProgressPart(nullptr, 0, 1);
  TProgressPart reading(&work, 0.0, 0.6), install(&work, 0.6, 1.0);
  std::string failure;
  if (!LoadProjectFile(*record, fileName.c_str(), &failure, command ? &reading : nullptr)) {
    command.reset();
    // The file and what was wrong with it, so the person knows which file and what to do.
    MessageDlg("The project could not be loaded\n\n" + fileName + "\n" + failure + ".", TMsgDlgType::Error, mbOK);
    return false;
  }
  record->HeightMap = nullptr;
  record->Texture = nullptr;
  record->UnpaintedTexture = nullptr;
  record->PointGroups = nullptr;
  // A project saved before it had a texture gets the white stand-in back, as large as the hand
  // paint laid on it (which is sized to the texture it was painted on), else as a build would make.
  if (texture->IsEmpty()) {
    int32_t w = GetTextureSize(record->TextureSizeIndex), h = w;
    for (int32_t i = 0; i < record->Layers.Count(); ++i)
      if (const TBitmap32* paint = record->Layers.GetLayer(i)->GetPaintBitmap()) {
        w = paint->Width();
        h = paint->Height();
        break;
      }
    texture->SetSize(w, h);
    texture->Fill(0xFFFFFFFFu);
  }
  // A file from elsewhere may hold two layers of one name, a nameless one or one with outer spaces;
  // each gets a name of its own as a typed name would be, so that every layer can be told apart
  // and found.
  std::vector<TNameChange> layerChanges;
  const int32_t renamedLayers = record->Layers.MakeNamesUnique(&layerChanges);
  // The point groups, chosen by name, were named so as they were read; so were the objects and
  // inserts, which the tree and the insert windows name.
  const int32_t renamedGroups = points->RenamedOnRead();
  const int32_t renamedObjects = FWorld ? FWorld->RenamedOnLoad() : 0;
  SwapInLoadedProject(std::move(record), std::move(map), std::move(texture), std::move(points),
                      command ? &install : nullptr);
  // What lies under the main layer's painting: kept in the file beside the texture; the texture
  // itself when that layer holds none. A file that holds painting but not what lies under it (one
  // written before it was kept) leaves it unknown: a Clear then leaves the texture as it is.
  const THeightMapLayer* main = GetMainHeightMapLayer();
  std::unique_ptr<TPaintGround> ground = std::make_unique<TPaintGround>();
  if (!unpainted->IsEmpty())
    ground->TakeTexture(*unpainted);
  else if (FRecord->TextureMade && !(main && main->GetPaintBitmap()))
    ground->TakeTexture(*FProjectTexture);
  TakePaintGround(std::move(ground));
  // Erosion remembering a layer by the name the file gave it follows the layer.
  HeightMapLayerNamesChanged(layerChanges);
  FillPointGroupList(-1);

  FProjectFileName = fileName;
  UpdateTitle();
  FRecentProjects.Add(fileName);
  RebuildMRUMenus();
  UpdateSizeStatus();
  SetBrushWidth(FBrushWidth);
  command.reset();
  if (renamedLayers > 0 || renamedGroups > 0 || renamedObjects > 0) {
    SetModified();
    if (renamedObjects > 0) SetObjectsSaved(false);
    std::string said;
    const auto add = [&said](const std::string& one) { said += (said.empty() ? "" : ". ") + one; };
    if (renamedLayers > 0) add(RenamedNamesMessage("layers of this project", "layer", "layers", renamedLayers));
    if (renamedGroups > 0)
      add(RenamedNamesMessage("point groups of this project", "point group", "point groups", renamedGroups));
    if (renamedObjects > 0)
      add(RenamedNamesMessage("objects and inserts of this project", "object or insert", "objects and inserts",
                              renamedObjects));
    InformOnceShown(said + "; save the project to keep the new names.");
  }
  return true;
}

void THeightMapEditorForm::SwapInLoadedProject(std::unique_ptr<THeightMapEditorSettings> record,
                                               std::unique_ptr<TTerrainHeightMap> map,
                                               std::unique_ptr<TBitmap32> texture,
                                               std::unique_ptr<TNamedSavedPoints> points, TProgress* progress) {
  TProgressPart picture(progress, 0.0, 0.6), shadow(progress, 0.6, 1.0);
  // The paint tool's texture group of the old layers goes with them.
  DetachPaintLayerTextures();
  // A loaded project is never windowed: the whole map is live.
  FWindowed = false;
  FEditWindowRect = TAreaRect();
  LeaveWindowDisplay();
  record->World = FWorld.get();
  FRecord = std::move(record);
  FSavedPoints = std::move(points);
  FSavedPoints->CurrentIndex = -1;

  map->SetExtents(FRecord->TileSize, FRecord->TileSize, FRecord->HeightScale);
  map->SetElementType(etInt16);
  FEditedLayerIndex = FRecord->EditedLayerIndex;
  if (FEditedLayerIndex < 0 || FEditedLayerIndex >= FRecord->Layers.Count()) FEditedLayerIndex = 0;

  if (FTerrain) FTerrain->SetSize(FRecord->TileSize);
  FHeightMap = std::move(map);
  FProjectTexture = std::move(texture);

  LoadLayerTexture();

  if (FTerrain) {
    FTerrain->SetHeightMap(FHeightMap.get(), FWorkingTexture.get());
    FTerrain->SetWaterHeight(FRecord->WaterHeight);
    FTerrain->SetSize(FRecord->TileSize);
  }
  PlaceMainLight();
  UpdateSampleSteps();
  if (TCamera* camera = FWorld->GetCamera()) camera->SetFarPlane(2 * FRecord->TileSize);
  AimCameraAtMap();
  Repaint3DView();
  RedrawHeightMapBitmap(&picture);
  ReplaceSelectionMask(nullptr);
  if (FHeightMapView) FHeightMapView->ZoomToFit();

  FUndoList->Clear();
  FUndoList->SetLimit(FRecord->UndoLevels);
  UpdateUndoActions();
  if (FRenderer) FRenderer->MarkerHeight = FRecord->MarkerSize3D;
  FShadowHeightMap->Assign(*FHeightMap, &shadow);
  // A loaded project is saved as it stands: terrain and objects alike.
  FTerrainSaved = true;
  FObjectsSaved = true;
  RefreshStatusBar();
  UpdateViewActions();

  if (FOverviewBitmap) FOverviewBitmap->SetSize(FHeightMap->GetWidth(), FHeightMap->GetHeight());
  UpdateAllObjects();
  // The project tree is made afresh from the loaded document: its layers, markers and inserts. No
  // node of the previous document may stay, as its object is gone with that document.
  RebuildWholeProjectTree();
  // The current tool lists what it works on afresh: the inserts it knew are gone with the old world.
  if (FTool) FTool->DocumentChanged();
}

int THeightMapEditorForm::QuerySaveChanges() {
  if (!ProjectChanged()) return saNo;
  std::string name = IsFile(FProjectFileName) ? FilePart(FProjectFileName) : "Untitled";
  TModalResult answer = MessageDlg("Do you want to save the changes to the terrain file <" + name + ">?",
                                   TMsgDlgType::Warning, mbYes | mbNo | mbCancel);
  if (answer == TModalResult::Yes) return SaveProjectAs(false) ? saYes : saCancel;
  if (answer == TModalResult::No) return saNo;
  return saCancel;
}

void THeightMapEditorForm::DragFromShell1ShellDragDrop(const std::string& fileName) {
  if (HasExtension(fileName, ".kpj")) {
    if (QuerySaveChanges() != saCancel) LoadProject(fileName);
  } else if (HasExtension(fileName, ".kof")) {
    LoadObjectFile(fileName);
  }
}

void THeightMapEditorForm::SaveTextureActionExecute() {
  // Before a texture is made the project holds only a white stand-in, which is no texture to write.
  StoreLayerTexture();
  if (!TextureExistsOrSay(FRecord->TextureExists(FProjectTexture.get()))) return;
  TFileRequest request;
  request.Caption = "Export texture";
  request.DefaultExtension = ".bmp";
  request.Filter = "Bitmap files( *.bmp)|*.bmp|All Files( *.* )|*.*";
  // A 24-bit BMP only: another name is refused, and a failed write is said, as every picture save
  // says it, with the dialog back to choose another.
  SaveAskingAgain("picture", ".bmp", request,
                  [this](const std::string& file) { return FProjectTexture->SaveBMP(file); });
}

void THeightMapEditorForm::RebuildMRUMenus() {
  auto rebuild = [this](QMenu* menu, const TMRUList& list, std::vector<QAction*>& items, QAction* before,
                        auto click) {
    if (!menu) return;
    for (QAction* a : items) {
      menu->removeAction(a);
      a->deleteLater();
    }
    items.clear();
    // At a menu's end the recent files stand apart from the commands above them; the recent
    // projects already sit between two separators of their own.
    if (!before && list.Count() > 0) {
      auto* separator = new QAction(menu);
      separator->setSeparator(true);
      menu->addAction(separator);
      items.push_back(separator);
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
      std::string path = list.GetItem(i);
      QString caption = QString("&%1) %2").arg(i + 1).arg(fontMetrics().elidedText(QString::fromStdString(path), Qt::ElideLeft, 250));
      auto* item = new QAction(caption, menu);
      connect(item, &QAction::triggered, this, [this, path, click] { click(path); });
      menu->insertAction(before, item);
      items.push_back(item);
    }
  };
  rebuild(FRecentProjectsMenu, FRecentProjects, FRecentProjectItems, FRecentProjectsEnd, [this](const std::string& path) {
    if (path != FProjectFileName && QuerySaveChanges() != saCancel) LoadProject(path);
  });
  rebuild(FRecentObjectsMenu, FRecentObjects, FRecentObjectItems, nullptr,
          [this](const std::string& path) { LoadObjectFile(path); });
}


void THeightMapEditorForm::ReplaceSelectionMask(std::unique_ptr<TSelectionMask> mask) {
  FSelection = std::move(mask);
  if (FHeightMapView) FHeightMapView->SetSelection(FSelection.get());
  UpdateSelection3d();
}

void THeightMapEditorForm::UpdateAllObjects() {
  if (!FTerrain) return;
  // The inserts stand on the main layer's ground whichever layer is edited and whatever window of
  // it: while the drawn map is another layer, or a window of the main one, the terrain measures them
  // against a copy of the whole main map, taken afresh here so that it is the main layer as it
  // stands now (a switch, a window moved, a load, an import, the main map replaced). A window of
  // the main layer is read for the points it covers: its strokes reach the layer only later.
  const THeightMapLayer* main = GetMainHeightMapLayer();
  const bool mainDrawn = FEditedLayerIndex == 0;
  if ((mainDrawn && !WindowInForce()) || !main || !main->HasMaskCells()) {
    FTerrain->SetInsertGround(nullptr);
    if (mainDrawn) UpdateObjectsInRegion(TCellRect(0, FHeightMap->GetHeight(), FHeightMap->GetWidth(), 0));
    return;
  }
  auto ground = std::make_unique<TTerrainHeightMap>();
  ground->TTileHeightMap::Assign(*main->Mask);
  // The main layer being edited takes its scales from the project; another keeps them in the layer.
  const float tile = mainDrawn ? FRecord->TileSize : main->TileSize;
  ground->SetExtents(tile, tile, mainDrawn ? FRecord->HeightScale : main->HeightScale);
  FTerrain->SetInsertGround(std::move(ground), mainDrawn);
  FTerrain->FixInsertsToInsertGround();
}

void THeightMapEditorForm::NewProject(bool showDialog) {
  // A running recording ends first, as Stop would end it (its name is asked), so that it belongs
  // to the project the save question is about: the new project starts without point groups.
  StopRecordingPoints();
  if (QuerySaveChanges() == saCancel) return;
  TFileNewSettings settings;
  settings.LoadFromProject(*FRecord);
  settings.Width = FHeightMap->GetWidth();
  settings.Height = FHeightMap->GetHeight();
  if (showDialog) {
    TFileNewForm dialog(this, settings);
    if (ExecModal(dialog) != TModalResult::OK) return;
  } else {
    settings.AutoGeneration = 2;
    settings.ClearObjects = true;
  }

  // The new map is made before anything changes: a size the memory cannot hold is refused with
  // the open document left as it was.
  if (settings.Width > kMaxMapSide || settings.Height > kMaxMapSide) {
    MessageDlg("The largest terrain is " + std::to_string(kMaxMapSide) + " x " + std::to_string(kMaxMapSide) + ".",
               TMsgDlgType::Error, mbOK);
    return;
  }
  const std::string noMemory = "The terrain could not be created: not enough memory for " +
                               std::to_string(settings.Width) + " x " + std::to_string(settings.Height) + " cells";
  // The system overcommits, so a map too large for the memory would be made and the machine
  // would start swapping or the program be killed during the first strokes: the memory a map
  // takes while it is edited is asked for up front.
  const int64_t available = AvailableMemoryBytes();
  const int64_t needed = int64_t(settings.Width) * settings.Height * kEditedBytesPerCell;
  const int64_t held = int64_t(FHeightMap->GetWidth()) * FHeightMap->GetHeight() * kEditedBytesPerCell;
  if (available >= 0 && needed > available + held) {
    MessageDlg(noMemory, TMsgDlgType::Error, mbOK);
    return;
  }
  // On a large map the new cells' memory, the layer's copy, the picture and the shadow copy take
  // seconds: one progress window stands over all of them and the views' first frame.
  std::optional<TLongCommand> command;
  const int64_t cells = int64_t(settings.Width) * settings.Height;
  if (std::max(cells, int64_t(FHeightMap->GetWidth()) * FHeightMap->GetHeight()) > kLongWorkCells)
    command.emplace(*this, false);
  TProgressPart work = command ? command->Rest() : TProgressPart(nullptr, 0, 1);
  TProgressPart memory(&work, 0.0, 0.2), layerCopy(&work, 0.2, 0.35), picture(&work, 0.35, 0.8), shadow(&work, 0.8, 1.0);
  auto fresh = std::make_unique<TTerrainHeightMap>();
  try {
    fresh->SetSize(settings.Width, settings.Height, &memory);
  } catch (const std::bad_alloc&) {
    command.reset();
    MessageDlg(noMemory, TMsgDlgType::Error, mbOK);
    return;
  }
  FHeightMap = std::move(fresh);
  if (FTerrain) FTerrain->SetHeightMap(FHeightMap.get(), FWorkingTexture.get());

  FRecord->ResetViewports();
  UpdateViewActions();
  // The record takes the chosen scales first, so the new main layer is made with them (not with
  // the previous project's).
  settings.StoreInProject(*FRecord);
  DetachPaintLayerTextures();
  FRecord->Layers.Clear();
  auto* layer = new THeightMapLayer();
  layer->Name = TSimpleString("Main Heightmap");
  layer->SetTileSize(FRecord->TileSize);
  layer->SetHeightScale(FRecord->HeightScale);
  layer->SetWaterHeight(FRecord->WaterHeight);
  layer->SetMask(*FHeightMap, &layerCopy);
  GiveFirstTexturePreset(*layer);
  FRecord->Layers.Add(layer);
  FEditedLayerIndex = 0;

  if (settings.ClearObjects) {
    FWorld->DeleteAllObjects();
    FObjectFileName.clear();
  }
  FHeightMap->SetExtents(FRecord->TileSize, FRecord->TileSize, FRecord->HeightScale);
  if (FTerrain) FTerrain->SetWaterHeight(FRecord->WaterHeight);
  RedrawHeightMapBitmap(&picture);

  const int32_t n = GetTextureSize(settings.TextureSizeIndex);
  FWorkingTexture = std::make_unique<TBitmap32>(true);
  FProjectTexture = std::make_unique<TBitmap32>(true);
  FRecord->TextureMade = false;
  TakePaintGround(std::make_unique<TPaintGround>());
  for (TBitmap32* t : {FWorkingTexture.get(), FDisplayedTexture.get(), FProjectTexture.get(), FPaintDisplay.get()}) {
    t->SetSize(n, n);
    t->Fill(0xFFFFFFFFu);
  }
  if (FTerrain) {
    FTerrain->SetHeightMap(FHeightMap.get(), FWorkingTexture.get());
    FTerrain->SetSize(FRecord->TileSize);
  }
  PlaceMainLight();
  UpdateAllObjects();
  Repaint3DView();
  // The project tree shows the new document.
  RebuildProjectTree();
  RebuildMarkerTreeNodes();
  RebuildInsertTreeNodes();

  FUndoList->Clear();
  UpdateUndoActions();
  ReplaceSelectionMask(nullptr);
  FShadowHeightMap->Assign(*FHeightMap, &shadow);
  FProjectFileName.clear();
  UpdateTitle();
  FWindowed = false;
  FEditWindowRect = TAreaRect();
  LeaveWindowDisplay();
  if (FOverview) FOverview->SetViewRect(FEditWindowRect);
  // The camera looks at the new map as after a load: the old one's place can lie far off it.
  if (TCamera* camera = FWorld->GetCamera()) camera->SetFarPlane(2 * FRecord->TileSize);
  AimCameraAtMap();
  Repaint3DView();
  FTerrainSaved = true;
  // Objects cleared with the old project leave nothing unsaved; objects kept keep their mark.
  if (settings.ClearObjects) FObjectsSaved = true;
  RefreshStatusBar();
  FSavedPoints->CancelRecording();
  FSavedPoints->DeleteAll();
  ShowRecordingStopped();
  FillPointGroupList(-1);
  SetBrushWidth(FBrushWidth);
  if (FTool) FTool->DocumentChanged();
  UpdateSizeStatus();
  if (FHeightMapView) FHeightMapView->ZoomToFit();
  command.reset();
  // The generation the dialog asked for: automatic terrain (an undo step of its own), or a preset
  // texture chosen without building it.
  if (settings.AutoGeneration == 0) {
    if (QAction* autoTerrain = Action("AutoTerrainAction"); autoTerrain && autoTerrain->isEnabled())
      autoTerrain->trigger();
  } else if (settings.AutoGeneration == 1) {
    ChoosePresetTexture(true, false);
  }
}
