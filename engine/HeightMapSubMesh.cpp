#include "engine/HeightMapSubMesh.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "engine/GLExtensions.h"
#include "engine/Mesh.h"
#include "engine/RendererGL.h"
#include "foundation/heightmap/CellRect.h"
#include "foundation/heightmap/TerrainHeightMap.h"

// Handle list.

TDisplayListHandleList::~TDisplayListHandleList() { Clear(); }

void TDisplayListHandleList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete Get(i);
  TSimpleList::Clear();
}

void TDisplayListHandleList::CallAll() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Get(i)->GetId() != 0) glCallList(Get(i)->GetId());
}

int32_t SampleStepOfCode(uint8_t code) {
  switch (code) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    default: return 1;
  }
}

// Grid mesh.

THeightMapSubMesh::THeightMapSubMesh(TSubMeshList* owner) : TSubMesh(owner) { Kind = SubMeshIndexed; }

THeightMapSubMesh::~THeightMapSubMesh() { FLists.Clear(); }

std::unique_ptr<TSubMeshBase> THeightMapSubMesh::Clone() const {
  auto copy = std::make_unique<THeightMapSubMesh>(nullptr);
  copy->Assign(*this);
  return copy;
}

void THeightMapSubMesh::Assign(const THeightMapSubMesh& other) {
  TSubMesh::Assign(other);
  FHeightMap = other.FHeightMap;
  FWidthExtent = other.FWidthExtent;
  FDepthExtent = other.FDepthExtent;
  FDrawMode = other.FDrawMode;
  FColumnStepCode = other.FColumnStepCode;
  FRowStepCode = other.FRowStepCode;
  FReduced = other.FReduced;
  FGridColumns = other.FGridColumns;
  FGridRows = other.FGridRows;
  FColumnStride = other.FColumnStride;
  FRowStride = other.FRowStride;
}

void THeightMapSubMesh::MarkOwner() {
  TSubMeshList* owner = GetOwner();
  if (!owner || !owner->GetMesh()) return;
  owner->GetMesh()->Dirty.Set(DrawableDirtyDisplayList, true);
  owner->GetMesh()->InvalidateBounds();
}

size_t THeightMapSubMesh::GetArrayBytes() const {
  return (static_cast<size_t>(Vertices.Capacity()) + Normals.Capacity() + TexCoords.Capacity()) * sizeof(TVector3d);
}

void THeightMapSubMesh::SetHeightMap(TTerrainHeightMap* map) {
  FHeightMap = map;
  if (map) {
    FWidthExtent = map->WorldWidth;
    FDepthExtent = map->WorldDepth;
  }
  Rebuild();
}

void THeightMapSubMesh::SetDrawMode(uint8_t mode) {
  // The grid's vertices do not depend on the mode: only the lists that draw them change.
  if (mode == FDrawMode) return;
  FDrawMode = mode;
  CreateListHandles();
  MarkOwner();
}

void THeightMapSubMesh::SetSampleSteps(uint8_t columnCode, uint8_t rowCode) {
  FColumnStepCode = columnCode;
  FRowStepCode = rowCode;
  CreateListHandles();
  MarkOwner();
}

void THeightMapSubMesh::SetDetailCoordinates(bool on) {
  if (on == FDetailCoordinates) return;
  FDetailCoordinates = on;
  CreateListHandles();
  MarkOwner();
}

void THeightMapSubMesh::SetDetailScale(float repeat) {
  if (!(repeat > 0) || repeat == FDetailRepeat) return;
  FDetailRepeat = repeat;
  CreateListHandles();
  MarkOwner();
}

void THeightMapSubMesh::SetTextureWindow(const TVector2d& start, const TVector2d& end) {
  FTexStartU = start.x;
  FTexStartV = start.y;
  FTexEndU = end.x;
  FTexEndV = end.y;
}

