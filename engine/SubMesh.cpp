#include "engine/SubMesh.h"

#include <algorithm>
#include <string>

#include "engine/GLExtensions.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderServices.h"
#include "engine/MorphSubMesh.h"
#include "engine/PolygonReference.h"
#include "engine/RendererBase.h"
#include "engine/SkinnedSubMesh.h"
#include "foundation/Streams.h"

static_assert(sizeof(TVector3d) == 12, "vertex arrays go to OpenGL as packed float triples");
static_assert(sizeof(TTexCoord) == 8, "detail coordinates go to OpenGL as packed float pairs");

// ---- TSubMeshBase

std::unique_ptr<TSubMeshBase> TSubMeshBase::Clone() const {
  auto copy = std::make_unique<TSubMeshBase>();
  copy->Assign(*this);
  return copy;
}

void TSubMeshBase::Assign(const TSubMeshBase& other) {
  Name = other.Name;
  Vertices.Assign(other.Vertices);
  Normals.Assign(other.Normals);
  Enabled = other.Enabled;
}

void TSubMeshBase::Clear() {
  Vertices.Clear();
  Normals.Clear();
}

std::unique_ptr<TVertexArray> TSubMeshBase::GetTriangles(TVertexArray*, TVertexArray* normals) const {
  auto result = std::make_unique<TVertexArray>();
  if (Vertices.Count() % 3 == 0) result->Assign(Vertices);
  if (normals) normals->Assign(Normals);
  return result;
}

void TSubMeshBase::Write(TOStreamBase& s) const {
  s << int32_t(0) << Name;
  Vertices.Write(s);
  Normals.Write(s);
  s << int32_t(Enabled ? 1 : 0);
}

void TSubMeshBase::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> Name;
  Vertices.Read(s);
  Normals.Read(s);
  int32_t enabled = 0;
  s >> enabled;
  Enabled = enabled != 0;
}

// ---- TSubMesh

TSubMesh::TSubMesh(TSubMeshList* owner) : Groups(this), FOwner(owner) {
  if (FOwner) FOwner->Add(this);
}

TSubMesh::~TSubMesh() {
  if (FOwner) FOwner->Remove(this);
  Groups.Clear();
}

std::unique_ptr<TSubMeshBase> TSubMesh::Clone() const {
  auto copy = std::make_unique<TSubMesh>(nullptr);
  copy->Assign(*this);
  return copy;
}

void TSubMesh::Assign(const TSubMesh& other) {
  TSubMeshBase::Assign(other);
  TexCoords.Assign(other.TexCoords);
  DetailCoords.Assign(other.DetailCoords);
  Colours.Assign(other.Colours);
  Groups.Assign(other.Groups);
  Kind = other.Kind;
  Options = other.Options;
  ArraysBound = other.ArraysBound;
  DetailUnitOn = other.DetailUnitOn;
}

void TSubMesh::Clear() {
  TSubMeshBase::Clear();
  TexCoords.Clear();
  DetailCoords.Clear();
  Colours.Clear();
  Groups.Clear();
}

std::unique_ptr<TVertexArray> TSubMesh::GetTriangles(TVertexArray* texCoords, TVertexArray* normals) const {
  switch (Kind) {
    case SubMeshTriangleList: {
      auto result = TSubMeshBase::GetTriangles(nullptr, nullptr);
      if (texCoords) texCoords->Assign(TexCoords);
      if (normals) normals->Assign(Normals);
      return result;
    }
    case SubMeshTriangleStrip: {
      auto result = std::make_unique<TVertexArray>();
      Vertices.StripToTriangles(*result);
      if (texCoords) TexCoords.StripToTriangles(*texCoords);
      if (normals) Normals.StripToTriangles(*normals);
      return result;
    }
    case SubMeshIndexed: {
      auto result = std::make_unique<TVertexArray>();
      Groups.ExpandTriangles(result.get(), texCoords, normals);
      return result;
    }
    default:
      return nullptr;
  }
}

