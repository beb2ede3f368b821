#pragma once
// What tools, undo operations, dialogs and the plug-in host may ask of the main window: the open
// document and the operations that change it and keep the views in step. The main window
// implements it; tests fake it. Nothing here includes a window header, so the tools and models
// below the main window can use it without linking upward.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "foundation/AreaRect.h"
#include "foundation/geometry/Vector.h"
#include "foundation/heightmap/CellRect.h"
#include "foundation/UniqueNames.h"

class QWidget;
class TBitmap32;
class THeightMapLayer;
class THeightMapOverview;
class THeightMapViewer;
class THMPointGroupList;
class TTileHeightMap;
class TConvertEdit;
class THeightMapEditorSettings;
class TInsert;
class TKorMarker;
class TKorTerrain;
class TKorvalenWorld;
class TNamedSavedPoints;
class TSelectionMask;
class TTerrainHeightMap;
class TUndoList;
class TUndoOp;
class TWorldRenderer;
class TSelectedInsertsProperties;
struct TTerrainArea;

// Why Level Under left an insert's ground as it was (Levelled: it did what it could).
enum class TLevelUnderResult { Levelled, MaskCurrent, NoGround, OutsideWindow };

class TEditorServices {
public:
  virtual ~TEditorServices() = default;

  // The document.
  virtual TTerrainHeightMap* GetHeightMap() = 0;        // the live heightmap
  virtual TTerrainHeightMap* GetShadowHeightMap() = 0;  // the live heightmap as of the last commit
  virtual TSelectionMask* GetSelectionMask() = 0;       // none: every cell is selected
  virtual TKorvalenWorld* GetWorld() = 0;
  virtual TKorTerrain* GetTerrain() = 0;
  virtual THeightMapEditorSettings& GetProjectSettings() = 0;
  virtual TBitmap32* GetWorkingTexture() = 0;
  // The copy of the working texture the views show, and the shown copy of the current layer's
  // hand-paint bitmap (none when that layer has none); both refreshed after each paint stroke.
  virtual TBitmap32* GetDisplayedTexture() = 0;
  virtual TBitmap32* GetPaintDisplay() = 0;
  // The project's texture as kept while another layer than the main one is current (the working
  // texture is then that layer's); none where the document keeps no such copy.
  virtual TBitmap32* GetProjectTexture() { return nullptr; }
  virtual TNamedSavedPoints* GetSavedPoints() = 0;
  virtual TUndoList& GetUndoList() = 0;
  virtual int32_t GetEditedLayerIndex() const = 0;

  // Undo. An operation is pushed after it has been applied; ownership passes to the history (or to
  // the open composite of a plug-in run).
  virtual void PushUndo(TUndoOp* op) = 0;
  virtual void AddToCompositeUndo(TUndoOp* op) = 0;

  // Heightmap state and save state.
  virtual void CommitHeightMap() = 0;
  // The same for the cells of one rectangle, when only they changed since the last commit.
  virtual void CommitHeightMapRect(const TCellRect&) { CommitHeightMap(); }
  virtual void RefreshStatusBar() = 0;
  // A line for the person in the status bar's hint panel (what to do next); empty clears it.
  virtual void ShowStatusHint(const std::string& text) { (void)text; }
  virtual void SetModified() = 0;
  virtual void UpdateTitle() = 0;

  // Region updates: the views never redraw on their own.
  virtual void UpdateTerrainRegion(const TCellRect& r) = 0;
  virtual void UpdateTextureRegion(const TAreaRect& r) = 0;
  virtual void RefreshTextureRect(const TAreaRect& r) = 0;
  virtual void UpdateObjectsInRegion(const TCellRect& r) = 0;
  virtual void UpdateSampleSteps() = 0;

  // Unit-converting edits of the option bars, redisplayed when the scales change.
  virtual void RegisterConvertEdit(TConvertEdit* e) = 0;
  virtual void UnregisterConvertEdit(TConvertEdit* e) = 0;
  virtual void RefreshConvertEdits() = 0;
  // Metres per heightmap cell (the live map's world width / its width in cells) and metres per
  // height unit.
  virtual double GetCellSizeFactor() const = 0;
  virtual double GetHeightScaleFactor() const = 0;
  virtual void OfferTexturedMode() = 0;

  // Tools and coordinates.
  virtual void SetToolMode(int32_t id) = 0;
  virtual TVector2d ViewToHeightMap(const float p[2]) = 0;
  virtual TVector2d ScreenToHeightMap(int32_t x, int32_t y) = 0;
  virtual TVector3d ScreenToWorld(int32_t x, int32_t y) = 0;

