#pragma once
// The terrain of the mesh optimise preview: the exporter's whole grid as one progressive tile
// sub-mesh in a mesh of its own, drawn at the chosen vertex count, whole or one tile, textured
// with the export texture or as a wireframe. It holds no inserts and no water and answers every
// terrain query with nothing, so tools that ask a world's terrain do nothing in the preview.
//
// It lives with the exporter rather than with the other terrain kinds because its mesh is made
// by the exporter.
#include <cstdint>
#include <memory>

#include "engine/TerrainBase.h"

class TBitmap32;
class TMesh;
class TTerrainXFileExporter;
class TTileLodSubMesh;

class TKorLodTerrain : public TTerrainBase {
public:
  enum TDrawMode : uint8_t { DrawTextured = 0, DrawWireframe = 2 };

  explicit TKorLodTerrain(TWorld* world);
  ~TKorLodTerrain() override;

  // Pushes the model-view matrix, binds the terrain texture (and the detail texture when that is
  // switched on and loaded) in textured mode or only blending in wireframe mode, draws the mesh
  // and gives back every state it switched.
  void Draw(TRendererGL& renderer) override;

  bool IsUnderWater(const TVector3d&) const override { return false; }
  float GetWaterHeight() const override { return 0; }
  float GetHeightAt(const TVector3d&) const override { return 0; }
  bool IsMeshUsed(const TWorldObject*) const override { return false; }
  void ReplaceMesh(const TWorldObject*, TWorldObject*) override {}
  void RemoveAllInserts() override {}
  void GetInserts(TSimpleList&) const override {}
  void AddInserts(const TSimpleList&) override {}
  int32_t CountMeshInserts(const TWorldObject*) const override { return 0; }
  TBoundingBox GetBounds() const override { return TBoundingBox(); }
  void ListMeshInserts(const TWorldObject*, TSimpleList&) const override {}
  TInsert* FindInsert(const TSimpleString&, const TInsert*) const override { return nullptr; }

  // Makes the preview mesh (drawn directly, without a display list of its own) and has the
  // exporter build the tile sub-mesh of its whole grid in it. A second call replaces both.
  void CreateMesh(const TTerrainXFileExporter& exporter);

  // Passed to the tile sub-mesh; nothing happens before CreateMesh.
  void SetVertexCount(int32_t count);
  void SetSingleTileMode(bool on);
  void SetSelectedTile(int32_t x, int32_t y);
  // 0 textured, 2 wireframe; the sub-mesh outlines its triangles in wireframe mode only.
  void SetDrawMode(uint8_t mode);
  // The terrain texture shows this picture (not owned; it must outlive the terrain or be
  // replaced); the magnification filter follows the filter switch and the whole picture is
  // uploaded again at the next draw.

  uint8_t GetDrawMode() const { return FDrawMode; }
  TMesh* GetPreviewMesh() const { return FPreviewMesh.get(); }
  TTileLodSubMesh* GetTileSubMesh() const { return FTileSubMesh; }
  // Frames drawn with a mesh.
  int32_t Draws = 0;

private:
  std::unique_ptr<TMesh> FPreviewMesh;
  TTileLodSubMesh* FTileSubMesh = nullptr;  // owned by the preview mesh's sub-mesh list
  uint8_t FDrawMode = DrawTextured;
};
