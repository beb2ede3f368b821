#pragma once
// The terrain's grid mesh: the edited heightmap as a regular grid of vertices, normals and
// texture coordinates, kept in OpenGL buffer objects (each vertex beside its normal in one buffer)
// and drawn as runs of indices, one per strip of grid rows (or per line or row of points). A brush
// stroke sends again only the vertices and normals of its rectangle, written straight into the
// grid buffer's storage where the driver keeps it mapped for good, else through one mapping of
// the rows it spans, so its cost follows the brush, not the map (without buffer objects the same
// runs are drawn from the arrays in memory). Maps of more than 600 000 cells are sampled at every
// s-th cell (s the whole part of the square root of cells / 600 000), and the grid can be drawn at
// every 1st, 2nd, 4th or 8th vertex in each direction without rebuilding the vertices.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ContextHandle.h"
#include "foundation/heightmap/CellRect.h"
#include "engine/SubMesh.h"

class TTerrainHeightMap;
class TRendererGL;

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
  // Sends what changed to the buffers (CompilePending), then draws every run.
  void Draw(TRendererBase& renderer) override;
  // Sends what changed since the last draw to the buffers, at most `limit` pieces of it (the
  // re-meshing part of a draw, which can so be done ahead of it in pieces): after a rebuild or in
  // a new context the whole grid, a piece being a band of grid rows; else the rows of the changed
  // rectangle, one piece. First resamples the grid when the heightmap's world extents changed.
  // Returns the pieces still to send.
  int32_t CompilePending(TRendererGL& renderer, int32_t limit = INT32_MAX);
  // The pieces the next CompilePending has to send.
  int32_t GetPendingPieceCount() const;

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
  // New heights and normals for a rectangle of heightmap cells (ends exclusive); marks them to
  // be sent to the buffers.
  void UpdateRegion(const TCellRect& rect);
  void Rebuild();
  // The runs of indices of the draw mode and sample steps.
  void BuildRuns();

  TTerrainHeightMap* GetHeightMap() const { return FHeightMap; }
  uint8_t GetDrawMode() const { return FDrawMode; }
  int32_t GetGridColumns() const { return FGridColumns; }
  int32_t GetGridRows() const { return FGridRows; }
  int32_t GetStride() const { return FColumnStride; }
  bool IsReduced() const { return FReduced; }
  bool GetDetailCoordinates() const { return FDetailCoordinates; }
  float GetDetailScale() const { return FDetailRepeat; }
  // The strips, lines or rows of points drawn.
  int32_t GetRunCount() const { return int32_t(FRuns.size()); }
  // Whole uploads and grid items sent by region updates so far (for the tests and benchmarks
  // that show what a brush stroke costs).
  int64_t GetFullUploadCount() const { return FFullUploads; }
  int64_t GetUploadedItemCount() const { return FUploadedItems; }
  // Whether the grid buffer is kept mapped for good (written with no call into the driver).
  bool IsGridMappedPersistently() const { return FGridMemory != nullptr; }
  // Bytes held by the vertex, normal and texture-coordinate arrays.
  size_t GetArrayBytes() const;
  // The lowest and highest y of the grid's vertices: exact after a rebuild, widened (never
  // narrowed) by region updates. False while there is no grid.
  bool GetHeightRange(float& lowest, float& highest) const;
  // Where the last drawn column and row of vertices stand (map space); false without a grid.
  bool GetDrawnExtent(float& x, float& z) const;

private:
  void WidenHeightRange(float y) {
    if (y < FLowest) FLowest = y;
    if (y > FHighest) FHighest = y;
  }
  float FLowest = 0;
  float FHighest = 0;
  struct TRun {
    uint32_t Primitive;
    int32_t First;
    int32_t Count;
  };
  // The grid buffer holds each vertex followed by its normal.
  enum TArray { ArrayGrid, ArrayTexture, ArrayDetail, ArrayIndex, ArrayCount };
  struct TGridItem {
    TVector3d Position, Normal;
  };

  void MarkOwner();
  void MarkAllDue();
  void FillDetailCoordinates();
  bool BuffersLive(const TRendererGL& renderer) const;
  // The start of an array as a draw call takes it: an offset into its buffer, or the memory.
  const void* ArrayStart(const void* memory) const;
  // The vertices and normals of grid items first .. first + count - 1 written side by side.
  void WriteGridItems(TGridItem* to, int32_t first, int32_t count) const;
  // Sends columns left .. left + width - 1 of grid rows firstRow .. lastRow to the grid buffer.
  void SendGridRows(int32_t firstRow, int32_t lastRow, int32_t left, int32_t width);
  // Writes those columns of those rows into `span`, the buffer's items from spanFirst on.
  void WriteGridRows(TGridItem* span, int32_t spanFirst, int32_t firstRow, int32_t lastRow, int32_t left,
                     int32_t width) const;
  // Sizes the grid buffer for `bytes` (a new one when it must grow or change its kind), with
  // storage mapped for good where the driver has it.
  void SizeGridBuffer(TRendererGL& renderer, std::ptrdiff_t bytes);
  // Unmaps the persistent mapping (while its context is current; else the buffer's deletion
  // ends it).
  void ReleaseGridMemory();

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
  std::vector<TRun> FRuns;
  std::vector<uint32_t> FIndices;
  // Unit 1's coordinates of the detail texture: the vertex's x and z times the repeat.
  std::vector<float> FDetail;
  TBufferHandle FBuffers[ArrayCount];
  // The grid buffer's storage, mapped for good (persistent and coherent: the draws after a write
  // see it) where the driver has buffer storage; null where the buffer is sent to by mapping a
  // range or copying. Written only once the renderer's draws from it are done.
  TGridItem* FGridMemory = nullptr;
  // Where the driver cannot map a buffer: the items of one call, side by side (made when first
  // needed, then kept).
  std::vector<TGridItem> FStaging;
  // The bytes each buffer was last sized for (none in a new context).
  std::ptrdiff_t FBufferBytes[ArrayCount] = {};
  bool FBuffered = false;
  // Everything is sent at the next upload (after a rebuild, a new index set or new coordinates).
  bool FAllDue = true;
  bool FIndicesDue = true;
  // Of a whole upload under way: the buffers sized (the pieces of it done so far), and the grid
  // rows sent so far.
  bool FAllocated = false;
  int32_t FAllocationDone = 0;
  int32_t FRowsSent = 0;
  // The grid items changed since the last upload.
  TCellRect FDue;
  bool FDueSet = false;
  int64_t FFullUploads = 0;
  int64_t FUploadedItems = 0;
};
