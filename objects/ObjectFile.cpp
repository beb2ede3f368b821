#include "objects/ObjectFile.h"

#include "objects/KorvalenWorld.h"

bool SaveObjectFile(const char* path, TKorvalenWorld& world) {
  TObjectFileHeader header;
  return SaveRawFile(path, header, [&](TOStreamBase& s) { world.SaveObjects(s); });
}

bool LoadObjectFile(const char* path, TKorvalenWorld& world) {
  TObjectFileHeader header;
  return LoadRawFile(path, header, [&](TIStreamBase& s) { world.LoadObjects(s, false); });
}
