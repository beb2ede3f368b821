#pragma once
// The editor's terrain, behind every view of the edited heightmap: the live heightmap as a lit,
// textured grid mesh (one THeightMapSubMesh in a mesh of its own), the terrain and detail
// textures, a scrolling half-transparent water plane, and the inserts standing on the terrain,
// kept in a sphere tree, culled by the camera frustum and faded out near the view distance.
//
// For windowed editing a display transform (uniform scale s, offset o) relates three spaces:
// map space (the heightmap's mesh), display space = s x map (where the camera lives) and insert
// space = map - o. Without the transform all three are the same.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/HeightMapSubMesh.h"
#include "engine/Insert.h"
#include "engine/SphereTree.h"
#include "engine/TerrainBase.h"
#include "foundation/geometry/Ray.h"

class TBitmap32;
class TMesh;
class TFrustum;
class TTerrainHeightMap;
struct TCellRect;
struct TAreaRect;

// A rectangle in x and z with a set flag (insert clip areas, heightmap areas).
struct TTerrainArea {
  float MinX = 0;
  float MinZ = 0;
  float MaxX = 0;
  float MaxZ = 0;
  bool Set = false;
};

// A record of the mesh-insert listing: the insert and a second pointer left empty.
struct TMeshInsertRecord {
  TInsert* Insert = nullptr;
  void* Other = nullptr;
};

class TKorTerrain : public TTerrainBase, public TSphereTreeUser {
public:
  enum TLightingStyle : uint8_t { LightingTextured = 0, LightingShaded = 1, LightingLines = 2 };

  explicit TKorTerrain(TWorld* world);
  // Takes the group and mesh inserts out of the sphere tree before the list deletes them.
  ~TKorTerrain() override;

  // Drawing.
  void Draw(TRendererGL& renderer) override;
  // Gathers what the sphere tree finds in view; the draw follows once the walk is over.
  void VisibilityCallback(const TFrustum& frustum, TSphereNode* node, int state) override;
  // One insert in full: its placed object, selection box and label, faded near the view distance.
  virtual void DrawVisibleInsert(const TFrustum& frustum, TSphereNode* node, int state);

  // Mesh and textures.
  void SetHeightMap(TTerrainHeightMap* heightMap, TBitmap32* textureBitmap);
  void UpdateTextureRect(const TAreaRect& rect);
  void UpdateMeshRegion(const TCellRect& rect);
  void SetDrawMode(uint8_t mode);
  void RebuildMesh();
  void SetTextureWindow(const TVector2d& start, const TVector2d& end);
  void SetSampleSteps(uint8_t columnCode, uint8_t rowCode);
  int32_t GetMeshVertexCount() const;
  void SetDetail(bool on) override;
  void SetDetailScale(float repeat) override;

  // Queries.
  bool IsUnderWater(const TVector3d& point) const override { return point.y <= FWaterHeight; }
  float GetWaterHeight() const override { return FWaterHeight; }
  float GetDrawnWaterHeight() const override {
    return DisplayTransformed && DisplayScale != 0 ? FWaterHeight * DisplayScale : FWaterHeight;
  }
  TBoundingBox GetBounds() const override;
  // The grid at its lowest and highest vertex, the water plane when shown, and the spheres that
  // hold the inserts. False before there is a grid.
  bool GetDrawnBox(TBoundingBox& box) const override;
  bool GetGroundBox(TBoundingBox& box) const override;
  // Display space; 0 outside the heightmap and before there is one.
  float GetHeightAt(const TVector3d& point) const override;
  // Map space, without any transform; 0 outside the heightmap and before there is one.
  float GetHeightMapHeight(const TVector3d& point) const;

