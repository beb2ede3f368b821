#pragma once
// Undo steps of the world of placed objects: placements and properties of inserts, groups,
// markers and mesh objects; adding, copying, removing and re-parenting inserts; adding markers and
// removing mesh objects; and the composite that bundles several of them into one step.
//
// Every operation is built holding the new state; the caller applies it once with Redo and then
// pushes it (or adds it to a composite). Undo gives the world back exactly: an insert or object
// put back returns to its place in the terrain's list, among its parent's children and in the
// world's lists, and recorded values (names, matrices) are restored as recorded, never recomputed.
// An operation owns what it has taken out of the world while it is out and deletes it then.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/UndoList.h"
#include "engine/Insert.h"
#include "engine/Transform.h"
#include "foundation/geometry/Matrix.h"
#include "objects/KorMarker.h"
#include "objects/UserData.h"

class TEditorServices;
class TInsert;
class TKorInsert;
class TSphereTree;
class TWorld;
class TWorldObject;

// A new local matrix and terrain offset for one insert. Only the insert's entry in the sphere tree
// is renewed; it keeps its place in the terrain's list.
class TKorInsertNewMatrixUndoOp : public TUndoOp {
public:
  TKorInsertNewMatrixUndoOp(TEditorServices* window, TInsert* insert, const TMatrix& newMatrix, float newTerrainOffset,
                            bool refresh);

  void Undo() override;
  void Redo() override;

protected:
  // Sets the placement (and, in derived steps, the other values) while the insert is out of the
  // sphere tree, then registers it again.
  virtual void Apply(bool redo);
  void SetPlacement(bool redo);
  void LeaveSphereTree();
  void JoinSphereTree();

  TEditorServices* FWindow;
  TInsert* FInsert;
  TMatrix FNewMatrix;
  TMatrix FOldMatrix;
  TTransform FOldLocal;
  TVector3d FOldPosition;
  float FNewTerrainOffset;
  float FOldTerrainOffset;
  bool FRefresh;
};

// Every property of an editor insert at once: placement, terrain fixing, the object shown, name,
// user data, shadows and label. On redo the name is made unique among the world's inserts; undo
// restores the old name as it was.
class TKorInsertPropertiesUndo : public TKorInsertNewMatrixUndoOp {
public:
  TKorInsertPropertiesUndo(TEditorServices* window, TKorInsert* insert, const TMatrix& newMatrix, float newTerrainOffset,
                           bool newFixToTerrain, TWorldObject* newObject, const TSimpleString& newName,
                           const TUserDataList& newUserData, bool newCastsShadows, const TSimpleString& newTextLabel,
                           bool refresh);

protected:
  void Apply(bool redo) override;

private:
  TKorInsert* FKorInsert;
  TWorldObject* FNewObject;
  TWorldObject* FOldObject;
  TSimpleString FNewName, FOldName;
  TUserDataList FNewUserData, FOldUserData;
  TSimpleString FNewTextLabel, FOldTextLabel;
  bool FNewFixToTerrain, FOldFixToTerrain;
  bool FNewCastsShadows, FOldCastsShadows;
};

// The name and user data of a group.
class TKorGroupPropertiesUndo : public TUndoOp {
public:
  TKorGroupPropertiesUndo(TEditorServices* window, TKorInsert* group, const TSimpleString& newName,
                          const TUserDataList& newUserData);

  void Undo() override;
  void Redo() override;

private:
  void Apply(const TSimpleString& name, const TUserDataList& userData);

  TEditorServices* FWindow;
  TKorInsert* FGroup;
  TSimpleString FNewName, FOldName;
  TUserDataList FNewUserData, FOldUserData;
};

// The properties of a marker. Its geometry is rebuilt only when its shape or size change.
class TKorMarkerPropertiesUndo : public TUndoOp {
public:
  struct TValues {
    TSimpleString Name, FileName, TemplateName, TextLabel;
    TMarkerColour Colour{};
    float Size = 1;
    uint8_t Shape = MarkerCube;
  };

  TKorMarkerPropertiesUndo(TEditorServices* window, TKorMarker* marker, const TSimpleString& newName,
                           const TSimpleString& newFileName, const TSimpleString& newTemplateName,
                           const TSimpleString& newTextLabel, const TMarkerColour& newColour, float newSize,
                           uint8_t newShape);

  void Undo() override;
  void Redo() override;

private:
  void Apply(const TValues& values);

  TEditorServices* FWindow;
  TKorMarker* FMarker;
  TValues FNew, FOld;
};

// The name of a mesh object and, for the editor's own meshes (types 5 and 7), the template name
// and label of its object info.
class TKorMeshPropertiesUndo : public TUndoOp {
public:
  TKorMeshPropertiesUndo(TEditorServices* window, TWorldObject* mesh, const TSimpleString& newName,
                         const TSimpleString& newTemplateName, const TSimpleString& newTextLabel);

  void Undo() override;
  void Redo() override;

private:
  void Apply(const TSimpleString& name, const TSimpleString& templateName, const TSimpleString& textLabel);

  TEditorServices* FWindow;
  TWorldObject* FMesh;
  TSimpleString FNewName, FOldName;
  TSimpleString FNewTemplateName, FOldTemplateName;
  TSimpleString FNewTextLabel, FOldTextLabel;
};

// Takes a mesh object (or marker) out of its world. The world refuses while the object is in use;
// Removed() then says false after the redo, and the caller discards the operation.
class TKorMeshRemoveUndoOp : public TUndoOp {
public:
  TKorMeshRemoveUndoOp(TEditorServices* window, TWorldObject* object);
  ~TKorMeshRemoveUndoOp() override;

