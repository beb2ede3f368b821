#include "engine/PrimitiveGroup.h"

#include <string>

#include "engine/MeshRenderServices.h"
#include "engine/PolygonReference.h"
#include "engine/RendererBase.h"
#include "engine/SubMesh.h"
#include "foundation/Streams.h"

namespace {

GLenum ModeOfKind(uint8_t kind) {
  switch (kind) {
    case GroupTriangleList:
      return GL_TRIANGLES;
    case GroupTriangleStrip:
      return GL_TRIANGLE_STRIP;
    case GroupTriangleFan:
      return GL_TRIANGLE_FAN;
    default:
      return 0;
  }
}

// Calls f(i0, i1, i2) with index positions of every triangle in picking order: lists in steps
// of three, strips (i, i+1, i+2) without a winding swap, fans (0, i, i+1).
template <class F>
void ForEachPickTriangle(uint8_t kind, int32_t n, F f) {
  if (kind == GroupTriangleList) {
    for (int32_t i = 0; i + 2 < n; i += 3) f(i, i + 1, i + 2);
  } else if (kind == GroupTriangleStrip) {
    for (int32_t i = 0; i + 2 < n; ++i) f(i, i + 1, i + 2);
  } else if (kind == GroupTriangleFan) {
    for (int32_t i = 1; i + 1 < n; ++i) f(0, i, i + 1);
  }
}

// The expansion rule for one source array through one index list into one destination.
void ExpandOne(uint8_t kind, const TVertexArray& source, const TTemplateArray<int>& indices, TVertexArray* out) {
  int32_t n = indices.Count();
  if (n <= 2 || !out) return;
  bool have = source.Count() > 0;
  TVector3d zero;
  if (kind == GroupTriangleList) {
    int32_t m = n / 3 * 3;
    for (int32_t k = 0; k < m; ++k) out->Add(have ? source[indices[k]] : zero);
  } else if (kind == GroupTriangleStrip) {
    if (have)
      source.IndexedStripToTriangles(indices, *out);
    else
      for (int32_t k = 0; k < 3 * n - 6; ++k) out->Add(zero);
  } else if (kind == GroupTriangleFan) {
    if (have)
      for (int32_t i = 2; i < n; ++i) out->AddTriangle(source[indices[0]], source[indices[i - 1]], source[indices[i]]);
    else
      for (int32_t k = 0; k < 3 * n - 6; ++k) out->Add(zero);
  }
}

// The same rule for the group's own per-index-position array (TTexIList's coordinates).
void ExpandByPosition(uint8_t kind, const TVertexArray& source, int32_t n, TVertexArray* out) {
  TTemplateArray<int> identity;
  identity.SetCapacity(n);
  for (int32_t i = 0; i < n; ++i) identity.Add(i);
  if (source.Count() < n) {
    TVertexArray none;
    ExpandOne(kind, none, identity, out);
    return;
  }
  ExpandOne(kind, source, identity, out);
}

void CheckIndexRange(const TTemplateArray<int>& indices, int32_t count, const char* what) {
  for (int32_t i = 0; i < indices.Count(); ++i)
    if (indices[i] < 0 || indices[i] >= count)
      throw EStreamFormatError(std::string(what) + " index " + std::to_string(indices[i]) + " out of range");
}

}  // namespace

TVector3d FaceNormal(const TVector3d& a, const TVector3d& b, const TVector3d& c) {
  TVector3d n = (b - a).Cross(c - a);
  float length = n.Length();
  return length != 0 ? n / length : n;
}

void WriteIndexArray(TOStreamBase& s, const TTemplateArray<int>& indices) {
  s << int32_t(0) << indices.Count();
  for (int32_t i = 0; i < indices.Count(); ++i) s << int32_t(indices[i]);
}

void ReadIndexArray(TIStreamBase& s, TTemplateArray<int>& indices) {
  int32_t version = 0;
  s >> version;
  int32_t count = ReadCount(s, 4);
  indices.Clear();
  indices.SetCapacity(count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t value = 0;
    s >> value;
    indices.Add(value);
  }
}

