#pragma once
// A stand-in for the main window as tools, undo operations and dialogs see it: a small document
// (live heightmap, shadow copy, selection, layers, textures, undo history, point groups) and a log
// of every service called, so that a test can check what a client asked for and in which order.
// Tests that use it link what the document needs (lw_project for the record).
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UndoList.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "project/HeightMapEditorSettings.h"
#include "services/EditorServices.h"
#include "texture/HeightMapLayer.h"

class TFakeEditorServices : public TEditorServices {
public:
  explicit TFakeEditorServices(int32_t width = 16, int32_t height = 16) {
    Live = std::make_unique<TTerrainHeightMap>(width, height);
    Live->SetExtents(float(width), float(height), 1.0f);
    Shadow = std::make_unique<TTerrainHeightMap>();
    Shadow->Assign(*Live);
    Working.SetSize(16, 16);
    Working.Fill(0xFFFFFFFFu);
    auto* main = new THeightMapLayer();
    main->Name = TSimpleString("Main Heightmap");
    main->SetMask(*Live);
    Record.Layers.Add(main);
  }

  // The calls made, by name, in order.
  std::vector<std::string> Calls;

  // The custom brush dialog's stand-in: none leaves the tool as it was.
  std::function<void(TTerrainBuildTool&)> CustomBrushChooser;
  void ChooseCustomBrush(TTerrainBuildTool& tool) override {
    if (CustomBrushChooser) CustomBrushChooser(tool);
  }
  bool Called(const std::string& name) const { return std::find(Calls.begin(), Calls.end(), name) != Calls.end(); }
  int Count(const std::string& name) const { return int(std::count(Calls.begin(), Calls.end(), name)); }

  std::unique_ptr<TTerrainHeightMap> Live, Shadow;
  std::unique_ptr<TSelectionMask> Selection;
  THeightMapEditorSettings Record;
  TBitmap32 Working{true};
  TBitmap32 Displayed{true};
  TBitmap32 PaintView{true};
  uint64_t Serial = 0;
  TNamedSavedPoints Points;
  TUndoList Undo{50};
  std::unique_ptr<TCompUndoOp> Composite;
  int32_t LayerIndex = 0;
  bool Windowed = false;
  TAreaRect WindowRect;
  bool Recording = false;
  THMPointGroupList RecordingList;
  float BrushWidth = 0;
  int32_t ToolId = 0;
  std::vector<TCellRect> TerrainRegions, ObjectRegions;
  THeightMapViewer* Viewer = nullptr;
  THeightMapOverview* OverviewView = nullptr;
  // The unit edits registered and not yet unregistered, in the order of registration.
  std::vector<TConvertEdit*> ConvertEdits;
  // The panel last handed to ShowToolOptionBar, while it exists.
  QPointer<QWidget> DockedPanel;

  TTerrainHeightMap* GetHeightMap() override { return Live.get(); }
  TTerrainHeightMap* GetShadowHeightMap() override { return Shadow.get(); }
  TSelectionMask* GetSelectionMask() override { return Selection.get(); }
  TKorvalenWorld* GetWorld() override { return nullptr; }
  TKorTerrain* GetTerrain() override { return nullptr; }
  THeightMapEditorSettings& GetProjectSettings() override { return Record; }
  TBitmap32* GetWorkingTexture() override { return &Working; }
  TBitmap32* GetDisplayedTexture() override { return &Displayed; }
  TBitmap32* GetPaintDisplay() override {
    THeightMapLayer* layer = GetCurrentHeightMapLayer();
    return layer && layer->GetPaintBitmap() ? &PaintView : nullptr;
  }
  TNamedSavedPoints* GetSavedPoints() override { return &Points; }
  TUndoList& GetUndoList() override { return Undo; }
  int32_t GetEditedLayerIndex() const override { return LayerIndex; }