  void Undo() override;
  void Redo() override;
  bool Removed() const { return FRemoved; }
  bool Owns() const { return FOwns; }

private:
  TEditorServices* FWindow;
  TWorldObject* FObject;
  TWorld* FWorld;
  bool FOwns = false;
  bool FRemoved = false;
  // The object's place among all the world's objects when it left.
  int32_t FIndex = -1;
};

// Puts a new marker (not yet in any world) into the editor's world.
class TKorMarkerAddUndoOp : public TUndoOp {
public:
  TKorMarkerAddUndoOp(TEditorServices* window, TKorMarker* marker);
  ~TKorMarkerAddUndoOp() override;

  void Undo() override;
  void Redo() override;
  bool Owns() const { return FOwns; }

private:
  TEditorServices* FWindow;
  TKorMarker* FMarker;
  bool FOwns = true;
  // The marker's place among all the world's objects when it first joined.
  int32_t FIndex = -1;
};

// Puts a new insert (not yet in the terrain's list) into the terrain, under the parent it has at
// construction.
class TKorInsertAddUndoOp : public TUndoOp {
public:
  TKorInsertAddUndoOp(TEditorServices* window, TInsert* insert, bool refresh);
  ~TKorInsertAddUndoOp() override;

  void Undo() override;
  void Redo() override;
  bool Owns() const { return FOwns; }

private:
  TEditorServices* FWindow;
  TInsert* FInsert;
  TInsert* FParent;
  bool FOwns = true;
  bool FRefresh;
};

// A copy of an editor insert with copies of all its descendants, beside the source (under the same
// parent); the copy (with the copies of its selected descendants) becomes the selection. The
// copy keeps the source's local matrix (a group too,
// so that the copied children stand where the source's do); label and terrain offset are not
// copied, only a mesh insert's terrain fixing and shadows.
class TKorInsertCopyUndoOp : public TUndoOp {
public:
  TKorInsertCopyUndoOp(TEditorServices* window, TKorInsert* source, bool refresh);
  ~TKorInsertCopyUndoOp() override;

  void Undo() override;
  void Redo() override;
  TKorInsert* Copy() const { return FCopy; }
  bool Owns() const { return FOwns; }

private:
  TEditorServices* FWindow;
  TKorInsert* FSource;
  TKorInsert* FCopy;
  TSimpleList FDescendants;
  TSimpleList FSourceDescendants;
  std::vector<bool> FDescendantsWereSelected;
  bool FOwns = true;
  bool FRefresh;
  bool FSourceWasSelected = false;
};

// Takes an insert with all its descendants out of the terrain (they stay attached to it).
class TKorInsertRemoveUndoOp : public TUndoOp {
public:
  TKorInsertRemoveUndoOp(TEditorServices* window, TInsert* insert, bool refresh);
  ~TKorInsertRemoveUndoOp() override;

  void Undo() override;
  void Redo() override;
  bool Owns() const { return FOwns; }

private:
  TEditorServices* FWindow;
  TInsert* FInsert;
  TInsert* FParent;
  TSimpleList FDescendants;
  bool FOwns = false;
  bool FRefresh;
  // Where the insert stood among its parent's children, and where each insert taken out of the
  // terrain's list stood there, in the order they were taken out.
  int32_t FChildIndex = -1;
  // The inserts the last redo took out of the terrain's list.
  std::vector<TInsert*> FTaken;
};

// Takes every insert out of the terrain as one (what Clear Objects does): the time of a pass
// over the inserts, whatever their number, and undo puts them back as they stood.
class TKorInsertClearUndoOp : public TUndoOp {
public:
  explicit TKorInsertClearUndoOp(TEditorServices* window);
  // While applied, the inserts taken out are deleted with the step (FTaken owns them); the sphere
  // tree that held them goes after them.
  ~TKorInsertClearUndoOp() override;

  void Undo() override;
  void Redo() override;
  bool Owns() const { return FTaken.Count() > 0; }

private:
  TEditorServices* FWindow;
  std::unique_ptr<TSphereTree> FTree;
  TInsertList FTaken;
  // The inserts the last undo put back: a redo takes only these, not inserts that joined since
  // (an import after the undo keeps its inserts).
  std::vector<TInsert*> FPutBack;
};

// Moves an insert under another parent (or to the top level) keeping its place in the world. The
// local matrix under the new parent is computed once; undo restores the recorded old one and the
// insert's place among the old parent's children.
class TKorInsertChangeParentUndoOp : public TUndoOp {
public:
  TKorInsertChangeParentUndoOp(TEditorServices* window, TInsert* insert, TInsert* newParent, bool refresh);

  void Undo() override;
  void Redo() override;

private:
  TEditorServices* FWindow;
  TInsert* FInsert;
  TInsert* FNewParent;
  TInsert* FOldParent;
  TMatrix FOldMatrix;
  TTransform FOldLocal;
  TVector3d FOldPosition;
  TMatrix FNewMatrix;
  bool FNewMatrixKnown = false;
  int32_t FOldChildIndex = -1;
  bool FRefresh;
  // A parent that is the insert itself or one of its descendants would close a loop: such a step
  // changes nothing.
  bool FRefused = false;
};

// Several object steps as one, refreshing the views and the object branches once.
class TKorMeshCompUndo : public TCompUndoOp {
public:
  explicit TKorMeshCompUndo(TEditorServices* window) : FWindow(window) {}

  void Undo() override;
  void Redo() override;

private:
  void Refresh();

  TEditorServices* FWindow;
};