// ---- TPrimitiveGroup

TPrimitiveGroup::TPrimitiveGroup(TPrimitiveGroupList* owner) { SetOwner(owner); }

TPrimitiveGroup::~TPrimitiveGroup() {
  if (FOwner) FOwner->Remove(this);
}

void TPrimitiveGroup::Assign(const TPrimitiveGroup& other) {
  MaterialName = other.MaterialName;
  DetailMaterialName = other.DetailMaterialName;
  FMaterial = other.FMaterial;
  FDetailMaterial = other.FDetailMaterial;
  Reserved = other.Reserved;
  Tag = other.Tag;
}

void TPrimitiveGroup::SetOwner(TPrimitiveGroupList* list) {
  if (FOwner) FOwner->Remove(this);
  FOwner = list;
  if (FOwner) FOwner->Add(this);
}

TSubMesh* TPrimitiveGroup::GetSubMesh() const { return FOwner ? FOwner->GetSubMesh() : nullptr; }

void TPrimitiveGroup::ResolveMaterial(TMaterialList* list) {
  auto& hooks = TMeshMaterialHooks::Get();
  FMaterial = (!MaterialName.IsEmpty() && list && hooks.Find) ? hooks.Find(list, MaterialName) : nullptr;
}

void TPrimitiveGroup::ResolveDetailMaterial(TMaterialList* list) {
  auto& hooks = TMeshMaterialHooks::Get();
  FDetailMaterial =
      (!DetailMaterialName.IsEmpty() && list && hooks.Find) ? hooks.Find(list, DetailMaterialName) : nullptr;
}

void TPrimitiveGroup::Write(TOStreamBase& s) const { s << int32_t(1) << MaterialName << Tag << DetailMaterialName; }

void TPrimitiveGroup::Read(TIStreamBase& s) {
  int32_t version = ReadVersion(s, 1);
  s >> MaterialName >> Tag;
  if (version >= 1) s >> DetailMaterialName;
}

// ---- TIndexGroup

void TIndexGroup::Assign(const TIndexGroup& other) {
  TPrimitiveGroup::Assign(other);
  Indices.Assign(other.Indices);
  Kind = other.Kind;
}

TPrimitiveGroup* TIndexGroup::Clone(TPrimitiveGroupList* owner) const {
  auto* copy = new TIndexGroup(owner);  // the owner list holds it
  copy->Assign(*this);
  return copy;
}

int32_t TIndexGroup::GetPrimitiveCount() const {
  int32_t n = Indices.Count();
  if (Kind == GroupTriangleList) return n / 3;
  return n > 2 ? n - 2 : 0;
}

void TIndexGroup::Draw(TRendererBase& renderer) {
  if (Indices.Count() == 0) return;
  TSubMesh* subMesh = GetSubMesh();
  if (!subMesh) return;
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  bool lightingOff = false;
  if (rs.GetMaterialSwitch() && rs.GetCurrentDetailMaterials() && GetDetailMaterial() && rs.IsStateEnabled(GL_LIGHTING)) {
    rs.DisableState(GL_LIGHTING);
    lightingOff = true;
  }
  GLenum mode = ModeOfKind(Kind);
  if (mode != 0) {
    subMesh->SetClientArrays(renderer, false);
    if (rs.GetMaterialSwitch() && rs.GetCurrentDetailMaterials()) {
      auto& hooks = TMeshMaterialHooks::Get();
      if (GetDetailMaterial()) {
        rs.ActiveTexture(1);
        GLuint id = hooks.BindTexture ? hooks.BindTexture(GetDetailMaterial(), renderer) : 0;
        rs.BindTexture(1, GL_TEXTURE_2D, id);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        rs.ActiveTexture(0);
        subMesh->EnableDetailUnit(renderer);
      } else {
        subMesh->DisableDetailUnit(renderer);
      }
    }
    glDrawElements(mode, Indices.Count(), GL_UNSIGNED_INT, Indices.Data());
  }
  if (lightingOff) rs.EnableState(GL_LIGHTING);
}

