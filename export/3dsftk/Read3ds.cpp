#include "export/3dsftk/Read3ds.h"

#include <algorithm>
#include <cstring>

namespace {

bool ReadableRoot(uint16_t tag) { return tag == 0x4D4D || tag == 0xC23D || tag == 0x3DAA; }

// The deepest nesting a file may have. Real scenes nest a handful of levels; a tree nested far
// deeper (six bytes per level are enough to build one) would exhaust the stack of the
// operations that walk trees recursively, such as writing and copying.
constexpr int MaxChunkDepth3ds = 64;

bool Fail2(uint8_t first, uint8_t second) {
  PushErrorList3ds(first);
  PushErrorList3ds(second);
  return false;
}

int64_t IntAt(chunk3ds* c, size_t i) {
  TChunkData3ds* d = c ? ReadChunkData3ds(c) : nullptr;
  return (d && i < d->ints.size()) ? d->ints[i] : 0;
}

float FloatAt(chunk3ds* c, size_t i) {
  TChunkData3ds* d = c ? ReadChunkData3ds(c) : nullptr;
  return (d && i < d->floats.size()) ? d->floats[i] : 0.0f;
}

TColour3ds BytesColour(chunk3ds* c) {
  return {static_cast<float>(IntAt(c, 0)) / 255.0f, static_cast<float>(IntAt(c, 1)) / 255.0f,
          static_cast<float>(IntAt(c, 2)) / 255.0f};
}

TColour3ds ReadColour(chunk3ds* holder) {
  chunk3ds* c = FindNextChunk3ds(holder->children, 0x0011);
  if (chunk3ds* c2 = FindNextChunk3ds(holder->children, 0x0012)) c = c2;
  return c ? BytesColour(c) : TColour3ds{};
}

// Whether a mesh chunk's block holds every value its layout and counts call for (a block made
// by hand in memory may not).
bool HoldsLayout(uint16_t tag, const TChunkData3ds& d) {
  size_t n = d.ints.empty() ? 0 : static_cast<size_t>(d.ints[0]);
  switch (tag) {
    case 0x4110: return !d.ints.empty() && d.floats.size() >= 3 * n;
    case 0x4140: return !d.ints.empty() && d.floats.size() >= 2 * n;
    case 0x4111: return !d.ints.empty() && d.ints.size() >= 1 + n;
    case 0x4120: return !d.ints.empty() && d.ints.size() >= 1 + 4 * n;
    case 0x4130: return !d.ints.empty() && !d.texts.empty() && d.ints.size() >= 1 + n;
    case 0x4170: return !d.ints.empty() && d.floats.size() >= 21;
    case 0x4160: return d.floats.size() >= 12;
    case 0x4165: return !d.ints.empty();
    case 0x4190: return d.texts.size() >= 6;
    case 0x4181: return !d.texts.empty();
    default: return true;
  }
}

bool IsMesh(chunk3ds* obj) { return obj && FindNextChunk3ds(obj->children, 0x4100); }

// The named objects in order, those holding a chunk of the tag (any object for tag 0).
std::vector<TChunkListEntry3ds> ObjectsWith(database3ds* db, uint16_t tag) {
  std::vector<TChunkListEntry3ds> out;
  UpdateObjectList3ds(db);
  if (ErrorPending3ds()) return out;
  for (auto& e : db->objnames->list) {
    bool has = tag == 0 || (tag == 0x4100 ? IsMesh(e.chunk) : FindChunk3ds(e.chunk->children, tag) != nullptr);
    if (!has && tag == 0x4610)
      if (chunk3ds* light = FindChunk3ds(e.chunk->children, 0x4600)) has = FindChunk3ds(light->children, 0x4610);
    if (has) out.push_back(e);
  }
  return out;
}

void ClearObject(database3ds* db, chunk3ds* obj) {
  if (!obj) return;
  ClearChunk3ds(obj);
  MakeObjectListDirty3ds(db);
}

void CopyObject(database3ds* target, database3ds* source, chunk3ds* obj) {
  if (!obj || ErrorPending3ds()) return;
  if (target == source) return;  // an object copied onto itself is already there
  std::string name = ChunkText3ds(obj);
  DeleteNamedObjectByName3ds(target, name.c_str());
  if (ErrorPending3ds()) return;
  chunk3ds* section = FindOrAddMeshSection3ds(target->topchunk);
  if (!section || ErrorPending3ds()) return;
  chunk3ds* copy = CopyChunk3ds(obj);
  if (!copy) return;
  InsertChildChunk3ds(section, copy);
  MakeObjectListDirty3ds(target);
}

void CopyMaterial(database3ds* target, database3ds* source, chunk3ds* mat) {
  if (!mat || ErrorPending3ds()) return;
  chunk3ds* namechunk = FindNextChunk3ds(mat->children, 0xA000);
  if (!namechunk) {
    PushErrorList3ds(ERR_INVALID_CHUNK);
    return;
  }
  if (target == source) return;
  std::string name = ChunkText3ds(namechunk);
  DeleteMaterialByName3ds(target, name.c_str());
  if (ErrorPending3ds()) return;
  chunk3ds* section = FindOrAddMeshSection3ds(target->topchunk);
  if (!section || ErrorPending3ds()) return;
  chunk3ds* copy = CopyChunk3ds(mat);
  if (!copy) return;
  InsertChildChunk3ds(section, copy);
  MakeMaterialListDirty3ds(target);
}

bool TwoDatabases(database3ds* target, database3ds* source) {
  if (!target || !source) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return false;
  }
  return CheckSceneDatabase3ds(target) && CheckSceneDatabase3ds(source);
}

}  // namespace

