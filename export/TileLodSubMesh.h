#pragma once
// The optimise preview's sub-mesh: the exporter's whole grid as one progressive mesh that draws
// at any vertex count without rebuilding geometry. Every grid vertex is stored once, at its
// progressive position, and every full-resolution triangle once (as progressive positions);
// each draw resolves the corners through the collapse map, leaves out triangles that collapsed
// to a line or a point and, in single-tile mode, those not wholly inside the selected tile.
//
// It is made directly in a preview mesh's sub-mesh list and never streamed: the sub-mesh
// factory does not know its type code.
#include <cstdint>
#include <memory>

#include "engine/SubMesh.h"
#include "engine/TemplateArray.h"
#include "engine/VertexArray.h"
#include "export/TerrainXFileExporter.h"

class TTileLodSubMesh : public TSubMesh {
public:
  // Above this many vertices a new sub-mesh starts in single-tile mode.
  static constexpr int32_t SingleTileStart = 200000;
  // Above this many vertices single-tile mode cannot be turned off.
  static constexpr int32_t SingleTileForced = 500000;

  // An empty sub-mesh (no grid, no collapse data, every setting zero) appended to the owner.
  explicit TTileLodSubMesh(TSubMeshList* owner);
  // The grid of cols x rows vertices cut into tilesX x tilesY tiles, with its texture
  // coordinates and progressive order (each array cols x rows long, every entry in range,
  // collapseMap[p] < p for p > 0). The diagonal flag picks the cell split and winding used
  // while z is negated. Throws std::invalid_argument for inputs that do not fit together.
  TTileLodSubMesh(TSubMeshList* owner, const TExportRect& exportRect, int32_t cols, int32_t rows, int32_t tilesX,
                  int32_t tilesY, const TVertexArray& gridVertices, const TVertexArray& gridTexCoords,
                  const TTemplateArray<int>& collapseMap, const TTemplateArray<int>& vertexOrder,
                  const TTemplateArray<int>& inverseOrder, bool diagonal);
  ~TTileLodSubMesh() override;

  // A sub-mesh without owner holding the same grid, collapse data and settings.
  std::unique_ptr<TSubMeshBase> Clone() const override;
  int32_t GetSubMeshType() const override { return SubMeshTypeTileLod; }
  // The current state's triangles in immediate mode (texture coordinate, then position, per
  // corner), outlined while in wireframe; the polygon mode is filled again afterwards.
  void Draw(TRendererBase& renderer) override;

  // Each setter stores its value, then has the owning mesh recompile its display list and
  // recompute its bounds (SetSelectedTile only while in single-tile mode).
  void SetWireframe(bool on);
  void SetVertexCount(int32_t n);
  // Stays on above SingleTileForced vertices.
  void SetSingleTileMode(bool on);
  void SetSelectedTile(int32_t x, int32_t y);

  // The position p shows as at the current vertex count: 0 for a count of 0 or below, and for a
  // p that is no position of the grid.
  int32_t ResolveVertex(int32_t p) const;
  // Whether position p's grid vertex lies in the selected tile, its border lines included.
  bool InSelectedTile(int32_t p) const;
  // The triangles the current state draws, three resolved positions each, in drawing order.
  void CollectDrawnTriangles(TTemplateArray<int>& out) const;

  bool GetWireframe() const { return FWireframe != 0; }
  int32_t GetVertexCount() const { return FVertexCount; }
  bool GetSingleTileMode() const { return FSingleTile != 0; }
  int32_t GetSelectedTileX() const { return FSelectedTileX; }
  int32_t GetSelectedTileY() const { return FSelectedTileY; }
  int32_t GetGridColumns() const { return FGridColumns; }
  int32_t GetGridRows() const { return FGridRows; }
  const TExportRect& GetExportRect() const { return FExportRect; }
  const TTemplateArray<int>& GetCollapseMap() const { return FCollapseMap; }
  const TTemplateArray<int>& GetInverseOrder() const { return FInverseOrder; }

private:
  // Calls f(a, b, c) for every triangle the current state draws.
  template <class F>
  void ForEachDrawnTriangle(F&& f) const;
  void MarkOwner();

  TTemplateArray<int> FCollapseMap;
  TTemplateArray<int> FInverseOrder;
  uint8_t FWireframe = 0;
  int32_t FVertexCount = 0;
  uint8_t FSingleTile = 0;
  int32_t FSelectedTileX = 0, FSelectedTileY = 0;
  int32_t FGridColumns = 0, FGridRows = 0;
  int32_t FTilesX = 0, FTilesY = 0;
  TExportRect FExportRect;
};
