#pragma once
// Base of everything a world holds. An object registers itself with its world while it has one
// and its kind is not 0, so the world's lists are always current.
#include <cstdint>

#include "foundation/SimpleString.h"

class TWorld;
class TOStreamBase;
class TIStreamBase;

// Which of the world's lists an object belongs in.
enum TWorldObjectKind : int32_t {
  WorldObjectKindInsert = 0,  // not listed
  WorldObjectKindMesh = 1,
  WorldObjectKindCamera = 4,
  WorldObjectKindLight = 5,
};

// Class ids that GetClassId returns; the insert ids are also the keys of TWorld::CreateInsert.
enum TWorldClassId : uint8_t {
  ClassIdCamera = 1,
  ClassIdInsert = 2,
  ClassIdLightSource = 4,
  ClassIdAdvancedMeshInsert = 6,
  ClassIdMesh = 7,
  ClassIdWorldObject = 9,
  ClassIdKorInsert = 12,
  ClassIdKorMeshInsert = 13,
  ClassIdTreeMesh = 14,
  ClassIdBillboard = 15,
};

class TWorldObject {
public:
  TWorldObject(TWorld* world, int32_t kind);
  // Copies kind and name from the source; registers with the given world.
  TWorldObject(TWorld* world, const TWorldObject& source);
  TWorldObject(const TWorldObject&) = delete;
  TWorldObject& operator=(const TWorldObject&) = delete;
  virtual ~TWorldObject();

  virtual uint8_t GetClassId() const { return ClassIdWorldObject; }
  // Moves the object's registration from its current world to the new one.
  virtual void SetWorld(TWorld* world);
  // int32 0, then the name.
  virtual void Write(TOStreamBase& s) const;
  virtual void Read(TIStreamBase& s);

  uint8_t GetKind() const { return static_cast<uint8_t>(FKind & 0xFF); }
  TWorld* GetWorld() const { return FWorld; }
  const TSimpleString& GetName() const { return FName; }
  virtual void SetName(const TSimpleString& name) { FName = name; }

private:
  int32_t FKind;
  TWorld* FWorld;
  TSimpleString FName;
};