// ---------------------------------------------------------------- reading the tree

uint32_t SkipChunkData3ds(chunk3ds* chunk) {
  if (!chunk || chunk->size < 6) return 0;
  const char* layout = ChunkLayout3ds(chunk->tag);
  if (layout && !*layout) return 0;
  if (!layout) return chunk->size - 6;
  SetContextByIndex3ds(chunk->readindex);
  FileSeek3ds(static_cast<int32_t>(chunk->position + 6));
  TChunkData3ds scratch;
  uint32_t consumed = 0;
  DecodeChunkData3ds(chunk->tag, chunk->size - 6, scratch, &consumed);
  return consumed;
}

void ReadChunkTree3ds(file3ds* file, chunk3ds*& root) {
  if (!file) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (file->mode != 1 && file->mode != 3) return;
  chunk3ds* r = InitChunk3ds();
  if (!r) {
    PushErrorList3ds(ERR_CREATING_DATABASE);
    return;
  }
  ReleaseChunk3ds(root);
  root = r;
  SetChunkReadContext3ds(r, file->index);
  SetContext3ds(file);
  int64_t length = FileLength3ds();
  FileSeek3ds(0);
  ReadHeader3ds(r->tag, r->size);
  if (ErrorPending3ds()) {
    PushErrorList3ds(ERR_CREATING_DATABASE);
    return;
  }
  // The size is checked whatever the tag: a root of another kind stays a lone chunk whose data
  // is read later, and that read must not take more than the file holds.
  if (r->size < 6 || r->size > length) {
    Fail2(ERR_INVALID_CHUNK, ERR_READING_DATABASE);
    return;
  }
  if (!ReadableRoot(r->tag)) return;

  // Breadth of the tree in a work list rather than recursion: nesting depth comes from the file.
  std::vector<std::pair<chunk3ds*, int>> work{{r, 0}};
  while (!work.empty()) {
    auto [c, depth] = work.back();
    work.pop_back();
    const char* layout = ChunkLayout3ds(c->tag);
    if (!layout || std::strpbrk(layout, "R*")) continue;  // the data runs to the chunk's end
    uint32_t dataLen = SkipChunkData3ds(c);
    if (ErrorPending3ds()) {
      PushErrorList3ds(ERR_READING_DATABASE);
      return;
    }
    uint32_t end = c->position + c->size;
    uint32_t pos = c->position + 6 + dataLen;
    bool xdata = c->tag == 0x8001;
    std::vector<chunk3ds*> kids;
    while (pos < end) {
      if (end - pos < 6) {
        if (xdata) break;
        Fail2(ERR_INVALID_CHUNK, ERR_READING_DATABASE);
        return;
      }
      SetContext3ds(file);
      FileSeek3ds(static_cast<int32_t>(pos));
      uint16_t tag;
      uint32_t size;
      ReadHeader3ds(tag, size);
      if (ErrorPending3ds()) {
        PushErrorList3ds(ERR_READING_DATABASE);
        return;
      }
      if (xdata && (tag < 0x8002 || tag > 0x800F)) break;
      if (size < 6 || size > end - pos) {
        if (xdata) break;  // a child reaching past its parent's end is dropped there
        Fail2(ERR_INVALID_CHUNK, ERR_READING_DATABASE);
        return;
      }
      if (depth + 1 > MaxChunkDepth3ds) {
        Fail2(ERR_INVALID_CHUNK, ERR_READING_DATABASE);
        return;
      }
      chunk3ds* child = InitChunkAs3ds(tag);
      if (!child) {
        PushErrorList3ds(ERR_READING_DATABASE);
        return;
      }
      child->size = size;
      child->position = pos;
      SetChunkReadContext3ds(child, file->index);
      AppendChildChunk3ds(c, child);
      kids.push_back(child);
      pos += size;
    }
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) work.push_back({*it, depth + 1});
  }
  ResolveNodeParents3ds(r);
  if (ErrorPending3ds()) PushErrorList3ds(ERR_CREATING_DATABASE);
}

