#pragma once
// The one-shot mesh commands on the selected inserts: Snap To Terrain, Copy Selected, Delete
// Selected and Properties Selected. The tool switch makes the tool with the command's id (the
// constructor does the work), deletes it at once and tells the current tool the document changed.
// Each command is one undo step, none when it changed nothing.
#include "tools/MeshTool.h"

class TSelectedInsertsProperties;

class TTerrainMeshSelectionTool : public TTerrainMeshTool {
public:
  TTerrainMeshSelectionTool(TEditorServices* editor, TToolId id);
  ~TTerrainMeshSelectionTool() override;

  // Stands each selected mesh insert on the ground below its box (a gap within 0.01 is left as
  // it is) and stores its height above the ground; the children keep their world placement.
  void SnapToTerrain();
  // Copies the selected inserts that have no selected ancestor (a group once, with its children)
  // beside their sources; the copies become the selection.
  void CopySelected();
  // Removes the same inserts with their children; they keep their selected flags, so undo brings
  // them back selected.
  void DeleteSelected();
  // The common values of the selection, for the properties dialog.
  void GatherProperties(TSelectedInsertsProperties& record);
  // Gives every selected mesh insert the record's flagged values (groups are left alone): one
  // undo step, none when no insert changes.
  void ApplyProperties(const TSelectedInsertsProperties& record);

protected:
  float NewTerrainOffset(TInsert* insert) override;

private:
  bool FSnapping = false;
};
