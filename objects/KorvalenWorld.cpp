#include "objects/KorvalenWorld.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Insert.h"
#include "engine/Material.h"
#include "engine/TerrainBase.h"
#include "foundation/Progress.h"
#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMesh.h"

namespace {

// The fewest bytes an object entry and an insert entry take: their two codes and a world-object
// record with an empty name, before anything of their own.
constexpr int64_t MinimumEntryBytes = 4 + 4 + 4 + 4;

int32_t MeshTypeOf(const TWorldObject* object) {
  auto* drawable = dynamic_cast<const TDrawableObject*>(object);
  return drawable ? drawable->GetMeshType() : -1;
}

// Inserts read but not yet handed to a terrain: deleted with everything below them unless taken.
class TPendingInserts {
public:
  TPendingInserts() = default;
  TPendingInserts(const TPendingInserts&) = delete;
  TPendingInserts& operator=(const TPendingInserts&) = delete;
  ~TPendingInserts() {
    for (TInsert* insert : Items) {
      TSimpleList below;
      insert->GetDescendants(below);
      for (int32_t i = below.Count() - 1; i >= 0; --i) delete static_cast<TInsert*>(below[i]);
      delete insert;
    }
  }
  std::vector<TInsert*> Items;
};

std::vector<uint8_t> MaterialRecord(const TMaterial& material) {
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  material.Write(out);
  return std::vector<uint8_t>(bytes.Data, bytes.Data + bytes.Size);
}

// Appends the source's materials to the target list, as their records, so that each lands in
// the target with the target as its list. With `skipCopies`, a material whose record equals that
// of a target material of the same name is left out.
void AppendMaterials(TMaterialList& target, const TMaterialList& source, bool skipCopies) {
  TSimpleByteArray records;
  int32_t kept = 0;
  {
    TOMemStream out(records);
    for (int32_t i = 0; i < source.Count(); ++i) {
      const TMaterial* material = source[i];
      std::vector<uint8_t> record = MaterialRecord(*material);
      if (skipCopies) {
        const TMaterial* held = target.Find(material->GetName());
        if (held && MaterialRecord(*held) == record) continue;
      }
      out.Write(record.data(), static_cast<int32_t>(record.size()));
      ++kept;
    }
  }
  if (kept == 0) return;
  TSimpleByteArray list;
  TOMemStream out(list);
  out << int32_t(0) << kept;
  out.Write(records.Data, records.Size);
  TIMemStream in(list.Data, list.Size);
  target.Read(in);
}

// What an object or insert whose name is empty, or shows nothing, is named, as a list names its
// nameless entries: then made unique as any name.
constexpr char kNamelessObject[] = "Object";
constexpr char kNamelessInsert[] = "Insert";

void GiveNamelessName(TWorldObject* object, const char* nameless) {
  if (WithoutOuterSpaces(object->GetName()).IsEmpty()) object->SetName(TSimpleString(nameless));
}

// The insert, then its children depth first.
void AddWithDescendants(TInsert* insert, std::vector<TInsert*>& out) {
  out.push_back(insert);
  TSimpleList below;
  insert->GetDescendants(below);
  for (int32_t i = 0; i < below.Count(); ++i) out.push_back(static_cast<TInsert*>(below[i]));
}

}  // namespace

TKorvalenWorld::TKorvalenWorld() = default;

TKorvalenWorld::~TKorvalenWorld() {
  // The engine world deletes the objects after this part is gone; the lists only point at them.
  FEditorMeshes.Clear();
  FMarkers.Clear();
}

void TKorvalenWorld::Clear() {
  FEditorMeshes.Clear();
  FMarkers.Clear();
  TWorld::Clear();
}

bool TKorvalenWorld::IsObjectInUse(const TWorldObject* object) const {
  if (MeshTypeOf(object) == MeshTypeKorMarker) {
    for (int32_t i = 0; i < FEditorMeshes.Count(); ++i) {
      TKorMeshLink* link = GetKorMeshLink(GetEditorMesh(i));
      if (link && link->MarkerLink == object) return true;
    }
  }
  return TWorld::IsObjectInUse(object);
}

void TKorvalenWorld::RegisterObject(TWorldObject* object) {
  if (object && object->GetKind() == WorldObjectKindMesh) {
    switch (MeshTypeOf(object)) {
      case MeshTypeKorMesh:
      case MeshTypeKorAnimatedMesh:
        FEditorMeshes.Add(object);
        break;
      case MeshTypeKorMarker:
        FMarkers.Add(object);
        break;
      default:
        break;
    }
  }
  TWorld::RegisterObject(object);
}

void TKorvalenWorld::UnregisterObject(TWorldObject* object) {
  // An object leaving from inside its base destructor no longer answers its mesh type, so both
  // lists are searched.
  if (object && object->GetKind() == WorldObjectKindMesh) {
    FEditorMeshes.Remove(object);
    FMarkers.Remove(object);
  }
  TWorld::UnregisterObject(object);
}