void THeightMapSubMesh::Rebuild() {
  FColumnStride = FRowStride = 1;
  int32_t rows = FHeightMap ? FHeightMap->GetHeight() : 0;
  int32_t columns = FHeightMap ? FHeightMap->GetWidth() : 0;
  FGridRows = rows;
  FGridColumns = columns;
  FReduced = false;
  if (static_cast<int64_t>(rows) * columns > MaximumCells) {
    float s = std::sqrt(static_cast<float>(static_cast<double>(rows) * columns / MaximumCells));
    if (s < 1.0f) s = 1.0f;
    int32_t stride = static_cast<int32_t>(s);
    FColumnStride = FRowStride = stride;
    FGridRows = rows / stride;
    FGridColumns = columns / stride;
    FReduced = true;
  }
  int32_t count = FGridRows * FGridColumns;
  if (Vertices.Count() != count) Vertices.SetCount(count);
  if (Normals.Count() != count) Normals.SetCount(count);
  if (TexCoords.Count() != count) TexCoords.SetCount(count);
  // An empty map has no grid to sample (and nothing to divide by).
  if (count > 0) {
    float spacing = FWidthExtent / static_cast<float>(FGridColumns);
    float du = (FTexEndU - FTexStartU) / static_cast<float>(FGridColumns);
    float dv = (FTexEndV - FTexStartV) / static_cast<float>(FGridRows);
    float z = 0, v = FTexStartV;
    const bool int16Map = FHeightMap->ElementType() == etInt16;
    for (int32_t i = 0; i < FGridRows; ++i) {
      int32_t cellRow = i * FRowStride;
      float x = 0, u = FTexStartU;
      TVector3d* vertex = Vertices.GetItem(i * FGridColumns);
      TVector3d* normal = Normals.GetItem(i * FGridColumns);
      TVector3d* tex = TexCoords.GetItem(i * FGridColumns);
      if (int16Map) {
        // The int16 map read by rows: the same heights and central differences as GetScaledValue
        // and GetNormal, without a call and a type test per cell. The border rows and columns are
        // addressable, as the differences at the edges read them.
        const int16_t* here = FHeightMap->Int16Row(cellRow);
        const int16_t* above = FHeightMap->Int16Row(cellRow - 1);
        const int16_t* below = FHeightMap->Int16Row(cellRow + 1);
        const float scale = FHeightMap->HeightScale;
        for (int32_t j = 0; j < FGridColumns; ++j) {
          const int32_t cx = j * FColumnStride;
          const float h = float(here[cx]);
          float dx, dy;
          if (cx > 0 && cx < columns - 1)
            dx = float(here[cx - 1]) - float(here[cx + 1]);
          else if (cx <= 0)
            dx = 2 * h - 2 * float(here[cx + 1]);
          else
            dx = 2 * float(here[cx - 1]) - 2 * h;
          if (cellRow > 0 && cellRow < rows - 1)
            dy = float(above[cx]) - float(below[cx]);
          else if (cellRow <= 0)
            dy = 2 * h - 2 * float(below[cx]);
          else
            dy = 2 * float(above[cx]) - 2 * h;
          vertex[j] = TVector3d(x, h * scale, z);
          normal[j] = FHeightMap->NormalFromGradient(dx, dy);
          tex[j] = TVector3d(u, v, 0);
          x += spacing;
          u += du;
        }
      } else {
        for (int32_t j = 0; j < FGridColumns; ++j) {
          int32_t cellColumn = j * FColumnStride;
          vertex[j] = TVector3d(x, FHeightMap->GetScaledValue(cellColumn, cellRow), z);
          normal[j] = FHeightMap->GetNormal(cellColumn, cellRow);
          tex[j] = TVector3d(u, v, 0);
          x += spacing;
          u += du;
        }
      }
      z += spacing;
      v += dv;
    }
  }
  MarkOwner();
  CreateListHandles();
}

