#include "engine/MorphSubMesh.h"

#include "foundation/Streams.h"

// ---- TMorphFrame

TMorphFrame::TMorphFrame(TMorphFrameList* owner) : FOwner(owner) {
  if (FOwner) FOwner->Add(this);
}

TMorphFrame::~TMorphFrame() {
  if (FOwner) FOwner->Remove(this);
}

std::unique_ptr<TSubMeshBase> TMorphFrame::Clone() const {
  auto copy = std::make_unique<TMorphFrame>(nullptr);
  copy->Assign(*this);
  return copy;
}

void TMorphFrame::Write(TOStreamBase& s) const {
  TSubMeshBase::Write(s);
  s << int32_t(0);
}

void TMorphFrame::Read(TIStreamBase& s) {
  TSubMeshBase::Read(s);
  ReadVersion(s, 0);
}

// ---- TMorphFrameList

TMorphFrameList::~TMorphFrameList() { Clear(); }

void TMorphFrameList::Clear() {
  while (Count() > 0) {
    TMorphFrame* frame = GetFrame(Count() - 1);
    RemoveAt(Count() - 1);
    frame->DropOwner();
    delete frame;
  }
  TSimpleList::Clear();
}

void TMorphFrameList::Assign(const TMorphFrameList& other) {
  if (&other == this) return;
  Clear();
  for (int32_t i = 0; i < other.Count(); ++i) {
    auto* frame = new TMorphFrame(this);  // appended to this list, which owns it
    frame->Assign(*other.GetFrame(i));
  }
}

void TMorphFrameList::Translate(const TVector3d& v) {
  for (int32_t i = 0; i < Count(); ++i) GetFrame(i)->Translate(v);
}

void TMorphFrameList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) GetFrame(i)->Write(s);
}

void TMorphFrameList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  // A frame record takes at least 32 bytes (versions, empty name and arrays, enabled).
  int32_t count = ReadCount(s, 32);
  for (int32_t i = 0; i < count; ++i) {
    auto* frame = new TMorphFrame(this);  // appended to this list, which owns it
    frame->Read(s);
  }
}

// ---- TMorphSubMesh

std::unique_ptr<TSubMeshBase> TMorphSubMesh::Clone() const {
  auto copy = std::make_unique<TMorphSubMesh>(nullptr);
  copy->Assign(*this);
  return copy;
}

void TMorphSubMesh::Assign(const TMorphSubMesh& other) {
  TSubMesh::Assign(other);
  Frames.Assign(other.Frames);
}

void TMorphSubMesh::Clear() {
  TSubMesh::Clear();
  Frames.Clear();
}

void TMorphSubMesh::Translate(const TVector3d& v) {
  TSubMesh::Translate(v);
  Frames.Translate(v);
}

void TMorphSubMesh::SetFrame(int32_t index) {
  if (index < 0 || index >= Frames.Count()) return;
  TMorphFrame* frame = Frames.GetFrame(index);
  if (frame->Vertices.Count() > 0) Vertices.Assign(frame->Vertices);
  if (frame->Normals.Count() > 0) Normals.Assign(frame->Normals);
}

void TMorphSubMesh::SetInterpolatedFrame(int32_t a, int32_t b, float t) {
  if (t == 0) {
    SetFrame(a);
    return;
  }
  if (t == 1) {
    SetFrame(b);
    return;
  }
  if (a < 0 || a >= Frames.Count() || b < 0 || b >= Frames.Count()) return;
  TMorphFrame* fa = Frames.GetFrame(a);
  TMorphFrame* fb = Frames.GetFrame(b);
  // Frames were checked to match when read; a blend never reads past the second frame.
  if (fa->Vertices.Count() > 0 && fb->Vertices.Count() >= fa->Vertices.Count()) Vertices.Lerp(fa->Vertices, fb->Vertices, t);
  if (fa->Normals.Count() > 0 && fb->Normals.Count() >= fa->Normals.Count()) {
    Normals.Lerp(fa->Normals, fb->Normals, t);
    Normals.NormalizeAll();
  }
}

void TMorphSubMesh::Write(TOStreamBase& s) const {
  TSubMesh::Write(s);
  s << int32_t(0);
  Frames.Write(s);
}

void TMorphSubMesh::Read(TIStreamBase& s) {
  TSubMesh::Read(s);
  ReadVersion(s, 0);
  Frames.Read(s);
  if (s.ShortRead()) throw EStreamFormatError("morph sub-mesh cut short");
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    const TMorphFrame* frame = Frames.GetFrame(i);
    if (frame->Vertices.Count() != 0 && frame->Vertices.Count() != Vertices.Count())
      throw EStreamFormatError("morph frame vertex count differs from the sub-mesh's");
    if (frame->Normals.Count() != 0 && frame->Normals.Count() != Normals.Count())
      throw EStreamFormatError("morph frame normal count differs from the sub-mesh's");
  }
}