TWorldObject* TKorvalenWorld::CreateObject(int32_t meshType) {
  TWorldObject* object = nullptr;
  switch (meshType) {
    case MeshTypeKorMesh:
      object = new TKorMesh(nullptr);
      break;
    case MeshTypeKorMarker:
      object = new TKorMarker(nullptr);
      break;
    case MeshTypeKorAnimatedMesh: {
      auto* mesh = new TKorAnimatedMesh(nullptr);
      object = mesh;
      // As the engine's animated meshes: drawn with the world's materials from the start.
      mesh->SetWorld(this);
      mesh->SetMaterialList(&GetMaterials());
      return mesh;
    }
    default:
      return TWorld::CreateObject(meshType);
  }
  object->SetWorld(this);
  return object;
}

std::unique_ptr<TInsert> TKorvalenWorld::CreateInsert(int32_t classId) {
  switch (classId) {
    case ClassIdKorInsert:
      return std::make_unique<TKorInsert>(this);
    case ClassIdKorMeshInsert:
      return std::make_unique<TKorMeshInsert>(this);
    default:
      return TWorld::CreateInsert(classId);
  }
}

TWorldObject* TKorvalenWorld::FindObject(int32_t category, const TSimpleString& name,
                                         const TWorldObject* except) const {
  TWorldObject* found = TWorld::FindObject(category, name, except);
  // This world holds its names as typed ones are taken: so is the name the stream gave.
  if (!found && category == 1 && FLookupFallback)
    found = FLookupFallback->FindObject(1, WithoutOuterSpaces(name), except);
  return found;
}

void TKorvalenWorld::RefreshMarkerNames(TKorMarker* marker) {
  for (int32_t i = 0; i < FEditorMeshes.Count(); ++i) {
    TKorMeshLink* link = GetKorMeshLink(GetEditorMesh(i));
    if (link && link->MarkerLink == marker) link->MarkerName = marker->GetName();
  }
}

void TKorvalenWorld::SaveObjects(TOStreamBase& s) {
  s << int32_t(0);
  GetMaterials().Write(s, TMaterialList::AllMaterials);
  GetSecondMaterials().Write(s, TMaterialList::AllMaterials);
  s << GetMeshCount();
  for (int32_t i = 0; i < GetMeshCount(); ++i) {
    TWorldObject* object = GetMesh(i);
    s << int32_t(1) << int32_t(MeshTypeOf(object));
    object->Write(s);
  }
  TSimpleList inserts;
  if (GetTerrain()) GetTerrain()->GetInserts(inserts);
  s << inserts.Count();
  for (int32_t i = 0; i < inserts.Count(); ++i) {
    auto* insert = static_cast<TInsert*>(inserts[i]);
    s << int32_t(insert->GetKind()) << int32_t(insert->GetClassId());
    insert->Write(s);
  }
}

bool TKorvalenWorld::LoadObjects(TIStreamBase& s, bool clearFirst, TProgress* progress) {
  FRenamedOnLoad = 0;
  // Declared first, so the pending inserts (which may place its objects) go before it.
  TKorvalenWorld scratch;
  TPendingInserts pending;

  int32_t version = 0;
  s >> version;
  scratch.GetMaterials().Read(s);
  scratch.GetSecondMaterials().Read(s);
  int32_t objectCount = ReadCount(s, MinimumEntryBytes);
  // Asked every so many records: often enough to answer a cancel at once, rarely enough to cost
  // nothing beside the reading. The bytes read of the stream's size are the one scale of both
  // loops, so the bar never runs back when the inserts' count becomes known.
  constexpr int32_t kPollEvery = 256;
  const int64_t total = s.Size();
  const auto carryOn = [&] { return !progress || progress->Step(total - s.Remaining(), total); };
  for (int32_t i = 0; i < objectCount; ++i) {
    if (i % kPollEvery == 0 && !carryOn()) return false;
    int32_t category = 0;
    s >> category;
    if (s.ShortRead()) throw EStreamFormatError("world objects cut short");
    if (category != 1) throw EStreamFormatError("object entry of category " + std::to_string(category));
    std::unique_ptr<TWorldObject> object = scratch.CreateFromStream(category, s);
    object->Read(s);
    if (s.ShortRead()) throw EStreamFormatError("world objects cut short");
    // Registered in the scratch world, which owns it from here.
    object.release();
  }

  // An imported insert places the object that came with it; only a name the stream's objects
  // lack is looked up in this world.
  scratch.FLookupFallback = clearFirst ? nullptr : this;
  int32_t insertCount = ReadCount(s, MinimumEntryBytes);
  for (int32_t i = 0; i < insertCount; ++i) {
    if (i % kPollEvery == 0 && !carryOn()) return false;
    int32_t category = 0;
    s >> category;
    if (s.ShortRead()) throw EStreamFormatError("world inserts cut short");
    if (category != 0) throw EStreamFormatError("insert entry of category " + std::to_string(category));
    std::unique_ptr<TInsert> insert = scratch.CreateInsertFromStream(s);
    TInsert* reading = insert.release();
    pending.Items.push_back(reading);
    reading->Read(s);
    if (s.ShortRead()) throw EStreamFormatError("world inserts cut short");
  }
  scratch.FLookupFallback = nullptr;
  if (s.ShortRead()) throw EStreamFormatError("world objects cut short");
  if (!pending.Items.empty() && !GetTerrain()) throw EStreamFormatError("no terrain to hold the inserts");

  // Everything is read: from here nothing depends on the stream any more.
  MoveContentFrom(scratch, clearFirst);
  std::vector<TInsert*> inserts;
  inserts.swap(pending.Items);
  for (TInsert* insert : inserts) {
    TSimpleList below;
    insert->GetDescendants(below);
    insert->SetWorld(this);
    for (int32_t i = 0; i < below.Count(); ++i) static_cast<TInsert*>(below[i])->SetWorld(this);
  }
  // Named as objects are: each name taken as a typed one, a nameless one named, a repeat made
  // unique, all at once and children as their parents (the inserts were read with whatever the
  // file held). An import is named against every name the world holds, its children's too: a name
  // the file holds first keeps it unless the world has it. A project saved after an import then
  // reopens with no name to change.
  std::unordered_set<std::string> held;
  if (!clearFirst && GetTerrain()) {
    TSimpleList here;
    GetTerrain()->GetInserts(here);
    std::vector<TInsert*> standing;
    for (int32_t i = 0; i < here.Count(); ++i) AddWithDescendants(static_cast<TInsert*>(here[i]), standing);
    for (TInsert* insert : standing) held.insert(insert->GetName().str());
  }
  std::vector<TInsert*> every;
  for (TInsert* insert : inserts) AddWithDescendants(insert, every);
  std::vector<TSimpleString> names;
  names.reserve(every.size());
  for (TInsert* insert : every) names.push_back(insert->GetName());
  std::vector<TSimpleString*> fit;
  for (TSimpleString& name : names) fit.push_back(&name);
  const int32_t renamed = MakeNamesFitAsAdded(held, fit, TSimpleString(kNamelessInsert));
  // Only a project's own names are told of: an import taking a counter is what a person expects.
  if (clearFirst) FRenamedOnLoad += renamed;
  for (size_t i = 0; i < every.size(); ++i) every[i]->SetName(names[i]);
  TSimpleList all;
  for (TInsert* insert : inserts) all.Add(insert);
  if (all.Count() > 0) GetTerrain()->AddInserts(all);
  if (progress) progress->Step(total, total);
  return true;
}

