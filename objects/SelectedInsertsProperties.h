#pragma once
// The values every selected insert shares, each with a flag: while the selection is gathered a
// flag says that all selected inserts agree on its value; coming back from the selected inserts
// properties dialog it says "give every selected insert this value". The one-shot properties
// command fills it, the dialog edits it and the command applies it.
#include "foundation/SimpleString.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Vector.h"
#include "objects/UserData.h"

class TInsert;
class TKorInsert;
class TWorldObject;

// The world translation, the angles (x = pitch, y = yaw, z = roll, radians) and the uniform scale
// of a world matrix, as the properties show them.
struct TInsertPlacement {
  TVector3d Position;
  TVector3d Rotation;
  float Scale = 1;
};
TInsertPlacement PlacementOf(const TMatrix& world);

class TSelectedInsertsProperties {
public:
  bool NameChange = false;
  TSimpleString Name;
  bool MeshChange = false;
  TWorldObject* MeshObject = nullptr;  // not owned
  bool TextChange = false;
  TSimpleString TextLabel;
  bool PosXChange = false, PosYChange = false, PosZChange = false;
  TVector3d Position{0, 0, 0};
  bool RotXChange = false, RotYChange = false, RotZChange = false;
  TVector3d Rotation{0, 0, 0};
  bool FixToTerrainChange = false;
  bool FixToTerrain = false;
  bool CastsShadowsChange = false;
  bool CastsShadows = false;
  bool ScaleChanged = false;
  float Scale = 1;
  bool UserDataChange = false;
  TUserDataList UserData;

  // Fills the record from the selection: the first insert's values with every flag set, each
  // further insert clearing the flags of the values it does not share. Nothing for no inserts.
  void Gather(TKorInsert* const* inserts, int32_t count);

  // The world placement the insert gets: the record's position, angles and scale where flagged,
  // the insert's own world values elsewhere (rotated about z, then y, then x, scaled, moved).
  TMatrix BuildWorldMatrix(TInsert* insert) const;
  // The same placement as the insert's local matrix: carried into its parent's frame, so that an
  // insert whose values are all kept stays where it is, a child as well as a root.
  TMatrix BuildMatrix(TInsert* insert) const;

  // The record's value where its flag is set, else the insert's own.
  bool GetFixToTerrain(const TKorInsert* insert) const;
  // Also the insert's own object when the record names none.
  TWorldObject* GetMeshObject(const TKorInsert* insert) const;
  TSimpleString GetName(const TKorInsert* insert) const;
  TUserDataList GetUserData(const TKorInsert* insert) const;
  bool GetCastsShadows(const TKorInsert* insert) const;
  TSimpleString GetTextLabel(const TKorInsert* insert) const;
};
