#include "engine/HeightMapSubMesh.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "engine/GLBufferObjects.h"
#include "engine/GLExtensions.h"
#include "engine/Mesh.h"
#include "engine/RendererGL.h"
#include "foundation/heightmap/CellGradient.h"
#include "foundation/heightmap/CellRect.h"
#include "foundation/heightmap/TerrainHeightMap.h"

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

THeightMapSubMesh::~THeightMapSubMesh() { ReleaseGridMemory(); }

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
  FLowest = other.FLowest;
  FHighest = other.FHighest;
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
  Rebuild();
}

void THeightMapSubMesh::SetDrawMode(uint8_t mode) {
  // The grid's vertices do not depend on the mode: only the runs that draw them change.
  if (mode == FDrawMode) return;
  FDrawMode = mode;
  BuildRuns();
  MarkOwner();
}

void THeightMapSubMesh::SetSampleSteps(uint8_t columnCode, uint8_t rowCode) {
  FColumnStepCode = columnCode;
  FRowStepCode = rowCode;
  BuildRuns();
  MarkOwner();
}

void THeightMapSubMesh::SetDetailCoordinates(bool on) {
  if (on == FDetailCoordinates) return;
  FDetailCoordinates = on;
  MarkAllDue();
  MarkOwner();
}

void THeightMapSubMesh::SetDetailScale(float repeat) {
  if (!(repeat > 0) || repeat == FDetailRepeat) return;
  FDetailRepeat = repeat;
  MarkAllDue();
  MarkOwner();
}

void THeightMapSubMesh::MarkAllDue() {
  FAllDue = true;
  FAllocated = false;
  FAllocationDone = 0;
  FRowsSent = 0;
  FDueSet = false;
}

void THeightMapSubMesh::SetTextureWindow(const TVector2d& start, const TVector2d& end) {
  FTexStartU = start.x;
  FTexStartV = start.y;
  FTexEndU = end.x;
  FTexEndV = end.y;
}

void THeightMapSubMesh::Rebuild() {
  // The map's size now, which a change of tile size sets without handing the map over again.
  if (FHeightMap) {
    FWidthExtent = FHeightMap->DrawnWidth();
    FDepthExtent = FHeightMap->DrawnDepth();
  }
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
    // Cell (row, column) stands at (column, row) x the cell size, whatever the stride, so that
    // the drawn ground and every height query (GetHeightAt, the exporters) agree; a map drawn at
    // every few cells takes its vertices from the cells it shows, at their own places. The
    // texture runs across the W cells likewise.
    const float cell = FWidthExtent / static_cast<float>(columns);
    const float spacing = cell * static_cast<float>(FColumnStride);
    const float du = (FTexEndU - FTexStartU) / static_cast<float>(columns) * static_cast<float>(FColumnStride);
    const float dv = (FTexEndV - FTexStartV) / static_cast<float>(rows) * static_cast<float>(FRowStride);
    const bool int16Map = FHeightMap->ElementType() == etInt16;
    const TNormalFactors factors = FHeightMap->NormalFactors();
    const float scale = FHeightMap->HeightScale;
    for (int32_t i = 0; i < FGridRows; ++i) {
      int32_t cellRow = i * FRowStride;
      const float z = spacing * static_cast<float>(i);
      const float v = FTexStartV + dv * static_cast<float>(i);
      TVector3d* vertex = Vertices.GetItem(i * FGridColumns);
      TVector3d* normal = Normals.GetItem(i * FGridColumns);
      TVector3d* tex = TexCoords.GetItem(i * FGridColumns);
      if (int16Map) {
        // The int16 map read by rows: the same heights and normals as GetScaledValue and
        // GetNormal, without a call and a type test per cell.
        const int16_t* here = FHeightMap->Int16Row(cellRow);
        const int16_t* above = FHeightMap->Int16Row(cellRow - 1);
        const int16_t* below = FHeightMap->Int16Row(cellRow + 1);
        for (int32_t j = 0; j < FGridColumns; ++j) {
          const int32_t cx = j * FColumnStride;
          float dx, dy;
          Int16CellGradient(above, here, below, cx, cellRow, columns, rows, dx, dy);
          const float x = spacing * static_cast<float>(j);
          const float u = FTexStartU + du * static_cast<float>(j);
          vertex[j] = TVector3d(x, float(here[cx]) * scale, z);
          normal[j] = factors.Normal(dx, dy);
          tex[j] = TVector3d(u, v, 0);
        }
      } else {
        for (int32_t j = 0; j < FGridColumns; ++j) {
          int32_t cellColumn = j * FColumnStride;
          const float x = spacing * static_cast<float>(j);
          const float u = FTexStartU + du * static_cast<float>(j);
          vertex[j] = TVector3d(x, FHeightMap->GetScaledValue(cellColumn, cellRow), z);
          normal[j] = FHeightMap->GetNormal(cellColumn, cellRow);
          tex[j] = TVector3d(u, v, 0);
        }
      }
    }
  }
  if (count > 0) {
    FLowest = FHighest = Vertices.GetItem(0)->y;
    for (int32_t i = 1; i < count; ++i) WidenHeightRange(Vertices.GetItem(i)->y);
  }
  MarkAllDue();
  MarkOwner();
  BuildRuns();
}