void THeightMapSubMesh::CreateListHandles() {
  FLists.Clear();
  int32_t c = SampleStepOfCode(FColumnStepCode), r = SampleStepOfCode(FRowStepCode);
  int32_t R = FGridRows / r, C = FGridColumns / c;
  int32_t count = 0;
  switch (FDrawMode) {
    case HeightMapDrawShaded:
    case HeightMapDrawTextured: count = R - 1; break;
    case HeightMapDrawWireframe: count = R + C; break;
    case HeightMapDrawPoints: count = R; break;
    default: count = 0; break;
  }
  for (int32_t k = 0; k < count; ++k) FLists.Add(new TDisplayListHandle());
}

void THeightMapSubMesh::UpdateRegion(const TCellRect& rect) {
  if (!FHeightMap || FGridRows <= 0 || FGridColumns <= 0) return;
  // Normals come from the neighbouring cells, so the cells just before the rectangle change too
  // (those just after it are covered by the inclusive loop ends below).
  TCellRect area(rect.Left - 1, rect.Top, rect.Right, rect.Bottom - 1);
  if (!FHeightMap->ClipRect(area)) return;
  int32_t stride = FColumnStride;
  if (FReduced) {
    area.Left = area.Left / stride * stride;
    area.Bottom = area.Bottom / stride * stride;
    area.Right = (area.Right + stride - 1) / stride * stride;
    area.Top = (area.Top + stride - 1) / stride * stride;
  }
  int32_t width = FHeightMap->GetWidth(), height = FHeightMap->GetHeight();
  int32_t endColumn = area.Right, endRow = area.Top;
  if (endColumn >= width) endColumn = width - 1;
  if (endRow >= height) endRow = height - 1;
  for (int32_t row = area.Bottom; row <= endRow; row += FRowStride) {
    int32_t gridRow = row / FRowStride;
    // A map whose size is not a multiple of the stride has cells beyond the last grid item.
    if (gridRow >= FGridRows) break;
    for (int32_t column = area.Left; column <= endColumn; column += FColumnStride) {
      int32_t gridColumn = column / FColumnStride;
      if (gridColumn >= FGridColumns) break;
      int32_t item = gridRow * FGridColumns + gridColumn;
      Vertices[item].y = FHeightMap->GetScaledValue(column, row);
      Normals[item] = FHeightMap->GetNormal(column, row);
    }
  }
  MarkOwner();
  TCellRect grid = area;
  if (FReduced) {
    grid.Left /= FColumnStride;
    grid.Right /= FColumnStride;
    grid.Bottom /= FRowStride;
    grid.Top /= FRowStride;
  }
  InvalidateRegionLists(grid);
}

void THeightMapSubMesh::InvalidateRegionLists(const TCellRect& g) {
  int32_t c = SampleStepOfCode(FColumnStepCode), r = SampleStepOfCode(FRowStepCode);
  int32_t R = FGridRows / r, C = FGridColumns / c;
  auto release = [this](int32_t index) {
    if (index < 0 || index >= FLists.Count()) return;
    if (FLists.Get(index)->GetId() != 0) ++FReleased;
    FLists.Get(index)->Release();
  };
  // Grid rows first .. end (inclusive: the update recomputes the end row too).
  int32_t firstRow = g.Bottom, lastRow = g.Top, firstColumn = g.Left, lastColumn = g.Right;
  switch (FDrawMode) {
    case HeightMapDrawShaded:
    case HeightMapDrawTextured: {
      int32_t first = std::max(firstRow / r - 1, 0);
      int32_t last = std::min(lastRow / r, static_cast<int32_t>(FLists.Count()) - 1);
      for (int32_t k = first; k <= last; ++k) release(k);
      break;
    }
    case HeightMapDrawWireframe:
    case HeightMapDrawPoints: {
      // Lists of drawn rows (k r) and, for lines, drawn columns (j c) within the recomputed range.
      for (int32_t k = (firstRow + r - 1) / r; k < R && k * r <= lastRow; ++k) release(k);
      // Every row line crosses the changed columns: the row lines above already cover the
      // rows; the column lines cover the columns.
      if (FDrawMode == HeightMapDrawWireframe)
        for (int32_t j = (firstColumn + c - 1) / c; j < C && j * c <= lastColumn; ++j) release(R + j);
      break;
    }
    default: break;
  }
}

