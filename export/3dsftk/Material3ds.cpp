#include "export/3dsftk/Material3ds.h"

#include <cmath>
#include <new>

namespace {

// Truncation toward zero into the i16 range (values out of range are clamped, never wrapped).
int16_t ToI16(double v) {
  if (!(v == v)) return 0;
  v = std::trunc(v);
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

int16_t Percent(float f) { return ToI16(static_cast<double>(f * 100.0f)); }

void AddPercent(chunk3ds* parent, int16_t value) {
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(parent, 0x0030, &d);
  if (d) d->ints[0] = value;
}

chunk3ds* AddContainer(chunk3ds* parent, uint16_t tag) {
  chunk3ds* c = InitChunkAs3ds(tag);
  if (c) InsertChildChunk3ds(parent, c);
  return c;
}

void AddPercentChunk(chunk3ds* parent, uint16_t tag, int16_t value) {
  chunk3ds* c = AddContainer(parent, tag);
  if (c && !ErrorPending3ds()) AddPercent(c, value);
}

void AddColourBytes(chunk3ds* parent, uint16_t tag, const TColour3ds& c) {
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(parent, tag, &d);
  if (d) d->ints = {ColourByte3ds(c.r), ColourByte3ds(c.g), ColourByte3ds(c.b)};
}

void AddColour(chunk3ds* parent, uint16_t tag, const TColour3ds& c) {
  chunk3ds* holder = AddContainer(parent, tag);
  if (!holder || ErrorPending3ds()) return;
  AddColourBytes(holder, 0x0011, c);
  if (!ErrorPending3ds()) AddColourBytes(holder, 0x0012, c);
}

void AddFloat(chunk3ds* parent, uint16_t tag, float value) {
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(parent, tag, &d);
  if (d) d->floats[0] = value;
}

void AddText(chunk3ds* parent, uint16_t tag, const std::string& text) {
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(parent, tag, &d);
  if (d) d->texts[0] = text;
}

bool MapNamesFit(const material3ds& m) {
  for (const auto& s : MapSlots3ds())
    if ((m.*(s.slot)).name.size() > MapNameLength3ds) return false;
  return true;
}

}  // namespace

uint8_t ColourByte3ds(float c) {
  double v = std::trunc(static_cast<double>(c * 255.0f));
  if (!(v == v) || v < 0) return 0;
  if (v > 255) return 255;
  return static_cast<uint8_t>(v);
}

const std::vector<TMapSlot3ds>& MapSlots3ds() {
  static const std::vector<TMapSlot3ds> slots = {
      {&material3ds::texture, 0xA200, 0xA320},       {&material3ds::texturemask, 0xA33E, 0xA32A},
      {&material3ds::texture2, 0xA33A, 0xA321},      {&material3ds::texture2mask, 0xA340, 0xA32C},
      {&material3ds::opacity, 0xA210, 0xA322},       {&material3ds::opacitymask, 0xA342, 0xA32E},
      {&material3ds::bump, 0xA230, 0xA324},          {&material3ds::bumpmask, 0xA344, 0xA330},
      {&material3ds::specularmap, 0xA204, 0xA325},   {&material3ds::specularmask, 0xA348, 0xA332},
      {&material3ds::shininessmap, 0xA33C, 0xA326},  {&material3ds::shininessmask, 0xA346, 0xA334},
      {&material3ds::selfillummap, 0xA33D, 0xA328},  {&material3ds::selfillummask, 0xA34A, 0xA336},
      {&material3ds::reflection, 0xA220, 0},         {&material3ds::reflectionmask, 0xA34C, 0xA338},
  };
  return slots;
}

void InitTextureMap3ds(texturemap3ds* map) {
  if (!map) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  *map = texturemap3ds{};
}

void InitMaterial3ds(material3ds*& mat) {
  if (!mat) mat = new (std::nothrow) material3ds;
  if (!FTK_REQUIRE(mat != nullptr, "*mat != NULL")) return;
  *mat = material3ds{};
}

void ReleaseMaterial3ds(material3ds*& mat) {
  delete mat;
  mat = nullptr;
}

void PutTextureMap3ds(chunk3ds* mapchunk, const texturemap3ds* map) {
  if (!mapchunk || !map) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (map->name.empty()) return;
  AddPercent(mapchunk, ToI16(static_cast<double>(map->percent * 100.0f + 0.5f)));
  if (ErrorPending3ds()) return;
  AddText(mapchunk, 0xA300, map->name);
  if (ErrorPending3ds()) return;

  uint16_t bits = 0;
  if (map->tiling == 2) bits |= 0x0011;
  else if (map->tiling == 3) bits |= 0x0001;
  if (map->ignorealpha) bits |= 0x0100;
  if (map->filter == 1) bits |= 0x0020;
  if (map->mirror) bits |= 0x0002;
  if (map->negative) bits |= 0x0008;
  switch (map->tintkind) {
    case 1: bits |= 0x0040; break;
    case 2: bits |= 0x0080; break;
    case 3: bits |= 0x00C0; break;
    case 4: bits |= 0x0200; break;
    default: break;
  }
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(mapchunk, 0xA351, &d);
  if (ErrorPending3ds() || !d) return;
  d->ints[0] = bits;

  if (map->uscale != 1.0f || map->vscale != 1.0f) {
    AddFloat(mapchunk, 0xA354, map->uscale);
    AddFloat(mapchunk, 0xA356, map->vscale);
  }
  if (map->uoffset != 0 || map->voffset != 0) {
    AddFloat(mapchunk, 0xA358, map->uoffset);
    AddFloat(mapchunk, 0xA35A, map->voffset);
  }
  if (map->rotation != 0) AddFloat(mapchunk, 0xA35C, map->rotation);
  if (map->blur != 0) AddFloat(mapchunk, 0xA353, map->blur);
  if (ErrorPending3ds()) return;
  if (map->tintkind == 2 || map->tintkind == 3) {
    AddColourBytes(mapchunk, 0xA360, map->tint1);
    AddColourBytes(mapchunk, 0xA362, map->tint2);
  } else if (map->tintkind == 4) {
    AddColourBytes(mapchunk, 0xA364, map->tintred);
    AddColourBytes(mapchunk, 0xA366, map->tintgreen);
    AddColourBytes(mapchunk, 0xA368, map->tintblue);
  }
}

void PutMaterial3ds(database3ds* db, const material3ds* mat) {
  if (!db || !mat) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckMaterialDatabase3ds(db)) return;
  // A name the reader would refuse is refused here, so no file is written that cannot be read.
  if (mat->name.size() > MaterialNameLength3ds || !MapNamesFit(*mat)) {
    PushErrorList3ds(ERR_STRING_TOO_LONG);
    return;
  }
  for (const auto& s : MapSlots3ds()) {
    const texturemap3ds& m = mat->*(s.slot);
    if (!m.data.empty() && m.datasize > m.data.size()) {
      PushErrorList3ds(ERR_INVALID_DATA);
      return;
    }
  }