  // Whole-map, selection, layer and window changes: the undo operations exchange whole states
  // through these. A mask handed over belongs to the window; the previous one comes back.
  virtual std::unique_ptr<TTerrainHeightMap> ReplaceHeightMap(std::unique_ptr<TTerrainHeightMap> map,
                                                              std::unique_ptr<TSelectionMask> mask,
                                                              std::unique_ptr<TSelectionMask>& oldMask) = 0;
  virtual void ExchangeSelectionMask(int32_t oldWidth, int32_t oldHeight, std::unique_ptr<TSelectionMask>& oldMask,
                                     std::unique_ptr<TSelectionMask> mask) = 0;
  virtual std::unique_ptr<TSelectionMask> SetSelectionMask(std::unique_ptr<TSelectionMask> mask) = 0;
  virtual THeightMapLayer* GetCurrentHeightMapLayer() = 0;
  virtual void AddHeightMapLayer(THeightMapLayer* layer) = 0;     // the list takes it
  virtual void RemoveHeightMapLayer(THeightMapLayer* layer) = 0;  // the caller takes it back
  // A layer put back at its old place in the list (the list takes it), the current layer kept.
  virtual void InsertHeightMapLayer(THeightMapLayer* layer, int32_t index) = 0;
  virtual void SetHeightMapLayerMap(THeightMapLayer* layer, const TTileHeightMap& map) = 0;
  // A layer's name was changed (by an undo step): the views that list layers show it anew.
  virtual void HeightMapLayerRenamed() {}
  // Layers' names changed (a rename, its undo or redo), From each old name To its new one, all at
  // once: what remembers a layer by name follows it.
  virtual void HeightMapLayerNamesChanged(const std::vector<TNameChange>& changes) { (void)changes; }
  virtual void MakeHeightMapLayerCurrent(THeightMapLayer* layer, std::unique_ptr<TSelectionMask> mask,
                                         std::unique_ptr<TSelectionMask>& oldMask) = 0;
  virtual void SetEditWindow(const TAreaRect& rect, bool windowed, std::unique_ptr<TSelectionMask>& oldMask,
                             std::unique_ptr<TSelectionMask> mask) = 0;
  virtual bool IsWindowed() const = 0;
  virtual TAreaRect GetEditWindowRect() const = 0;
  // (-left, -top) of the edit window in windowed editing, (0, 0) otherwise.
  virtual TVector2d GetEditWindowOffset() const = 0;
  virtual void ShowWindowRectInOverview(const TAreaRect& rect) = 0;
  virtual void ApplyTerrainScales() = 0;
  virtual void RefreshAfterHeightMapChange() = 0;

  // Point-group recording.
  virtual bool IsRecordingPoints() const = 0;
  virtual THMPointGroupList* GetRecordingPoints() = 0;
  // Each recording started draws a number never drawn before in the run; 0 while none is under
  // way. The list's address cannot tell recordings apart: a new one may reuse it.
  virtual uint64_t GetRecordingSerial() const = 0;

  // Views.
  virtual THeightMapViewer* GetHeightMapViewer() = 0;
  virtual THeightMapOverview* GetOverview() = 0;
  virtual void RedrawHeightMapBitmap() = 0;
  virtual void RedrawHeightMapRect(const TCellRect& r) = 0;
  virtual void RedrawOverview() = 0;
  virtual void RefreshTerrainTexture() = 0;
  virtual void Repaint3DView() = 0;
  virtual void SetBrushWidth(float width) = 0;
  virtual float GetBrushWidth() const = 0;
  virtual void UpdateCursorPosition(const TVector2d& point, bool repaint) = 0;
  virtual void MoveViewCursor(int32_t x, int32_t y) = 0;
  virtual TVector3d SceneToTerrainCoords(const TVector3d& p) const = 0;
  virtual TVector3d TerrainToSceneCoords(const TVector3d& p) const = 0;
  virtual TVector3d RemoveSceneOffset(const TVector3d& p) const = 0;
  virtual float SceneToTerrainScale(float v) const = 0;
  virtual float TerrainToSceneScale(float v) const = 0;
  virtual void UpdateSelection3d() = 0;
  virtual void UpdateSizeStatus() = 0;
  virtual void ShowToolOptionBar(QWidget* panel) = 0;
  virtual void UpdateViewActions() = 0;
  virtual void EnableCommands() = 0;

