#include "engine/World.h"

#include <string>

#include "engine/AnimatedMesh.h"
#include "engine/Billboard.h"
#include "engine/Camera.h"
#include "engine/Insert.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderServices.h"
#include "engine/TerrainBase.h"
#include "engine/TileGrid.h"
#include "engine/TreeMesh.h"
#include "foundation/Paths.h"
#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"

namespace {

// The engine's own buildable types. Each engine type that joins the factories adds its line
// here (drawable objects by mesh type, inserts by class id, the placeholder terrain, the sky).
void RegisterEngineTypes(TWorldTypeRegistry& types) {
  TMeshMaterialHooks::Get().WorldMaterials = [](TWorld& world, int32_t which) {
    return which == 0 ? &world.GetMaterials() : &world.GetSecondMaterials();
  };
  types.Objects[MeshTypeMesh] = [](TWorld& world) -> TWorldObject* { return new TMesh(&world); };
  types.Objects[MeshTypeAnimated] = [](TWorld& world) -> TWorldObject* {
    auto* mesh = new TAnimatedMesh(&world);
    auto& hooks = TMeshMaterialHooks::Get();
    if (hooks.WorldMaterials) mesh->SetMaterialList(hooks.WorldMaterials(world, 0));
    return mesh;
  };
  types.Objects[MeshTypeBillboard] = [](TWorld& world) -> TWorldObject* { return new TBillboard(&world); };
  types.Objects[MeshTypeTree] = [](TWorld& world) -> TWorldObject* {
    auto* tree = new TTreeMesh(&world);
    auto& hooks = TMeshMaterialHooks::Get();
    if (hooks.WorldMaterials) tree->SetMaterialList(hooks.WorldMaterials(world, 0));
    return tree;
  };
  types.Inserts[ClassIdInsert] = [](TWorld& world) { return std::make_unique<TInsert>(&world); };
  types.Inserts[ClassIdAdvancedMeshInsert] = [](TWorld& world) -> std::unique_ptr<TInsert> {
    return std::make_unique<TAdvancedMeshInsert>(&world);
  };
  types.DefaultTerrain = [](TWorld& world) -> std::unique_ptr<TTerrainBase> {
    return std::make_unique<TTileGrid>(&world, 4000.0f, 512, 16, 30000);
  };
}

// The data files the views load (sky, compass, default textures) ship beside the program; the
// current folder is wherever the program happened to be started from.
TSimpleString ProgramDataFolder() { return TSimpleString((ProgramFolder() + "/").c_str()); }

}  // namespace

TWorldTypeRegistry& TWorld::Types() {
  static TWorldTypeRegistry types = [] {
    TWorldTypeRegistry t;
    RegisterEngineTypes(t);
    return t;
  }();
  return types;
}

TWorld::TWorld() {
  CreateCamera();
  FBasePath = ProgramDataFolder();
  CreateSkydome();
}

void TWorld::SetBasePath(const TSimpleString& path) {
  if (path == FBasePath) return;
  FBasePath = path;
  if (FSkydome) CreateSkydome();
}

void TWorld::CreateSkydome() {
  if (Types().Skydome) FSkydome = Types().Skydome(*this, FExtent, 10, 10);
}

TWorld::~TWorld() {
  DeleteContents();
  FCamera.reset();
  FTerrain.reset();
  FSkydome.reset();
}

void TWorld::Clear() {
  DeleteContents();
  CreateCamera();
  // The world keeps a sky across Clear and Reset, as it has one from construction; otherwise
  // the Reset that every creator calls would leave every view without a sky for good.
  CreateSkydome();
}

void TWorld::DeleteContents() {
  for (int32_t i = FMeshes.Count() - 1; i >= 0; --i) {
    // Each destructor takes its object out of the lists.
    auto* mesh = static_cast<TWorldObject*>(FMeshes[i]);
    delete mesh;
  }
  FMeshes.Clear();
  FCamera.reset();
  for (int32_t i = FLights.Count() - 1; i >= 0; --i) {
    auto* light = static_cast<TWorldObject*>(FLights[i]);
    delete light;
  }
  FLights.Clear();
  FSkydome.reset();
  FMaterials.Clear();
  FSecondMaterials.Clear();
  FTerrain.reset();
}

void TWorld::Reset() {
  Clear();
  SetTerrain(Types().DefaultTerrain ? Types().DefaultTerrain(*this) : nullptr);
  FBounds = TBoundingBox(TVector3d(-800, -800, -800), TVector3d(800, 800, 800));
}

bool TWorld::RemoveObject(TWorldObject* object, bool deleteIt) {
  if (IsObjectInUse(object)) return false;
  UnregisterObject(object);
  if (deleteIt && object) delete object;
  return true;
}

bool TWorld::IsObjectInUse(const TWorldObject* object) const {
  return FTerrain && FTerrain->IsMeshUsed(object);
}

void TWorld::ReplaceObject(const TWorldObject* oldObject, TWorldObject* newObject) {
  if (FTerrain) FTerrain->ReplaceMesh(oldObject, newObject);
}

