#include "engine/TreeMesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/MeshRenderServices.h"
#include "engine/PolygonReference.h"
#include "engine/RendererGL.h"
#include "engine/World.h"
#include "foundation/Streams.h"

namespace {

constexpr double TwoPi = 6.283185308;
constexpr float Pi = 3.14159265358979f;

TMaterial* FindWorldMaterial(TWorld* world, const TSimpleString& name) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (!world || name.IsEmpty() || !hooks.WorldMaterials || !hooks.Find) return nullptr;
  return hooks.Find(hooks.WorldMaterials(*world, 0), name);
}

bool NamesMaterial(const TSimpleString& name, const TMaterial* material) {
  auto& hooks = TMeshMaterialHooks::Get();
  return material && hooks.Name && !name.IsEmpty() && hooks.Name(material) == name;
}

// Texture coordinates go through the OpenGL renderer's routing to the units its material chose.
void SendTexCoord2(TRendererBase& renderer, const float* uv) {
  if (auto* gl = dynamic_cast<TRendererGL*>(&renderer))
    gl->TexCoord2fv(uv);
  else
    glTexCoord2fv(uv);
}

void Apply(TMaterial* material, TRendererBase& renderer) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (material && hooks.Apply) hooks.Apply(material, renderer);
}

void Unapply(TMaterial* material, TRendererBase& renderer) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (material && hooks.Unapply) hooks.Unapply(material, renderer);
}

// A stored flag byte: 0 or 1, anything else is not a record this program wrote.
bool ReadFlag(TIStreamBase& s, const char* what) {
  uint8_t flag = 0;
  s >> flag;
  if (s.ShortRead()) throw EStreamFormatError(std::string(what) + " cut short");
  if (flag > 1) throw EStreamFormatError(std::string(what) + " flag " + std::to_string(flag));
  return flag == 1;
}

}  // namespace

// ---- TBranchNoise

TBranchNoise::TBranchNoise() : Value(static_cast<float>(SharedParkMiller().Next())) {}

TBranchNoise* TBranchNoise::Left() {
  if (!FLeft) FLeft = std::make_unique<TBranchNoise>();
  return FLeft.get();
}

TBranchNoise* TBranchNoise::Right() {
  if (!FRight) FRight = std::make_unique<TBranchNoise>();
  return FRight.get();
}

void TBranchNoise::SetFrame(const TMatrix& frame, float weight) {
  Weight = weight;
  frame.TransformPoint(TVector3d(0, 1, 0), Tip);
}

int32_t TBranchNoise::CountNodes() const {
  return 1 + (FLeft ? FLeft->CountNodes() : 0) + (FRight ? FRight->CountNodes() : 0);
}

void TBranchNoise::Write(TOStreamBase& s) const {
  s << int32_t(0) << Value << Tip.x << Tip.y << Tip.z;
  s << uint8_t(FLeft ? 1 : 0);
  if (FLeft) FLeft->Write(s);
  s << uint8_t(FRight ? 1 : 0);
  if (FRight) FRight->Write(s);
}

void TBranchNoise::Read(TIStreamBase& s, int32_t nesting) {
  if (nesting > TreeMaxNesting) throw EStreamFormatError("branch values nested too deep");
  ReadVersion(s, 0);
  float value = 0;
  TVector3d tip;
  s >> value >> tip.x >> tip.y >> tip.z;
  if (s.ShortRead()) throw EStreamFormatError("branch value cut short");
  Value = value;
  Tip = tip;
  FLeft.reset();
  FRight.reset();
  if (ReadFlag(s, "branch value")) {
    FLeft = std::make_unique<TBranchNoise>();
    FLeft->Read(s, nesting + 1);
  }
  if (ReadFlag(s, "branch value")) {
    FRight = std::make_unique<TBranchNoise>();
    FRight->Read(s, nesting + 1);
  }
}

// ---- TLeaves