void THeightMapSubMesh::EmitVertex(TRendererGL& renderer, int32_t item, bool textured) {
  const TVector3d& n = Normals[item];
  const TVector3d& p = Vertices[item];
  glNormal3f(n.x, n.y, n.z);
  if (textured) {
    const TVector3d& t = TexCoords[item];
    const float uv[2] = {t.x, t.y};
    renderer.TexCoord2fv(uv);
    if (FDetailCoordinates && GLExt.glMultiTexCoord2fARB) {
      float f = FWidthExtent != 0 ? FDetailRepeat / FWidthExtent : 0;
      GLExt.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, p.x * f, p.z * f);
    }
  }
  glVertex3f(p.x, p.y, p.z);
}

void THeightMapSubMesh::CompileList(TRendererGL& renderer, int32_t k, int32_t R, int32_t C, int32_t r, int32_t c) {
  switch (FDrawMode) {
    case HeightMapDrawShaded:
    case HeightMapDrawTextured: {
      bool textured = FDrawMode == HeightMapDrawTextured;
      glBegin(GL_TRIANGLE_STRIP);
      int32_t top = k * r * FGridColumns, bottom = (k + 1) * r * FGridColumns;
      for (int32_t j = 0; j < C; ++j) {
        EmitVertex(renderer, top + j * c, textured);
        EmitVertex(renderer, bottom + j * c, textured);
      }
      glEnd();
      break;
    }
    case HeightMapDrawWireframe:
      glBegin(GL_LINE_STRIP);
      if (k < R) {
        for (int32_t j = 0; j < C; ++j) EmitVertex(renderer, k * r * FGridColumns + j * c, false);
      } else {
        int32_t column = (k - R) * c;
        for (int32_t i = 0; i < R; ++i) EmitVertex(renderer, i * r * FGridColumns + column, false);
      }
      glEnd();
      break;
    case HeightMapDrawPoints:
      glBegin(GL_POINTS);
      for (int32_t j = 0; j < C; ++j) EmitVertex(renderer, k * r * FGridColumns + j * c, false);
      glEnd();
      break;
    default: break;
  }
}

void THeightMapSubMesh::Draw(TRendererBase& base) {
  auto* renderer = dynamic_cast<TRendererGL*>(&base);
  if (!renderer) return;
  renderer->FinishPrimitive();
  if (FDrawMode == HeightMapDrawWireframe) glColor4f(1, 1, 1, 1);
  CompilePending(*renderer);
  FLists.CallAll();
}

int32_t THeightMapSubMesh::CompilePending(TRendererGL& renderer, int32_t limit) {
  if (FHeightMap && (FHeightMap->WorldWidth != FWidthExtent || FHeightMap->WorldDepth != FDepthExtent)) {
    FWidthExtent = FHeightMap->WorldWidth;
    FDepthExtent = FHeightMap->WorldDepth;
    Rebuild();
  }
  int32_t c = SampleStepOfCode(FColumnStepCode), r = SampleStepOfCode(FRowStepCode);
  int32_t R = FGridRows / r, C = FGridColumns / c;
  int32_t left = 0;
  for (int32_t k = 0; k < FLists.Count(); ++k) {
    TDisplayListHandle* handle = FLists.Get(k);
    if (handle->GetId() != 0) continue;
    if (limit <= 0) {
      ++left;
      continue;
    }
    --limit;
    handle->Create(renderer);
    glNewList(handle->GetId(), GL_COMPILE);
    CompileList(renderer, k, R, C, r, c);
    glEndList();
    ++FCompiled;
  }
  return left;
}
