// The plug-in host inside the main window: the modules are loaded once at set-up, their entries go
// into File > Import, File > Export and Plugins, and each run of an entry becomes one undo step. The
// host table's services check what a module hands them against the document, so a faulty module
// cannot reach outside it: writes outside the map are ignored and reads there give 0.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "components/XPMainMenu.h"
#include "engine/HeightMapSubMesh.h"
#include "engine/KorTerrain.h"
#include "engine/Quaternion.h"
#include "foundation/Paths.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMesh.h"
#include "objects/KorvalenWorld.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/Product.h"
#include "shell/editor/LongCommand.h"
#include "shell/editor/PluginRunProgress.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/plugins/HostTable.h"
#include "shell/plugins/PluginList.h"
#include "shell/plugins/PluginsForm.h"
#include "project/HeightMapEditorSettings.h"
#include "foundation/geometry/PointGroup.h"
#include "tools/TerrainTool.h"
#include "tools/undo/HeightMapUndo.h"
#include "tools/undo/PluginUndo.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "tools/undo/SelectionUndo.h"
#include "tools/undo/WindowUndo.h"

namespace {

std::string& PluginFolderSetting() {
  static std::string folder;
  return folder;
}

// The default extension a filter offers: up to three characters after its first "*.", unless the
// filter begins with it; nothing when it has none.
std::optional<std::string> DefaultExtensionOf(const std::string& filter) {
  const size_t star = filter.find("*.");
  if (star == std::string::npos || star == 0) return std::nullopt;
  std::string ext = filter.substr(star + 2, 3);
  const size_t stop = ext.find_first_of("|;)* ");
  return stop == std::string::npos ? ext : ext.substr(0, stop);
}

}  // namespace

// Everything the host keeps for the window: the table, the modules and their entries, the menu
// items, and the state of the run under way.
class THeightMapEditorForm::TPluginHostState : public TPluginHostServices {
public:
  explicit TPluginHostState(THeightMapEditorForm* window) : W(*window), Progress(window) {}
  ~TPluginHostState() override {
    ReleaseHostServices(this);
    // The modules go before their entries.
    Modules.Clear();
    Plugins.Clear();
  }

  THeightMapEditorForm& W;
  TPluginHostTable Table{};
  TPluginList Plugins;
  TPluginDLLList Modules;
  std::vector<QAction*> Items;  // the plug-in menu items, owned by their menus
  // How far the run under way is, from the samples the module reads and writes.
  TPluginRunProgress Progress;

  // The run under way.
  bool Running = false;
  bool HeightsChanged = false;
  int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  bool SelectionChanged = false;
  // The texture is set outside the run's step (it has no undo): a change all the same.
  bool TextureChanged = false;
  // The modules that were not loaded are named once, after the window first shows.
  bool RefusalsReported = false;
  // What the file dialogs offered last, offered again.
  std::string LastOpenName, LastSaveName, OpenExtension, SaveExtension;

  bool Inside(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < W.FHeightMap->GetWidth() && y < W.FHeightMap->GetHeight();
  }

  // Records the heights changed so far as one operation of the open composite: the rectangle
  // widened by one cell on every side, from the shadow copy (before) to the live map (after).
  void FlushHeights() {
    if (!HeightsChanged) return;
    HeightsChanged = false;
    // The bounds widened by one as floats and rounded by truncating v + 0.5 toward zero, so a
    // bound of -1 becomes 0 (as int32_t(-0.5f)).
    auto round = [](int32_t v) { return int32_t(float(v) + 0.5f); };
    const TCellRect rect(round(MinX - 1), round(MaxY + 1), round(MaxX + 1), round(MinY - 1));
    W.AddToCompositeUndo(new THeightMapUndo(&W, rect, nullptr, true));
    W.UpdateObjectsInRegion(rect);
  }

  void ChangeScales(float tileSize, float heightScale) {
    auto* op = new TChangeTerrainScalesUndo(&W, tileSize, heightScale);
    op->Redo();
    W.AddToCompositeUndo(op);
  }