bool TWorld::IsMaterialUsedByOtherMesh(const TWorldObject* mesh, const TMaterial* material, bool markedOnly) const {
  for (int32_t i = 0; i < FMeshes.Count(); ++i) {
    auto* other = dynamic_cast<TMesh*>(static_cast<TWorldObject*>(FMeshes[i]));
    if (!other || other == mesh || (markedOnly && !other->GetMaterialsInUse())) continue;
    if (other->UsesMaterial(material)) return true;
  }
  return false;
}

void TWorld::RegisterObject(TWorldObject* object) {
  FAllObjects.Add(object);
  switch (object->GetKind()) {
    case WorldObjectKindMesh:
      MakeUniqueMeshName(object);
      FMeshes.Add(object);
      break;
    case WorldObjectKindLight:
      FLights.Add(object);
      break;
    default:
      break;
  }
}

void TWorld::UnregisterObject(TWorldObject* object) {
  FAllObjects.Remove(object);
  if (!object) return;
  switch (object->GetKind()) {
    case WorldObjectKindMesh:
      FMeshes.Remove(object);
      break;
    case WorldObjectKindLight:
      FLights.Remove(object);
      break;
    default:
      break;
  }
}

void TWorld::UnregisterAll() {
  while (FAllObjects.Count() > 0) UnregisterObject(static_cast<TWorldObject*>(FAllObjects[0]));
}

TWorldObject* TWorld::FindObject(int32_t category, const TSimpleString& name, const TWorldObject* except) const {
  if (category == 0) {
    if (!FTerrain) return nullptr;
    return FTerrain->FindInsert(name, static_cast<const TInsert*>(except));
  }
  if (category == 1) {
    for (int32_t i = 0; i < FMeshes.Count(); ++i) {
      auto* mesh = static_cast<TWorldObject*>(FMeshes[i]);
      if (mesh != except && mesh->GetName() == name) return mesh;
    }
  }
  return nullptr;
}

TWorldObject* TWorld::CreateObject(int32_t meshType) {
  auto& objects = Types().Objects;
  auto found = objects.find(meshType);
  return found == objects.end() ? nullptr : found->second(*this);
}

std::unique_ptr<TInsert> TWorld::CreateInsert(int32_t classId) {
  auto& inserts = Types().Inserts;
  auto found = inserts.find(classId);
  return found == inserts.end() ? nullptr : found->second(*this);
}

void TWorld::MakeUniqueMeshName(TWorldObject* object) {
  const TSimpleString base = WithoutOuterSpaces(object->GetName());
  TSimpleString candidate = base;
  for (int32_t n = 1; FindObject(1, candidate, object); ++n) candidate = base + TSimpleString("_") + TSimpleString(n);
  object->SetName(candidate);
}

void TWorld::MakeUniqueInsertName(TInsert* insert) {
  const TSimpleString held = WithoutOuterSpaces(insert->GetName());
  insert->SetName(FTerrain ? FTerrain->UniqueInsertName(held, insert) : held);
}

std::unique_ptr<TWorldObject> TWorld::CreateFromStream(int32_t category, TIStreamBase& s) {
  if (category == 0) return CreateInsertFromStream(s);
  if (category == 1) {
    int32_t type = 0;
    s >> type;
    if (s.ShortRead()) throw EStreamFormatError("object record cut short");
    TWorldObject* object = CreateObject(type & 0xFF);
    if (!object) throw EStreamFormatError("unknown object type " + std::to_string(type & 0xFF));
    return std::unique_ptr<TWorldObject>(object);
  }
  throw EStreamFormatError("unknown object category " + std::to_string(category));
}

std::unique_ptr<TInsert> TWorld::CreateInsertFromStream(TIStreamBase& s) {
  int32_t classId = 0;
  s >> classId;
  if (s.ShortRead()) throw EStreamFormatError("insert record cut short");
  std::unique_ptr<TInsert> insert = CreateInsert(classId & 0xFF);
  if (!insert) throw EStreamFormatError("unknown insert class " + std::to_string(classId & 0xFF));
  return insert;
}

void TWorld::SetTerrain(std::unique_ptr<TTerrainBase> terrain) {
  FTerrain.reset();
  FTerrain = std::move(terrain);
}

bool TWorld::IsUnderWater(const TVector3d& point) const { return FTerrain && FTerrain->IsUnderWater(point); }

TColour4 TWorld::GetClearColour() const {
  TColour4 colour = FClearColour;
  if (FCamera && IsUnderWater(FCamera->GetPosition())) {
    colour[0] = 0;
    colour[1] = 0;
    colour[2] = 1;
  }
  return colour;
}

float TWorld::GetSkyTime() const {
  return static_cast<float>(FTime) / static_cast<float>(FTimeDivisor * 1000);
}

void TWorld::CreateCamera() {
  FCamera = std::make_unique<TCamera>(this);
  UnregisterObject(FCamera.get());
}
