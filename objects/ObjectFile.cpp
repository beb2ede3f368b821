#include "objects/ObjectFile.h"

#include "objects/KorvalenWorld.h"

bool SaveObjectFile(const char* path, TKorvalenWorld& world) {
  TObjectFileHeader header;
  return SaveRawFile(path, header, [&](TOStreamBase& s) { world.SaveObjects(s); });
}

bool LoadObjectFile(const char* path, TKorvalenWorld& world) {
  return LoadObjectFile(path, world, nullptr) == TObjectFileLoad::Loaded;
}

TObjectFileLoad LoadObjectFile(const char* path, TKorvalenWorld& world, TProgress* progress) {
  TObjectFileHeader header;
  bool finished = true;
  if (!LoadRawFile(path, header, [&](TIStreamBase& s) { finished = world.LoadObjects(s, false, progress); }))
    return TObjectFileLoad::Failed;
  return finished ? TObjectFileLoad::Loaded : TObjectFileLoad::Cancelled;
}