int32_t TSubMesh::GetTriangleCount() const {
  switch (Kind) {
    case SubMeshTriangleList:
      return Vertices.Count() / 3;
    case SubMeshTriangleStrip:
      return std::max(Vertices.Count() - 2, 0);
    case SubMeshIndexed: {
      int32_t sum = 0;
      for (int32_t i = 0; i < Groups.Count(); ++i) sum += Groups.GetGroup(i)->GetPrimitiveCount();
      return sum;
    }
    default:
      return 0;
  }
}

void TSubMesh::PrepareTextures(TRendererBase& renderer) {
  if (Kind != SubMeshIndexed || !GetMeshRenderServices(renderer).GetCurrentMaterials()) return;
  auto& hooks = TMeshMaterialHooks::Get();
  if (!hooks.Prepare) return;
  // A group whose name found no material has nothing to prepare.
  for (int32_t i = 0; i < Groups.Count(); ++i) {
    TPrimitiveGroup* group = Groups.GetGroup(i);
    if (!group->MaterialName.IsEmpty() && group->GetMaterial()) hooks.Prepare(group->GetMaterial(), renderer);
  }
}

void TSubMesh::Draw(TRendererBase& renderer) {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  ArraysBound = false;
  int32_t n = Vertices.Count();
  if ((Kind == SubMeshTriangleList || Kind == SubMeshTriangleStrip) && n > 0) {
    SetClientArrays(renderer, false);
    rs.BeginPrimitive(Kind == SubMeshTriangleList ? GL_TRIANGLES : GL_TRIANGLE_STRIP);
    bool normals = Normals.Count() == n;
    bool tex = TexCoords.Count() == n;
    bool colours = Colours.Count() == n;
    if (colours) {
      // Attribute pushes are not allowed between glBegin and glEnd: close, set up, reopen.
      rs.EndPrimitive();
      glPushAttrib(GL_ENABLE_BIT);
      glEnable(GL_COLOR_MATERIAL);
      glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
      rs.SetDefaultMaterial();
      rs.BeginPrimitive(Kind == SubMeshTriangleList ? GL_TRIANGLES : GL_TRIANGLE_STRIP);
    }
    for (int32_t i = 0; i < n; ++i) {
      if (normals) glNormal3fv(&Normals[i].x);
      if (tex) rs.TexCoord3fv(&TexCoords[i].x);
      if (colours) glColor4fv(&Colours[i].x);
      glVertex3fv(&Vertices[i].x);
    }
    rs.EndPrimitive();
    if (colours) glPopAttrib();
  } else if (Kind == SubMeshIndexed) {
    auto& hooks = TMeshMaterialHooks::Get();
    for (int32_t i = 0; i < Groups.Count(); ++i) {
      TPrimitiveGroup* group = Groups.GetGroup(i);
      TMaterial* material = rs.GetCurrentMaterials() ? group->GetMaterial() : nullptr;
      if (material && hooks.Apply && hooks.Unapply) {
        do {
          hooks.Apply(material, renderer);
          group->Draw(renderer);
        } while (!hooks.Unapply(material, renderer));
      } else {
        group->Draw(renderer);
      }
    }
  }
  ReleaseClientArrays(renderer);
}