void TLeaves::AddLeaf(const TMatrix& frame) {
  const float s = LeafSize;
  ++Count;
  TVector3d normal;
  frame.RotateVector(TVector3d(1, 0, 0), normal);
  Normals.Add(normal);
  const TVector3d corners[4] = {{0, -s, 0}, {0, s, 0}, {0, s, 2 * s}, {0, -s, 2 * s}};
  const TVector3d uvs[4] = {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    TVector3d corner;
    frame.TransformPoint(corners[i], corner);
    Corners.Add(corner);
    TexCoords.Add(uvs[i]);
    float g1 = static_cast<float>(Random.Next() * 0.5 + 0.5);
    float g2 = static_cast<float>(Random.Next() * 0.5 + 0.5);
    float g3 = static_cast<float>(Random.Next() * 0.5 + 0.5);
    Colours.Add(TVector3d(g3, g2, g1));
  }
}

void TLeaves::Draw(TRendererBase& renderer) {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  if (Material) {
    Apply(Material, renderer);
    glAlphaFunc(GL_GREATER, 0.5f);
    rs.EnableState(GL_ALPHA_TEST);
    rs.EnableState(GL_COLOR_MATERIAL);
  } else {
    rs.DisableState(GL_CULL_FACE);
  }
  // Front, then the back with the normals turned round, over the same corners.
  for (int32_t pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      Unapply(Material, renderer);
      Apply(BackMaterial, renderer);
    }
    rs.BeginPrimitive(GL_QUADS);
    for (int32_t leaf = 0; leaf < Count; ++leaf) {
      TVector3d n = pass == 0 ? Normals[leaf] : -Normals[leaf];
      glNormal3f(n.x, n.y, n.z);
      for (int32_t c = 4 * leaf; c < 4 * leaf + 4; ++c) {
        const float uv[2] = {TexCoords[c].x, TexCoords[c].y};
        SendTexCoord2(renderer, uv);
        glColor3f(Colours[c].x, Colours[c].y, Colours[c].z);
        glVertex3f(Corners[c].x, Corners[c].y, Corners[c].z);
      }
    }
    rs.EndPrimitive();
  }
  Unapply(BackMaterial, renderer);
  glColor4f(1, 1, 1, 1);
}

void TLeaves::Write(TOStreamBase& s) const {
  s << int32_t(0) << LeafSize << Kind << Count;
  Corners.Write(s);
  Normals.Write(s);
  Colours.Write(s);
  TexCoords.Write(s);
}

void TLeaves::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> LeafSize >> Kind >> Count;
  if (s.ShortRead()) throw EStreamFormatError("leaves cut short");
  if (Count < 0) throw EStreamFormatError("negative leaf count");
  Corners.Read(s);
  Normals.Read(s);
  Colours.Read(s);
  TexCoords.Read(s);
  if (s.ShortRead()) throw EStreamFormatError("leaves cut short");
  const int64_t n = Count;
  if (Corners.Count() != 4 * n || Normals.Count() != n || Colours.Count() != 4 * n || TexCoords.Count() != 4 * n)
    throw EStreamFormatError("leaf arrays do not match the leaf count");
}

// ---- TBranches

TBranches::TBranches(int32_t segments) : FSegments(segments) { BuildRing(); }