  // Inserts (insert space unless said otherwise).
  int32_t GetInsertCount() const { return FInserts.Count(); }
  TInsert* GetInsert(int32_t index) const { return FInserts.GetInsert(index); }
  int32_t IndexOfInsert(const TInsert* insert) const { return FInserts.IndexOf(insert); }
  bool HoldsInsert(const TInsert* insert) const { return FInserts.Contains(insert); }
  void AddInsert(TInsert* insert);
  void RemoveInsert(TInsert* insert, bool deleteIt);
  void AddInserts(const TSimpleList& list) override;
  void GetInserts(TSimpleList& list) const override;
  void RemoveAllInserts() override;
  // Every insert leaves the terrain at once, and the sphere tree that holds them with them:
  // `out` (empty) takes the inserts over in the terrain's order, `tree` the tree, and the terrain
  // goes on with an empty one. PutBackInserts gives them back as they were: the tree whole while
  // the terrain has had nothing added since, otherwise each insert joins the terrain's tree.
  void TakeAllInserts(TInsertList& out, std::unique_ptr<TSphereTree>& tree);
  void PutBackInserts(TInsertList& from, std::unique_ptr<TSphereTree>& tree);
  TInsert* FindInsert(const TSimpleString& name, const TInsert* except) const override;
  TSimpleString UniqueInsertName(const TSimpleString& name, const TInsert* except) override;
  void SetAllInsertsVisible(bool on);
  void UpdateSphereTree();
  bool IsMeshUsed(const TWorldObject* mesh) const override;
  int32_t CountMeshInserts(const TWorldObject* mesh) const override;
  // Appends a new TMeshInsertRecord per mesh insert showing the mesh; the list's owner deletes them.
  void ListMeshInserts(const TWorldObject* mesh, TSimpleList& list) const override;
  void ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) override;
  void UpdateMeshInserts(const TWorldObject* mesh);

  // The nearest shown insert whose mesh the ray (display space) meets; distance in world units,
  // untouched without a hit.
  TInsert* PickInsert(const TRay& ray, float& distance);
  void CollectInsertsInFrustum(const TFrustum& frustum, TSimpleList& list);
  bool HasInsertsInSphere(const TVector3d& centre, float radius);

  // Ground queries: the one answer to "where does this stand on the map, and what ground is under
  // it". Points are in insert space, the whole map's frame, whatever window of the map is edited.
  // The inserts stand on the main heightmap's ground as drawn. While the drawn heightmap is another
  // layer, or only a window of the main one, a copy of the main map is handed over here; with
  // `liveInside` the drawn heightmap is that window of the main map, read for the points it covers
  // (its strokes are written back into the copy's source only later). None hands the ground back
  // to the drawn heightmap.
  void SetInsertGround(std::unique_ptr<TTerrainHeightMap> ground, bool liveInside = false);
  bool HasInsertGround() const { return FInsertGround != nullptr; }
  // The height of that ground at a point; 0 off the map.
  float GetInsertGroundHeight(const TVector3d& insertPoint) const;
  // Whether a cell of that ground lies under the point (a height of 0 alone cannot tell).
  bool HasInsertGroundAt(const TVector3d& insertPoint) const;
  // The ground's normal there (the bilinear blend of the samples' normals, not renormalised).
  TVector3d GetInsertGroundNormal(const TVector3d& insertPoint) const;
  // The ground's extent up to its last sample (x: width, z: depth); (0, 0, 0) without cells.
  TVector3d GetInsertGroundExtent() const;
  // The whole main map that ground is read from (for its sizes and extremes): the handed-over
  // copy, else the drawn heightmap.
  const TTerrainHeightMap* GetInsertGroundMap() const { return FInsertGround ? FInsertGround.get() : FHeightMap; }
  // The point with x and z held between the first and last sample of that ground as drawn; y and a
  // point on a terrain without cells are left as they are.
  TVector3d OnInsertGround(const TVector3d& insertPoint) const;
  // A point given in a parent's frame (none: the map's own) stood on the ground under the world
  // point it names: that point is moved straight up or down onto the ground and carried back into
  // the frame, so under a tilted parent x and z change as well as y.
  TVector3d PutOnInsertGround(const TVector3d& framePoint, TInsert* parent) const;
  // Moves the insert straight up or down, in the world, so that the bottom of its box rests on the
  // ground (when it is off by more than 0.01); gives its height above the ground (its pivot's).
  float StandInsertOnGround(TInsert* insert);
  // Insert space to the drawn heightmap's own (the edit window's, in windowed editing).
  TVector3d ToMap(const TVector3d& insertPoint) const {
    return DisplayTransformed ? insertPoint + DisplayOffset : insertPoint;
  }
  float GetGroundOffset(TInsert* insert);
  float MeasureInsertToGround(TInsert* insert, float& pivotOffset);
  void GetInsertMapArea(TInsert* insert, TTerrainArea& area, int32_t& centreX, int32_t& centreZ, int32_t& height);
  // Moves the fixed mesh inserts within the map-space area back to their terrain offset.
  void FixInsertsToTerrain(const TTerrainArea& area);
  // The same for every fixed mesh insert on the handed-over ground; nothing without one.
  void FixInsertsToInsertGround();

  TMesh* GetTerrainMesh() const { return FTerrainMesh.get(); }
  THeightMapSubMesh* GetSubMesh() const { return FSubMesh; }
  TTerrainHeightMap* GetHeightMap() const { return FHeightMap; }
  TSphereTree& GetSphereTree() const { return *FSphereTree; }

  // Set directly by the editor.
  bool LimitViewDistance = false;
  float DisplayScale = 1.0f;
  TVector3d DisplayOffset;
  bool DisplayTransformed = false;
  uint8_t LightingStyle = LightingTextured;
  TTerrainArea InsertClipArea;
  // Inserts drawn so far and the alpha of the last one (what the view-distance fade gave it).
  int32_t InsertsDrawn = 0;
  float LastDrawnAlpha = 1;
  // At most this many inserts in view are drawn in full each frame, the largest on screen; the
  // rest are drawn as their bounding boxes, or as points where they cover less than two pixels,
  // in one batch. Counted since the last reset, like InsertsDrawn.
  int32_t FullDrawBudget = 1000;
  int32_t InsertsBatched = 0;