bool THeightMapSubMesh::GetDrawnExtent(float& x, float& z) const {
  if (FGridRows <= 0 || FGridColumns <= 0 || Vertices.Count() < FGridRows * FGridColumns) return false;
  const TVector3d* last = Vertices.GetItem(FGridRows * FGridColumns - 1);
  x = last->x;
  z = last->z;
  return true;
}

bool THeightMapSubMesh::GetHeightRange(float& lowest, float& highest) const {
  if (FGridRows <= 0 || FGridColumns <= 0 || Vertices.Count() == 0) return false;
  lowest = FLowest;
  highest = FHighest;
  return true;
}

void THeightMapSubMesh::BuildRuns() {
  FRuns.clear();
  FIndices.clear();
  FIndicesDue = true;
  const int32_t c = SampleStepOfCode(FColumnStepCode), r = SampleStepOfCode(FRowStepCode);
  const int32_t R = FGridRows / r, C = FGridColumns / c;
  auto run = [this](uint32_t primitive, auto&& items) {
    const int32_t first = int32_t(FIndices.size());
    items();
    FRuns.push_back({primitive, first, int32_t(FIndices.size()) - first});
  };
  auto item = [this](int32_t row, int32_t column) { FIndices.push_back(uint32_t(row * FGridColumns + column)); };
  switch (FDrawMode) {
    case HeightMapDrawShaded:
    case HeightMapDrawTextured:
      FIndices.reserve(size_t(std::max(R - 1, 0)) * size_t(C) * 2);
      for (int32_t k = 0; k + 1 < R; ++k)
        run(GL_TRIANGLE_STRIP, [&] {
          for (int32_t j = 0; j < C; ++j) {
            item(k * r, j * c);
            item((k + 1) * r, j * c);
          }
        });
      break;
    case HeightMapDrawWireframe:
      FIndices.reserve(size_t(R) * size_t(C) * 2);
      for (int32_t k = 0; k < R; ++k)
        run(GL_LINE_STRIP, [&] {
          for (int32_t j = 0; j < C; ++j) item(k * r, j * c);
        });
      for (int32_t j = 0; j < C; ++j)
        run(GL_LINE_STRIP, [&] {
          for (int32_t i = 0; i < R; ++i) item(i * r, j * c);
        });
      break;
    case HeightMapDrawPoints:
      FIndices.reserve(size_t(R) * size_t(C));
      for (int32_t k = 0; k < R; ++k)
        run(GL_POINTS, [&] {
          for (int32_t j = 0; j < C; ++j) item(k * r, j * c);
        });
      break;
    default: break;
  }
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
  const int32_t width = FHeightMap->GetWidth(), height = FHeightMap->GetHeight();
  // The last cells recomputed (inclusive): within the map, and within the grid (a map whose size
  // is not a multiple of the stride has cells beyond the last grid item).
  const int32_t endColumn = std::min({area.Right, width - 1, (FGridColumns - 1) * FColumnStride});
  const int32_t endRow = std::min({area.Top, height - 1, (FGridRows - 1) * FRowStride});
  MarkOwner();
  if (area.Left > endColumn || area.Bottom > endRow) return;
  const bool int16Map = FHeightMap->ElementType() == etInt16;
  const TNormalFactors factors = FHeightMap->NormalFactors();
  const float scale = FHeightMap->HeightScale;
  for (int32_t row = area.Bottom; row <= endRow; row += FRowStride) {
    const int32_t first = row / FRowStride * FGridColumns + area.Left / FColumnStride;
    TVector3d* vertex = Vertices.GetItem(first);
    TVector3d* normal = Normals.GetItem(first);
    if (int16Map) {
      // Read by rows, as Rebuild does: the heights and normals of GetScaledValue and GetNormal.
      const int16_t* here = FHeightMap->Int16Row(row);
      const int16_t* above = FHeightMap->Int16Row(row - 1);
      const int16_t* below = FHeightMap->Int16Row(row + 1);
      for (int32_t column = area.Left; column <= endColumn; column += FColumnStride, ++vertex, ++normal) {
        float dx, dy;
        Int16CellGradient(above, here, below, column, row, width, height, dx, dy);
        vertex->y = float(here[column]) * scale;
        WidenHeightRange(vertex->y);
        *normal = factors.Normal(dx, dy);
      }
    } else {
      for (int32_t column = area.Left; column <= endColumn; column += FColumnStride, ++vertex, ++normal) {
        vertex->y = FHeightMap->GetScaledValue(column, row);
        WidenHeightRange(vertex->y);
        *normal = FHeightMap->GetNormal(column, row);
      }
    }
  }
  // The grid items recomputed above (inclusive), to be sent at the next upload.
  const TCellRect grid(area.Left / FColumnStride, endRow / FRowStride, endColumn / FColumnStride,
                       area.Bottom / FRowStride);
  // During a whole upload in pieces, the rows already sent are sent again afterwards.
  if (FAllDue && !FAllocated) return;
  FDue = FDueSet ? United(FDue, grid) : grid;
  FDueSet = true;
}