void TBranches::BuildRing() {
  FRing = std::make_unique<TVector2d[]>(static_cast<size_t>(FSegments) + 1);
  for (int32_t i = 0; i <= FSegments; ++i) {
    double a = (FSegments - i) * (1.0 / FSegments) * TwoPi;
    FRing[i] = TVector2d(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
}

int32_t TBranches::AddVertex(const TVector3d& normal, const TVector3d& texCoord, const TVector3d& position) {
  Normals.Add(normal);
  TexCoords.Add(texCoord);
  return Vertices.Add(position);
}

void TBranches::Draw(TRendererBase& renderer) {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  if (Material)
    Apply(Material, renderer);
  else
    rs.DisableState(GL_CULL_FACE);
  if (Vertices.Count() > 0 && Indices.Count() > 0) {
    rs.TexCoordPointer(3, GL_FLOAT, 0, TexCoords.Data());
    glNormalPointer(GL_FLOAT, 0, Normals.Data());
    glVertexPointer(3, GL_FLOAT, 0, Vertices.Data());
    rs.EnableTexCoordArray();
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    const int32_t length = StripLength();
    for (int32_t k = 0; k < StripCount(); ++k)
      glDrawElements(GL_TRIANGLE_STRIP, length, GL_UNSIGNED_INT, Indices.Data() + static_cast<size_t>(k) * length);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    rs.DisableTexCoordArray();
  }
  Unapply(Material, renderer);
}

void TBranches::Write(TOStreamBase& s) const {
  s << int32_t(0);
  Vertices.Write(s);
  Normals.Write(s);
  TexCoords.Write(s);
  s << int32_t(0) << Indices.Count();
  for (int32_t i = 0; i < Indices.Count(); ++i) s << int32_t(Indices[i]);
  s << FSegments;
}

void TBranches::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  Vertices.Read(s);
  Normals.Read(s);
  TexCoords.Read(s);
  ReadVersion(s, 0);
  int32_t count = ReadCount(s, 4);
  Indices.Clear();
  Indices.SetCapacity(count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t index = 0;
    s >> index;
    Indices.Add(index);
  }
  int32_t segments = 0;
  s >> segments;
  if (s.ShortRead()) throw EStreamFormatError("branches cut short");
  if (segments < 1 || segments > TreeMaxSegments)
    throw EStreamFormatError("branch segments " + std::to_string(segments) + " out of range");
  if (Normals.Count() != Vertices.Count() || TexCoords.Count() != Vertices.Count())
    throw EStreamFormatError("branch arrays of different lengths");
  if (count % (2 * segments + 2) != 0) throw EStreamFormatError("branch indices are not whole strips");
  for (int32_t i = 0; i < count; ++i)
    if (Indices[i] < 0 || Indices[i] >= Vertices.Count())
      throw EStreamFormatError("branch index " + std::to_string(Indices[i]) + " out of range");
  FSegments = segments;
  BuildRing();
}

// ---- TTreeMesh

struct TTreeMesh::TBranch {
  std::unique_ptr<int32_t[]> Bottom;
  std::unique_ptr<int32_t[]> Top;
  std::unique_ptr<TBranch> Left;
  std::unique_ptr<TBranch> Right;
};

TTreeMesh::TTreeMesh(TWorld* world)
    : TMesh(world),
      FLeaves(std::make_unique<TLeaves>()),
      FBranches(std::make_unique<TBranches>(6)),
      FNoise(std::make_unique<TBranchNoise>()) {
  // The draw applies materials and switches states through the renderer's caches, which a
  // compiled display list would bypass (the caches would record states the list only holds).
  SetFlag(DrawableOptionDirect, true);
}

TTreeMesh::~TTreeMesh() = default;

float TTreeMesh::ChildWeight(const TBranchNoise& child, bool left) const {
  const float share = left ? 1.0f - SplitRatio : SplitRatio;
  return std::clamp(std::sqrt(share) + (child.Value * 0.3f - 0.1f) * Variation, 0.0f, 1.0f);
}

std::unique_ptr<TTreeMesh::TBranch> TTreeMesh::GrowBranch(TBranchNoise& node, const TMatrix& frame, float v,
                                                          float twist, float size, int32_t depth) {
  ++FSections;
  TBranches& b = *FBranches;
  const float r = BranchRadius;
  const int32_t n = b.GetSegments();
  const float twisted = twist + TwistStep;
  TBranchNoise& left = *node.Left();
  TBranchNoise& right = *node.Right();
  const float wl = ChildWeight(left, true);
  const float wr = ChildWeight(right, false);
  const float wmax = wl >= wr ? wl : wr;
  const float bendLeft = SplitRatio * 90.0f * BendFactor;
  const float bendRight = (1.0f - SplitRatio) * -90.0f * BendFactor;

  auto branch = std::make_unique<TBranch>();
  branch->Bottom = std::make_unique<int32_t[]>(static_cast<size_t>(n) + 1);
  branch->Top = std::make_unique<int32_t[]>(static_cast<size_t>(n) + 1);
  for (int32_t i = 0; i <= n; ++i) {
    const TVector2d& cs = b.Ring(i);
    TVector3d normal, position;
    frame.RotateVector(TVector3d(cs.x, 0, cs.y), normal);
    frame.TransformPoint(TVector3d(r * cs.x, r, r * cs.y), position);
    branch->Bottom[i] = b.AddVertex(normal, TVector3d(static_cast<float>(i) / n, v, 0), position);
  }
  v = v + 1 - 2 * r;
  for (int32_t i = 0; i <= n; ++i) {
    const TVector2d& cs = b.Ring(i);
    TVector3d normal, position;
    frame.RotateVector(TVector3d(cs.x, 0, cs.y), normal);
    frame.TransformPoint(TVector3d(wmax * r * cs.x, 1 - r, wmax * r * cs.y), position);
    branch->Top[i] = b.AddVertex(normal, TVector3d(static_cast<float>(i) / n, v, 0), position);
  }
  v = v + 2 * r;

  TMatrix top;
  top.Translate(0, 1, 0);
  top.Multiply(frame);
  const TVector3d axis(std::sin(twisted), 0, std::cos(twisted));
  // Past the depth limit, the size limit or the section budget a child is a leaf; the depth never
  // passes the nesting the record reader accepts, so every grown tree reads back.
  const int32_t limit = std::min(DepthLimit, TreeMaxNesting);
  auto grow = [&](TBranchNoise& child, float weight, float bend) -> std::unique_ptr<TBranch> {
    TMatrix childFrame;
    childFrame.Scale(weight, weight, weight);
    childFrame.Rotate(axis, bend * Pi / 180.0f);
    childFrame.Multiply(top);
    const float childSize = size * weight;
    // The weight is the section's radius, the half-width of its picking box.
    child.SetFrame(childFrame, r * childSize);
    if (depth + 1 < limit && childSize >= MinBranchSize && FSections < TreeMaxSections)
      return GrowBranch(child, childFrame, v, twisted, childSize, depth + 1);
    FLeaves->AddLeaf(childFrame);
    return nullptr;
  };
  branch->Left = grow(left, wl, bendLeft);
  branch->Right = grow(right, wr, bendRight);

  TTemplateArray<int>& indices = b.Indices;
  for (int32_t i = 0; i <= n; ++i) {
    indices.Add(branch->Top[i]);
    indices.Add(branch->Bottom[i]);
  }
  if (branch->Right)
    for (int32_t i = 0; i <= n; ++i) {
      indices.Add(branch->Right->Bottom[i]);
      indices.Add(branch->Top[i]);
    }
  if (branch->Left)
    for (int32_t i = 0; i <= n; ++i) {
      indices.Add(branch->Left->Bottom[i]);
      indices.Add(branch->Top[i]);
    }
  return branch;
}

void TTreeMesh::Rebuild() {
  if (!RebuildNeeded) return;
  RebuildNeeded = false;
  TMaterial* leaf = FLeaves->Material;
  TMaterial* back = FLeaves->BackMaterial;
  TMaterial* bark = FBranches->Material;
  FLeaves = std::make_unique<TLeaves>();
  FLeaves->Material = leaf;
  FLeaves->BackMaterial = back;
  FLeaves->Kind = 7;
  FLeaves->LeafSize = LeafSize;
  FBranches = std::make_unique<TBranches>(6);
  FBranches->Material = bark;
  FSections = 0;

  TMatrix identity;
  std::unique_ptr<TBranch> root = GrowBranch(*FNoise, identity, 0, 0, 1, 0);
  FNoise->SetFrame(identity, BranchRadius);
  TBranches& b = *FBranches;
  const float r = BranchRadius;
  const int32_t n = b.GetSegments();
  for (int32_t i = 0; i <= n; ++i) {
    const TVector2d& cs = b.Ring(i);
    int32_t foot = b.AddVertex(TVector3d(cs.x, 0.5f, cs.y), TVector3d(static_cast<float>(i) / n, -r - 0.5f, 0),
                               TVector3d(1.5f * r * cs.x, -0.5f, 1.5f * r * cs.y));
    b.Indices.Add(root->Bottom[i]);
    b.Indices.Add(foot);
  }
  b.Vertices.Scale(TreeSize);
  FLeaves->Corners.Scale(TreeSize);
  Dirty.Set(DrawableDirtyDisplayList, true);
  InvalidateBounds();
  DropOctree();
}

void TTreeMesh::DrawGeometry(TRendererBase& renderer) {
  Rebuild();
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  rs.EndPrimitive();
  if (rs.GetMaterialSwitch() && UseMaterials) ResolveMaterials();
  // Everything the parts switch is given back, so the objects drawn next find the state as it was.
  const bool culling = rs.IsStateEnabled(GL_CULL_FACE);
  const bool alphaTest = rs.IsStateEnabled(GL_ALPHA_TEST);
  const bool colourMaterial = rs.IsStateEnabled(GL_COLOR_MATERIAL);
  GLint alphaFunc = GL_ALWAYS;
  GLfloat alphaRef = 0;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);

  FLeaves->Draw(renderer);
  rs.DisableState(GL_COLOR_MATERIAL);
  rs.DisableState(GL_ALPHA_TEST);
  glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
  FBranches->Draw(renderer);

  if (colourMaterial) rs.EnableState(GL_COLOR_MATERIAL);
  if (alphaTest) rs.EnableState(GL_ALPHA_TEST);
  if (culling)
    rs.EnableState(GL_CULL_FACE);
  else
    rs.DisableState(GL_CULL_FACE);
  // The pointers are good for this draw only: the world's list may change before the next.
  ClearMaterials();
}