  void PushUndo(TUndoOp* op) override {
    Calls.push_back("PushUndo");
    Undo.Add(op);
  }
  void AddToCompositeUndo(TUndoOp* op) override {
    Calls.push_back("AddToCompositeUndo");
    if (Composite)
      Composite->Add(op);
    else
      delete op;
  }
  void CommitHeightMap() override {
    Calls.push_back("CommitHeightMap");
    Shadow->Assign(*Live);
  }
  void RefreshStatusBar() override { Calls.push_back("RefreshStatusBar"); }
  void SetModified() override { Calls.push_back("SetModified"); }
  void UpdateTitle() override { Calls.push_back("UpdateTitle"); }
  void UpdateTerrainRegion(const TCellRect& r) override {
    Calls.push_back("UpdateTerrainRegion");
    TerrainRegions.push_back(r);
  }
  void UpdateTextureRegion(const TAreaRect&) override { Calls.push_back("UpdateTextureRegion"); }
  void RefreshTextureRect(const TAreaRect&) override { Calls.push_back("RefreshTextureRect"); }
  void UpdateObjectsInRegion(const TCellRect& r) override {
    Calls.push_back("UpdateObjectsInRegion");
    ObjectRegions.push_back(r);
  }
  void UpdateSampleSteps() override { Calls.push_back("UpdateSampleSteps"); }
  void RegisterConvertEdit(TConvertEdit* e) override {
    Calls.push_back("RegisterConvertEdit");
    ConvertEdits.push_back(e);
  }
  void UnregisterConvertEdit(TConvertEdit* e) override {
    Calls.push_back("UnregisterConvertEdit");
    auto found = std::find(ConvertEdits.begin(), ConvertEdits.end(), e);
    if (found != ConvertEdits.end()) ConvertEdits.erase(found);
  }
  void RefreshConvertEdits() override { Calls.push_back("RefreshConvertEdits"); }
  double GetCellSizeFactor() const override { return Record.GridSize ? double(Record.TileSize) / Record.GridSize : 0; }
  double GetHeightScaleFactor() const override { return Record.HeightScale; }
  void OfferTexturedMode() override { Calls.push_back("OfferTexturedMode"); }

  void SetToolMode(int32_t id) override {
    Calls.push_back("SetToolMode");
    ToolId = id;
  }
  // The fake's view shows the map at one pixel per cell.
  TVector2d ViewToHeightMap(const float p[2]) override {
    TVector2d v(p[0], p[1]);
    return v + GetEditWindowOffset() * -1.0f;
  }
  TVector2d ScreenToHeightMap(int32_t x, int32_t y) override { return TVector2d(float(x), float(y)); }
  TVector3d ScreenToWorld(int32_t x, int32_t y) override { return TVector3d(float(x), 0, float(y)); }

  std::unique_ptr<TTerrainHeightMap> ReplaceHeightMap(std::unique_ptr<TTerrainHeightMap> map,
                                                      std::unique_ptr<TSelectionMask> mask,
                                                      std::unique_ptr<TSelectionMask>& oldMask) override {
    Calls.push_back("ReplaceHeightMap");
    const int32_t w = Live->GetWidth(), h = Live->GetHeight();
    std::swap(map, Live);
    ExchangeSelectionMask(w, h, oldMask, std::move(mask));
    Shadow->Assign(*Live);
    return map;
  }
  void ExchangeSelectionMask(int32_t oldWidth, int32_t oldHeight, std::unique_ptr<TSelectionMask>& oldMask,
                             std::unique_ptr<TSelectionMask> mask) override {
    Calls.push_back("ExchangeSelectionMask");
    if (!mask && Live->GetWidth() == oldWidth && Live->GetHeight() == oldHeight) {
      oldMask.reset();
      return;
    }
    oldMask = std::move(Selection);
    Selection = std::move(mask);
  }
  std::unique_ptr<TSelectionMask> SetSelectionMask(std::unique_ptr<TSelectionMask> mask) override {
    Calls.push_back("SetSelectionMask");
    std::swap(mask, Selection);
    return mask;
  }
  THeightMapLayer* GetCurrentHeightMapLayer() override { return Record.Layers.GetLayer(LayerIndex); }
  void AddHeightMapLayer(THeightMapLayer* layer) override {
    Calls.push_back("AddHeightMapLayer");
    Record.Layers.Add(layer);
  }
  void InsertHeightMapLayer(THeightMapLayer* layer, int32_t index) override {
    Calls.push_back("InsertHeightMapLayer");
    THeightMapLayer* current = GetCurrentHeightMapLayer();
    Record.Layers.Insert(index, layer);
    if (current) LayerIndex = Record.Layers.IndexOf(current);
  }
  void RemoveHeightMapLayer(THeightMapLayer* layer) override {
    Calls.push_back("RemoveHeightMapLayer");
    Record.Layers.Remove(layer, false);
  }
  void SetHeightMapLayerMap(THeightMapLayer* layer, const TTileHeightMap& map) override {
    Calls.push_back("SetHeightMapLayerMap");
    layer->SetMask(map);
    if (layer == GetCurrentHeightMapLayer()) Live->TTileHeightMap::Assign(map);
  }
  void MakeHeightMapLayerCurrent(THeightMapLayer* layer, std::unique_ptr<TSelectionMask> mask,
                                 std::unique_ptr<TSelectionMask>& oldMask) override {
    Calls.push_back("MakeHeightMapLayerCurrent");
    const int32_t index = Record.Layers.IndexOf(layer);
    if (index < 0) return;
    const int32_t w = Live->GetWidth(), h = Live->GetHeight();
    if (THeightMapLayer* old = GetCurrentHeightMapLayer()) old->SetMask(*Live);
    LayerIndex = index;
    if (layer->Mask) Live->TTileHeightMap::Assign(*layer->Mask);
    ExchangeSelectionMask(w, h, oldMask, std::move(mask));
    Shadow->Assign(*Live);
  }
  void SetEditWindow(const TAreaRect& rect, bool windowed, std::unique_ptr<TSelectionMask>& oldMask,
                     std::unique_ptr<TSelectionMask> mask) override {
    Calls.push_back("SetEditWindow");
    const int32_t w = Live->GetWidth(), h = Live->GetHeight();
    WindowRect = rect;
    Windowed = windowed;
    ExchangeSelectionMask(w, h, oldMask, std::move(mask));
  }
  bool IsWindowed() const override { return Windowed; }
  TAreaRect GetEditWindowRect() const override { return WindowRect; }
  TVector2d GetEditWindowOffset() const override {
    return Windowed ? TVector2d(-float(WindowRect.Left), -float(WindowRect.Top)) : TVector2d(0, 0);
  }
  void ShowWindowRectInOverview(const TAreaRect&) override { Calls.push_back("ShowWindowRectInOverview"); }
  void ApplyTerrainScales() override { Calls.push_back("ApplyTerrainScales"); }
  void RefreshAfterHeightMapChange() override {
    Calls.push_back("RefreshAfterHeightMapChange");
    Shadow->Assign(*Live);
  }
  bool IsRecordingPoints() const override { return Recording; }
  THMPointGroupList* GetRecordingPoints() override { return Recording ? &RecordingList : nullptr; }
  uint64_t GetRecordingSerial() const override { return Recording ? Serial : 0; }

