#pragma once
// The terrain's grid mesh: the edited heightmap as a regular grid of vertices, normals and
// texture coordinates, drawn through OpenGL display lists, one per strip of grid rows (or per
// line or row of points), so that a brush stroke recompiles only the lists its rectangle
// touches. Maps of more than 600 000 cells are sampled at every s-th cell (s the whole part of
// the square root of cells / 600 000), and the grid can be drawn at every 1st, 2nd, 4th or 8th
// vertex in each direction without rebuilding the vertices.
#include <climits>
#include <cstdint>

#include "engine/ContextHandle.h"
#include "engine/SubMesh.h"
#include "foundation/SimpleList.h"

class TTerrainHeightMap;
class TRendererGL;
struct TCellRect;

// The owning list of the display-list handles of one grid mesh.
class TDisplayListHandleList : public TSimpleList {
public:
  TDisplayListHandleList() = default;
  ~TDisplayListHandleList() override;

  void Add(TDisplayListHandle* handle) { TSimpleList::Add(handle); }
  TDisplayListHandle* Get(int32_t index) const { return static_cast<TDisplayListHandle*>((*this)[index]); }
  // Deletes every handle (giving back its list) and empties the list.
  void Clear();
  // Calls every compiled list in index order.
  void CallAll() const;
};

enum THeightMapDrawMode : uint8_t {
  HeightMapDrawShaded = 0,
  HeightMapDrawWireframe = 1,
  HeightMapDrawPoints = 2,
  HeightMapDrawTextured = 3,
};

// 0 -> 1, 1 -> 2, 2 -> 4, 3 -> 8, anything else -> 1.
int32_t SampleStepOfCode(uint8_t code);

class THeightMapSubMesh : public TSubMesh {
public:
  static constexpr int32_t MaximumCells = 600000;

  explicit THeightMapSubMesh(TSubMeshList* owner);
  ~THeightMapSubMesh() override;

  std::unique_ptr<TSubMeshBase> Clone() const override;
  int32_t GetSubMeshType() const override { return SubMeshTypeHeightMap; }
  // Compiles the lists that have none (in index order), then calls them all. Resamples the grid
  // first when the heightmap's world extents changed.
  void Draw(TRendererBase& renderer) override;
  // Compiles the lists that have none, at most `limit` of them, without calling them (the
  // re-meshing part of a draw, which can so be done ahead of it in pieces); first resamples the
  // grid when the heightmap's world extents changed. Returns the lists still without one.
  int32_t CompilePending(TRendererGL& renderer, int32_t limit = INT32_MAX);

  // Copies the base sub-mesh, the heightmap, the extents, the draw mode, the step codes, the
  // reduction and the grid size and strides (not the detail settings, texture window or lists).
  void Assign(const THeightMapSubMesh& other);

  void SetHeightMap(TTerrainHeightMap* map);
  void SetDrawMode(uint8_t mode);
  void SetSampleSteps(uint8_t columnCode, uint8_t rowCode);
  void SetDetailCoordinates(bool on);
  void SetDetailScale(float repeat);
  // Takes effect at the next Rebuild.
  void SetTextureWindow(const TVector2d& start, const TVector2d& end);
  // New heights and normals for a rectangle of heightmap cells (ends exclusive); releases the
  // lists that show it.
  void UpdateRegion(const TCellRect& rect);
  void Rebuild();
  void CreateListHandles();

  TTerrainHeightMap* GetHeightMap() const { return FHeightMap; }
  uint8_t GetDrawMode() const { return FDrawMode; }
  int32_t GetGridColumns() const { return FGridColumns; }
  int32_t GetGridRows() const { return FGridRows; }
  int32_t GetStride() const { return FColumnStride; }
  bool IsReduced() const { return FReduced; }
  bool GetDetailCoordinates() const { return FDetailCoordinates; }
  float GetDetailScale() const { return FDetailRepeat; }
  const TDisplayListHandleList& GetListHandles() const { return FLists; }
  // Lists compiled so far and lists released by region updates so far (for the tests and
  // benchmarks that show what a brush stroke costs).
  int64_t GetCompiledListCount() const { return FCompiled; }
  int64_t GetReleasedListCount() const { return FReleased; }
  // Bytes held by the vertex, normal and texture-coordinate arrays.
  size_t GetArrayBytes() const;

private:
  void InvalidateRegionLists(const TCellRect& gridRect);
  void MarkOwner();
  void CompileList(TRendererGL& renderer, int32_t index, int32_t R, int32_t C, int32_t r, int32_t c);
  void EmitVertex(TRendererGL& renderer, int32_t item, bool textured);

  TTerrainHeightMap* FHeightMap = nullptr;
  float FWidthExtent = 0;
  float FDepthExtent = 1.0f;
  uint8_t FDrawMode = HeightMapDrawWireframe;
  uint8_t FColumnStepCode = 1;
  uint8_t FRowStepCode = 1;
  bool FDetailCoordinates = false;
  int32_t FGridColumns = 0;
  int32_t FGridRows = 0;
  int32_t FColumnStride = 1;
  int32_t FRowStride = 1;
  bool FReduced = false;
  float FDetailRepeat = 500.0f;
  float FTexStartU = 0, FTexStartV = 0, FTexEndU = 1, FTexEndV = 1;
  TDisplayListHandleList FLists;
  int64_t FCompiled = 0;
  int64_t FReleased = 0;
};