void TIndexGroup::CollectPolygons(TPolygonList& list, const TMatrix& matrix) const {
  const TSubMesh* subMesh = GetSubMesh();
  if (!subMesh) return;
  const TVertexArray& v = subMesh->Vertices;
  ForEachPickTriangle(Kind, Indices.Count(), [&](int32_t a, int32_t b, int32_t c) {
    TVector3d points[3] = {v[Indices[a]], v[Indices[b]], v[Indices[c]]};
    matrix.TransformPoints(3, points, 1, points, 1);
    list.Add(new TPolygonReference(3, points));  // the list owns it
  });
}

void TIndexGroup::ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const {
  const TSubMesh* subMesh = GetSubMesh();
  if (!subMesh) return;
  ExpandOne(Kind, subMesh->Vertices, Indices, positions);
  ExpandOne(Kind, subMesh->TexCoords, Indices, texCoords);
  ExpandOne(Kind, subMesh->Normals, Indices, normals);
}

void TIndexGroup::Write(TOStreamBase& s) const {
  TPrimitiveGroup::Write(s);
  s << int32_t(0);
  WriteIndexArray(s, Indices);
  s << int32_t(Kind);
}

void TIndexGroup::Read(TIStreamBase& s) {
  TPrimitiveGroup::Read(s);
  ReadVersion(s, 0);
  ReadIndexArray(s, Indices);
  int32_t kind = 0;
  s >> kind;
  Kind = static_cast<uint8_t>(kind & 0xFF);
}

void TIndexGroup::AccumulateNormals() {
  TSubMesh* subMesh = GetSubMesh();
  if (!subMesh) return;
  TVertexArray& v = subMesh->Vertices;
  TVertexArray& normals = subMesh->Normals;
  int32_t n = Indices.Count();
  auto add = [&](int32_t a, int32_t b, int32_t c) {
    int32_t ia = Indices[a], ib = Indices[b], ic = Indices[c];
    if (ia >= normals.Count() || ib >= normals.Count() || ic >= normals.Count()) return;
    TVector3d face = FaceNormal(v[ia], v[ib], v[ic]);
    normals.AddToItem(ia, face);
    normals.AddToItem(ib, face);
    normals.AddToItem(ic, face);
  };
  if (Kind == GroupTriangleList) {
    for (int32_t i = 0; i + 2 < n; i += 3) add(i, i + 1, i + 2);
  } else if (Kind == GroupTriangleStrip) {
    for (int32_t i = 0; i + 2 < n; ++i) (i % 2 == 0) ? add(i, i + 1, i + 2) : add(i, i + 2, i + 1);
  } else if (Kind == GroupTriangleFan) {
    for (int32_t i = 1; i + 1 < n; ++i) add(0, i, i + 1);
  }
}

void TIndexGroup::CheckAgainst(const TSubMesh& subMesh) const {
  if (Kind > GroupTriangleFan) throw EStreamFormatError("unknown group primitive kind " + std::to_string(Kind));
  CheckIndexRange(Indices, subMesh.Vertices.Count(), "vertex");
}

// ---- TMultiIndexGroup

void TMultiIndexGroup::Assign(const TMultiIndexGroup& other) {
  TIndexGroup::Assign(other);
  NormalIndices.Assign(other.NormalIndices);
  TexCoordIndices.Assign(other.TexCoordIndices);
}

TPrimitiveGroup* TMultiIndexGroup::Clone(TPrimitiveGroupList* owner) const {
  auto* copy = new TMultiIndexGroup(owner);  // the owner list holds it
  copy->Assign(*this);
  return copy;
}

