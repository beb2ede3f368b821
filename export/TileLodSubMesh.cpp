#include "export/TileLodSubMesh.h"

#include <GL/gl.h>

#include <stdexcept>

#include "engine/DrawableObject.h"
#include "engine/MeshRenderServices.h"
#include "engine/Mesh.h"
#include "engine/PrimitiveGroup.h"
#include "engine/RendererGL.h"

TTileLodSubMesh::TTileLodSubMesh(TSubMeshList* owner) : TSubMesh(owner) {}

TTileLodSubMesh::TTileLodSubMesh(TSubMeshList* owner, const TExportRect& exportRect, int32_t cols, int32_t rows,
                                 int32_t tilesX, int32_t tilesY, const TVertexArray& gridVertices,
                                 const TVertexArray& gridTexCoords, const TTemplateArray<int>& collapseMap,
                                 const TTemplateArray<int>& vertexOrder, const TTemplateArray<int>& inverseOrder,
                                 bool diagonal)
    : TSubMesh(owner) {
  // A refused grid throws from here; the base part's destructor then takes the sub-mesh out of
  // its owner's list again.
  if (cols < 2 || rows < 2 || tilesX < 1 || tilesY < 1 || tilesX > cols - 1 || tilesY > rows - 1)
    throw std::invalid_argument("tile sub-mesh: bad grid or tile counts");
  const int64_t n64 = int64_t(cols) * int64_t(rows);
  if (n64 > int64_t(INT32_MAX)) throw std::invalid_argument("tile sub-mesh: grid too large");
  const int32_t n = int32_t(n64);
  if (gridVertices.Count() != n || gridTexCoords.Count() != n || collapseMap.Count() != n ||
      vertexOrder.Count() != n || inverseOrder.Count() != n)
    throw std::invalid_argument("tile sub-mesh: arrays do not match the grid");
  for (int32_t i = 0; i < n; ++i) {
    // The collapse walk ends only while every position collapses to a lower one.
    if (collapseMap[i] < 0 || (i > 0 && collapseMap[i] >= i) || vertexOrder[i] < 0 || vertexOrder[i] >= n ||
        inverseOrder[i] < 0 || inverseOrder[i] >= n)
      throw std::invalid_argument("tile sub-mesh: progressive order out of range");
  }
  for (int32_t g = 0; g < n; ++g)
    if (inverseOrder[vertexOrder[g]] != g) throw std::invalid_argument("tile sub-mesh: orders do not match");

  FCollapseMap = collapseMap;
  FInverseOrder = inverseOrder;
  FSingleTile = 0;
  FSelectedTileX = FSelectedTileY = 0;
  FGridColumns = cols;
  FGridRows = rows;
  FTilesX = tilesX;
  FTilesY = tilesY;
  FExportRect = exportRect;
  Kind = SubMeshIndexed;
  FWireframe = 1;
  FVertexCount = n;

  Vertices.SetCount(n);
  TexCoords.SetCount(n);
  Normals.SetCount(n);
  for (int32_t g = 0; g < n; ++g) {
    const int32_t p = vertexOrder[g];
    Vertices[p] = gridVertices[g];
    TexCoords[p] = gridTexCoords[g];
    Normals[p] = TVector3d(0, 1, 0);
  }

  auto* group = new TIndexGroup(&Groups);  // owned by Groups
  group->Indices.SetCapacity((cols - 1) * (rows - 1) * 6);
  for (int32_t i = 0; i < rows - 1; ++i)
    for (int32_t j = 0; j < cols - 1; ++j) {
      const int32_t c = i * cols + j;
      const int d = vertexOrder[c], e = vertexOrder[c + cols], f = vertexOrder[c + 1], g = vertexOrder[c + cols + 1];
      const int split[6] = {d, e, f, f, e, g};
      const int mirrored[6] = {f, e, d, g, e, f};
      for (int k : diagonal ? mirrored : split) group->AddIndex(k);
    }
  if (n > SingleTileStart) FSingleTile = 1;
}

TTileLodSubMesh::~TTileLodSubMesh() {
  FCollapseMap.SetCapacity(0);
  FInverseOrder.SetCapacity(0);
}

std::unique_ptr<TSubMeshBase> TTileLodSubMesh::Clone() const {
  // The copy carries the collapse data and every setting with the geometry: a copy holding only
  // the geometry and the vertex count would walk an empty collapse map at any reduced count.
  auto copy = std::make_unique<TTileLodSubMesh>(nullptr);
  copy->Assign(*this);
  copy->FCollapseMap = FCollapseMap;
  copy->FInverseOrder = FInverseOrder;
  copy->FWireframe = FWireframe;
  copy->FVertexCount = FVertexCount;
  copy->FSingleTile = FSingleTile;
  copy->FSelectedTileX = FSelectedTileX;
  copy->FSelectedTileY = FSelectedTileY;
  copy->FGridColumns = FGridColumns;
  copy->FGridRows = FGridRows;
  copy->FTilesX = FTilesX;
  copy->FTilesY = FTilesY;
  copy->FExportRect = FExportRect;
  return copy;
}