// ---------------------------------------------------------------- materials

float ReadPercentage3ds(chunk3ds* chunk) {
  if (!chunk) return 0;
  if (chunk3ds* p = FindChunk3ds(chunk, 0x0030)) return static_cast<float>(IntAt(p, 0)) / 100.0f;
  if (chunk3ds* p = FindChunk3ds(chunk, 0x0031)) return FloatAt(p, 0);
  return 0;
}

void ReadTextureMap3ds(chunk3ds* mapchunk, texturemap3ds* map) {
  if (!mapchunk || !map) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  map->percent = ReadPercentage3ds(mapchunk);
  for (chunk3ds* c = mapchunk->children; c && !ErrorPending3ds(); c = c->sibling) {
    switch (c->tag) {
      case 0xA300: map->name = ChunkText3ds(c); break;
      case 0xA351: {
        uint16_t w = static_cast<uint16_t>(IntAt(c, 0));
        if (!(w & 0x0001)) map->tiling = 1;
        else if (w & 0x0010) map->tiling = 2;
        else map->tiling = 3;
        map->ignorealpha = w & 0x0100;
        map->filter = (w & 0x0020) ? 1 : 0;
        map->mirror = w & 0x0002;
        map->negative = w & 0x0008;
        if ((w & 0x00C0) == 0x00C0) map->tintkind = 3;
        else if (w & 0x0080) map->tintkind = 2;
        else if (w & 0x0200) map->tintkind = 4;
        else if (w & 0x0040) map->tintkind = 1;
        else map->tintkind = 0;
        break;
      }
      case 0xA353: map->blur = FloatAt(c, 0); break;
      case 0xA354: map->uscale = FloatAt(c, 0); break;
      case 0xA356: map->vscale = FloatAt(c, 0); break;
      case 0xA358: map->uoffset = FloatAt(c, 0); break;
      case 0xA35A: map->voffset = FloatAt(c, 0); break;
      case 0xA35C: map->rotation = FloatAt(c, 0); break;
      case 0xA360: map->tint1 = BytesColour(c); break;
      case 0xA362: map->tint2 = BytesColour(c); break;
      case 0xA364: map->tintred = BytesColour(c); break;
      case 0xA366: map->tintgreen = BytesColour(c); break;
      case 0xA368: map->tintblue = BytesColour(c); break;
      default: break;
    }
  }
}