  chunk3ds* section = FindOrAddMeshSection3ds(db->topchunk);
  if (ErrorPending3ds() || !section) return;

  chunk3ds* xdata = nullptr;
  chunk3ds* matchunk = FindMaterialEntry3ds(db, mat->name.c_str());
  if (ErrorPending3ds()) return;
  if (matchunk) {
    if (chunk3ds* x = FindChunk3ds(matchunk, 0x8000)) {
      xdata = CopyChunk3ds(x);
      if (ErrorPending3ds()) {
        ReleaseChunk3ds(xdata);
        return;
      }
    }
    ClearChunk3ds(matchunk);
    matchunk->tag = 0xAFFF;
  } else {
    matchunk = AddContainer(section, 0xAFFF);
    if (ErrorPending3ds() || !matchunk) return;
  }
  MakeMaterialListDirty3ds(db);

  chunk3ds* m = matchunk;
  AddText(m, 0xA000, mat->name);
  AddColour(m, 0xA010, mat->ambient);
  AddColour(m, 0xA020, mat->diffuse);
  AddColour(m, 0xA030, mat->specular);
  AddPercentChunk(m, 0xA040, Percent(mat->shininess));
  AddPercentChunk(m, 0xA041, Percent(mat->shinestrength));
  AddPercentChunk(m, 0xA050, Percent(mat->transparency));
  {
    float f = mat->falloff;
    double v = static_cast<double>(f * 100.0f + (f > 0 ? 0.5f : -0.5f));
    AddPercentChunk(m, 0xA052, static_cast<int16_t>(std::abs(static_cast<int>(ToI16(v)))));
    if (f < 0) AddContainer(m, 0xA08A);
  }
  AddPercentChunk(m, 0xA053, Percent(mat->reflectblur));
  {
    TChunkData3ds* d = nullptr;
    AddDataChild3ds(m, 0xA100, &d);
    if (d) d->ints[0] = mat->shading;
  }
  AddPercentChunk(m, 0xA084, Percent(mat->selfillum));
  if (mat->twosided) AddContainer(m, 0xA081);
  AddFloat(m, 0xA087, mat->wiresize);
  if (ErrorPending3ds()) {
    ReleaseChunk3ds(xdata);
    return;
  }
  const std::pair<bool, uint16_t> flags[] = {
      {mat->usereflectblur, 0xA250}, {mat->usefalloff, 0xA240}, {mat->selfillumflag, 0xA080},
      {mat->additive, 0xA083},       {mat->wire, 0xA085},       {mat->wireabsolute, 0xA08E},
      {mat->facemap, 0xA088},        {mat->soften, 0xA08C},
  };
  for (const auto& [on, tag] : flags)
    if (on) AddContainer(m, tag);