void TTreeMesh::GetBoundingBox(TBoundingBox& box) {
  Rebuild();
  FBranches->Vertices.GetBoundingBox(box);
}

TBoundingSphere TTreeMesh::GetBoundingSphere() {
  Rebuild();
  TBoundingSphere sphere;
  FBranches->Vertices.GetBoundingSphere(sphere);
  FLeaves->Corners.GetBoundingSphere(sphere);
  return sphere;
}

void TTreeMesh::CollectPolygons(TPolygonList& list, const TMatrix& matrix) {
  Rebuild();
  CollectNode(*FNoise, TVector3d(0, 0, 0), 1.0f, list, matrix);
}

void TTreeMesh::CollectNode(const TBranchNoise& node, const TVector3d& parent, float size, TPolygonList& list,
                            const TMatrix& matrix) const {
  const TVector3d d = node.Tip - parent;
  const float length = d.Length();
  const TVector3d e = length > 0 ? d / length : d;
  TMatrix frame;
  const float across = std::sqrt(e.x * e.x + e.z * e.z);
  if (across > 1e-6f) {
    frame.Rotate(TVector3d(e.z / across, 0, -e.x / across), std::acos(std::clamp(e.y, -1.0f, 1.0f)));
  } else if (e.y < 0) {
    // Straight down: the turn's axis is undefined, any half turn about a level axis will do.
    frame.RotateX(Pi);
  }
  frame.Translate(parent);
  // The half-width is the section's radius; the weight the growth records is the same value,
  // but a loaded tree carries no weights, so it is worked out from the stored values here.
  const float w = BranchRadius * size;
  const TVector3d local[8] = {{w, 0, w},      {w, 0, -w},      {-w, 0, -w},      {-w, 0, w},
                              {w, length, w}, {w, length, -w}, {-w, length, -w}, {-w, length, w}};
  TVector3d corners[8];
  for (int32_t i = 0; i < 8; ++i) {
    TVector3d p;
    frame.TransformPoint(local[i], p);
    matrix.TransformPoint(p * TreeSize, corners[i]);
  }
  static const int32_t faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                      {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
  for (const auto& f : faces) {
    const TVector3d first[3] = {corners[f[0]], corners[f[1]], corners[f[2]]};
    const TVector3d second[3] = {corners[f[0]], corners[f[2]], corners[f[3]]};
    list.Add(new TPolygonReference(3, first));
    list.Add(new TPolygonReference(3, second));
  }
  const TBranchNoise* left = node.GetLeft();
  const TBranchNoise* right = node.GetRight();
  if (left) CollectNode(*left, node.Tip, size * ChildWeight(*left, true), list, matrix);
  if (right) CollectNode(*right, node.Tip, size * ChildWeight(*right, false), list, matrix);
}

void TTreeMesh::SetMaterialsInUse(bool value) {
  if (value == GetMaterialsInUse()) return;
  TMesh::SetMaterialsInUse(value);
  auto& hooks = TMeshMaterialHooks::Get();
  if (!hooks.SetInUse) return;
  for (const TSimpleString* name : {&BranchMaterialName, &LeafMaterialName, &LeafBackMaterialName}) {
    TMaterial* material = FindWorldMaterial(GetWorld(), *name);
    if (!material) continue;
    if (value)
      hooks.SetInUse(material, true);
    else if (!GetWorld()->IsMaterialUsedByOtherMesh(this, material, true))
      hooks.SetInUse(material, false);
  }
}

bool TTreeMesh::UsesMaterial(const TMaterial* material) {
  return NamesMaterial(LeafMaterialName, material) || NamesMaterial(LeafBackMaterialName, material) ||
         NamesMaterial(BranchMaterialName, material);
}

void TTreeMesh::Scale(float factor) {
  TreeSize *= factor;
  RebuildNeeded = true;
  Dirty.Set(DrawableDirtyDisplayList, true);
  InvalidateBounds();
  DropOctree();
}

void TTreeMesh::ResolveMaterials() {
  TWorld* world = GetWorld();
  FLeaves->Material = FindWorldMaterial(world, LeafMaterialName);
  FLeaves->BackMaterial = FindWorldMaterial(world, LeafBackMaterialName);
  FBranches->Material = FindWorldMaterial(world, BranchMaterialName);
  TMesh::BindMaterials();
}

void TTreeMesh::ClearMaterials() {
  FLeaves->Material = nullptr;
  FLeaves->BackMaterial = nullptr;
  FBranches->Material = nullptr;
  TMesh::UnbindMaterials();
}

void TTreeMesh::Write(TOStreamBase& s) const {
  TMesh::Write(s);
  s << int32_t(0) << DepthLimit << BranchRadius;
  s << LeafMaterialName << LeafBackMaterialName << BranchMaterialName;
  s << LeafSize << TreeSize << Variation << BendFactor << SplitRatio << TwistStep << MinBranchSize;
  s << uint8_t(RebuildNeeded ? 1 : 0);
  FLeaves->Write(s);
  FBranches->Write(s);
  FNoise->Write(s);
}

void TTreeMesh::Read(TIStreamBase& s) {
  TMesh::Read(s);
  ReadVersion(s, 0);
  int32_t depth = 0;
  float radius = 0;
  TSimpleString leafName, backName, branchName;
  float values[7] = {};
  s >> depth >> radius >> leafName >> backName >> branchName;
  for (float& value : values) s >> value;
  if (s.ShortRead()) throw EStreamFormatError("tree record cut short");
  bool rebuild = ReadFlag(s, "tree rebuild");
  auto leaves = std::make_unique<TLeaves>();
  leaves->Read(s);
  auto branches = std::make_unique<TBranches>(6);
  branches->Read(s);
  auto noise = std::make_unique<TBranchNoise>();
  noise->Read(s);
  if (s.ShortRead()) throw EStreamFormatError("tree record cut short");

  DepthLimit = depth;
  BranchRadius = radius;
  LeafMaterialName = leafName;
  LeafBackMaterialName = backName;
  BranchMaterialName = branchName;
  LeafSize = values[0];
  TreeSize = values[1];
  Variation = values[2];
  BendFactor = values[3];
  SplitRatio = values[4];
  TwistStep = values[5];
  MinBranchSize = values[6];
  RebuildNeeded = rebuild;
  FLeaves = std::move(leaves);
  FBranches = std::move(branches);
  FNoise = std::move(noise);
  FSections = 0;
  ClearMaterials();
  Dirty.Set(DrawableDirtyDisplayList, true);
  InvalidateBounds();
  DropOctree();
}
