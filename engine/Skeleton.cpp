#include "engine/Skeleton.h"

#include <set>
#include <string>

#include "engine/Mesh.h"
#include "engine/MeshRenderServices.h"
#include "engine/RendererBase.h"
#include "engine/SkinnedSubMesh.h"
#include "foundation/Streams.h"

// ---- TSkeletonBoneList

TSkeletonBoneList::~TSkeletonBoneList() {
  while (Count() > 0) {
    TSkeletonBone* bone = GetBone(Count() - 1);
    RemoveAt(Count() - 1);
    bone->SetParentList(nullptr);
    delete bone;
  }
}

TSkeletonBone* TSkeletonBoneList::FindBone(int32_t id) {
  for (int32_t i = 0; i < Count(); ++i)
    if (TSkeletonBone* found = GetBone(i)->FindBone(id)) return found;
  return nullptr;
}

void TSkeletonBoneList::UpdateMatrices() {
  for (int32_t i = 0; i < Count(); ++i) GetBone(i)->UpdateMatrices();
}

void TSkeletonBoneList::UpdatePoseMatrices() {
  for (int32_t i = 0; i < Count(); ++i) GetBone(i)->UpdatePoseMatrices();
}

void TSkeletonBoneList::WriteBones(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) GetBone(i)->Write(s);
}

void TSkeletonBoneList::ReadBones(TIStreamBase& s) {
  ReadVersion(s, 0);
  // A bone record takes at least 48 bytes (an empty child list, version, id, name, colour, six
  // floats).
  int32_t count = ReadCount(s, 48);
  for (int32_t i = 0; i < count; ++i) {
    auto* bone = new TSkeletonBone(this);  // appended to this list, which owns it
    bone->SetSkeleton(FSkeleton);
    bone->Read(s);
    if (s.ShortRead()) throw EStreamFormatError("bone record cut short");
  }
}

void TSkeletonBoneList::Write(TOStreamBase& s) const { WriteBones(s); }
void TSkeletonBoneList::Read(TIStreamBase& s) { ReadBones(s); }

void TSkeletonBoneList::AdoptBone(TSkeletonBone* bone) {
  bone->SetParentList(this);
  bone->SetSkeleton(FSkeleton);
}

void TSkeletonBoneList::DrawChildren(TRendererBase& renderer) const {
  for (int32_t i = 0; i < Count(); ++i) GetBone(i)->DrawBone(renderer);
}

void TSkeletonTopBoneList::Write(TOStreamBase& s) const {
  WriteBones(s);
  s << int32_t(0);
}

void TSkeletonTopBoneList::Read(TIStreamBase& s) {
  ReadBones(s);
  ReadVersion(s, 0);
}

// ---- TSkeletonBone

TSkeletonBone::TSkeletonBone(TSkeletonBoneList* parent)
    : TSkeletonBoneList(parent ? parent->GetSkeleton() : nullptr), FParent(parent) {
  if (FParent) FParent->Add(this);
}

TSkeletonBone::~TSkeletonBone() {
  if (FParent) FParent->Remove(this);
}

TSkeletonBone* TSkeletonBone::FindBone(int32_t id) {
  if (Id == id) return this;
  return TSkeletonBoneList::FindBone(id);
}

void TSkeletonBone::UpdateMatrices() {
  LocalMatrix.SetIdentity();
  LocalMatrix.SetRotation(Rotation);
  LocalMatrix.Translate(Position);
  if (FParent && FParent->IsBone())
    WorldMatrix.SetProduct(LocalMatrix, static_cast<TSkeletonBone*>(FParent)->WorldMatrix);
  else
    WorldMatrix = LocalMatrix;
  TSkeletonBoneList::UpdateMatrices();
}

void TSkeletonBone::UpdatePoseMatrices() {
  // A bone without a frame entry keeps its own transform: the frame's part is the identity.
  TMatrix frame;
  if (FSkeleton) {
    if (TSkeletonFrame* current = FSkeleton->GetCurrentFrame()) {
      const std::vector<TMatrix>& matrices = current->GetBoneMatrices();
      if (Id >= 0 && Id < static_cast<int32_t>(matrices.size())) frame = matrices[static_cast<size_t>(Id)];
    }
  }
  const TSkeletonBone* parent = (FParent && FParent->IsBone()) ? static_cast<TSkeletonBone*>(FParent) : nullptr;
  TMatrix own;
  if (FSkeleton && FSkeleton->FramesReplaceLocal)
    own = frame;
  else
    own.SetProduct(frame, LocalMatrix);
  if (parent)
    PoseMatrix.SetProduct(own, parent->PoseMatrix);
  else
    PoseMatrix = own;
  TSkeletonBoneList::UpdatePoseMatrices();
}