void ReadMaterialEntry3ds(chunk3ds* chunk, material3ds*& mat) {
  if (!chunk) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (chunk->tag != 0xAFFF) {
    PushErrorList3ds(ERR_INVALID_CHUNK);
    return;
  }
  InitMaterial3ds(mat);
  if (ErrorPending3ds()) return;
  material3ds& m = *mat;
  bool negate = false;
  for (chunk3ds* c = chunk->children; c && !ErrorPending3ds(); c = c->sibling) {
    if ((c->tag >> 8) == 0x80) continue;
    switch (c->tag) {
      case 0xA000: m.name = ChunkText3ds(c); break;
      case 0xA010: m.ambient = ReadColour(c); break;
      case 0xA020: m.diffuse = ReadColour(c); break;
      case 0xA030: m.specular = ReadColour(c); break;
      case 0xA040: m.shininess = ReadPercentage3ds(c); break;
      case 0xA041: m.shinestrength = ReadPercentage3ds(c); break;
      case 0xA050: m.transparency = ReadPercentage3ds(c); break;
      case 0xA052: m.falloff = ReadPercentage3ds(c); break;
      case 0xA08A: negate = true; break;
      case 0xA053: m.reflectblur = ReadPercentage3ds(c); break;
      case 0xA084: m.selfillum = ReadPercentage3ds(c); break;
      case 0xA087: m.wiresize = FloatAt(c, 0); break;
      case 0xA100: m.shading = static_cast<uint8_t>(IntAt(c, 0)); break;
      case 0xA250: m.usereflectblur = true; break;
      case 0xA240: m.usefalloff = true; break;
      case 0xA081: m.twosided = true; break;
      case 0xA080: m.selfillumflag = true; break;
      case 0xA083: m.additive = true; break;
      case 0xA085: m.shading = 0; break;
      case 0xA08E: m.wireabsolute = true; break;
      case 0xA088: m.facemap = true; break;
      case 0xA08C: m.soften = true; break;
      case 0xA310: {
        uint16_t flags = static_cast<uint16_t>(IntAt(c, 2));
        m.useautocube = true;
        m.autocubefirstframe = (flags & 0x0009) == 0x0009;
        m.autocubeflat = (flags & 0x0011) == 0x0011;
        m.autocubesize = static_cast<int32_t>(IntAt(c, 3));
        m.autocubeframes = static_cast<int32_t>(IntAt(c, 4));
        break;
      }
      default:
        for (const auto& s : MapSlots3ds()) {
          texturemap3ds& map = m.*(s.slot);
          if (c->tag == s.maptag) {
            if (s.maptag == 0xA220) {
              map.percent = ReadPercentage3ds(c);
              map.name = ChunkText3ds(FindNextChunk3ds(c->children, 0xA300));
            } else {
              ReadTextureMap3ds(c, &map);
            }
          } else if (s.proctag && c->tag == s.proctag) {
            TChunkData3ds* d = ReadChunkData3ds(c);
            if (d) {
              map.data = d->bytes;
              map.datasize = static_cast<uint32_t>(map.data.size());
            }
          }
        }
        break;
    }
  }
  if (negate) m.falloff = -m.falloff;
}

uint32_t GetMaterialCount3ds(database3ds* db) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return 0;
  }
  UpdateMaterialList3ds(db);
  return ErrorPending3ds() ? 0 : db->matnames->Count();
}

void GetMaterialNameList3ds(database3ds* db, namelist3ds*& list) {
  uint32_t n = GetMaterialCount3ds(db);
  if (ErrorPending3ds()) return;
  InitNameList3ds(list, n);
  for (auto& e : db->matnames->list) AddToNameList3ds(list, e.name.c_str());
}

void GetMaterialByIndex3ds(database3ds* db, uint32_t index, material3ds*& mat) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckMaterialDatabase3ds(db)) return;
  chunk3ds* c = FindMaterialEntryByIndex3ds(db, index);
  if (ErrorPending3ds()) return;
  if (!c) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  ReadMaterialEntry3ds(c, mat);
}

void GetMaterialByName3ds(database3ds* db, const char* name, material3ds*& mat) {
  chunk3ds* c = FindMaterialEntry3ds(db, name);
  if (ErrorPending3ds()) return;
  if (!c) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  ReadMaterialEntry3ds(c, mat);
}

// ---------------------------------------------------------------- meshes

