#pragma once
// The terrain of a world: it holds the placed inserts and answers the world's questions about
// them and about the water. Every terrain kind shares the extents, the water plane with its
// scrolling texture and clock, and the terrain, detail and water textures with their file names
// (relative to the world's base path) and repeat factors. The terrain kinds derive from it.
#include <cstdint>
#include <memory>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Vector.h"

class TBitmap32;
class TWorld;
class TWorldObject;
class TInsert;
class TRendererGL;
class TTexture;
class TPolygonReference;
template <class T>
class TOctree;

class TTerrainBase {
public:
  static constexpr const char* DefaultDetailTexture = "textures\\detail1.tga";
  static constexpr const char* DefaultWaterTexture = "textures\\water.tga";
  static constexpr const char* DefaultTerrainTexture = "textures\\terrain.tga";

  TTerrainBase(TWorld* world, float size, int32_t mapSize);
  TTerrainBase(const TTerrainBase&) = delete;
  TTerrainBase& operator=(const TTerrainBase&) = delete;
  // Deletes the detail, water and terrain textures.
  virtual ~TTerrainBase();

  // Drawing and queries. The kinds that are never drawn or asked (the placeholder) keep these
  // answers of nothing.
  virtual void Draw(TRendererGL& renderer) {}
  virtual bool IsUnderWater(const TVector3d& point) const = 0;
  virtual float GetWaterHeight() const { return FWaterHeight; }
  // The water's height as drawn in the scene (a terrain drawn magnified raises it with its hills).
  virtual float GetDrawnWaterHeight() const { return GetWaterHeight(); }
  virtual void SetWaterHeight(float height) { FWaterHeight = height; }
  virtual void DetailTextureChanged() {}
  virtual void WaterTextureChanged() {}
  // The z extent follows from the map's proportions (square cells); a map of no width keeps it.
  virtual void SetSize(float x);
  virtual void SetHeightScale(float scale) { FHeightScale = scale; }
  virtual float GetHeightAt(const TVector3d& point) const { return 0; }
  // Whether any insert places the object.
  virtual bool IsMeshUsed(const TWorldObject* mesh) const = 0;
  // Every insert that places `oldMesh` places `newMesh` afterwards.
  virtual void ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) = 0;
  // Water clock: the scroll offset grows one world unit per second and restarts at 0 past the x
  // extent.
  virtual void Advance(uint32_t tick);
  virtual void ResetClock(uint32_t tick) { FLastTick = tick; }
  // No terrain kind keeps a polygon octree of its ground.
  virtual TOctree<TPolygonReference>* GetPolygonOctree(const TVector3d& point) const { return nullptr; }
  virtual void SetFilter(bool on);
  virtual void SetDetail(bool on) { FDetail = on; }
  virtual void RemoveAllInserts() {}
  // Appends the top-level inserts.
  virtual void GetInserts(TSimpleList& list) const {}
  // Adds the inserts with their descendants.
  virtual void AddInserts(const TSimpleList& list) {}
  virtual int32_t CountMeshInserts(const TWorldObject* mesh) const { return 0; }
  virtual TBoundingBox GetBounds() const { return TBoundingBox(); }
  // A box (display space) that holds everything the terrain draws: the ground, the water and the
  // inserts. False when the terrain cannot tell; the views then keep their nearest near plane.
  virtual bool GetDrawnBox(TBoundingBox& box) const { return false; }
  // The same box without the inserts: the ground and the water alone, what a view aims at.
  virtual bool GetGroundBox(TBoundingBox& box) const { return false; }
  virtual void ListMeshInserts(const TWorldObject* mesh, TSimpleList& list) const {}
  // An insert of that name other than `except`, or none.
  virtual TInsert* FindInsert(const TSimpleString& name, const TInsert* except) const = 0;
  // The name while no insert but `except` has it, otherwise the first free of name_1, name_2, ...
  virtual TSimpleString UniqueInsertName(const TSimpleString& name, const TInsert* except);
  // Only values above 0 are taken.
  virtual void SetDetailScale(float repeat) {
    if (repeat > 0) FDetailRepeat = repeat;
  }

  void SetWaterVisible(bool visible) { FWaterVisible = visible; }
  // The detail and water textures by their default names, and the terrain texture from the
  // world's base path followed by "textures\terrain.tga".
  void LoadDefaultTextures();
  // The textured terrain's binding: the terrain texture on unit 0 and, with detail on, the detail
  // texture on unit 1, both modulating the vertex colour. True when unit 1 was switched on.
  bool BindTerrainTextures(TRendererGL& renderer);
  // The terrain texture shows this picture (the caller's; it must outlive the terrain's use).
  void SetTextureBitmap(TBitmap32* bitmap);
  // Nothing happens for the name already held; otherwise a new texture loads the world's base path
  // followed by the name (a file that does not load leaves it empty) and the hook is called.
  void SetDetailTexture(const TSimpleString& name);
  void SetWaterTexture(const TSimpleString& name);

  TWorld* GetWorld() const { return FWorld; }
  float GetSizeX() const { return FSizeX; }
  float GetSizeZ() const { return FSizeZ; }
  int32_t GetMapWidth() const { return FMapWidth; }
  int32_t GetMapHeight() const { return FMapHeight; }
  float GetHeightScale() const { return FHeightScale; }
  float GetWaterScrollOffset() const { return FWaterScrollOffset; }
  bool IsWaterVisible() const { return FWaterVisible; }
  bool GetFilter() const { return FFilter; }
  bool GetDetail() const { return FDetail; }
  TTexture* GetTerrainTexture() const { return FTerrainTexture.get(); }
  TTexture* GetDetailTexture() const { return FDetailTexture.get(); }
  TTexture* GetWaterTexture() const { return FWaterTexture.get(); }
  const TSimpleString& GetDetailTextureName() const { return FDetailTextureName; }
  const TSimpleString& GetWaterTextureName() const { return FWaterTextureName; }
  float GetDetailRepeat() const { return FDetailRepeat; }
  uint32_t GetLastTick() const { return FLastTick; }

  // The editor writes the water texture's repeat directly (values above 0 only).
  float WaterRepeat = 50.0f;

protected:
  // A texture with the terrain textures' settings whose image is the named file under the
  // world's base path.
  std::unique_ptr<TTexture> MakeFileTexture(const TSimpleString& name) const;

  TWorld* FWorld;
  float FSizeX;
  float FSizeZ;
  int32_t FMapWidth;
  int32_t FMapHeight;
  float FHeightScale = 0.04f;
  float FWaterScrollOffset = 0;
  float FWaterHeight = 4.0f;
  bool FWaterVisible = true;
  bool FFilter = true;
  bool FDetail = true;
  std::unique_ptr<TTexture> FTerrainTexture;
  std::unique_ptr<TTexture> FDetailTexture;
  std::unique_ptr<TTexture> FWaterTexture;
  TSimpleString FDetailTextureName;
  TSimpleString FWaterTextureName;
  float FDetailRepeat = 100.0f;
  uint32_t FLastTick = 0;
};
