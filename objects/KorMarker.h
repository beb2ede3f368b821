#pragma once
// A marker: a coloured solid (cube, sphere, cone or cylinder) that the user places to mark a
// spot on the terrain. Its geometry and material live in its mesh part; its own fields repeat the
// shape, size and colour that built them.
#include <array>
#include <cstdint>

#include "engine/Mesh.h"
#include "objects/ObjectInfo.h"

// Mesh types of the editor's own objects, the keys of the editor world's object factory.
enum TKorMeshType : int32_t {
  MeshTypeKorMesh = 5,
  MeshTypeKorMarker = 6,
  MeshTypeKorAnimatedMesh = 7,
};

enum TMarkerShape : uint8_t {
  MarkerCube = 0,
  MarkerSphere = 1,
  MarkerCone = 2,
  MarkerCylinder = 3,
};

using TMarkerColour = std::array<float, 4>;

class TKorMarker : public TMesh {
public:
  // A white (alpha 0.9) cube of size 1. With a world, the marker joins it once it is whole, so
  // that the world files it by its mesh type.
  explicit TKorMarker(TWorld* world = nullptr);
  // Leaves its world first, while it still answers its own mesh type.
  ~TKorMarker() override;

  // The mesh record; int32 0; int32 shape; float size; int32 0 and the four colour floats; the
  // object info.
  void Write(TOStreamBase& s) const override;
  // Geometry and material come from the mesh record, not from the shape and colour fields.
  void Read(TIStreamBase& s) override;
  int32_t GetMeshType() const override { return MeshTypeKorMarker; }

  // Stores both and rebuilds the geometry in the object's own space (y up, origin on the ground
  // point): a box from (-h, 0, -h) to (h, size, h) with h = size / 2; a sphere of radius h
  // centred h / 2 above the origin; a cone of radius h and height size standing on the origin;
  // a capped cylinder of radius h and height size centred on the origin. Other codes build
  // nothing.
  void SetShape(uint8_t shape, float size);
  // Ambient (r/2, g/2, b/2, 1) and diffuse (r, g, b, a) on both faces.
  void SetColour(const TMarkerColour& colour);

  uint8_t GetShape() const { return FShape; }
  float GetSize() const { return FSize; }
  const TMarkerColour& GetColour() const { return FColour; }

  TKorObjectInfo Info;

private:
  uint8_t FShape = MarkerCube;
  float FSize = 1.0f;
  TMarkerColour FColour{1.0f, 1.0f, 1.0f, 0.9f};
};