void TSubMesh::SetClientArrays(TRendererBase& renderer, bool force) {
  if (!force && ArraysBound) return;
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  int32_t n = Vertices.Count();
  if (n > 0) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Vertices.Data());
  } else {
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  FNormalArrayOn = n > 0 && Normals.Count() >= n;
  if (FNormalArrayOn) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, Normals.Data());
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  FColourArrayOn = false;
  FTexCoordArrayOn = false;
  FDetailArrayOn = false;
  if (rs.GetMaterialSwitch()) {
    if (n > 0 && Colours.Count() >= n) {
      FPackedColours.resize(static_cast<size_t>(n) * 4);
      for (int32_t i = 0; i < n; ++i) {
        const TVector4d& c = Colours[i];
        float* p = &FPackedColours[static_cast<size_t>(i) * 4];
        p[0] = c.x;
        p[1] = c.y;
        p[2] = c.z;
        p[3] = c.w;
      }
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0, FPackedColours.data());
      FColourArrayOn = true;
    } else {
      glDisableClientState(GL_COLOR_ARRAY);
    }
    if (n > 0 && TexCoords.Count() >= n) {
      rs.TexCoordPointer(2, GL_FLOAT, 12, TexCoords.Data());
      rs.EnableTexCoordArray();
      FTexCoordArrayOn = true;
    } else {
      rs.DisableTexCoordArray();
    }
    if (n > 0 && DetailCoords.Count() >= n) {
      rs.ClientActiveTexture(1);
      glTexCoordPointer(2, GL_FLOAT, 8, DetailCoords.Data());
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      rs.ClientActiveTexture(0);
      FDetailArrayOn = true;
    }
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    rs.DisableTexCoordArray();
  }
  // The lock lets the driver reuse transformed vertices across groups; it is an optional
  // extension, skipped where the driver lacks it.
  FLocked = false;
  if (n > 0 && DetailCoords.Count() == 0 && GLExt.glLockArraysEXT && GLExt.glUnlockArraysEXT) {
    GLExt.glLockArraysEXT(0, n);
    FLocked = true;
  }
  ArraysBound = true;
  DetailUnitOn = false;
}

void TSubMesh::ReleaseClientArrays(TRendererBase& renderer) {
  if (!ArraysBound) return;
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  DisableDetailUnit(renderer);
  if (FLocked) GLExt.glUnlockArraysEXT();
  FLocked = false;
  glDisableClientState(GL_VERTEX_ARRAY);
  if (FNormalArrayOn) glDisableClientState(GL_NORMAL_ARRAY);
  if (FColourArrayOn) glDisableClientState(GL_COLOR_ARRAY);
  if (FTexCoordArrayOn) rs.DisableTexCoordArray();
  if (FDetailArrayOn) {
    rs.ClientActiveTexture(1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    rs.ClientActiveTexture(0);
  }
  FNormalArrayOn = FColourArrayOn = FTexCoordArrayOn = FDetailArrayOn = false;
  ArraysBound = false;
}

void TSubMesh::EnableDetailUnit(TRendererBase& renderer) {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  if (!rs.GetMaterialSwitch() || DetailUnitOn) return;
  rs.ActiveTexture(1);
  glEnable(GL_TEXTURE_2D);
  rs.ActiveTexture(0);
  DetailUnitOn = true;
}

void TSubMesh::DisableDetailUnit(TRendererBase& renderer) {
  if (!DetailUnitOn) return;
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  rs.ActiveTexture(1);
  glDisable(GL_TEXTURE_2D);
  rs.ActiveTexture(0);
  DetailUnitOn = false;
}

void TSubMesh::CollectPolygons(TPolygonList& list, const TMatrix& matrix) const {
  int32_t n = Vertices.Count();
  auto add = [&](int32_t a, int32_t b, int32_t c) {
    TVector3d points[3] = {Vertices[a], Vertices[b], Vertices[c]};
    matrix.TransformPoints(3, points, 1, points, 1);
    list.Add(new TPolygonReference(3, points));  // the list owns it
  };
  if (Kind == SubMeshTriangleList) {
    for (int32_t i = 0; i + 2 < n; i += 3) add(i, i + 1, i + 2);
  } else if (Kind == SubMeshTriangleStrip) {
    for (int32_t i = 0; i + 2 < n; ++i) add(i, i + 1, i + 2);
  } else if (Kind == SubMeshIndexed) {
    for (int32_t i = 0; i < Groups.Count(); ++i) Groups.GetGroup(i)->CollectPolygons(list, matrix);
  }
}

void TSubMesh::Refresh() {
  for (int32_t i = 0; i < Groups.Count(); ++i) Groups.GetGroup(i)->Refresh();
}

bool TSubMesh::ContainsPoint(const TVector3d& p) const {
  if (Vertices.Count() == 0) return false;
  TBoundingBox box;
  GetBoundingBox(box);
  return p.x >= box.Min.x && p.x <= box.Max.x && p.y >= box.Min.y && p.y <= box.Max.y && p.z >= box.Min.z &&
         p.z <= box.Max.z;
}

namespace {
// The distinct materials of a sub-mesh's groups: each group's resolved material, or else the
// material of its name in the list.
std::vector<TMaterial*> GroupMaterials(const TPrimitiveGroupList& groups, TMaterialList* list) {
  auto& hooks = TMeshMaterialHooks::Get();
  std::vector<TMaterial*> found;
  for (int32_t i = 0; i < groups.Count(); ++i) {
    TPrimitiveGroup* group = groups.GetGroup(i);
    TMaterial* material = group->GetMaterial();
    if (!material && list && hooks.Find && !group->MaterialName.IsEmpty()) material = hooks.Find(list, group->MaterialName);
    if (material && std::find(found.begin(), found.end(), material) == found.end()) found.push_back(material);
  }
  return found;
}
}  // namespace

void TSubMesh::MarkMaterialsInUse(TMaterialList* list) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (!hooks.SetInUse) return;
  for (TMaterial* material : GroupMaterials(Groups, list)) hooks.SetInUse(material, true);
}

