#include "engine/AnimatedMesh.h"

#include <algorithm>
#include <cmath>

#include "foundation/FileVersion.h"
#include "foundation/Streams.h"

// ---- TActorAnimation

TActorAnimation::~TActorAnimation() {
  if (FOwner && FOwner->GetMesh() && FOwner->GetMesh()->PendingClip == this) FOwner->GetMesh()->PendingClip = nullptr;
}

void TActorAnimation::Write(TOStreamBase& s) const {
  s << int32_t(0) << Name << StartFrame << EndFrame << int32_t(Kind);
}

void TActorAnimation::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t kind = 0;
  s >> Name >> StartFrame >> EndFrame >> kind;
  Kind = static_cast<uint8_t>(kind & 0xFF);
}

// ---- TActorAnimations

TActorAnimations::~TActorAnimations() { Clear(); }

void TActorAnimations::Clear() {
  while (Count() > 0) {
    TActorAnimation* clip = GetClip(Count() - 1);
    RemoveAt(Count() - 1);
    delete clip;
  }
  TSimpleList::Clear();
}

TActorAnimation* TActorAnimations::Find(const TSimpleString& name, int32_t* index) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetClip(i)->Name == name) {
      if (index) *index = i;
      return GetClip(i);
    }
  if (index) *index = -1;
  return nullptr;
}

void TActorAnimations::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) GetClip(i)->Write(s);
}

void TActorAnimations::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t count = ReadCount(s, 20);
  for (int32_t i = 0; i < count; ++i) {
    auto clip = std::make_unique<TActorAnimation>(this);
    clip->Read(s);
    Add(clip.release());  // the list owns it
  }
}

// ---- TAnimatedMesh

TAnimatedMesh::TAnimatedMesh(TWorld* world) : TMesh(world), FClips(this) {
  SkinningOptions.Set(0, true);
  SetFlag(DrawableOptionDirect, true);
}

TAnimatedMesh::~TAnimatedMesh() {
  PendingClip = nullptr;
  FClips.Clear();
}

int32_t TAnimatedMesh::GetFrameCount() {
  if (Kind == AnimationMorph) return GetSubMeshes().GetMorphFrameCount();
  if (Kind == AnimationSkeleton) return GetSkeleton().GetFrames().Count();
  return 0;
}

void TAnimatedMesh::SetFrame(int32_t frame) {
  if (frame == CurrentFrame) return;
  int32_t count = GetFrameCount();
  if (frame > count - 1) frame = count - 1;
  if (frame < 0) frame = 0;
  CurrentFrame = frame;
  Fraction = 0;
  if (PlayMode == PlayOnce && CurrentFrame == EndFrame)
    PlayMode = PlayStopped;
  else if (PlayMode == PlayPingPongForward && CurrentFrame == EndFrame)
    PlayMode = PlayPingPongBackward;
  else if (PlayMode == PlayPingPongBackward && CurrentFrame == StartFrame)
    PlayMode = PlayPingPongForward;
  MeshRefresh();
}

void TAnimatedMesh::SetRange(int32_t start, int32_t end) {
  int32_t count = GetFrameCount();
  if (start >= 0 && start < count) StartFrame = start;
  if (end >= 0 && end < count) EndFrame = end;
  if (CurrentFrame < StartFrame || CurrentFrame > EndFrame) SetFrame(StartFrame);
}

int32_t TAnimatedMesh::GetNextFrame() const {
  if (PlayMode <= PlayPingPongForward) {
    if (PendingClip) return PendingClip->StartFrame;
    if (CurrentFrame + 1 <= EndFrame) return CurrentFrame + 1;
    return std::min(EndFrame, CurrentFrame + StartFrame - EndFrame);
  }
  if (PlayMode == PlayPingPongBackward) {
    if (PendingClip) return PendingClip->StartFrame;
    if (CurrentFrame - 1 >= StartFrame) return CurrentFrame - 1;
    return std::max(StartFrame, EndFrame + CurrentFrame - StartFrame);
  }
  return CurrentFrame;
}

void TAnimatedMesh::Step(int32_t n) {
  for (int32_t i = 0; i < n; ++i) SetFrame(GetNextFrame());
}