private:
  // The sphere tree every terrain starts with, and starts again with after its inserts left.
  static std::unique_ptr<TSphereTree> NewInsertSphereTree();
  void DrawWaterPlane(TRendererGL& renderer);
  // The ground and the water over it, map space.
  bool GetMapGroundBox(TBoundingBox& box) const;
  // The inserts gathered in view: the largest in full, the rest batched.
  void DrawGatheredInserts(const TFrustum& frustum);
  void DrawBatches(TRendererGL& renderer);

  struct TInView {
    TSphereNode* Node;
    int State;
    // Radius on screen in pixels.
    float Pixels;
  };
  std::vector<TInView> FInView;
  // The far inserts of a frame, in insert space: box edges as a line list and points. Every far
  // insert is drawn alike, so one pair serves all objects; cleared, not freed, between frames.
  std::vector<float> FFarLines;
  std::vector<float> FFarPoints;
  // Pixels per world unit at distance 1 from the eye.
  float FFocalPixels = 1;
  // The heightmap position (map space) in heightmap cells; false outside the map.
  bool MapCell(const TVector3d& point, float& cx, float& cz) const;
  // The heightmap the ground under a point is read from, and the point in its own frame.
  const TTerrainHeightMap* GroundMapAt(const TVector3d& insertPoint, TVector3d& mapPoint) const;
  // The ground's height under the point; false (and 0) where no cell lies under it.
  bool ReadInsertGround(const TVector3d& insertPoint, float& height) const;
  // The fixed mesh inserts within the insert-space rectangle back to their terrain offset.
  void FixInsertsIn(const TRect2d& rect);

  std::unique_ptr<TMesh> FTerrainMesh;
  THeightMapSubMesh* FSubMesh = nullptr;
  TTerrainHeightMap* FHeightMap = nullptr;
  std::unique_ptr<TTerrainHeightMap> FInsertGround;
  bool FLiveInsideGround = false;
  std::unique_ptr<TSphereTree> FSphereTree;
  TInsertList FInserts;
  TRendererGL* FCurrentRenderer = nullptr;
  // The eye in insert space while the inserts are drawn.
  TVector3d FEye;
};