  // --- TPluginHostServices ---
  int32_t MapWidth() override { return W.FHeightMap->GetWidth(); }
  int32_t MapHeight() override { return W.FHeightMap->GetHeight(); }
  float TerrainWidth() override { return W.FHeightMap->DrawnWidth(); }
  float TerrainDepth() override { return W.FHeightMap->DrawnDepth(); }
  float HeightScale() override { return W.FHeightMap->HeightScale; }
  void SetTileSize(float size) override { ChangeScales(size, W.FRecord->HeightScale); }
  void SetTileSizeFromSpacing(float spacing) override {
    if (!(spacing > 0.00001f)) return;
    // The exact proportion: a whole-number quotient would make the tile size of every map taller
    // than wide 0.
    const int32_t h = std::max(1, MapHeight());
    ChangeScales(spacing * (float(MapWidth()) / float(h)), W.FRecord->HeightScale);
  }
  void SetHeightScale(float scale) override { ChangeScales(W.FRecord->TileSize, scale); }
  int32_t XSampleStep() override { return SampleStepOfCode(W.FRecord->XSampleStep); }
  int32_t YSampleStep() override { return SampleStepOfCode(W.FRecord->YSampleStep); }
  void MinMaxHeight(int32_t& min, int32_t& max) override {
    W.FHeightMap->RecalcMinMax();
    min = W.FHeightMap->Minimum;
    max = W.FHeightMap->Maximum;
  }
  bool ResizeHeightMap(int32_t width, int32_t height, int32_t method) override {
    if (W.FWindowed) return false;
    // Heights changed before the resize are recorded against the map they were made on.
    FlushHeights();
    // One progress window, without Abort (the module waits for the answer), over the resample, a
    // row a step, and the new map's install; it is closed before the answer.
    TLongCommand command(W, false);
    auto copy = std::make_unique<TTerrainHeightMap>();
    TProgressPart resample = command.Part(0, TLongCommand::kResampleShare);
    TRowSteps rows{&resample, height};
    copy->ResizeFrom(*W.FHeightMap, width, height, TResampleMethod(method), &TRowSteps::Step, &rows);
    auto* op = new TReplaceHeightMapUndo(&W, std::move(copy));
    op->Redo();
    W.AddToCompositeUndo(op);
    Progress.MapResized(int64_t(W.FHeightMap->GetWidth()) * W.FHeightMap->GetHeight());
    return true;
  }
  // The per-sample slots are a module's hot path: a bounds check and the row access, nothing else.
  void SetHeight(int32_t x, int32_t y, int32_t h) override {
    Progress.Sample(TPluginRunProgress::kHeightWrites);
    if (!Inside(x, y)) return;
    if (!HeightsChanged) {
      MinX = MaxX = x;
      MinY = MaxY = y;
      HeightsChanged = true;
    } else {
      MinX = std::min(MinX, x);
      MaxX = std::max(MaxX, x);
      MinY = std::min(MinY, y);
      MaxY = std::max(MaxY, y);
    }
    TTerrainHeightMap& map = *W.FHeightMap;
    if (map.ElementType() != etInt16) return map.SetInt16Value(x, y, h);
    const int16_t v = int16_t(h);
    map.Int16Row(y)[x] = v;
    // The map's range widens as SetInt16Value widens it, so views drawn during the run shade right.
    if (v < map.Minimum) map.Minimum = v;
    if (v > map.Maximum) map.Maximum = v;
  }
  int32_t GetHeight(int32_t x, int32_t y) override {
    Progress.Sample(TPluginRunProgress::kHeightReads);
    if (!Inside(x, y)) return 0;
    const TTerrainHeightMap& map = *W.FHeightMap;
    return map.ElementType() == etInt16 ? map.Int16Row(y)[x] : map.GetValue(x, y);
  }
  void GetNormal(float u, float v, float out[3]) override {
    Progress.Sample(TPluginRunProgress::kNormals);
    if (W.FHeightMap->GetWidth() < 1 || W.FHeightMap->GetHeight() < 1) return;
    const TVector3d n = W.FHeightMap->InterpolateNormal(u, v);
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
  }
  bool IsSelected(int32_t x, int32_t y) override {
    Progress.Sample(TPluginRunProgress::kSelectionReads);
    return !W.FSelection || W.FSelection->IsSelected(x, y);
  }
  void SetSelected(int32_t x, int32_t y, uint8_t value) override {
    Progress.Sample(TPluginRunProgress::kSelectionWrites);
    if (!Inside(x, y)) return;
    // The first change of a run installs a mask of its own (every cell selected when there was
    // none), so the step's undo brings the earlier selection back exactly.
    if (!SelectionChanged || !W.FSelection) {
      const int32_t w = W.FHeightMap->GetWidth(), h = W.FHeightMap->GetHeight();
      std::unique_ptr<TSelectionMask> mask;
      if (W.FSelection && W.FSelection->GetWidth() == w && W.FSelection->GetHeight() == h) {
        mask = std::make_unique<TSelectionMask>(*W.FSelection);
      } else {
        mask = std::make_unique<TSelectionMask>(w, h);
        mask->SelectRect(0, 0, w, h, true);
      }
      auto* op = new TTerrainSelectUndo(&W, std::move(mask));
      op->Redo();
      W.AddToCompositeUndo(op);
    }
    SelectionChanged = true;
    if (W.FSelection) W.FSelection->SetCell(x, y, value);
  }
  std::optional<std::string> AskFile(bool save, const std::string& filter) override {
    std::string& last = save ? LastSaveName : LastOpenName;
    std::string& extension = save ? SaveExtension : OpenExtension;
    if (auto ext = DefaultExtensionOf(filter)) extension = *ext;
    TFileRequest request;
    request.Filter = filter;
    request.FileName = last;
    request.DefaultExtension = extension;
    // Modules ask the open dialog for files they are about to write as well: it takes a new name.
    if (!save) request.MustExist = false;
    auto chosen = save ? Dialogs().AskSaveFile(request) : Dialogs().AskOpenFile(request);
    if (chosen) last = *chosen;
    return chosen;
  }
  std::string RegistryKey() override {
    std::string key = "Software\\Amberlode Works\\";
    key.append(ProductName).append("\\");
    return key;
  }
  void RefreshViews() override {
    W.Repaint3DView();
    W.RedrawHeightMapBitmap();
  }
  void UpdateRegion(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) override {
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, W.FHeightMap->GetWidth() - 1);
    maxY = std::min(maxY, W.FHeightMap->GetHeight() - 1);
    if (minX > maxX || minY > maxY) return;
    W.UpdateTerrainRegion(TCellRect(minX, maxY + 1, maxX + 1, minY));
  }
  bool GetTexture(int32_t& width, int32_t& height, std::vector<uint8_t>& pixels, void*& object) override {
    W.StoreLayerTexture();
    TBitmap32& texture = *W.FProjectTexture;
    if (texture.IsEmpty()) return false;
    width = texture.Width();
    height = texture.Height();
    pixels.resize(size_t(width) * size_t(height) * 4);
    uint8_t* p = pixels.data();
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x, p += 4) {
        const uint32_t word = texture.PixelWord(x, y);  // red in the low byte
        p[0] = uint8_t(word);
        p[1] = uint8_t(word >> 8);
        p[2] = uint8_t(word >> 16);
        p[3] = uint8_t(word >> 24);
      }
    object = &texture;
    return true;
  }
  void SetTexture(int32_t width, int32_t height, const uint8_t* pixels) override {
    // The module's buffer need not be aligned for words.
    std::vector<uint32_t> words(size_t(width) * size_t(height));
    std::memcpy(words.data(), pixels, words.size() * 4);
    TBitmap32& texture = *W.FProjectTexture;
    if (texture.Width() == width && texture.Height() == height) {
      texture.SetPixels(width, height, words.data(), false);
    } else {
      TBitmap32 source;
      source.SetPixels(width, height, words.data(), false);
      source.ResampleTo(texture);
    }
    TextureChanged = true;
    W.FRecord->MarkTextureMade();
    // The plug-in's texture is what lies under the main layer's painting: Clear gives it back.
    W.TakePaintGround(nullptr);
    W.FWorkingTexture->Assign(texture);
    W.FDisplayedTexture->Assign(*W.FWorkingTexture);
    W.RefreshTerrainTexture();
  }

  // The mesh list: the editor's meshes and animated meshes, then its markers.
  TWorldObject* Mesh(int32_t index) const {
    if (!W.FWorld || index < 0) return nullptr;
    const int32_t meshes = W.FWorld->GetEditorMeshCount();
    if (index < meshes) return W.FWorld->GetEditorMesh(index);
    if (index - meshes < W.FWorld->GetMarkerCount()) return W.FWorld->GetMarker(index - meshes);
    return nullptr;
  }
  int32_t MeshCount() override {
    return W.FWorld ? W.FWorld->GetEditorMeshCount() + W.FWorld->GetMarkerCount() : 0;
  }
  std::string MeshFileName(int32_t index) override {
    TWorldObject* object = Mesh(index);
    if (!object) return std::string();
    if (TKorMeshLink* link = GetKorMeshLink(object)) return link->Info.FileName.c_str();
    if (auto* marker = dynamic_cast<TKorMarker*>(object)) return marker->Info.FileName.c_str();
    return std::string();
  }
  TInsert* Insert(int32_t index) const {
    return W.FTerrain && index >= 0 && index < W.FTerrain->GetInsertCount() ? W.FTerrain->GetInsert(index) : nullptr;
  }
  int32_t InsertCount() override { return W.FTerrain ? W.FTerrain->GetInsertCount() : 0; }
  int32_t InsertMeshIndex(int32_t index) override {
    auto* insert = dynamic_cast<TKorMeshInsert*>(Insert(index));
    if (!insert || !insert->GetObject()) return -1;
    for (int32_t i = 0; i < MeshCount(); ++i)
      if (Mesh(i) == insert->GetObject()) return i;
    return -1;
  }
  int32_t ParentIndex(int32_t index) override {
    TInsert* insert = Insert(index);
    return insert && insert->GetParent() ? W.FTerrain->IndexOfInsert(insert->GetParent()) : -1;
  }
  bool InsertPos(int32_t index, float out[3]) override {
    TInsert* insert = Insert(index);
    if (!insert) return false;
    const TVector3d p = insert->GetWorldTransform().GetMatrix().GetTranslation();
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return true;
  }
  bool InsertRot(int32_t index, float out[3]) override {
    TInsert* insert = Insert(index);
    if (!insert) return false;
    TMatrix m = insert->GetLocalTransform().GetMatrix().WithoutTranslation();
    // The rotation alone: each column's scale divided out.
    for (int c = 0; c < 3; ++c) {
      const float length = std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]);
      if (length > 0)
        for (int r = 0; r < 3; ++r) m.m[4 * r + c] /= length;
    }
    TQuaternion q;
    q.SetFromMatrix(m);
    const TVector3d e = q.GetEulerAngles();
    out[0] = e.y;
    out[1] = e.x;
    out[2] = e.z;
    return true;
  }
  bool InsertScale(int32_t index, float& out) override {
    TInsert* insert = Insert(index);
    if (!insert) return false;
    out = insert->GetWorldTransform().GetMatrix().ScaleX();
    return true;
  }
  TUserDataList* UserData(int32_t index) const {
    auto* insert = dynamic_cast<TKorInsert*>(Insert(index));
    return insert ? &insert->UserData : nullptr;
  }
  static std::string Text(const TSimpleString& s) { return std::string(s.c_str(), size_t(std::max(0, s.TextLength()))); }
  int32_t UserDataCount(int32_t index) override {
    TUserDataList* list = UserData(index);
    return list ? list->Count() : 0;
  }
  std::optional<std::string> FindUserData(int32_t index, const std::string& key) override {
    TUserDataList* list = UserData(index);
    for (int32_t i = 0; list && i < list->Count(); ++i)
      if (Text(list->GetItem(i)->Key) == key) return Text(list->GetItem(i)->GetValueText());
    return std::nullopt;
  }
  bool UserKeyValue(int32_t index, int32_t item, std::string& key, std::string& value) override {
    TUserDataList* list = UserData(index);
    if (!list || item < 0 || item >= list->Count()) return false;
    key = Text(list->GetItem(item)->Key);
    value = Text(list->GetItem(item)->GetValueText());
    return true;
  }
};

