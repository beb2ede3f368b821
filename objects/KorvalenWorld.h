#pragma once
// The editor's world: the engine's world whose factories also build the editor's objects and
// inserts, with two extra lists of the editor's objects (meshes and animated meshes; markers),
// and the world-objects stream that the project file and the object file carry.
#include <cstdint>
#include <memory>

#include "engine/World.h"
#include "foundation/SimpleList.h"

class TKorMarker;
class TOStreamBase;
class TIStreamBase;

class TProgress;

class TKorvalenWorld : public TWorld {
public:
  TKorvalenWorld();
  ~TKorvalenWorld() override;

  int32_t GetType() const override { return 2; }
  // Empties both extra lists, then the engine world's clear.
  void Clear() override;
  // A marker is in use while an editor mesh links it; else while an insert places the object.
  bool IsObjectInUse(const TWorldObject* object) const override;
  // Files editor meshes (types 5 and 7) and markers (type 6) in the extra lists.
  void RegisterObject(TWorldObject* object) override;
  void UnregisterObject(TWorldObject* object) override;
  // Types 5 TKorMesh, 6 TKorMarker, 7 TKorAnimatedMesh, else the engine's.
  TWorldObject* CreateObject(int32_t meshType) override;
  // Class ids 12 TKorInsert, 13 TKorMeshInsert, else the engine's.
  std::unique_ptr<TInsert> CreateInsert(int32_t classId) override;
  // While an import reads its inserts, a name that none of the imported objects bears is looked
  // up in the world being imported into.
  TWorldObject* FindObject(int32_t category, const TSimpleString& name, const TWorldObject* except) const override;

  // Copies the marker's name into every editor mesh that links it.
  void RefreshMarkerNames(TKorMarker* marker);

  // The stream: int32 0; the first and the second material list (all materials); int32 count
  // and each mesh-list object as int32 1, int32 mesh type and its record; int32 count and each
  // top-level insert of the terrain as int32 kind, int32 class id and its record (children
  // inside).
  void SaveObjects(TOStreamBase& s);
  // Reads the whole stream into a scratch world first, so that a stream that is cut short, too
  // new, or names a category, mesh type or class id nothing builds fails with an EStreamError and
  // leaves this world exactly as it was. On success, with clearFirst the world's objects and
  // both material lists are replaced by the stream's; without it the stream's content is merged
  // in: objects and top-level inserts get unique names, each imported insert places the object
  // that came with it (an object the stream lacks is looked up in this world), and a material
  // that this world already holds record for record is not added twice. The progress hears of
  // every so many records read; cancelled there, the load returns false and this world is as it
  // was. Once everything is read the merge runs to its end.
  // Every name read is taken as a typed one is (trimmed, rid of what shows nothing, composed); a
  // nameless object is named "Object", a nameless insert "Insert", and a repeat gets "_" and a
  // counter. With clearFirst, RenamedOnLoad then tells how many names changed so that a person
  // could see it (a name only composed, or rid of what showed nothing inside, is not counted).
  bool LoadObjects(TIStreamBase& s, bool clearFirst, TProgress* progress = nullptr);
  int32_t RenamedOnLoad() const { return FRenamedOnLoad; }
  // Removes and deletes every insert and every mesh-list object and empties both material lists.
  void DeleteAllObjects();
  // True when the world holds an object or an insert (a world of groups alone has something to
  // save).
  bool HasObjects() const;
  // Called by the project reader once the objects are loaded.
  void ObjectsLoaded() {}

  int32_t GetEditorMeshCount() const { return FEditorMeshes.Count(); }
  TWorldObject* GetEditorMesh(int32_t index) const { return static_cast<TWorldObject*>(FEditorMeshes[index]); }
  int32_t GetMarkerCount() const { return FMarkers.Count(); }
  TKorMarker* GetMarker(int32_t index) const { return static_cast<TKorMarker*>(FMarkers[index]); }

private:
  void MoveContentFrom(TKorvalenWorld& scratch, bool clearFirst);

  TSimpleList FEditorMeshes;
  TSimpleList FMarkers;
  const TWorld* FLookupFallback = nullptr;
  int32_t FRenamedOnLoad = 0;
};
