#include "objects/KorMarker.h"

#include "engine/Material.h"
#include "foundation/Streams.h"

TKorMarker::TKorMarker(TWorld* world) : TMesh(nullptr) {
  SetShape(FShape, FSize);
  SetColour(FColour);
  if (world) SetWorld(world);
}

TKorMarker::~TKorMarker() {
  if (GetWorld()) SetWorld(nullptr);
}

void TKorMarker::Write(TOStreamBase& s) const {
  TMesh::Write(s);
  s << int32_t(0) << int32_t(FShape) << FSize;
  s << int32_t(0) << FColour[0] << FColour[1] << FColour[2] << FColour[3];
  Info.Write(s);
}

void TKorMarker::Read(TIStreamBase& s) {
  GetSubMeshes().Clear();
  TMesh::Read(s);
  ReadVersion(s, 0);
  int32_t shape = 0;
  int32_t colourVersion = 0;
  s >> shape >> FSize >> colourVersion;
  FShape = static_cast<uint8_t>(shape & 0xFF);
  s >> FColour[0] >> FColour[1] >> FColour[2] >> FColour[3];
  Info.Read(s);
}

void TKorMarker::SetShape(uint8_t shape, float size) {
  FShape = shape;
  FSize = size;
  GetSubMeshes().Clear();
  float h = size * 0.5f;
  switch (shape) {
    case MarkerCube:
      AddBox(TVector3d(-h, 0, -h), TVector3d(h, size, h));
      break;
    case MarkerSphere:
      AddSphere(TVector3d(0, h * 0.5f, 0), 8, 8, h);
      break;
    case MarkerCone:
      AddCone(TVector3d(0, 0, 0), 8, h, size);
      break;
    case MarkerCylinder:
      AddCylinder(TVector3d(0, 0, 0), 8, h, size);
      break;
    default:
      break;
  }
  Dirty.Set(DrawableDirtyDisplayList, true);
  InvalidateBounds();
  DropOctree();
}

void TKorMarker::SetColour(const TMarkerColour& colour) {
  FColour = colour;
  if (TMaterialProps* props = GetMaterialProps()) {
    for (TFaceProperties* face : {&props->Front, &props->Back}) {
      face->SetAmbient(colour[0] * 0.5f, colour[1] * 0.5f, colour[2] * 0.5f, 1.0f);
      face->SetDiffuse(colour[0], colour[1], colour[2], colour[3]);
    }
  }
  Dirty.Set(DrawableDirtyDisplayList, true);
  InvalidateBounds();
}