void TSkeletonBone::Write(TOStreamBase& s) const {
  WriteBones(s);
  s << int32_t(0) << Id << Name << Colour << Position.x << Position.y << Position.z << Rotation.x << Rotation.y
    << Rotation.z;
}

void TSkeletonBone::Read(TIStreamBase& s) {
  ReadBones(s);
  ReadVersion(s, 0);
  s >> Id >> Name >> Colour >> Position.x >> Position.y >> Position.z >> Rotation.x >> Rotation.y >> Rotation.z;
}

void TSkeletonBone::DrawBone(TRendererBase& renderer) const {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  float r = static_cast<float>(Colour & 0xFF) / 255.0f;
  float g = static_cast<float>(Colour >> 8 & 0xFF) / 255.0f;
  float b = static_cast<float>(Colour >> 16 & 0xFF) / 255.0f;
  float a = static_cast<float>(Colour >> 24 & 0xFF) / 255.0f;
  glPointSize(5);
  rs.BeginPrimitive(GL_POINTS);
  glColor4f(r, g, b, a);
  glVertex3f(PoseMatrix.m[12], PoseMatrix.m[13], PoseMatrix.m[14]);
  rs.EndPrimitive();
  glPointSize(1);
  if (FParent && FParent->IsBone()) {
    const TMatrix& p = static_cast<TSkeletonBone*>(FParent)->PoseMatrix;
    rs.BeginPrimitive(GL_LINES);
    glColor4f(r, g, b, a);
    glVertex3f(p.m[12], p.m[13], p.m[14]);
    glVertex3f(PoseMatrix.m[12], PoseMatrix.m[13], PoseMatrix.m[14]);
    rs.EndPrimitive();
  }
  DrawChildren(renderer);
}

// ---- TSkeletonFrame

TSkeletonFrame::TSkeletonFrame(TSkeletonFrameList* owner) : FOwner(owner) {
  if (FOwner) FOwner->Add(this);
}

TSkeletonFrame::~TSkeletonFrame() {
  if (FOwner) FOwner->Remove(this);
}

void TSkeletonFrame::Assign(const TSkeletonFrame& other) {
  Name = other.Name;
  Positions.Assign(other.Positions);
  Rotations.Assign(other.Rotations);
  FBoneMatrices.reset();
  if (other.FBoneMatrices) FBoneMatrices = std::make_unique<std::vector<TMatrix>>(*other.FBoneMatrices);
}

std::unique_ptr<TSkeletonFrame> TSkeletonFrame::Clone() const {
  auto copy = std::make_unique<TSkeletonFrame>();
  copy->Assign(*this);
  return copy;
}

const std::vector<TMatrix>& TSkeletonFrame::GetBoneMatrices() {
  if (!FBoneMatrices) {
    FBoneMatrices = std::make_unique<std::vector<TMatrix>>(static_cast<size_t>(Rotations.Count()));
    for (int32_t i = 0; i < Rotations.Count(); ++i) {
      TMatrix& m = (*FBoneMatrices)[static_cast<size_t>(i)];
      m.SetRotation(Rotations[i]);
      m.IsIdentity = false;
      if (i < Positions.Count()) m.Translate(Positions[i]);
    }
  }
  return *FBoneMatrices;
}

void TSkeletonFrame::Write(TOStreamBase& s) const {
  s << int32_t(0) << Name;
  Positions.Write(s);
  Rotations.Write(s);
}

void TSkeletonFrame::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> Name;
  Positions.Read(s);
  Rotations.Read(s);
  FBoneMatrices.reset();
}

// ---- TSkeletonFrameList

TSkeletonFrameList::~TSkeletonFrameList() { Clear(); }

void TSkeletonFrameList::Clear() {
  while (Count() > 0) {
    TSkeletonFrame* frame = GetFrame(Count() - 1);
    RemoveAt(Count() - 1);
    frame->DropOwner();
    delete frame;
  }
  TSimpleList::Clear();
}

void TSkeletonFrameList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) GetFrame(i)->Write(s);
}

void TSkeletonFrameList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t count = ReadCount(s, 24);
  for (int32_t i = 0; i < count; ++i) {
    auto* frame = new TSkeletonFrame(this);  // appended to this list, which owns it
    frame->Read(s);
    if (s.ShortRead()) throw EStreamFormatError("skeleton frame cut short");
  }
}

// ---- TSkeleton

TSkeleton::~TSkeleton() {
  FBoneTable.reset();
  FCurrentFrame.reset();
}

TSkeletonFrame* TSkeleton::GetCurrentFrame() {
  if (!FCurrentFrame && FFrames.Count() > 0) FCurrentFrame = FFrames.GetFrame(0)->Clone();
  return FCurrentFrame.get();
}