void TAnimatedMesh::StartClip(TActorAnimation* clip, bool queued) {
  if (!clip) return;
  if (queued) {
    PendingClip = clip;
    Fraction = 0;
    return;
  }
  Kind = clip->Kind;
  SetRange(clip->StartFrame, clip->EndFrame);
  SetFrame(StartFrame);
}

void TAnimatedMesh::Advance(uint32_t now) {
  if (PlayMode != PlayStopped && FrameTime > 0 && StartFrame != EndFrame && GetFrameCount() > 1) {
    uint32_t elapsed = ElapsedTicks(LastTick, now);
    Fraction = static_cast<float>(Fraction + static_cast<double>(elapsed) / static_cast<double>(FrameTime));
    if (Fraction > 1.0f) {
      if (PendingClip) {
        TActorAnimation* clip = PendingClip;
        StartClip(clip, false);
        PendingClip = nullptr;
      }
      float whole = std::trunc(Fraction);
      float remainder = Fraction - whole;
      int32_t n = static_cast<int32_t>(whole);
      if (n > 0) Step(n);
      Fraction = remainder;
      MeshRefresh();
    } else if (Interpolate) {
      MeshRefresh();
    }
  }
  LastTick = now;
}

void TAnimatedMesh::DrawGeometry(TRendererBase& renderer) {
  int32_t next = GetNextFrame();
  if (next >= 0) {
    if (Kind == AnimationMorph) {
      if (Interpolate)
        GetSubMeshes().SetInterpolatedMorphFrame(CurrentFrame, next, Fraction);
      else
        GetSubMeshes().SetMorphFrame(CurrentFrame);
    } else if (Kind == AnimationSkeleton && GetSkeleton().GetFrames().Count() > 0) {
      TSkeletonFrameList& frames = GetSkeleton().GetFrames();
      if (Interpolate)
        GetSkeleton().SetBlendedFrame(CurrentFrame, next, Fraction);
      else if (CurrentFrame >= 0 && CurrentFrame < frames.Count())
        GetSkeleton().SetFrame(*frames.GetFrame(CurrentFrame));
      GetSkeleton().ApplyToMesh(SkinningOptions.Get(0));
    }
  }
  TMesh::DrawGeometry(renderer);
  if (ShowSkeleton) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    GetSkeleton().DrawBones(renderer);
    glPopAttrib();
  }
}

void TAnimatedMesh::Refresh() {
  StartFrame = 0;
  EndFrame = GetFrameCount() - 1;
  CurrentFrame = 0;
  TMesh::Refresh();
}

void TAnimatedMesh::Write(TOStreamBase& s) const {
  TMesh::Write(s);
  s << int32_t(0) << StartFrame << EndFrame << int32_t(Kind) << CurrentFrame << Fraction << int32_t(Interpolate)
    << FrameTime << int32_t(PlayMode);
  FClips.Write(s);
  s << int32_t(PendingClip ? 1 : 0);
  if (PendingClip) s << PendingClip->Name;
}

void TAnimatedMesh::Read(TIStreamBase& s) {
  TMesh::Read(s);
  ReadVersion(s, 0);
  int32_t kind = 0, interpolate = 0, mode = 0;
  s >> StartFrame >> EndFrame >> kind >> CurrentFrame >> Fraction >> interpolate >> FrameTime >> mode;
  Kind = static_cast<uint8_t>(kind & 0xFF);
  Interpolate = static_cast<uint8_t>(interpolate & 0xFF);
  PlayMode = static_cast<uint8_t>(mode & 0xFF);
  FClips.Read(s);
  int32_t hasPending = 0;
  s >> hasPending;
  PendingClip = nullptr;
  if (hasPending == 1) {
    TSimpleString name;
    s >> name;
    PendingClip = FClips.Find(name);
  }
  if (s.ShortRead()) throw EStreamFormatError("animated mesh record cut short");
  // Frames beyond what the geometry has would be indexed at the first draw: keep them inside
  // 0 .. count - 1 (0 without frames), a range that is never reversed.
  int32_t last = std::max(GetFrameCount() - 1, 0);
  StartFrame = std::clamp(StartFrame, 0, last);
  EndFrame = std::clamp(EndFrame, StartFrame, last);
  CurrentFrame = std::clamp(CurrentFrame, 0, last);
  if (!(Fraction >= 0.0f && Fraction <= 1.0f)) Fraction = 0;
}