  // --- Objects: what the object undo steps ask of the window ---
  // Every change of the world of objects, done or undone, leaves the objects unsaved.
  virtual void SetObjectsSaved(bool saved) = 0;
  virtual bool GetObjectsSaved() const = 0;
  // The project tree's object branches, rebuilt after objects come or go or are renamed, and the
  // node of one insert selected with its ancestors expanded.
  virtual void RebuildMeshTreeNodes() = 0;
  virtual void RebuildMarkerTreeNodes() = 0;
  virtual void RebuildInsertTreeNodes() = 0;
  virtual void UpdateInsertTreeNode(TInsert* insert) = 0;
  // After a marker's name or shape changed: the meshes linking it take its name and the inserts
  // showing it their new bounds.
  virtual void ApplyMarkerChange(TKorMarker* marker) = 0;
  // --- end of objects ---

  // --- Heightmap layers and routed keys ---
  // The layer commands, each one undo step, as the project tree offers them on a layer. They do
  // nothing by default (a fake window).
  virtual void AddEmptyMaskLayer() {}
  virtual void AddMaskLayerCopy(THeightMapLayer*) {}
  virtual void AddMaskLayerFromGenerator(THeightMapLayer*) {}
  virtual void SwitchToHeightMapLayer(THeightMapLayer*) {}
  // The main layer is never removed.
  virtual void RemoveLayer(THeightMapLayer*) {}
  // The layer's map becomes a copy of map.
  virtual void ReplaceLayerHeightMap(THeightMapLayer*, const TTileHeightMap&) {}
  virtual void MergeIntoHeightMap(THeightMapLayer*) {}
  virtual void ResizeLayer(THeightMapLayer*) {}
  virtual void ErodeLayer(THeightMapLayer*) {}
  // The heightmap layer dialog ("Options..." of the tree); Ok changes the layer itself, no undo step.
  virtual void EditHeightMapLayer(THeightMapLayer*) {}
  // The keyboard modifiers (Qt::KeyboardModifiers bits) of the mouse event the window is routing to
  // the current tool: tools read Ctrl and Shift here, never from the keyboard's state, so that
  // what they do follows the event they were given.
  virtual uint32_t GetRoutedModifiers() const { return 0; }
  // --- end of heightmap layers ---

  // --- Mesh tools ---
  // The 3D view's renderer: its pick rays, its unprojection and the slot of the three-axis handle.
  // None before the view has one (and in a fake window).
  virtual TWorldRenderer* GetWorldRenderer() { return nullptr; }
  // Levels the main terrain under the insert's footprint widened by margin cells to the main ground's
  // height at its centre, inside the selection; area receives the cells changed (unset: none). The
  // caller records the undo step. Nothing is levelled while a mask layer is edited, when no ground
  // lies under the insert's centre, or when the ground to level does not lie wholly inside the edit
  // window of windowed editing: the result says which.
  virtual TLevelUnderResult LevelTerrainUnderInsert(TInsert*, TTerrainArea&, int32_t) {
    return TLevelUnderResult::Levelled;
  }
  // Tools > "Properties Selected": the selected inserts properties dialog on the record, modal;
  // apply runs on each Apply press and once more on OK. Nothing without the dialog.
  virtual void ShowSelectedInsertsProperties(TSelectedInsertsProperties&, const std::function<void()>&) {}
  // --- end of mesh tools ---

  // --- Texture painting ---
  // The program's one set of paint brushes and textures (none without a main window).
  virtual class TPaintToolSettings* GetPaintToolSettings() { return nullptr; }
  // The paint display becomes a copy of the current layer's hand-paint bitmap.
  virtual void RefreshLayerPaintBitmap() {}
  // Lays the layer's texture (the working one, or the project's for the main layer) bare in the
  // area and the layer's painting over it again: for a texture made since a paint step, which holds
  // the painting as it was then. Left as it is where nothing tells what lies under the painting.
  virtual void RepaintTextureArea(THeightMapLayer*, const TAreaRect&) {}
  // The build and dig tools' custom brush, chosen among the paint brushes (modal); nothing without
  // a main window.
  virtual void ChooseCustomBrush(class TTerrainBuildTool&) {}
  // --- end of texture painting ---
};

// The unit factors the option bars install on their distance and height edits.
inline double GetCellSizeFactor(TEditorServices* w) { return w->GetCellSizeFactor(); }
inline double GetHeightScaleFactor(TEditorServices* w) { return w->GetHeightScaleFactor(); }

// The program's main window once it exists; none before and after.
extern TEditorServices* MainEditor;