  THeightMapViewer* GetHeightMapViewer() override { return Viewer; }
  THeightMapOverview* GetOverview() override { return OverviewView; }
  void RedrawHeightMapBitmap() override { Calls.push_back("RedrawHeightMapBitmap"); }
  void RedrawHeightMapRect(const TCellRect&) override { Calls.push_back("RedrawHeightMapRect"); }
  void RedrawOverview() override { Calls.push_back("RedrawOverview"); }
  void RefreshTerrainTexture() override { Calls.push_back("RefreshTerrainTexture"); }
  void Repaint3DView() override { Calls.push_back("Repaint3DView"); }
  void SetBrushWidth(float width) override {
    Calls.push_back("SetBrushWidth");
    BrushWidth = width;
  }
  float GetBrushWidth() const override { return BrushWidth; }
  void UpdateCursorPosition(const TVector2d&, bool) override { Calls.push_back("UpdateCursorPosition"); }
  void MoveViewCursor(int32_t, int32_t) override { Calls.push_back("MoveViewCursor"); }
  TVector3d SceneToTerrainCoords(const TVector3d& p) const override { return p; }
  TVector3d TerrainToSceneCoords(const TVector3d& p) const override { return p; }
  TVector3d RemoveSceneOffset(const TVector3d& p) const override { return p; }
  float SceneToTerrainScale(float v) const override { return v; }
  float TerrainToSceneScale(float v) const override { return v; }
  void UpdateSelection3d() override { Calls.push_back("UpdateSelection3d"); }
  void UpdateSizeStatus() override { Calls.push_back("UpdateSizeStatus"); }
  void ShowToolOptionBar(QWidget* panel) override {
    Calls.push_back("ShowToolOptionBar");
    DockedPanel = panel;
  }
  void UpdateViewActions() override { Calls.push_back("UpdateViewActions"); }
  void EnableCommands() override { Calls.push_back("EnableCommands"); }

  // Objects.
  bool ObjectsSaved = true;
  std::vector<const TInsert*> TreeNodesUpdated;
  std::vector<const TKorMarker*> MarkersChanged;
  void SetObjectsSaved(bool saved) override {
    Calls.push_back("SetObjectsSaved");
    ObjectsSaved = saved;
  }
  bool GetObjectsSaved() const override { return ObjectsSaved; }
  void RebuildMeshTreeNodes() override { Calls.push_back("RebuildMeshTreeNodes"); }
  void RebuildMarkerTreeNodes() override { Calls.push_back("RebuildMarkerTreeNodes"); }
  void RebuildInsertTreeNodes() override { Calls.push_back("RebuildInsertTreeNodes"); }
  void UpdateInsertTreeNode(TInsert* insert) override {
    Calls.push_back("UpdateInsertTreeNode");
    TreeNodesUpdated.push_back(insert);
  }
  void ApplyMarkerChange(TKorMarker* marker) override {
    Calls.push_back("ApplyMarkerChange");
    MarkersChanged.push_back(marker);
  }

  // The keyboard modifiers (Qt::KeyboardModifiers bits) of the mouse event being routed.
  uint32_t RoutedModifiers = 0;
  uint32_t GetRoutedModifiers() const override { return RoutedModifiers; }
};
