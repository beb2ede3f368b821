#pragma once
// Undo steps of the heightmap layers: a layer's heightmap replaced, another layer made current, a
// layer added, removed or renamed. Each is built holding the new state and applied by the caller with Redo.
#include <memory>
#include <utility>
#include <vector>

#include "foundation/SimpleString.h"
#include "foundation/UndoList.h"
#include "tools/undo/InsertPlacements.h"
#include "tools/undo/MaskSlots.h"

class TEditorServices;
class TProgress;
class THeightMapLayer;
class TTileHeightMap;

// The window copies the cells it is given, so the step keeps both maps for its whole life.
class TReplaceHeightMapLayerUndo : public TUndoOp {
 public:
  // The layer's map is copied here, the progress (may be null) hearing of it: on a large map the
  // copy takes a moment of a long command's bar.
  TReplaceHeightMapLayerUndo(TEditorServices* window, THeightMapLayer* layer, std::unique_ptr<TTileHeightMap> map,
                             TProgress* progress = nullptr);
  ~TReplaceHeightMapLayerUndo() override;
  TReplaceHeightMapLayerUndo(const TReplaceHeightMapLayerUndo&) = delete;
  TReplaceHeightMapLayerUndo& operator=(const TReplaceHeightMapLayerUndo&) = delete;

  void Undo() override;
  void Redo() override;

 private:
  TEditorServices* FWindow;
  THeightMapLayer* FLayer;
  std::unique_ptr<TTileHeightMap> FNew;
  std::unique_ptr<TTileHeightMap> FOld;  // the layer's map at construction
};

class TChangeToHeightMapLayerUndo : public TUndoOp {
 public:
  TChangeToHeightMapLayerUndo(TEditorServices* window, THeightMapLayer* layer);

  void Undo() override;
  void Redo() override;

 private:
  TEditorServices* FWindow;
  THeightMapLayer* FLayer;
  THeightMapLayer* FPrevious;  // current at construction
  TMaskSlots FMasks;
  // The switch stands fixed inserts on the main layer's ground; undo puts them back.
  TInsertPlacements FPlacements;
};

// The new layer is appended to the list, and made current with `makeCurrent`. The step owns the
// layer while it is undone (and before its first Redo).
class TAddNewHeightMapUndo : public TUndoOp {
 public:
  TAddNewHeightMapUndo(TEditorServices* window, std::unique_ptr<THeightMapLayer> layer, bool makeCurrent);
  ~TAddNewHeightMapUndo() override;
  TAddNewHeightMapUndo(const TAddNewHeightMapUndo&) = delete;
  TAddNewHeightMapUndo& operator=(const TAddNewHeightMapUndo&) = delete;

  void Undo() override;
  void Redo() override;

  bool OwnsLayer() const { return FOwned != nullptr; }

 private:
  TEditorServices* FWindow;
  THeightMapLayer* FLayer;
  std::unique_ptr<THeightMapLayer> FOwned;
  THeightMapLayer* FPrevious;  // current at construction
  bool FSwitch;
  TMaskSlots FMasks;
  // The switch stands fixed inserts on the main layer's ground; undo puts them back.
  TInsertPlacements FPlacements;
};

// `isCurrent` tells that the layer is the current one: the main layer becomes current before it
// goes. Undo puts the layer back at its old place in the list (the order in which the layers'
// textures are combined) and makes it current again. The step owns the layer while it is applied. The main layer, or a layer that is not in
// the list, is never removed.
class TRemoveHeightMapUndo : public TUndoOp {
 public:
  TRemoveHeightMapUndo(TEditorServices* window, THeightMapLayer* layer, bool isCurrent);
  ~TRemoveHeightMapUndo() override;
  TRemoveHeightMapUndo(const TRemoveHeightMapUndo&) = delete;
  TRemoveHeightMapUndo& operator=(const TRemoveHeightMapUndo&) = delete;

  void Undo() override;
  void Redo() override;

  bool OwnsLayer() const { return FOwned != nullptr; }

 private:
  TEditorServices* FWindow;
  THeightMapLayer* FLayer;
  std::unique_ptr<THeightMapLayer> FOwned;
  THeightMapLayer* FMain;  // layer 0 at construction
  bool FSwitch;
  bool FValid;
  int32_t FIndex = -1;  // its place in the list when taken out
  TMaskSlots FMasks;
  // The switch stands fixed inserts on the main layer's ground; undo puts them back.
  TInsertPlacements FPlacements;
};

// Renames of layers, as one step: undo walks back through renames in order, so that a layer that
// an undo brings back finds its name free again rather than being renamed in passing. All names of
// the step are set at once, so two layers may trade names. A name that another layer holds by then
// (taken by a change made outside the undo list) is not given twice: the renamed layer takes "_"
// and the first counter no other layer holds, as the list gives a layer that joins it.
class TRenameHeightMapLayerUndo : public TUndoOp {
 public:
  struct TRename {
    THeightMapLayer* Layer;
    TSimpleString Old;
    TSimpleString New;
  };
  TRenameHeightMapLayerUndo(TEditorServices* window, std::vector<TRename> renames);

  void Undo() override;
  void Redo() override;

  // Sets the new names (or the old ones) without telling the window; RenameHeightMapLayers uses it.
  void Apply(bool newNames);

 private:
  TEditorServices* FWindow;
  std::vector<TRename> FRenames;
};

// The one way a layer's name changes: each layer takes its new name, and the step that holds the
// change is handed back for the caller to push or to add to its own step; none when no name
// changed. The window is not told: the caller refreshes what shows the names.
std::unique_ptr<TRenameHeightMapLayerUndo> RenameHeightMapLayers(
    TEditorServices* window, const std::vector<std::pair<THeightMapLayer*, TSimpleString>>& renames);