void TSkeleton::SetFrame(const TSkeletonFrame& frame) { FCurrentFrame = frame.Clone(); }

void TSkeleton::SetBlendedFrame(int32_t a, int32_t b, float t) {
  if (a < 0 || a >= FFrames.Count() || b < 0 || b >= FFrames.Count()) return;
  const TSkeletonFrame* fa = FFrames.GetFrame(a);
  const TSkeletonFrame* fb = FFrames.GetFrame(b);
  auto blended = std::make_unique<TSkeletonFrame>();
  // Frames were checked to have equal entry counts when read.
  if (fb->Positions.Count() >= fa->Positions.Count()) blended->Positions.Lerp(fa->Positions, fb->Positions, t);
  if (fb->Rotations.Count() >= fa->Rotations.Count()) blended->Rotations.Lerp(fa->Rotations, fb->Rotations, t);
  FCurrentFrame = std::move(blended);
}

void TSkeleton::IndexBone(TSkeletonBone* bone) {
  auto& table = *FBoneTable;
  if (bone->Id < 0 || bone->Id > MaxBoneId) return;
  size_t id = static_cast<size_t>(bone->Id);
  if (id < table.size() && table[id]) return;
  if (id >= table.size()) table.resize(id + 1, nullptr);
  table[id] = bone;
  for (int32_t i = 0; i < bone->Count(); ++i) IndexBone(bone->GetBone(i));
}

TSkeletonBone* TSkeleton::GetBoneById(int32_t id) {
  if (!FBoneTable) {
    FBoneTable = std::make_unique<std::vector<TSkeletonBone*>>();
    for (int32_t i = 0; i < FBones.Count(); ++i) IndexBone(FBones.GetBone(i));
  }
  if (id < 0 || id >= static_cast<int32_t>(FBoneTable->size())) return nullptr;
  return (*FBoneTable)[static_cast<size_t>(id)];
}

void TSkeleton::ApplyToMesh(bool normalise) {
  if (!FOwner || FOwner->GetSubMeshes().Count() == 0) return;
  FBones.UpdatePoseMatrices();
  TSubMeshList& list = FOwner->GetSubMeshes();
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetSubMesh(i)->GetSubMeshType() == SubMeshTypeSkinned)
      static_cast<TSkinnedSubMesh*>(list.GetSubMesh(i))->SkinWith(*this, normalise);
}

void TSkeleton::DrawBones(TRendererBase& renderer) {
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glColor3f(1, 1, 1);
  FBones.DrawChildren(renderer);
  glPopAttrib();
}

void TSkeleton::Write(TOStreamBase& s) const {
  s << int32_t(0) << int32_t(FramesReplaceLocal ? 1 : 0);
  FFrames.Write(s);
  FBones.Write(s);
}

namespace {
void CollectBones(TSkeletonBoneList& list, std::vector<TSkeletonBone*>& out) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    out.push_back(list.GetBone(i));
    CollectBones(*list.GetBone(i), out);
  }
}
}  // namespace

void TSkeleton::CheckContents() {
  std::vector<TSkeletonBone*> bones;
  CollectBones(FBones, bones);
  std::set<int32_t> ids;
  int32_t largest = -1;
  for (TSkeletonBone* bone : bones) {
    if (bone->Id < 0 || bone->Id > MaxBoneId) throw EStreamFormatError("bone id out of range: " + std::to_string(bone->Id));
    if (!ids.insert(bone->Id).second) throw EStreamFormatError("bone id taken twice: " + std::to_string(bone->Id));
    largest = std::max(largest, bone->Id);
  }
  for (int32_t i = 0; i < FFrames.Count(); ++i) {
    const TSkeletonFrame* frame = FFrames.GetFrame(i);
    if (frame->Positions.Count() != frame->Rotations.Count())
      throw EStreamFormatError("skeleton frame with unequal positions and rotations");
    if (frame->Positions.Count() != FFrames.GetFrame(0)->Positions.Count())
      throw EStreamFormatError("skeleton frames of different sizes");
    if (frame->Positions.Count() <= largest) throw EStreamFormatError("skeleton frame without an entry for every bone");
  }
}

void TSkeleton::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t replace = 0;
  s >> replace;
  FramesReplaceLocal = replace != 0;
  FFrames.Read(s);
  FBones.Read(s);
  if (s.ShortRead()) throw EStreamFormatError("skeleton record cut short");
  CheckContents();
  FBoneTable.reset();
  FCurrentFrame.reset();
  FBones.UpdateMatrices();
  FBones.UpdatePoseMatrices();
}
