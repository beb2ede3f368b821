#pragma once
// Morph animation: a sub-mesh with a list of frames, each a full copy of its vertices and
// normals, that shows one frame or a blend of two.
#include "engine/SubMesh.h"

class TMorphFrameList;

class TMorphFrame : public TSubMeshBase {
public:
  // Appends itself to the owner when one is given.
  explicit TMorphFrame(TMorphFrameList* owner);
  // Removes itself from its owner.
  ~TMorphFrame() override;

  std::unique_ptr<TSubMeshBase> Clone() const override;
  int32_t GetSubMeshType() const override { return SubMeshTypeMorphFrame; }
  // The base record, then int32 0.
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;

  void DropOwner() { FOwner = nullptr; }

private:
  TMorphFrameList* FOwner = nullptr;
};

class TMorphFrameList : public TSimpleList {
public:
  explicit TMorphFrameList(TSubMesh* subMesh) : FSubMesh(subMesh) {}
  ~TMorphFrameList() override;

  TMorphFrame* GetFrame(int32_t index) const { return static_cast<TMorphFrame*>((*this)[index]); }
  void Clear();
  void Assign(const TMorphFrameList& other);
  void Translate(const TVector3d& v);
  // int32 0, int32 count, count x frame record (no type codes).
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  TSubMesh* FSubMesh;
};

class TMorphSubMesh : public TSubMesh {
public:
  explicit TMorphSubMesh(TSubMeshList* owner) : TSubMesh(owner), Frames(this) {}
  ~TMorphSubMesh() override = default;

  std::unique_ptr<TSubMeshBase> Clone() const override;
  void Clear() override;
  int32_t GetSubMeshType() const override { return SubMeshTypeMorph; }
  // Its own vertices and every frame's.
  void Translate(const TVector3d& v) override;
  // The sub-mesh record, then int32 0 and the frame list.
  void Write(TOStreamBase& s) const override;
  // Fails the read when a frame's vertex or normal count differs from the sub-mesh's (the groups
  // index every frame through the same indices).
  void Read(TIStreamBase& s) override;

  void Assign(const TMorphSubMesh& other);
  // Shows frame `index`; an index that names no frame changes nothing.
  void SetFrame(int32_t index);
  // The blend of frames a and b at t (0 shows a, 1 shows b); the normals renormalised.
  void SetInterpolatedFrame(int32_t a, int32_t b, float t);

  TMorphFrameList Frames;
};
