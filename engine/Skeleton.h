#pragma once
// The skeleton of a mesh: a tree of bones with local positions and rotations, and named frames
// that hold one position and rotation per bone id. A frame (or a blend of two) becomes one pose
// matrix per bone, which skinned sub-meshes deform their bind pose with.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/VertexArray.h"
#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Matrix.h"

class TMesh;
class TRendererBase;
class TSkeleton;
class TSkeletonBone;
class TSkeletonFrameList;
class TOStreamBase;
class TIStreamBase;

// Owning list of bones: the skeleton's roots, or a bone's children.
class TSkeletonBoneList : public TSimpleList {
public:
  explicit TSkeletonBoneList(TSkeleton* skeleton) : FSkeleton(skeleton) {}
  TSkeletonBoneList(const TSkeletonBoneList&) = delete;
  TSkeletonBoneList& operator=(const TSkeletonBoneList&) = delete;
  // Deletes every bone.
  ~TSkeletonBoneList() override;

  virtual bool IsBone() const { return false; }
  virtual TSkeletonBone* FindBone(int32_t id);
  virtual void UpdateMatrices();
  virtual void UpdatePoseMatrices();
  // int32 0, int32 count, count x bone record.
  virtual void Write(TOStreamBase& s) const;
  virtual void Read(TIStreamBase& s);
  // The bone's parent list becomes this one and its skeleton this list's, without adding it.
  void AdoptBone(TSkeletonBone* bone);

  TSkeletonBone* GetBone(int32_t index) const { return static_cast<TSkeletonBone*>((*this)[index]); }
  TSkeleton* GetSkeleton() const { return FSkeleton; }
  void DrawChildren(TRendererBase& renderer) const;

protected:
  void WriteBones(TOStreamBase& s) const;
  void ReadBones(TIStreamBase& s);
  TSkeleton* FSkeleton;
};

// The skeleton's roots; its record is the bone-list record followed by int32 0.
class TSkeletonTopBoneList : public TSkeletonBoneList {
public:
  using TSkeletonBoneList::TSkeletonBoneList;
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
};

class TSkeletonBone : public TSkeletonBoneList {
public:
  // Appends itself to the parent list.
  explicit TSkeletonBone(TSkeletonBoneList* parent);
  // Removes itself from its parent list; the children go with it.
  ~TSkeletonBone() override;

  bool IsBone() const override { return true; }
  TSkeletonBone* FindBone(int32_t id) override;
  // local = rotation then position; world = local x parent's world.
  void UpdateMatrices() override;
  // pose = F x parent's pose (frames replace local transforms) or F x local x parent's pose.
  void UpdatePoseMatrices() override;
  // The children's bone-list record first, then int32 0, id, name, colour, position, rotation.
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
  void DrawBone(TRendererBase& renderer) const;

  TSkeletonBoneList* GetParentList() const { return FParent; }
  void SetParentList(TSkeletonBoneList* parent) { FParent = parent; }
  void SetSkeleton(TSkeleton* skeleton) { FSkeleton = skeleton; }

  int32_t Id = 0;
  TSimpleString Name;
  // Red in the low byte, then green, blue, alpha.
  uint32_t Colour = 0xFFFFFFFFu;
  TMatrix PoseMatrix;
  TMatrix LocalMatrix;
  TMatrix WorldMatrix;
  TVector3d Position;
  TVector3d Rotation;

private:
  TSkeletonBoneList* FParent;
};

class TSkeletonFrame {
public:
  // Appends itself to the owner when one is given.
  explicit TSkeletonFrame(TSkeletonFrameList* owner = nullptr);
  TSkeletonFrame(const TSkeletonFrame&) = delete;
  TSkeletonFrame& operator=(const TSkeletonFrame&) = delete;
  virtual ~TSkeletonFrame();

  void Assign(const TSkeletonFrame& other);
  std::unique_ptr<TSkeletonFrame> Clone() const;
  // One matrix per entry: identity, rotation i, then position i. Built on first use.
  const std::vector<TMatrix>& GetBoneMatrices();
  void DeleteBoneMatrices() { FBoneMatrices.reset(); }
  // int32 0, name, positions, rotations.
  virtual void Write(TOStreamBase& s) const;
  virtual void Read(TIStreamBase& s);

  void DropOwner() { FOwner = nullptr; }

  TSimpleString Name;
  TVertexArray Positions;
  TVertexArray Rotations;

private:
  TSkeletonFrameList* FOwner = nullptr;
  std::unique_ptr<std::vector<TMatrix>> FBoneMatrices;
};

class TSkeletonFrameList : public TSimpleList {
public:
  explicit TSkeletonFrameList(TSkeleton* skeleton) : FSkeleton(skeleton) {}
  ~TSkeletonFrameList() override;
  TSkeletonFrame* GetFrame(int32_t index) const { return static_cast<TSkeletonFrame*>((*this)[index]); }
  void Clear();
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  TSkeleton* FSkeleton;
};

class TSkeleton {
public:
  // Bone ids a record may hold: the bone table grows to the largest id.
  static constexpr int32_t MaxBoneId = 65535;

  explicit TSkeleton(TMesh* owner) : FOwner(owner), FBones(this), FFrames(this) {}
  TSkeleton(const TSkeleton&) = delete;
  TSkeleton& operator=(const TSkeleton&) = delete;
  virtual ~TSkeleton();

  // A copy of frame 0 on first use; none while there are no frames.
  TSkeletonFrame* GetCurrentFrame();
  void SetFrame(const TSkeletonFrame& frame);
  // Positions and Euler rotations blended component by component; indexes that name no frame
  // change nothing.
  void SetBlendedFrame(int32_t a, int32_t b, float t);
  TSkeletonBone* GetBoneById(int32_t id);
  void DeleteBoneTable() { FBoneTable.reset(); }
  // Poses the bones and skins every skinned sub-mesh of the owning mesh.
  void ApplyToMesh(bool normalise);
  void UpdatePoseMatrices() { FBones.UpdatePoseMatrices(); }
  void DrawBones(TRendererBase& renderer);
  // int32 0, int32 frames replace local transforms, frame list, top bone list. Frames and bones
  // are appended. Fails the read for a bone id that is negative, above MaxBoneId or taken twice,
  // frames whose entry counts differ, or frames with no entry for a bone's id.
  virtual void Write(TOStreamBase& s) const;
  virtual void Read(TIStreamBase& s);

  TMesh* GetOwner() const { return FOwner; }
  TSkeletonTopBoneList& GetBones() { return FBones; }
  TSkeletonFrameList& GetFrames() { return FFrames; }
  bool FramesReplaceLocal = false;

private:
  void IndexBone(TSkeletonBone* bone);
  void CheckContents();

  TMesh* FOwner;
  TSkeletonTopBoneList FBones;
  TSkeletonFrameList FFrames;
  std::unique_ptr<TSkeletonFrame> FCurrentFrame;
  std::unique_ptr<std::vector<TSkeletonBone*>> FBoneTable;
};