void ReadMeshObject3ds(chunk3ds* object, mesh3ds*& mesh) {
  if (!object) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  chunk3ds* trimesh = FindNextChunk3ds(object->children, 0x4100);
  if (object->tag != 0x4000 || !trimesh) {
    PushErrorList3ds(ERR_WRONG_OBJECT);
    return;
  }
  InitMeshObject3ds(mesh, 0, 0, 0);
  if (ErrorPending3ds()) return;
  mesh3ds& m = *mesh;
  m.name = ChunkText3ds(object);

  for (chunk3ds* c = trimesh->children; c && !ErrorPending3ds(); c = c->sibling) {
    TChunkData3ds* d = ReadChunkData3ds(c);
    if (ErrorPending3ds()) return;
    if (d && !HoldsLayout(c->tag, *d)) {
      PushErrorList3ds(ERR_INVALID_CHUNK);
      return;
    }
    switch (c->tag) {
      case 0x4110:
        if (!d) break;
        m.nvertices = static_cast<uint16_t>(d->ints[0]);
        m.vertexarray.resize(m.nvertices);
        for (uint32_t i = 0; i < m.nvertices; ++i)
          m.vertexarray[i] = {d->floats[3 * i], d->floats[3 * i + 1], d->floats[3 * i + 2]};
        break;
      case 0x4111:
        if (!d) break;
        m.nvflags = static_cast<uint16_t>(d->ints[0]);
        m.vflagarray.assign(d->ints.begin() + 1, d->ints.begin() + 1 + m.nvflags);
        break;
      case 0x4140:
        if (!d) break;
        m.ntextverts = static_cast<uint16_t>(d->ints[0]);
        m.textarray.resize(m.ntextverts);
        for (uint32_t i = 0; i < m.ntextverts; ++i) m.textarray[i] = {d->floats[2 * i], d->floats[2 * i + 1]};
        break;
      case 0x4170:
        if (!d) break;
        m.usemapinfo = true;
        m.maptype = static_cast<uint16_t>(d->ints[0]);
        m.tilex = d->floats[0];
        m.tiley = d->floats[1];
        m.centre = {d->floats[2], d->floats[3], d->floats[4]};
        m.mapscale = d->floats[5];
        std::copy(d->floats.begin() + 6, d->floats.begin() + 18, m.mapmatrix.begin());
        m.planarwidth = d->floats[18];
        m.planarheight = d->floats[19];
        m.cylinderheight = d->floats[20];
        break;
      case 0x4160:
        if (d) std::copy(d->floats.begin(), d->floats.begin() + 12, m.locmatrix.begin());
        break;
      case 0x4165:
        if (d) m.meshcolor = static_cast<uint8_t>(d->ints[0]);
        break;
      case 0x4120: {
        if (!d) break;
        m.nfaces = static_cast<uint16_t>(d->ints[0]);
        m.facearray.resize(m.nfaces);
        for (uint32_t i = 0; i < m.nfaces; ++i) {
          const int64_t* f = &d->ints[1 + 4 * i];
          m.facearray[i] = {static_cast<uint16_t>(f[0]), static_cast<uint16_t>(f[1]), static_cast<uint16_t>(f[2]),
                            static_cast<uint16_t>(f[3])};
        }
        for (chunk3ds* k = c->children; k && !ErrorPending3ds(); k = k->sibling) {
          TChunkData3ds* kd = ReadChunkData3ds(k);
          if (!kd) continue;
          if (!HoldsLayout(k->tag, *kd)) {
            PushErrorList3ds(ERR_INVALID_CHUNK);
            return;
          }
          if (k->tag == 0x4130) {
            matassign3ds a;
            a.name = kd->texts[0];
            a.nfaces = static_cast<uint16_t>(kd->ints[0]);
            a.faceindex.assign(kd->ints.begin() + 1, kd->ints.begin() + 1 + a.nfaces);
            m.matarray.push_back(std::move(a));
            ++m.nmats;
          } else if (k->tag == 0x4150) {
            m.smootharray.assign(kd->ints.begin(), kd->ints.end());
            m.smootharray.resize(m.nfaces);  // one value per face, whatever the file held
          } else if (k->tag == 0x4190) {
            m.useboxmap = true;
            std::copy(kd->texts.begin(), kd->texts.begin() + 6, m.boxmap.begin());
          }
        }
        break;
      }
      case 0x4181:
        if (d) m.procname = d->texts[0];
        break;
      case 0x4182:
        if (d) {
          m.procdata = d->bytes;
          m.procsize = static_cast<uint32_t>(m.procdata.size());
        }
        break;
      default: break;
    }
  }
  for (chunk3ds* c = object->children; c; c = c->sibling) {
    switch (c->tag) {
      case 0x4010: m.hidden = true; break;
      case 0x4011: m.visibleinlofter = true; break;
      case 0x4012: m.castsnoshadows = true; break;
      case 0x4013: m.matte = true; break;
      case 0x4014: m.fastdisplay = true; break;
      case 0x4015: m.useproc = true; break;
      case 0x4016: m.frozen = true; break;
      case 0x4017: m.receivesnoshadows = true; break;
      default: break;
    }
  }
}

uint32_t GetMeshCount3ds(database3ds* db) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return 0;
  }
  return static_cast<uint32_t>(ObjectsWith(db, 0x4100).size());
}

void GetMeshNameList3ds(database3ds* db, namelist3ds*& list) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  auto meshes = ObjectsWith(db, 0x4100);
  if (ErrorPending3ds()) return;
  InitNameList3ds(list, static_cast<uint32_t>(meshes.size()));
  for (auto& e : meshes) AddToNameList3ds(list, e.name.c_str());
}