void THeightMapSubMesh::Draw(TRendererBase& base) {
  auto* renderer = dynamic_cast<TRendererGL*>(&base);
  if (!renderer) return;
  renderer->FinishPrimitive();
  if (FDrawMode == HeightMapDrawWireframe) glColor4f(1, 1, 1, 1);
  CompilePending(*renderer);
  if (FRuns.empty() || Vertices.Count() == 0) return;
  const bool textured = FDrawMode == HeightMapDrawTextured;
  // The texture's coordinates go to the units the renderer routes them to; unit 1 takes the
  // detail coordinates instead when they are on.
  const bool detail = textured && FDetailCoordinates && GLExt.glClientActiveTextureARB && !FDetail.empty();
  const TGLBufferFunctions& gl = GLBuffers();
  auto bind = [&](TArray array) {
    if (FBuffered) gl.BindBuffer(GL_ARRAY_BUFFER, FBuffers[array].GetId());
  };
  bind(ArrayGrid);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  if (FBuffered) {
    glVertexPointer(3, GL_FLOAT, sizeof(TGridItem), reinterpret_cast<const void*>(offsetof(TGridItem, Position)));
    glNormalPointer(GL_FLOAT, sizeof(TGridItem), reinterpret_cast<const void*>(offsetof(TGridItem, Normal)));
  } else {
    glVertexPointer(3, GL_FLOAT, sizeof(TVector3d), Vertices.GetItem(0));
    glNormalPointer(GL_FLOAT, sizeof(TVector3d), Normals.GetItem(0));
  }
  if (textured) {
    bind(ArrayTexture);
    renderer->EnableClientState(GL_TEXTURE_COORD_ARRAY);
    renderer->TexCoordPointer(2, GL_FLOAT, sizeof(TVector3d), ArrayStart(TexCoords.GetItem(0)));
  }
  if (detail) {
    GLExt.glClientActiveTextureARB(GL_TEXTURE1_ARB);
    bind(ArrayDetail);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, ArrayStart(FDetail.data()));
    GLExt.glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (FBuffered) gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (FBuffered) gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, FBuffers[ArrayIndex].GetId());
  const char* indices = static_cast<const char*>(ArrayStart(FIndices.data()));
  for (const TRun& run : FRuns)
    glDrawElements(run.Primitive, run.Count, GL_UNSIGNED_INT, indices + size_t(run.First) * sizeof(uint32_t));
  // The storage stays mapped while these draws read it: the next write waits for them.
  if (FGridMemory) renderer->DrewFromMappedStorage();
  if (FBuffered) gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  if (textured) renderer->DisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (detail) {
    GLExt.glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    GLExt.glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

const void* THeightMapSubMesh::ArrayStart(const void* memory) const { return FBuffered ? nullptr : memory; }

bool THeightMapSubMesh::BuffersLive(const TRendererGL& renderer) const {
  // The buffers are made together in one renderer's context: the first one's renderer is theirs.
  if (FBuffers[0].GetContext() != &renderer) return false;
  for (const TBufferHandle& b : FBuffers)
    if (b.GetId() == 0) return false;
  return true;
}

void THeightMapSubMesh::FillDetailCoordinates() {
  if (!FDetailCoordinates) {
    FDetail.clear();
    FDetail.shrink_to_fit();
    return;
  }
  const float f = FWidthExtent != 0 ? FDetailRepeat / FWidthExtent : 0;
  FDetail.resize(size_t(Vertices.Count()) * 2);
  for (int32_t i = 0; i < Vertices.Count(); ++i) {
    FDetail[size_t(i) * 2] = Vertices[i].x * f;
    FDetail[size_t(i) * 2 + 1] = Vertices[i].z * f;
  }
}

namespace {
// The grid rows of one piece of a whole upload.
constexpr int32_t kRowsPerPiece = 16;
// The pieces before a whole upload's rows: the detail coordinates made, then the buffer of each
// of the three arrays sized (the coordinates' with their data), one a piece, as each takes a
// moment of its own on a large grid.
constexpr int32_t kAllocationPieces = 4;
// The grid items of one call into a driver that cannot map buffers.
constexpr int32_t kStagingItems = 4096;
}  // namespace

void THeightMapSubMesh::WriteGridItems(TGridItem* to, int32_t first, int32_t count) const {
  const TVector3d* vertex = Vertices.GetItem(first);
  const TVector3d* normal = Normals.GetItem(first);
  for (int32_t i = 0; i < count; ++i) {
    to[i].Position = vertex[i];
    to[i].Normal = normal[i];
  }
}

void THeightMapSubMesh::WriteGridRows(TGridItem* span, int32_t spanFirst, int32_t firstRow, int32_t lastRow,
                                      int32_t left, int32_t width) const {
  // The rows lie a page or more apart in the driver's memory, cold after a frame: all of them
  // are asked for first, so that their misses overlap.
  if (firstRow < lastRow) {
    const size_t bytes = size_t(width) * sizeof(TGridItem);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
      const char* to = reinterpret_cast<const char*>(span + (row * FGridColumns + left - spanFirst));
      for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(to + b, 1);
      __builtin_prefetch(to + bytes - 1, 1);
    }
  }
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const int32_t first = row * FGridColumns + left;
    WriteGridItems(span + (first - spanFirst), first, width);
  }
}