void TSubMesh::UnmarkMaterialsInUse(TWorld* world, TMaterialList* list) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (!hooks.SetInUse) return;
  TMesh* mesh = FOwner ? FOwner->GetMesh() : nullptr;
  for (TMaterial* material : GroupMaterials(Groups, list))
    if (!world || !IsMaterialUsedByOtherMesh(*world, mesh, material)) hooks.SetInUse(material, false);
}

bool TSubMesh::UsesMaterialName(const TSimpleString& name) const {
  for (int32_t i = 0; i < Groups.Count(); ++i)
    if (Groups.GetGroup(i)->MaterialName == name) return true;
  return false;
}

bool TSubMesh::UsesMaterial(const TMaterial* material) const {
  auto& hooks = TMeshMaterialHooks::Get();
  return material && hooks.Name && UsesMaterialName(hooks.Name(material));
}

void TSubMesh::Write(TOStreamBase& s) const {
  TSubMeshBase::Write(s);
  s << int32_t(0);
  TexCoords.Write(s);
  s << int32_t(0) << DetailCoords.Count();
  for (int32_t i = 0; i < DetailCoords.Count(); ++i) s << int32_t(0) << DetailCoords[i].u << DetailCoords[i].v;
  s << int32_t(0) << Colours.Count();
  for (int32_t i = 0; i < Colours.Count(); ++i) Colours[i].Write(s);
  Groups.Write(s);
  s << int32_t(Kind) << int32_t(ArraysBound ? 1 : 0) << int32_t(DetailUnitOn ? 1 : 0);
}

void TSubMesh::Read(TIStreamBase& s) {
  TSubMeshBase::Read(s);
  ReadVersion(s, 0);
  TexCoords.Read(s);
  int32_t ignored = 0;
  s >> ignored;
  int32_t count = ReadCount(s, 12);
  DetailCoords.Clear();
  DetailCoords.SetCapacity(count);
  for (int32_t i = 0; i < count; ++i) {
    TTexCoord t;
    s >> ignored >> t.u >> t.v;
    DetailCoords.Add(t);
  }
  s >> ignored;
  count = ReadCount(s, 20);
  Colours.Clear();
  Colours.SetCapacity(count);
  for (int32_t i = 0; i < count; ++i) {
    TVector4d c;
    c.Read(s);
    Colours.Add(c);
  }
  Groups.Read(s);
  int32_t kind = 0, bound = 0, detail = 0;
  s >> kind >> bound >> detail;
  Kind = static_cast<uint8_t>(kind & 0xFF);
  ArraysBound = bound != 0;
  DetailUnitOn = detail != 0;
  if (s.ShortRead()) throw EStreamFormatError("sub-mesh record cut short");
  if (Kind > SubMeshIndexed) throw EStreamFormatError("unknown sub-mesh primitive kind " + std::to_string(Kind));
  for (int32_t i = 0; i < Groups.Count(); ++i) Groups.GetGroup(i)->CheckAgainst(*this);
}

// ---- TSubMeshList

TSubMeshList::~TSubMeshList() { Clear(); }