int32_t TTileLodSubMesh::ResolveVertex(int32_t p) const {
  if (FVertexCount <= 0 || p < 0 || p >= FCollapseMap.Count()) return 0;
  while (p >= FVertexCount) p = FCollapseMap[p];
  return p;
}

bool TTileLodSubMesh::InSelectedTile(int32_t p) const {
  if (FTilesX < 1 || FTilesY < 1 || p < 0 || p >= FInverseOrder.Count()) return false;
  const int32_t g = FInverseOrder[p];
  const int32_t column = g % FGridColumns, row = g / FGridColumns;
  const int32_t spanX = (FGridColumns - 1) / FTilesX, spanZ = (FGridRows - 1) / FTilesY;
  const int32_t x0 = FSelectedTileX * spanX, z0 = FSelectedTileY * spanZ;
  return x0 <= column && column <= x0 + spanX && z0 <= row && row <= z0 + spanZ;
}

template <class F>
void TTileLodSubMesh::ForEachDrawnTriangle(F&& f) const {
  if (Groups.Count() == 0) return;
  const TPrimitiveGroup* first = Groups.GetGroup(0);
  if (first->GetGroupType() != GroupTypeIndex) return;
  const TTemplateArray<int>& indices = static_cast<const TIndexGroup*>(first)->Indices;
  // Positions beyond any of the arrays (possible only after the public arrays were changed) are
  // never walked or drawn.
  int32_t limit = FCollapseMap.Count();
  if (Vertices.Count() < limit) limit = Vertices.Count();
  if (TexCoords.Count() < limit) limit = TexCoords.Count();
  const bool single = FSingleTile != 0;
  for (int32_t i = 0; i + 2 < indices.Count(); i += 3) {
    const int32_t a0 = indices[i], b0 = indices[i + 1], c0 = indices[i + 2];
    if (a0 < 0 || b0 < 0 || c0 < 0 || a0 >= limit || b0 >= limit || c0 >= limit) continue;
    const int32_t a = ResolveVertex(a0), b = ResolveVertex(b0), c = ResolveVertex(c0);
    if (a == b || b == c || a == c) continue;
    if (single && !(InSelectedTile(a) && InSelectedTile(b) && InSelectedTile(c))) continue;
    f(a, b, c);
  }
}

void TTileLodSubMesh::CollectDrawnTriangles(TTemplateArray<int>& out) const {
  out.Clear();
  ForEachDrawnTriangle([&](int32_t a, int32_t b, int32_t c) {
    out.Add(a);
    out.Add(b);
    out.Add(c);
  });
}

void TTileLodSubMesh::Draw(TRendererBase& renderer) {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  auto* gl = dynamic_cast<TRendererGL*>(&renderer);
  auto polygonMode = [&](GLenum mode) {
    if (gl) {
      gl->SetPolygonMode(GL_FRONT, mode);
      gl->SetPolygonMode(GL_BACK, mode);
    } else {
      glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
  };
  polygonMode(FWireframe == 1 ? GL_LINE : GL_FILL);
  rs.BeginPrimitive(GL_TRIANGLES);
  ForEachDrawnTriangle([&](int32_t a, int32_t b, int32_t c) {
    for (int32_t p : {a, b, c}) {
      rs.TexCoord3fv(&TexCoords[p].x);
      glVertex3fv(&Vertices[p].x);
    }
  });
  rs.EndPrimitive();
  polygonMode(GL_FILL);
}

void TTileLodSubMesh::MarkOwner() {
  TSubMeshList* owner = GetOwner();
  if (!owner || !owner->GetMesh()) return;
  owner->GetMesh()->Dirty.Set(DrawableDirtyDisplayList, true);
  owner->GetMesh()->InvalidateBounds();
}

void TTileLodSubMesh::SetWireframe(bool on) {
  FWireframe = on ? 1 : 0;
  MarkOwner();
}

void TTileLodSubMesh::SetVertexCount(int32_t n) {
  FVertexCount = n;
  MarkOwner();
}

void TTileLodSubMesh::SetSingleTileMode(bool on) {
  FSingleTile = on || FCollapseMap.Count() > SingleTileForced ? 1 : 0;
  MarkOwner();
}

void TTileLodSubMesh::SetSelectedTile(int32_t x, int32_t y) {
  FSelectedTileX = x;
  FSelectedTileY = y;
  if (FSingleTile) MarkOwner();
}
