#include "engine/WorldObject.h"

#include "engine/World.h"
#include "foundation/Streams.h"

TWorldObject::TWorldObject(TWorld* world, int32_t kind) : FKind(static_cast<int8_t>(kind & 0xFF)), FWorld(world) {
  if (FWorld && GetKind() != 0) FWorld->RegisterObject(this);
}

TWorldObject::TWorldObject(TWorld* world, const TWorldObject& source)
    : FKind(source.FKind), FWorld(world), FName(source.FName) {
  if (FWorld && GetKind() != 0) FWorld->RegisterObject(this);
}

TWorldObject::~TWorldObject() {
  if (FWorld && GetKind() != 0) FWorld->UnregisterObject(this);
}

void TWorldObject::SetWorld(TWorld* world) {
  // Kind 0 is never listed: registering it here would leave a pointer in the world that its
  // destructor never takes out again.
  bool listed = GetKind() != 0;
  if (FWorld && listed) FWorld->UnregisterObject(this);
  FWorld = world;
  if (FWorld && listed) FWorld->RegisterObject(this);
}

void TWorldObject::Write(TOStreamBase& s) const { s << int32_t(0) << FName; }

void TWorldObject::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> FName;
}