void TMultiIndexGroup::Draw(TRendererBase& renderer) {
  TSubMesh* subMesh = GetSubMesh();
  GLenum mode = ModeOfKind(Kind);
  if (!subMesh || mode == 0 || Indices.Count() == 0) return;
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  const TVertexArray& v = subMesh->Vertices;
  const TVertexArray& normals = subMesh->Normals;
  const TVertexArray& tex = subMesh->TexCoords;
  bool ownNormals = NormalIndices.Count() == Indices.Count();
  bool ownTex = TexCoordIndices.Count() == Indices.Count();
  rs.BeginPrimitive(mode);
  for (int32_t i = 0; i < Indices.Count(); ++i) {
    int32_t p = Indices[i];
    int32_t ni = ownNormals ? NormalIndices[i] : p;
    int32_t ti = ownTex ? TexCoordIndices[i] : p;
    // An item an array does not have is left out rather than read past the array.
    if (ni >= 0 && ni < normals.Count()) glNormal3fv(&normals[ni].x);
    if (ti >= 0 && ti < tex.Count()) rs.TexCoord3fv(&tex[ti].x);
    glVertex3fv(&v[p].x);
  }
  rs.EndPrimitive();
}

void TMultiIndexGroup::ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const {
  const TSubMesh* subMesh = GetSubMesh();
  if (!subMesh) return;
  ExpandOne(Kind, subMesh->Vertices, Indices, positions);
  ExpandOne(Kind, subMesh->TexCoords, TexCoordIndices.Count() == Indices.Count() ? TexCoordIndices : Indices,
            texCoords);
  ExpandOne(Kind, subMesh->Normals, NormalIndices.Count() == Indices.Count() ? NormalIndices : Indices, normals);
}

void TMultiIndexGroup::Write(TOStreamBase& s) const {
  TIndexGroup::Write(s);
  s << int32_t(0);
  WriteIndexArray(s, NormalIndices);
  WriteIndexArray(s, TexCoordIndices);
}

void TMultiIndexGroup::Read(TIStreamBase& s) {
  TIndexGroup::Read(s);
  ReadVersion(s, 0);
  ReadIndexArray(s, NormalIndices);
  ReadIndexArray(s, TexCoordIndices);
}

void TMultiIndexGroup::CheckAgainst(const TSubMesh& subMesh) const {
  TIndexGroup::CheckAgainst(subMesh);
  // A normal or texture-coordinate list is empty (the position index stands in) or runs beside
  // the position list.
  if (NormalIndices.Count() != 0 && NormalIndices.Count() != Indices.Count())
    throw EStreamFormatError("normal index count differs from the position index count");
  if (TexCoordIndices.Count() != 0 && TexCoordIndices.Count() != Indices.Count())
    throw EStreamFormatError("texture index count differs from the position index count");
  CheckIndexRange(NormalIndices, subMesh.Normals.Count(), "normal");
  CheckIndexRange(TexCoordIndices, subMesh.TexCoords.Count(), "texture coordinate");
}

// ---- TTexIList

void TTexIList::Assign(const TTexIList& other) {
  TIndexGroup::Assign(other);
  TexCoords.Assign(other.TexCoords);
}

TPrimitiveGroup* TTexIList::Clone(TPrimitiveGroupList* owner) const {
  auto* copy = new TTexIList(owner);  // the owner list holds it
  copy->Assign(*this);
  return copy;
}

void TTexIList::Draw(TRendererBase& renderer) {
  TSubMesh* subMesh = GetSubMesh();
  GLenum mode = ModeOfKind(Kind);
  if (!subMesh || mode == 0 || Indices.Count() == 0) return;
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  const TVertexArray& v = subMesh->Vertices;
  bool normals = subMesh->Normals.Count() == v.Count();
  bool tex = TexCoords.Count() >= Indices.Count();
  rs.BeginPrimitive(mode);
  for (int32_t i = 0; i < Indices.Count(); ++i) {
    if (tex) rs.TexCoord3fv(&TexCoords[i].x);
    if (normals) glNormal3fv(&subMesh->Normals[Indices[i]].x);
    glVertex3fv(&v[Indices[i]].x);
  }
  rs.EndPrimitive();
}