  for (const auto& s : MapSlots3ds()) {
    const texturemap3ds& map = mat->*(s.slot);
    if (s.maptag == 0xA220) {
      if (!map.name.empty() || mat->useautocube) {
        chunk3ds* r = AddContainer(m, 0xA220);
        if (r && !ErrorPending3ds()) {
          AddPercent(r, Percent(map.percent));
          AddText(r, 0xA300, map.name);
        }
      }
      continue;
    }
    if (map.name.empty()) continue;
    chunk3ds* mc = AddContainer(m, s.maptag);
    if (!mc || ErrorPending3ds()) break;
    PutTextureMap3ds(mc, &map);
    if (s.maptag == 0xA230) {
      TChunkData3ds* d = nullptr;
      AddDataChild3ds(mc, 0xA252, &d);
      if (d) d->ints[0] = Percent(map.percent);
    }
    if (!map.data.empty() && map.datasize > 0 && s.proctag) {
      TChunkData3ds* d = nullptr;
      AddDataChild3ds(m, s.proctag, &d);
      if (d) d->bytes.assign(map.data.begin(), map.data.begin() + map.datasize);
    }
    if (ErrorPending3ds()) break;
  }
  if (mat->useautocube && !ErrorPending3ds()) {
    uint16_t bits = 0x0001;
    if (mat->autocubefirstframe) bits |= 0x0009;
    if (mat->autocubeflat) bits |= 0x0011;
    TChunkData3ds* d = nullptr;
    AddDataChild3ds(m, 0xA310, &d);
    if (d) d->ints = {0, 0, static_cast<int16_t>(bits), static_cast<uint32_t>(mat->autocubesize),
                      static_cast<uint32_t>(mat->autocubeframes)};
  }
  if (ErrorPending3ds()) {
    ReleaseChunk3ds(xdata);
    return;
  }
  if (xdata) InsertChildChunk3ds(m, xdata);
}