void THeightMapEditorForm::SetPluginFolder(const std::string& folder) { PluginFolderSetting() = folder; }

void THeightMapEditorForm::LoadPluginModules() {
  if (FPluginHost) return;  // modules are scanned once
  FPluginHost = std::make_shared<TPluginHostState>(this);
  TPluginHostState& host = *FPluginHost;
  FillHostTable(host.Table, &host);
  const std::string folder =
      PluginFolderSetting().empty() ? ProgramFolder() + "/Plugins" : PluginFolderSetting();
  host.Modules.LoadPlugins(folder);
  host.Modules.ListEntries(host.Plugins, &host.Table);
  BuildPluginMenus();
}

void THeightMapEditorForm::ReportRefusedPlugins() {
  // Shown over the active main window, so the message stands in front of it; until the window is
  // active it waits (the window's activation calls again).
  if (!FPluginHost || FPluginHost->RefusalsReported || !isActiveWindow()) return;
  FPluginHost->RefusalsReported = true;
  const std::vector<TRefusedModule>& refused = FPluginHost->Modules.Refused();
  // Also on standard error, for whoever started the program from a terminal or a script.
  for (const TRefusedModule& module : refused)
    std::fprintf(stderr, "landweaver: the plug-in %s was not loaded: %s\n", module.FileName.c_str(),
                 module.Reason.c_str());
  const std::string text = RefusedModulesMessage(refused);
  if (!text.empty()) MessageDlg(text, TMsgDlgType::Warning, mbOK, "Plugins Not Loaded");
}

