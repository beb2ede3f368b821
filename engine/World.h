#pragma once
// The scene of the 3D engine: every registered world object with one list per kind, the camera,
// the terrain object that holds the inserts, the sky dome, the colours the renderer needs and
// the folder that texture file names are relative to; and the factories that build world
// objects and inserts from their type codes.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/Material.h"
#include "engine/WorldObject.h"
#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Vector.h"

class TCamera;
class TInsert;
class TTerrainBase;
class TSkydome;
class TIStreamBase;

using TColour4 = std::array<float, 4>;

// The sky dome's class comes with the renderer; the world holds it through this owner.
using TSkydomeOwner = std::unique_ptr<TSkydome, void (*)(TSkydome*)>;

// What the factories can build. Each engine type that exists is entered once, in
// RegisterEngineTypes (World.cpp); a code that nothing has entered builds nothing.
struct TWorldTypeRegistry {
  // Drawable objects by mesh type. The new object is constructed with the world (and so
  // registers itself there).
  std::map<int32_t, std::function<TWorldObject*(TWorld&)>> Objects;
  // Inserts by class id.
  std::map<int32_t, std::function<std::unique_ptr<TInsert>(TWorld&)>> Inserts;
  // The placeholder terrain that Reset installs; none while unset.
  std::function<std::unique_ptr<TTerrainBase>(TWorld&)> DefaultTerrain;
  // The sky dome (world, radius, segments, rings); none while unset.
  std::function<TSkydomeOwner(TWorld&, float, int32_t, int32_t)> Skydome;
};

class TWorld {
public:
  TWorld();
  TWorld(const TWorld&) = delete;
  TWorld& operator=(const TWorld&) = delete;
  virtual ~TWorld();

  // The process-wide table of buildable types, filled with the engine's own on first use.
  static TWorldTypeRegistry& Types();

  virtual int32_t GetType() const { return 0; }
  // Deletes the meshes, camera, lights, sky dome and terrain object, then makes a new camera
  // and a new sky dome.
  virtual void Clear();
  // Clear, then the default terrain and bounds of -800..800.
  virtual void Reset();
  // False, doing nothing, while an insert places the object.
  virtual bool RemoveObject(TWorldObject* object, bool deleteIt);
  virtual bool IsObjectInUse(const TWorldObject* object) const;
  virtual void ReplaceObject(const TWorldObject* oldObject, TWorldObject* newObject);
  // Whether a mesh other than `mesh` names the material in one of its groups; with `markedOnly`
  // only meshes whose materials are marked in use count.
  virtual bool IsMaterialUsedByOtherMesh(const TWorldObject* mesh, const TMaterial* material, bool markedOnly) const;
  virtual void RegisterObject(TWorldObject* object);
  virtual void UnregisterObject(TWorldObject* object);
  virtual void UnregisterAll();
  // Category 0: an insert of the terrain object; 1: the earliest registered mesh of that name.
  // Never `except` itself.
  virtual TWorldObject* FindObject(int32_t category, const TSimpleString& name, const TWorldObject* except) const;
  // A new drawable object of that mesh type, owned by the world through its mesh list; none for
  // a type that nothing builds.
  virtual TWorldObject* CreateObject(int32_t meshType);
  // A new insert of that class id; none for an id that nothing builds.
  virtual std::unique_ptr<TInsert> CreateInsert(int32_t classId);

  // The object's (insert's) name taken as a typed one is (trimmed, rid of what shows nothing,
  // composed: WithoutOuterSpaces), then given "_" and the first counter that no other mesh (insert)
  // holds. Every path that names an object in the world ends here, so names compare byte for byte.
  void MakeUniqueMeshName(TWorldObject* object);
  void MakeUniqueInsertName(TInsert* insert);

  // Stream factories of the loaders: read the int32 code (its low byte counts) and build the
  // object. An unknown category or a code that nothing builds throws EStreamFormatError, since
  // the record that follows cannot be skipped. A mesh built here is registered with the world;
  // releasing the pointer leaves it there, dropping it (a failed load) removes it again.
  std::unique_ptr<TWorldObject> CreateFromStream(int32_t category, TIStreamBase& s);
  std::unique_ptr<TInsert> CreateInsertFromStream(TIStreamBase& s);

  int32_t GetObjectCount() const { return FAllObjects.Count(); }
  TWorldObject* GetObject(int32_t index) const { return static_cast<TWorldObject*>(FAllObjects[index]); }
  int32_t GetMeshCount() const { return FMeshes.Count(); }
  TWorldObject* GetMesh(int32_t index) const { return static_cast<TWorldObject*>(FMeshes[index]); }
  int32_t IndexOfMesh(const TWorldObject* object) const { return FMeshes.IndexOf(object); }
  int32_t GetLightCount() const { return FLights.Count(); }
  TWorldObject* GetLight(int32_t index) const { return static_cast<TWorldObject*>(FLights[index]); }
  TCamera* GetCamera() const { return FCamera.get(); }
  const TColour4& GetAmbient() const { return FAmbient; }
  void SetAmbient(const TColour4& colour) { FAmbient = colour; }
  TTerrainBase* GetTerrain() const { return FTerrain.get(); }
  // Deletes the previous terrain object; none is allowed.
  void SetTerrain(std::unique_ptr<TTerrainBase> terrain);
  TSkydome* GetSkydome() const { return FSkydome.get(); }
  // The scene materials that meshes resolve their material names against, and the second list
  // the world-objects stream carries; both emptied by Clear.
  TMaterialList& GetMaterials() { return FMaterials; }
  TMaterialList& GetSecondMaterials() { return FSecondMaterials; }
  // The folder that the world's picture names are relative to: the program's own folder until a
  // creator gives another. A new folder also reloads the sky's pictures, which the dome took from
  // the folder of its making, so the order of Reset and SetBasePath does not matter.
  const TSimpleString& GetBasePath() const { return FBasePath; }
  void SetBasePath(const TSimpleString& path);
  const TBoundingBox& GetBounds() const { return FBounds; }
  float GetExtent() const { return FExtent; }
  void SetClearColour(const TColour4& colour) { FClearColour = colour; }

  bool IsUnderWater(const TVector3d& point) const;
  // Blue (keeping the alpha) while the camera is under water.
  TColour4 GetClearColour() const;
  float GetSkyTime() const;
  void CreateCamera();
  // A sky dome of radius extent, 10 segments and 10 rings, when the sky's class is registered.
  void CreateSkydome();

private:
  // The meshes (last first), the camera, the lights (last first), the sky dome, both material
  // lists and the terrain.
  void DeleteContents();

  TSimpleList FAllObjects;
  TSimpleList FMeshes;
  TSimpleList FLights;
  TMaterialList FMaterials;
  TMaterialList FSecondMaterials;
  std::unique_ptr<TCamera> FCamera;
  TColour4 FAmbient{0.25f, 0.25f, 0.25f, 1.0f};
  TBoundingBox FBounds;
  std::unique_ptr<TTerrainBase> FTerrain;
  float FExtent = 4000.0f;
  TSkydomeOwner FSkydome{nullptr, [](TSkydome*) {}};
  TColour4 FClearColour{0, 0, 0, 1};
  int32_t FTimeDivisor = 60;
  int32_t FTime = 0;
  TSimpleString FBasePath;
};
