#pragma once
// A flat textured shape (its sub-meshes, typically one quad) that turns about its vertical axis
// to face the viewer, with texels of alpha 0.1 or less cut away. It names one material of its
// world's list; the name is looked up whenever it is needed, so the billboard never holds a
// pointer into a list that a load or an edit has since replaced.
#include "engine/Mesh.h"

// The mesh type the world's factory builds a billboard for.
constexpr int32_t MeshTypeBillboard = 3;

class TBillboard : public TMesh {
public:
  explicit TBillboard(TWorld* world);

  uint8_t GetClassId() const override { return ClassIdBillboard; }
  int32_t GetMeshType() const override { return MeshTypeBillboard; }
  // The mesh record, then int32 0, int32 height, int32 width (height first) and the material name
  // (empty for none).
  void Write(TOStreamBase& s) const override;
  // Fails for a version above 0 or a record cut short. The name is kept as stored, also when the
  // world has no such material.
  void Read(TIStreamBase& s) override;
  // Turned toward the viewer about the y axis, lighting off, opaque white, the material applied,
  // the alpha test cutting at 0.1; one polygon per sub-mesh. Every state it switches (lighting,
  // alpha test and its function, the model-view matrix) is given back.
  void Draw(TRendererBase& renderer) override;
  void SetMaterialsInUse(bool value) override;
  // Whether the material carries the billboard's material name.
  bool UsesMaterial(const TMaterial* material) override;
  // Width and height times the factor, truncated; then the vertices.
  void Scale(float factor) override;

  // The material of that name in the world's list; none without a world or such a material.
  TMaterial* GetMaterial() const;
  // Names the material (none clears the name).
  void SetMaterial(const TMaterial* material);

  int32_t Width = 0;
  int32_t Height = 0;
  TSimpleString MaterialName;
};