void GetMeshByIndex3ds(database3ds* db, uint32_t index, mesh3ds*& mesh) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckSceneDatabase3ds(db)) return;
  auto meshes = ObjectsWith(db, 0x4100);
  if (ErrorPending3ds()) return;
  if (index >= meshes.size()) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  ReadMeshObject3ds(meshes[index].chunk, mesh);
}

void GetMeshByName3ds(database3ds* db, const char* name, mesh3ds*& mesh) {
  if (!db || !name) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckSceneDatabase3ds(db)) return;
  chunk3ds* obj = FindNamedObject3ds(db, name);
  if (ErrorPending3ds()) return;
  if (!obj) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  ReadMeshObject3ds(obj, mesh);
}

uint32_t CountMaterialGroups3ds(chunk3ds* chunk) {
  uint32_t n = 0;
  for (chunk3ds* c = FindChunk3ds(chunk, 0x4130); c; c = FindNextChunk3ds(c->sibling, 0x4130)) ++n;
  return n;
}

// ---------------------------------------------------------------- deleting and copying

chunk3ds* FindObjectByIndexAndType3ds(database3ds* db, uint16_t tag, uint32_t index) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  auto objects = ObjectsWith(db, tag);
  return index < objects.size() ? objects[index].chunk : nullptr;
}

void DeleteObjectByIndexAndType3ds(database3ds* db, uint16_t tag, uint32_t index) {
  ClearObject(db, FindObjectByIndexAndType3ds(db, tag, index));
}

void DeleteNamedObjectByName3ds(database3ds* db, const char* name) {
  ClearObject(db, FindNamedObject3ds(db, name));
}

void DeleteMeshByIndex3ds(database3ds* db, uint32_t index) { DeleteObjectByIndexAndType3ds(db, 0x4100, index); }

void DeleteMeshByName3ds(database3ds* db, const char* name) {
  chunk3ds* obj = FindNamedObject3ds(db, name);
  if (obj && !IsMesh(obj)) {
    PushErrorList3ds(ERR_WRONG_OBJECT);
    return;
  }
  ClearObject(db, obj);
}

void CopyObjectByIndexAndType3ds(database3ds* target, database3ds* source, uint16_t tag, uint32_t index) {
  if (!TwoDatabases(target, source)) return;
  CopyObject(target, source, FindObjectByIndexAndType3ds(source, tag, index));
}

void CopyNamedObjectByName3ds(database3ds* target, database3ds* source, const char* name) {
  if (!TwoDatabases(target, source)) return;
  CopyObject(target, source, FindNamedObject3ds(source, name));
}

void CopyMeshByIndex3ds(database3ds* target, database3ds* source, uint32_t index) {
  CopyObjectByIndexAndType3ds(target, source, 0x4100, index);
}

void CopyMeshByName3ds(database3ds* target, database3ds* source, const char* name) {
  if (!TwoDatabases(target, source)) return;
  chunk3ds* obj = FindNamedObject3ds(source, name);
  if (obj && !IsMesh(obj)) {
    PushErrorList3ds(ERR_WRONG_OBJECT);
    return;
  }
  CopyObject(target, source, obj);
}

void DeleteMaterialByIndex3ds(database3ds* db, uint32_t index) {
  chunk3ds* m = FindMaterialEntryByIndex3ds(db, index);
  if (!m || ErrorPending3ds()) return;
  ClearChunk3ds(m);
  MakeMaterialListDirty3ds(db);
}

void DeleteMaterialByName3ds(database3ds* db, const char* name) {
  chunk3ds* m = FindMaterialEntry3ds(db, name);
  if (!m || ErrorPending3ds()) return;
  ClearChunk3ds(m);
  MakeMaterialListDirty3ds(db);
}

void CopyMaterialByIndex3ds(database3ds* target, database3ds* source, uint32_t index) {
  if (!target || !source) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckMaterialDatabase3ds(target) || !CheckMaterialDatabase3ds(source)) return;
  CopyMaterial(target, source, FindMaterialEntryByIndex3ds(source, index));
}

void CopyMaterialByName3ds(database3ds* target, database3ds* source, const char* name) {
  if (!target || !source || !name) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckMaterialDatabase3ds(target) || !CheckMaterialDatabase3ds(source)) return;
  CopyMaterial(target, source, FindMaterialEntry3ds(source, name));
}

void CopyChunkTree3ds(const chunk3ds* source, chunk3ds*& target) {
  if (!source) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  chunk3ds* copy = CopyChunk3ds(source);
  if (!copy) return;
  ReleaseChunk3ds(target);
  target = copy;
}
