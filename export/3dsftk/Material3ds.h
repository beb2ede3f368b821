#pragma once
// Materials: a record with fractions in 0..1, colours as float triples and sixteen map slots,
// turned into one material chunk of a database.
#include <cstdint>
#include <string>
#include <vector>

#include "export/3dsftk/Database3ds.h"

struct TColour3ds {
  float r = 0, g = 0, b = 0;
};

struct texturemap3ds {
  std::string name;  // at most 12 characters; empty means the slot is empty
  float percent = 0;
  uint8_t tiling = 1;  // 1 tile, 2 decal, 3 both
  bool ignorealpha = false;
  uint8_t filter = 0;
  float blur = 0;
  bool mirror = false;
  bool negative = false;
  float uscale = 1.0f, vscale = 1.0f;
  float uoffset = 0, voffset = 0;
  float rotation = 0;
  uint8_t tintkind = 0;
  TColour3ds tint1{0, 0, 0};
  TColour3ds tint2{1, 1, 1};
  TColour3ds tintred{1, 0, 0};
  TColour3ds tintgreen{0, 1, 0};
  TColour3ds tintblue{0, 0, 1};
  uint32_t datasize = 0;
  std::vector<uint8_t> data;  // procedure data; empty for none
};

struct material3ds {
  std::string name;  // at most 16 characters
  TColour3ds ambient, diffuse, specular;
  float shininess = 0, shinestrength = 0, reflectblur = 0, transparency = 0;
  float falloff = 0;  // its sign gives the direction
  float selfillum = 0;
  float wiresize = 1.0f;
  uint8_t shading = 3;
  bool usereflectblur = false, usefalloff = false, twosided = false, selfillumflag = false;
  bool additive = false, wire = false, wireabsolute = false, facemap = false, soften = false;
  texturemap3ds texture, texturemask, texture2, texture2mask, opacity, opacitymask;
  texturemap3ds bump, bumpmask, specularmap, specularmask, shininessmap, shininessmask;
  texturemap3ds selfillummap, selfillummask, reflection;
  bool useautocube = false, autocubefirstframe = false, autocubeflat = false;
  int32_t autocubesize = 100;
  int32_t autocubeframes = 1;
  texturemap3ds reflectionmask;
};

constexpr uint32_t MaterialNameLength3ds = 16;
constexpr uint32_t MapNameLength3ds = 12;

// The map slots in the order they are written: the member, its map chunk and the tag of its
// procedure data (0 for none).
struct TMapSlot3ds {
  texturemap3ds material3ds::*slot;
  uint16_t maptag;
  uint16_t proctag;
};
const std::vector<TMapSlot3ds>& MapSlots3ds();

void InitMaterial3ds(material3ds*& mat);
void InitTextureMap3ds(texturemap3ds* map);
void PutMaterial3ds(database3ds* db, const material3ds* mat);
void PutTextureMap3ds(chunk3ds* mapchunk, const texturemap3ds* map);
void ReleaseMaterial3ds(material3ds*& mat);

// The byte a colour component in 0..1 becomes (truncated, kept within 0..255).
uint8_t ColourByte3ds(float c);