void THeightMapSubMesh::ReleaseGridMemory() {
  TRendererGL* renderer = FBuffers[ArrayGrid].GetContext();
  if (FGridMemory && renderer && renderer->GetGLWindow()->IsCurrent()) {
    const TGLBufferFunctions& gl = GLBuffers();
    const GLuint id = FBuffers[ArrayGrid].GetId();
    if (gl.UnmapNamedBuffer) {
      gl.UnmapNamedBuffer(id);
    } else {
      gl.BindBuffer(GL_ARRAY_BUFFER, id);
      gl.UnmapBuffer(GL_ARRAY_BUFFER);
      gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    }
  }
  FGridMemory = nullptr;
}

void THeightMapSubMesh::SizeGridBuffer(TRendererGL& renderer, std::ptrdiff_t bytes) {
  const TGLBufferFunctions& gl = GLBuffers();
  const bool persistent = gl.BufferStorage != nullptr;
  // A buffer at least as large, of the kind wanted, is kept: sizing one anew costs a moment of its
  // own on a large grid (about 0.1 s for 9 MB on a software driver).
  if (persistent == (FGridMemory != nullptr) && bytes <= FBufferBytes[ArrayGrid]) return;
  if (FBufferBytes[ArrayGrid] > 0 && (FGridMemory || persistent)) {
    // Storage mapped for good cannot be sized again: a new buffer takes it.
    ReleaseGridMemory();
    FBuffers[ArrayGrid].Release();
    FBuffers[ArrayGrid].Create(renderer);
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, FBuffers[ArrayGrid].GetId());
  if (persistent) {
    constexpr GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    gl.BufferStorage(GL_ARRAY_BUFFER, bytes, nullptr, access);
    FGridMemory = static_cast<TGridItem*>(gl.MapBufferRange(GL_ARRAY_BUFFER, 0, bytes, access));
  }
  // Without storage of its own (or when the driver refused it), the usual buffer.
  if (!FGridMemory) {
    if (persistent) {
      FBuffers[ArrayGrid].Release();
      FBuffers[ArrayGrid].Create(renderer);
      gl.BindBuffer(GL_ARRAY_BUFFER, FBuffers[ArrayGrid].GetId());
    }
    gl.BufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  FBufferBytes[ArrayGrid] = bytes;
}

void THeightMapSubMesh::SendGridRows(int32_t firstRow, int32_t lastRow, int32_t left, int32_t width) {
  const TGLBufferFunctions& gl = GLBuffers();
  constexpr GLsizeiptr item = sizeof(TGridItem);
  // Whole rows lie in one run.
  const bool whole = left == 0 && width == FGridColumns;
  if (whole) {
    width *= lastRow - firstRow + 1;
    lastRow = firstRow;
  }
  if (FGridMemory) {
    // Written in place, once the draws that read the items are done.
    FBuffers[ArrayGrid].GetContext()->WaitForMappedStorageDraws();
    WriteGridRows(FGridMemory, 0, firstRow, lastRow, left, width);
    return;
  }
  // The rows' columns written through one mapping of the span they lie in: a few calls into the
  // driver, not one per row (each costs about a microsecond on a software driver once a frame has
  // gone through its caches).
  const int32_t spanFirst = firstRow * FGridColumns + left, spanEnd = lastRow * FGridColumns + left + width;
  const GLuint id = FBuffers[ArrayGrid].GetId();
  // Bound only for as long as needed: client arrays drawn afterwards need none bound.
  const bool named = gl.MapNamedBufferRange != nullptr;
  if (!named) gl.BindBuffer(GL_ARRAY_BUFFER, id);
  if (gl.MapBufferRange) {
    const GLbitfield access = GL_MAP_WRITE_BIT | (whole ? GL_MAP_INVALIDATE_RANGE_BIT : 0);
    const GLintptr offset = item * spanFirst;
    const GLsizeiptr length = item * (spanEnd - spanFirst);
    if (auto* span = static_cast<TGridItem*>(named ? gl.MapNamedBufferRange(id, offset, length, access)
                                                   : gl.MapBufferRange(GL_ARRAY_BUFFER, offset, length, access))) {
      WriteGridRows(span, spanFirst, firstRow, lastRow, left, width);
      // A store lost while mapped (a mode switch) is sent whole again.
      if (!(named ? gl.UnmapNamedBuffer(id) : gl.UnmapBuffer(GL_ARRAY_BUFFER))) MarkAllDue();
      if (!named) gl.BindBuffer(GL_ARRAY_BUFFER, 0);
      return;
    }
  }
  if (FStaging.empty()) FStaging.resize(kStagingItems);
  if (named) gl.BindBuffer(GL_ARRAY_BUFFER, id);
  for (int32_t row = firstRow; row <= lastRow; ++row)
    for (int32_t first = row * FGridColumns + left, end = first + width; first < end; first += kStagingItems) {
      const int32_t count = std::min(end - first, kStagingItems);
      WriteGridItems(FStaging.data(), first, count);
      gl.BufferSubData(GL_ARRAY_BUFFER, item * first, item * count, FStaging.data());
    }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

int32_t THeightMapSubMesh::GetPendingPieceCount() const {
  if (FAllDue)
    return (std::max(FGridRows - FRowsSent, 0) + kRowsPerPiece - 1) / kRowsPerPiece +
           (FAllocated ? 0 : kAllocationPieces - FAllocationDone);
  return FDueSet || FIndicesDue ? 1 : 0;
}

int32_t THeightMapSubMesh::CompilePending(TRendererGL& renderer, int32_t limit) {
  if (FHeightMap && (FHeightMap->DrawnWidth() != FWidthExtent || FHeightMap->DrawnDepth() != FDepthExtent)) Rebuild();
  const TGLBufferFunctions& gl = GLBuffers();
  if (gl.Usable() && !BuffersLive(renderer)) {
    // A first draw, or a new context: the old names went with the old one.
    ReleaseGridMemory();
    for (TBufferHandle& b : FBuffers) {
      b.Release();
      b.Create(renderer);
    }
    for (auto& bytes : FBufferBytes) bytes = 0;
    MarkAllDue();
    FIndicesDue = true;
  }
  FBuffered = gl.Usable() && FBuffers[ArrayGrid].GetId() != 0;
  const int32_t count = Vertices.Count();
  if (!FBuffered || count == 0) {
    // Drawn from the arrays in memory: nothing to send.
    if (FAllDue) FillDetailCoordinates();
    FAllDue = FIndicesDue = FDueSet = false;
    FAllocated = false;
    FAllocationDone = 0;
    FRowsSent = 0;
    return 0;
  }
  // Sizes a buffer for `bytes`, sending `data` when given. A buffer at least as large is kept:
  // sizing one anew costs a moment of its own on a large grid (about 0.1 s for 9 MB on a software
  // driver), against about a millisecond to send its data.
  // Whether GL_ARRAY_BUFFER is bound here, to be unbound before returning.
  bool arrayBound = false;
  auto size = [&](uint32_t target, TArray array, GLsizeiptr bytes, const void* data, uint32_t usage) {
    gl.BindBuffer(target, FBuffers[array].GetId());
    arrayBound = arrayBound || target == GL_ARRAY_BUFFER;
    if (bytes > FBufferBytes[array]) {
      gl.BufferData(target, bytes, data, usage);
      FBufferBytes[array] = bytes;
    } else if (data && bytes > 0) {
      gl.BufferSubData(target, 0, bytes, data);
    }
  };
  if (FAllDue) {
    for (; !FAllocated && limit > 0; --limit) {
      const int32_t piece = FAllocationDone++;
      switch (piece) {
        case 0: FillDetailCoordinates(); break;
        case 1: SizeGridBuffer(renderer, GLsizeiptr(sizeof(TGridItem)) * count); break;
        case 2: size(GL_ARRAY_BUFFER, ArrayTexture, GLsizeiptr(sizeof(TVector3d)) * count, TexCoords.GetItem(0), GL_STATIC_DRAW); break;
        default:
          size(GL_ARRAY_BUFFER, ArrayDetail, GLsizeiptr(FDetail.size() * sizeof(float)),
               FDetail.empty() ? nullptr : FDetail.data(), GL_STATIC_DRAW);
          FIndicesDue = true;
          FAllocated = true;
          FAllocationDone = 0;
          FRowsSent = 0;
      }
    }
    if (!FAllocated) {
      gl.BindBuffer(GL_ARRAY_BUFFER, 0);
      return GetPendingPieceCount();
    }
    while (FRowsSent < FGridRows && limit > 0) {
      --limit;
      const int32_t last = std::min(FRowsSent + kRowsPerPiece, FGridRows) - 1;
      SendGridRows(FRowsSent, last, 0, FGridColumns);
      FRowsSent = last + 1;
    }
    if (FRowsSent >= FGridRows) {
      FAllDue = false;
      FAllocated = false;
      FAllocationDone = 0;
      FRowsSent = 0;
      ++FFullUploads;
    }
  }
  if (!FAllDue && FDueSet) {
    if (limit <= 0) {
      if (arrayBound) gl.BindBuffer(GL_ARRAY_BUFFER, 0);
      return GetPendingPieceCount();
    }
    // The changed columns of the changed rows only.
    const int32_t width = FDue.Right - FDue.Left + 1;
    SendGridRows(FDue.Bottom, FDue.Top, FDue.Left, width);
    FUploadedItems += int64_t(width) * (FDue.Top - FDue.Bottom + 1);
    FDueSet = false;
  }
  if (arrayBound) gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (FIndicesDue && !FAllDue) {
    size(GL_ELEMENT_ARRAY_BUFFER, ArrayIndex, GLsizeiptr(FIndices.size() * sizeof(uint32_t)),
         FIndices.empty() ? nullptr : FIndices.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    FIndicesDue = false;
  }
  return GetPendingPieceCount();
}