void TKorvalenWorld::MoveContentFrom(TKorvalenWorld& scratch, bool clearFirst) {
  if (clearFirst) DeleteAllObjects();
  AppendMaterials(GetMaterials(), scratch.GetMaterials(), !clearFirst);
  AppendMaterials(GetSecondMaterials(), scratch.GetSecondMaterials(), !clearFirst);
  std::vector<TWorldObject*> objects;
  for (int32_t i = 0; i < scratch.GetMeshCount(); ++i) objects.push_back(scratch.GetMesh(i));
  // A project's objects take their names as typed ones are taken, a nameless one named and a
  // repeat made unique, all at once; the names are counted so that the person can be told.
  std::vector<TSimpleString> names;
  if (clearFirst) {
    names.reserve(objects.size());
    std::vector<TSimpleString*> fit;
    for (TWorldObject* object : objects) names.push_back(object->GetName());
    for (TSimpleString& name : names) fit.push_back(&name);
    FRenamedOnLoad = MakeNamesUnique(fit, TSimpleString(kNamelessObject));
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    TWorldObject* object = objects[i];
    if (auto* mesh = dynamic_cast<TMesh*>(object)) {
      if (mesh->GetDetailMaterialList() == &scratch.GetSecondMaterials()) mesh->SetDetailMaterialList(&GetSecondMaterials());
      if (mesh->GetMaterialList() == &scratch.GetMaterials()) mesh->SetMaterialList(&GetMaterials());
    }
    if (clearFirst) {
      // Registered nameless, so that it searches no name it already has (the names are unique).
      object->SetName(TSimpleString(""));
      object->SetWorld(this);
      object->SetName(names[i]);
    } else {
      // Registration takes the name as a typed one and makes it unique against every object this
      // world already holds.
      GiveNamelessName(object, kNamelessObject);
      object->SetWorld(this);
    }
  }
}

void TKorvalenWorld::DeleteAllObjects() {
  FRenamedOnLoad = 0;
  if (GetTerrain()) GetTerrain()->RemoveAllInserts();
  for (int32_t i = 0; i < FEditorMeshes.Count(); ++i)
    if (TKorMeshLink* link = GetKorMeshLink(GetEditorMesh(i))) link->MarkerLink = nullptr;
  // From the last, so that an object some insert still holds (a terrain that keeps its
  // inserts) is skipped rather than met again.
  for (int32_t i = GetMeshCount() - 1; i >= 0; --i) {
    if (i >= GetMeshCount()) continue;
    RemoveObject(GetMesh(i), true);
  }
  GetMaterials().Clear();
  GetSecondMaterials().Clear();
}

bool TKorvalenWorld::HasObjects() const {
  if (GetMeshCount() > 0) return true;
  TSimpleList inserts;
  if (GetTerrain()) GetTerrain()->GetInserts(inserts);
  return inserts.Count() > 0;
}