const TPluginList& THeightMapEditorForm::PluginEntries() const {
  static const TPluginList none;
  return FPluginHost ? FPluginHost->Plugins : none;
}

bool THeightMapEditorForm::PluginRunOpen() const { return FPluginHost && FPluginHost->Running; }

TPluginHostTable* THeightMapEditorForm::PluginHostTable() const { return FPluginHost ? &FPluginHost->Table : nullptr; }

void THeightMapEditorForm::RemovePluginMenuItems() {
  if (!FPluginHost) return;
  for (QAction* item : FPluginHost->Items) delete item;
  FPluginHost->Items.clear();
}

void THeightMapEditorForm::BuildPluginMenus() {
  if (!FPluginHost) return;
  RemovePluginMenuItems();
  QMenu* menus[3] = {Menu("File/Import"), Menu("File/Export"), Menu("Plugins")};
  bool anyTool = false;
  const TPluginList& plugins = FPluginHost->Plugins;
  for (int32_t p = 0; p < plugins.Count(); ++p) {
    const TPlugin& plugin = *plugins.Get(p);
    if (!LwPluginKindIsKnown(plugin.Kind) || !menus[plugin.Kind]) continue;
    anyTool = anyTool || plugin.Kind == pkHeightMapTool;
    QAction* item = menus[plugin.Kind]->addAction(QString::fromStdString(plugin.Name));
    item->setStatusTip(QString::fromStdString(plugin.Hint()));
    item->setData(p);
    connect(item, &QAction::triggered, this, [this, p] {
      if (const TPlugin* chosen = PluginEntries().Get(p)) RunPluginEntry(*chosen);
    });
    connect(item, &QAction::hovered, this, [this, item] { StatusPanels[3]->setText(item->statusTip()); });
    FPluginHost->Items.push_back(item);
  }
  if (!anyTool && menus[2]) menus[2]->menuAction()->setEnabled(false);
  // The flat drawing takes the new items.
  MainMenu1->SetActive(false);
  MainMenu1->SetActive(true);
}

