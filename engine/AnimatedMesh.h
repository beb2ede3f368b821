#pragma once
// A mesh whose geometry changes from frame to frame: morph frames of its sub-meshes or frames of
// its skeleton, played stopped, once, in a loop or ping-pong, in frames of 50 ms by default, with
// named clips that start at once or at the next frame step. Every draw shows the current frame,
// blended toward the next one by the fraction when interpolation is on.
#include "engine/Mesh.h"

class TActorAnimations;
class TAnimatedMesh;

enum TAnimationKind : uint8_t {
  AnimationMorph = 0,
  AnimationSkeleton = 1,
};

enum TPlayMode : uint8_t {
  PlayStopped = 0,
  PlayOnce = 1,
  PlayLoop = 2,
  PlayPingPongForward = 3,
  PlayPingPongBackward = 4,
};

// A clip: a named frame range with its animation kind.
class TActorAnimation {
public:
  explicit TActorAnimation(TActorAnimations* owner) : FOwner(owner) {}
  TActorAnimation(const TActorAnimation&) = delete;
  TActorAnimation& operator=(const TActorAnimation&) = delete;
  // A mesh waiting for this clip waits for nothing any more.
  ~TActorAnimation();

  // int32 0, name, int32 start, int32 end, int32 kind.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  TSimpleString Name;
  int32_t StartFrame = 0;
  int32_t EndFrame = 0;
  uint8_t Kind = AnimationMorph;

private:
  TActorAnimations* FOwner;
};

class TActorAnimations : public TSimpleList {
public:
  explicit TActorAnimations(TAnimatedMesh* mesh) : FMesh(mesh) {}
  ~TActorAnimations() override;

  // Takes ownership.
  void Add(TActorAnimation* clip) { TSimpleList::Add(clip); }
  TActorAnimation* GetClip(int32_t index) const { return static_cast<TActorAnimation*>((*this)[index]); }
  // The first clip of exactly that name; none and -1 when absent.
  TActorAnimation* Find(const TSimpleString& name, int32_t* index = nullptr) const;
  TAnimatedMesh* GetMesh() const { return FMesh; }
  void Clear();
  // int32 0, int32 count, count x clip record.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  TAnimatedMesh* FMesh;
};

class TAnimatedMesh : public TMesh {
public:
  explicit TAnimatedMesh(TWorld* world);
  ~TAnimatedMesh() override;

  // The mesh record, then version 0 of the play state, the clips and the pending clip's name.
  void Write(TOStreamBase& s) const override;
  // The stored frames are brought into the range the read geometry has, so the first draw never
  // asks for a frame that does not exist.
  void Read(TIStreamBase& s) override;
  int32_t GetMeshType() const override { return MeshTypeAnimated; }
  void DrawGeometry(TRendererBase& renderer) override;
  void Advance(uint32_t now) override;
  void ResetClock(uint32_t now) override { LastTick = now; }
  // The whole frame range from frame 0, then the mesh's refresh.
  void Refresh() override;
  // Animated meshes prepare no textures.
  void PrepareDraw(TRendererBase&) override {}

  // Morph frames (the smallest count among the morph sub-meshes) or skeleton frames.
  int32_t GetFrameCount();
  void SetFrame(int32_t frame);
  void SetRange(int32_t start, int32_t end);
  int32_t GetNextFrame() const;
  void Step(int32_t n);
  void StartClip(TActorAnimation* clip, bool queued);

  TActorAnimations& GetClips() { return FClips; }
  TActorAnimation* PendingClip = nullptr;

  int32_t StartFrame = 0;
  int32_t EndFrame = 0;
  uint8_t Kind = AnimationMorph;
  int32_t CurrentFrame = 0;
  float Fraction = 0;
  uint8_t Interpolate = 1;
  int32_t FrameTime = 50;
  uint8_t PlayMode = PlayStopped;
  // Bit 0: renormalise the normals after skinning.
  TBitset SkinningOptions{1, false};
  uint32_t LastTick = 0;

private:
  void MeshRefresh() { TMesh::Refresh(); }

  TActorAnimations FClips;
};