void TTexIList::ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords, TVertexArray* normals) const {
  const TSubMesh* subMesh = GetSubMesh();
  if (!subMesh) return;
  ExpandOne(Kind, subMesh->Vertices, Indices, positions);
  ExpandByPosition(Kind, TexCoords, Indices.Count(), texCoords);
  ExpandOne(Kind, subMesh->Normals, Indices, normals);
}

void TTexIList::Write(TOStreamBase& s) const {
  TIndexGroup::Write(s);
  s << int32_t(0);
  TexCoords.Write(s);
}

void TTexIList::Read(TIStreamBase& s) {
  TIndexGroup::Read(s);
  ReadVersion(s, 0);
  TexCoords.Read(s);
}

void TTexIList::CheckAgainst(const TSubMesh& subMesh) const {
  TIndexGroup::CheckAgainst(subMesh);
  if (TexCoords.Count() != 0 && TexCoords.Count() != Indices.Count())
    throw EStreamFormatError("texture coordinate count differs from the index count");
  // Normals go through the same indices: they are absent or one per vertex.
  if (subMesh.Normals.Count() != 0 && subMesh.Normals.Count() < subMesh.Vertices.Count())
    CheckIndexRange(Indices, subMesh.Normals.Count(), "normal");
}

// ---- TPrimitiveGroupList

TPrimitiveGroupList::~TPrimitiveGroupList() { Clear(); }

void TPrimitiveGroupList::Clear() {
  while (Count() > 0) {
    auto* group = GetGroup(Count() - 1);
    group->SetOwner(nullptr);
    delete group;
  }
  TSimpleList::Clear();
}

void TPrimitiveGroupList::Assign(const TPrimitiveGroupList& other) {
  if (&other == this) return;
  Clear();
  for (int32_t i = 0; i < other.Count(); ++i) other.GetGroup(i)->Clone(this);
}

void TPrimitiveGroupList::ResolveMaterials(TMaterialList* list) {
  for (int32_t i = 0; i < Count(); ++i) GetGroup(i)->ResolveMaterial(list);
}
void TPrimitiveGroupList::ClearMaterials() {
  for (int32_t i = 0; i < Count(); ++i) GetGroup(i)->ClearMaterial();
}
void TPrimitiveGroupList::ResolveDetailMaterials(TMaterialList* list) {
  for (int32_t i = 0; i < Count(); ++i) GetGroup(i)->ResolveDetailMaterial(list);
}
void TPrimitiveGroupList::ClearDetailMaterials() {
  for (int32_t i = 0; i < Count(); ++i) GetGroup(i)->ClearDetailMaterial();
}

void TPrimitiveGroupList::ExpandTriangles(TVertexArray* positions, TVertexArray* texCoords,
                                          TVertexArray* normals) const {
  for (int32_t i = 0; i < Count(); ++i) GetGroup(i)->ExpandTriangles(positions, texCoords, normals);
}

TPrimitiveGroup* TPrimitiveGroupList::CreateGroup(int32_t type) {
  // Each group appends itself to this list, which owns it from then on.
  switch (type) {
    case GroupTypeIndex:
      return new TIndexGroup(this);
    case GroupTypeMultiIndex:
      return new TMultiIndexGroup(this);
    case GroupTypeTexIList:
      return new TTexIList(this);
    default:
      return nullptr;
  }
}

void TPrimitiveGroupList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) {
    s << GetGroup(i)->GetGroupType();
    GetGroup(i)->Write(s);
  }
}

void TPrimitiveGroupList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  // A group record takes at least its type, versions, two empty names, tag and index count.
  int32_t count = ReadCount(s, 28);
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = 0;
    s >> type;
    TPrimitiveGroup* group = CreateGroup(type);
    if (!group) throw EStreamFormatError("unknown primitive group type " + std::to_string(type));
    group->Read(s);
    if (s.ShortRead()) throw EStreamFormatError("primitive group cut short");
  }
}