void THeightMapEditorForm::RunPluginEntry(const TPlugin& plugin) {
  if (!FPluginHost || FPluginHost->Running) return;  // a run started inside a run is not provided for
  TPluginHostState& host = *FPluginHost;
  if (FTool) FTool->EndStroke();
  FOpenComposite = std::make_unique<TPluginCompUndo>(this);
  host.Running = true;
  host.HeightsChanged = false;
  host.SelectionChanged = false;
  host.TextureChanged = false;
  std::string error;
  bool failed = false;
  // The module's sample work shows its progress once it lasts; the window goes with the run.
  host.Progress.Begin(int64_t(FHeightMap->GetWidth()) * FHeightMap->GetHeight());
  try {
    plugin.Run(&host.Table);
  } catch (const std::exception& e) {
    failed = true;
    error = e.what();
  } catch (...) {
    failed = true;
    error = "unknown error";
  }
  host.Progress.End();
  // Whatever the module changed before it failed is kept as the run's step.
  host.FlushHeights();
  if (!host.SelectionChanged && FSelection && FSelection->IsEmpty()) {
    // A selection of no cells is not kept past a run that left it alone.
    auto* op = new TTerrainSelectUndo(this, nullptr);
    op->Redo();
    AddToCompositeUndo(op);
  }
  host.Running = false;
  // The run is one step, even an empty one. A run that changed nothing of the document (an export,
  // an import the module refused) leaves the views as they are (rebuilding them would show the same
  // map, after a wait as long as the export's on a large map) and gives nothing to save: a document
  // saved before it stays saved, the save point moved past its empty step, so closing asks nothing.
  const bool changed = FOpenComposite->Count() > 0;
  const bool wasSaved = FTerrainSaved && FObjectsSaved;
  PushUndo(FOpenComposite.release());
  if (changed) RefreshAfterHeightMapChange();
  if (changed || host.TextureChanged) {
    SetModifiedPastItsStep();
  } else if (wasSaved) {
    FTerrainSaved = true;
    FUndoList->MarkSavePoint();
    RefreshStatusBar();
  }
  if (failed)
    MessageDlg("The plug-in \"" + plugin.Name + "\" stopped with an error: " + error, TMsgDlgType::Error, mbOK);
}

void THeightMapEditorForm::PluginsActionExecute() {
  // The window only chooses an entry to run, and no run starts while one is open.
  if (!FPluginHost || FPluginHost->Running) return;
  TPluginsForm form(this, FPluginHost->Plugins, FPluginHost->Modules.Refused());
  const TModalResult result = ExecModal(form);
  if (result == TModalResult::OK && form.ChosenPlugin()) RunPluginEntry(*form.ChosenPlugin());
}
