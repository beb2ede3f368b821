#include "objects/SelectedInsertsProperties.h"

#include <cmath>

#include "engine/Insert.h"
#include "engine/Transform.h"
#include "objects/KorInsert.h"

TInsertPlacement PlacementOf(const TMatrix& world) {
  TInsertPlacement p;
  p.Position = world.GetTranslation();
  TObjectRotation rotation;
  rotation.Rotate(world.RotationOnly());
  const TVector3d& angles = rotation.GetEulerAngles();
  // The rotation's angles come as yaw, pitch, roll; the record keeps them about x, y and z.
  p.Rotation = TVector3d(angles.y, angles.x, angles.z);
  p.Scale = world.UniformScale();
  return p;
}

void TSelectedInsertsProperties::Gather(TKorInsert* const* inserts, int32_t count) {
  if (count <= 0) return;
  TKorInsert* first = inserts[0];
  NameChange = MeshChange = TextChange = true;
  PosXChange = PosYChange = PosZChange = true;
  RotXChange = RotYChange = RotZChange = true;
  FixToTerrainChange = CastsShadowsChange = ScaleChanged = UserDataChange = true;
  Name = first->GetName();
  MeshObject = first->GetMeshObject();
  TextLabel = first->TextLabel;
  FixToTerrain = first->FixToTerrain;
  CastsShadows = first->CastsShadows;
  const TInsertPlacement p = PlacementOf(first->GetWorldTransform().GetMatrix());
  Position = p.Position;
  Rotation = p.Rotation;
  Scale = p.Scale;
  UserData.Assign(first->UserData);

  for (int32_t i = 1; i < count; ++i) {
    TKorInsert* other = inserts[i];
    const TInsertPlacement q = PlacementOf(other->GetWorldTransform().GetMatrix());
    NameChange = NameChange && other->GetName() == Name;
    MeshChange = MeshChange && other->GetMeshObject() == MeshObject;
    TextChange = TextChange && other->TextLabel == TextLabel;
    PosXChange = PosXChange && std::fabs(Position.x - q.Position.x) < 0.01f;
    PosYChange = PosYChange && std::fabs(Position.y - q.Position.y) < 0.01f;
    PosZChange = PosZChange && std::fabs(Position.z - q.Position.z) < 0.01f;
    RotXChange = RotXChange && std::fabs(Rotation.x - q.Rotation.x) < 0.0001f;
    RotYChange = RotYChange && std::fabs(Rotation.y - q.Rotation.y) < 0.0001f;
    RotZChange = RotZChange && std::fabs(Rotation.z - q.Rotation.z) < 0.0001f;
    FixToTerrainChange = FixToTerrainChange && other->FixToTerrain == FixToTerrain;
    CastsShadowsChange = CastsShadowsChange && other->CastsShadows == CastsShadows;
    ScaleChanged = ScaleChanged && std::fabs(Scale - q.Scale) < 0.00001f;
    UserDataChange = UserDataChange && other->UserData.Equals(UserData);
  }
}

TMatrix TSelectedInsertsProperties::BuildWorldMatrix(TInsert* insert) const {
  const TInsertPlacement own = PlacementOf(insert->GetWorldTransform().GetMatrix());
  const TVector3d position(PosXChange ? Position.x : own.Position.x, PosYChange ? Position.y : own.Position.y,
                           PosZChange ? Position.z : own.Position.z);
  const float x = RotXChange ? Rotation.x : own.Rotation.x;
  const float y = RotYChange ? Rotation.y : own.Rotation.y;
  const float z = RotZChange ? Rotation.z : own.Rotation.z;
  const float s = ScaleChanged ? Scale : own.Scale;
  TMatrix m;
  m.SetIdentity();
  m.RotateZ(z);
  m.RotateY(y);
  m.RotateX(x);
  m.Scale(s, s, s);
  m.Translate(position);
  return m;
}

TMatrix TSelectedInsertsProperties::BuildMatrix(TInsert* insert) const {
  TMatrix m = BuildWorldMatrix(insert);
  if (TInsert* parent = insert->GetParent()) m.Multiply(parent->GetWorldTransform().GetInverseMatrix());
  return m;
}

bool TSelectedInsertsProperties::GetFixToTerrain(const TKorInsert* insert) const {
  return FixToTerrainChange ? FixToTerrain : insert->FixToTerrain;
}

TWorldObject* TSelectedInsertsProperties::GetMeshObject(const TKorInsert* insert) const {
  return MeshChange && MeshObject ? MeshObject : insert->GetMeshObject();
}

TSimpleString TSelectedInsertsProperties::GetName(const TKorInsert* insert) const {
  return NameChange ? Name : insert->GetName();
}

TUserDataList TSelectedInsertsProperties::GetUserData(const TKorInsert* insert) const {
  return UserDataChange ? UserData : insert->UserData;
}

bool TSelectedInsertsProperties::GetCastsShadows(const TKorInsert* insert) const {
  return CastsShadowsChange ? CastsShadows : insert->CastsShadows;
}

TSimpleString TSelectedInsertsProperties::GetTextLabel(const TKorInsert* insert) const {
  return TextChange ? TextLabel : insert->TextLabel;
}
