#pragma once
// The editor's meshes: a mesh and an animated mesh that carry the editor's object info and may
// name a marker. They enter the world by being read from a world-objects stream.
#include "engine/AnimatedMesh.h"
#include "engine/Mesh.h"
#include "objects/KorMarker.h"
#include "objects/ObjectInfo.h"

// The fields both editor meshes add to their engine base, with their part of the record.
class TKorMeshLink {
public:
  // int32 0; byte has-marker; the marker's name when it is 1; the object info. A mesh that holds
  // a marker name but no live link (as every mesh read from a stream does) writes that name, so
  // saving never drops it.
  void Write(TOStreamBase& s) const;
  // Clears the link; keeps the stored name.
  void Read(TIStreamBase& s);

  // Not owned; no operation of the editor sets it yet.
  TKorMarker* MarkerLink = nullptr;
  // The linked marker's name as last written or read.
  TSimpleString MarkerName;
  TKorObjectInfo Info;
};

class TKorMesh : public TMesh {
public:
  explicit TKorMesh(TWorld* world = nullptr);
  ~TKorMesh() override;

  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
  int32_t GetMeshType() const override { return MeshTypeKorMesh; }

  TKorMeshLink Editor;
};

class TKorAnimatedMesh : public TAnimatedMesh {
public:
  explicit TKorAnimatedMesh(TWorld* world = nullptr);
  ~TKorAnimatedMesh() override;

  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
  int32_t GetMeshType() const override { return MeshTypeKorAnimatedMesh; }

  TKorMeshLink Editor;
};

// The editor fields of a mesh of either editor kind, or none for any other object.
TKorMeshLink* GetKorMeshLink(TWorldObject* object);
