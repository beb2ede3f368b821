#pragma once
// The description of a new insert that the add-insert and add-group dialogs fill and the main
// window turns into an insert: the object it shows (none for a group), its parent, its local
// matrix, name, user data, whether the selected inserts move into a new group, and its flags and
// label.
#include "foundation/SimpleString.h"
#include "foundation/geometry/Matrix.h"
#include "objects/UserData.h"

class TInsert;
class TWorldObject;

struct TKorMeshInsertInfo {
  TKorMeshInsertInfo() { Matrix.SetIdentity(); }

  TWorldObject* MeshObject = nullptr;  // not owned
  TInsert* Parent = nullptr;           // not owned
  TMatrix Matrix;
  TSimpleString Name;
  TUserDataList UserData;
  bool MoveSelected = false;
  bool FixToTerrain = true;
  bool CastsShadows = true;
  TSimpleString TextLabel;
};