void TSubMeshList::Clear() {
  while (Count() > 0) {
    TSubMesh* subMesh = GetSubMesh(Count() - 1);
    RemoveAt(Count() - 1);
    subMesh->DropOwner();
    delete subMesh;
  }
  TSimpleList::Clear();
}

void TSubMeshList::PrepareTextures(TRendererBase& renderer) {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubMesh(i)->Enabled) GetSubMesh(i)->PrepareTextures(renderer);
}

void TSubMeshList::Draw(TRendererBase& renderer) {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubMesh(i)->Enabled) GetSubMesh(i)->Draw(renderer);
}

void TSubMeshList::Refresh() {
  for (int32_t i = 0; i < Count(); ++i) GetSubMesh(i)->Refresh();
}

void TSubMeshList::CollectPolygons(TPolygonList& list, const TMatrix& matrix) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubMesh(i)->Enabled) GetSubMesh(i)->CollectPolygons(list, matrix);
}

void TSubMeshList::BindMaterials(TMaterialList* list) {
  for (int32_t i = 0; i < Count(); ++i) GetSubMesh(i)->BindMaterials(list);
}
void TSubMeshList::UnbindMaterials() {
  for (int32_t i = 0; i < Count(); ++i) GetSubMesh(i)->UnbindMaterials();
}
void TSubMeshList::BindDetailMaterials(TMaterialList* list) {
  for (int32_t i = 0; i < Count(); ++i) GetSubMesh(i)->BindDetailMaterials(list);
}
void TSubMeshList::UnbindDetailMaterials() {
  for (int32_t i = 0; i < Count(); ++i) GetSubMesh(i)->UnbindDetailMaterials();
}
void TSubMeshList::MarkMaterialsInUse(TMaterialList* list) {
  for (int32_t i = 0; i < Count(); ++i) GetSubMesh(i)->MarkMaterialsInUse(list);
}
void TSubMeshList::UnmarkMaterialsInUse(TWorld* world, TMaterialList* list) {
  for (int32_t i = 0; i < Count(); ++i) GetSubMesh(i)->UnmarkMaterialsInUse(world, list);
}
bool TSubMeshList::UsesMaterial(const TMaterial* material) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubMesh(i)->UsesMaterial(material)) return true;
  return false;
}

TSubMesh* TSubMeshList::CreateSubMesh(int32_t type) {
  // Each sub-mesh appends itself to this list, which owns it from then on.
  switch (type) {
    case SubMeshTypePlain:
      return new TSubMesh(this);
    case SubMeshTypeMorph:
      return new TMorphSubMesh(this);
    case SubMeshTypeSkinned:
      return new TSkinnedSubMesh(this);
    default:
      return nullptr;
  }
}

void TSubMeshList::SetMorphFrame(int32_t index) {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubMesh(i)->GetSubMeshType() == SubMeshTypeMorph) static_cast<TMorphSubMesh*>(GetSubMesh(i))->SetFrame(index);
}

void TSubMeshList::SetInterpolatedMorphFrame(int32_t a, int32_t b, float t) {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubMesh(i)->GetSubMeshType() == SubMeshTypeMorph)
      static_cast<TMorphSubMesh*>(GetSubMesh(i))->SetInterpolatedFrame(a, b, t);
}

int32_t TSubMeshList::GetMorphFrameCount() const {
  int32_t smallest = -1;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubMesh(i)->GetSubMeshType() == SubMeshTypeMorph) {
      int32_t n = static_cast<TMorphSubMesh*>(GetSubMesh(i))->Frames.Count();
      if (smallest < 0 || n < smallest) smallest = n;
    }
  return smallest < 0 ? 0 : smallest;
}

void TSubMeshList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) {
    s << GetSubMesh(i)->GetSubMeshType();
    GetSubMesh(i)->Write(s);
  }
}

void TSubMeshList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  // A sub-mesh record takes at least its type code and some 80 bytes of empty arrays.
  int32_t count = ReadCount(s, 80);
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = 0;
    s >> type;
    TSubMesh* subMesh = CreateSubMesh(type);
    if (!subMesh) throw EStreamFormatError("unknown sub-mesh type " + std::to_string(type));
    subMesh->Read(s);
  }
}
