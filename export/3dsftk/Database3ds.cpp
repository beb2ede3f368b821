#include "export/3dsftk/Database3ds.h"

#include <cstring>
#include <new>

#include <unistd.h>

#include "export/3dsftk/Keyframer3ds.h"

namespace {

struct TReleaseVersions {
  int32_t file, mesh, kf;
};
const TReleaseVersions Releases[4] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 5}, {4, 4, 6}};

void SetInt(chunk3ds* c, int64_t value) {
  TChunkData3ds* d = c->data ? c->data.get() : InitChunkData3ds(c);
  if (d && !d->ints.empty()) d->ints[0] = value;
}

int64_t FirstInt(chunk3ds* c, int64_t missing) {
  if (!c) return missing;
  TChunkData3ds* d = ReadChunkData3ds(c);
  return (d && !d->ints.empty()) ? d->ints[0] : missing;
}

// Lists the chunk found depth first from section and every later sibling with its tag.
template <class Name>
std::unique_ptr<TChunkList3ds> ListChain(chunk3ds* section, uint16_t tag, Name name) {
  auto list = std::make_unique<TChunkList3ds>();
  for (chunk3ds* c = FindChunk3ds(section, tag); c; c = FindNextChunk3ds(c->sibling, tag)) {
    list->list.push_back({name(c), c});
    if (ErrorPending3ds()) break;
  }
  return list;
}

}  // namespace

chunk3ds* AddDataChild3ds(chunk3ds* parent, uint16_t tag, TChunkData3ds** data) {
  chunk3ds* c = InitChunkAs3ds(tag);
  if (!c) return nullptr;
  TChunkData3ds* d = InitChunkData3ds(c);
  if (data) *data = d;
  InsertChildChunk3ds(parent, c);
  return c;
}

chunk3ds* FindOrAddMeshSection3ds(chunk3ds* root) {
  if (!root) return nullptr;
  if (root->tag == 0x3DAA) return root;
  chunk3ds* section = FindChunk3ds(root, 0x3D3D);
  if (!section) {
    section = InitChunkAs3ds(0x3D3D);
    if (!section) return nullptr;
    InsertChildChunk3ds(root, section);
  }
  return section;
}

void InitDatabase3ds(database3ds*& db) {
  if (!db) {
    db = new (std::nothrow) database3ds;
    if (!db) {
      PushErrorList3ds(ERR_NO_MEM);
      return;
    }
    return;
  }
  // A record being reused lets go of what it held.
  ReleaseChunk3ds(db->topchunk);
  db->objnames.reset();
  db->matnames.reset();
  db->nodenames.reset();
  db->objnamesdirty = db->matnamesdirty = db->nodenamesdirty = true;
}

void CreateMeshDatabase3ds(database3ds* db, uint8_t kind) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  chunk3ds* root = InitChunk3ds();
  if (!root) {
    PushErrorList3ds(ERR_CREATING_DATABASE);
    return;
  }
  if (kind == MeshFile3ds) root->tag = 0x4D4D;
  else if (kind == ProjectFile3ds) root->tag = 0xC23D;
  else if (kind == MaterialFile3ds) root->tag = 0x3DAA;
  ReleaseChunk3ds(db->topchunk);
  db->topchunk = root;
  MakeObjectListDirty3ds(db);
  MakeMaterialListDirty3ds(db);
  MakeNodeTagListDirt3ds(db);
  PutDatabaseRelease3ds(db, 2);
}

uint8_t GetDatabaseType3ds(const database3ds* db) {
  if (!db || !db->topchunk) return DbNone3ds;
  switch (db->topchunk->tag) {
    case 0x4D4D: return MeshFile3ds;
    case 0xC23D: return ProjectFile3ds;
    case 0x3DAA: return MaterialFile3ds;
    default: return DbNone3ds;
  }
}

namespace {

bool CheckDatabaseKind3ds(database3ds* db, bool materialLibrary) {
  if (!db->topchunk) {
    PushErrorList3ds(ERR_INVALID_DATABASE);
    return false;
  }
  const uint16_t t = db->topchunk->tag;
  if (t != 0x4D4D && t != 0xC23D && !(materialLibrary && t == 0x3DAA)) {
    PushErrorList3ds(ERR_WRONG_DATABASE);
    return false;
  }
  return true;
}

}  // namespace

bool CheckSceneDatabase3ds(database3ds* db) { return CheckDatabaseKind3ds(db, false); }

bool CheckMaterialDatabase3ds(database3ds* db) { return CheckDatabaseKind3ds(db, true); }

void PutDatabaseRelease3ds(database3ds* db, uint8_t release) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (release > 3) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  uint8_t kind = GetDatabaseType3ds(db);
  if (kind != MeshFile3ds && kind != ProjectFile3ds) return;
  chunk3ds* root = db->topchunk;
  const TReleaseVersions& v = Releases[release];

  if (kind == MeshFile3ds) {
    chunk3ds* c = ReplaceOrAddChild3ds(root, 0x0002);
    if (ErrorPending3ds() || !c) return;
    SetInt(c, v.file);
    if (ErrorPending3ds()) return;
  }

  chunk3ds* mdata = FindOrAddMeshSection3ds(root);
  if (ErrorPending3ds() || !mdata) return;
  chunk3ds* mver = ReplaceOrAddChild3ds(mdata, 0x3D3E);
  if (ErrorPending3ds() || !mver) return;
  SetInt(mver, v.mesh);
  if (ErrorPending3ds()) return;

  chunk3ds* kf = FindOrAddKfData3ds(root);
  if (ErrorPending3ds() || !kf) return;
  chunk3ds* hdr = FindChunk3ds(kf, 0xB00A);
  TChunkData3ds* d = nullptr;
  if (hdr) {
    d = ReadChunkData3ds(hdr);
    if (ErrorPending3ds()) return;
    if (!d) d = InitChunkData3ds(hdr);
  } else {
    hdr = AddDataChild3ds(kf, 0xB00A, &d);
    if (ErrorPending3ds() || !d) return;
    d->ints = {0, 30};
    d->texts = {""};
  }
  if (!d || d->ints.empty()) {
    PushErrorList3ds(ERR_INVALID_DATA);
    return;
  }
  d->ints[0] = v.kf;
  // The header now differs from its file: keep it in memory rather than read it back.
  hdr->readindex = NoContext3ds;
}

uint8_t GetDatabaseRelease3ds(database3ds* db) {
  uint8_t kind = GetDatabaseType3ds(db);
  int64_t value = 0;
  if (kind == MeshFile3ds) {
    value = FirstInt(FindNextChunk3ds(db->topchunk->children, 0x0002), 0);
  } else if (kind == ProjectFile3ds) {
    value = FirstInt(FindChunk3ds(db->topchunk, 0x3D3E), 0);
  } else if (kind == MaterialFile3ds) {
    return 2;
  } else {
    return 3;
  }
  if (value >= 1 && value <= 3) return static_cast<uint8_t>(value - 1);
  return 3;
}

uint8_t GetKfRelease3ds(chunk3ds* root) {
  chunk3ds* kf = FindChunk3ds(root, 0xB000);
  int64_t rev = FirstInt(kf ? FindChunk3ds(kf, 0xB00A) : nullptr, 0);
  switch (rev) {
    case 1: return 0;
    case 2: return 1;
    case 5: return 2;
    default: return 3;
  }
}

void PutDatabase3ds(file3ds* file, database3ds* db) {
  if (!file || !db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  PutDatabaseRelease3ds(db, 2);
  if (ErrorPending3ds()) return;
  if (file->mode != 2) return;

  AssignNodeIds3ds(db);
  if (ErrorPending3ds()) {
    PushErrorList3ds(ERR_WRITING_DATABASE);
    return;
  }
  if (!db->topchunk) return;
  SetContext3ds(file);
  FileSeek3ds(0);
  db->topchunk->writeindex = file->index;
  WriteChunk3ds(db->topchunk, file->index);
  // Bytes still in the stream's buffer can fail too (a full disk): report it now, not never.
  // A file that held a longer scene before keeps no tail of it after the new root.
  if (!ErrorPending3ds() && file->file) {
    long end = ftell(file->file);
    if (fflush(file->file) != 0 || end < 0 || ftruncate(fileno(file->file), end) != 0)
      PushErrorList3ds(ERR_WRITING_FILE);
  }
  if (ErrorPending3ds()) PushErrorList3ds(ERR_WRITING_DATABASE);
}

void ReleaseDatabase3ds(database3ds*& db) {
  // Everything is freed even while an error is pending.
  delete db;
  db = nullptr;
}

void MakeObjectListDirty3ds(database3ds* db) {
  if (db) db->objnamesdirty = true;
}
void MakeMaterialListDirty3ds(database3ds* db) {
  if (db) db->matnamesdirty = true;
}
void MakeNodeTagListDirt3ds(database3ds* db) {
  if (db) db->nodenamesdirty = true;
}

void UpdateObjectList3ds(database3ds* db) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!db->objnamesdirty && db->objnames) return;
  db->objnamesdirty = false;
  db->objnames.reset();
  chunk3ds* section = FindChunk3ds(db->topchunk, 0x3D3D);
  if (!section) {
    db->objnames = std::make_unique<TChunkList3ds>();
    return;
  }
  db->objnames = ListChain(section, 0x4000, [](chunk3ds* c) { return ChunkText3ds(c); });
}

void UpdateMaterialList3ds(database3ds* db) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!db->matnamesdirty && db->matnames) return;
  db->matnamesdirty = false;
  db->matnames.reset();
  chunk3ds* section = FindChunk3ds(db->topchunk, 0x3D3D);
  if (!section) section = FindChunk3ds(db->topchunk, 0x3DAA);
  if (!section) {
    db->matnames = std::make_unique<TChunkList3ds>();
    return;
  }
  db->matnames = ListChain(section, 0xAFFF, [](chunk3ds* m) {
    return ChunkText3ds(FindNextChunk3ds(m->children, 0xA000));
  });
}

void UpdateNodeTagList3ds(database3ds* db) {
  if (!FTK_REQUIRE(db != nullptr, "UpdateNodeTagList3ds: arg *db cannot be NULL")) return;
  if (!FTK_REQUIRE(db->topchunk != nullptr, "UpdateNodeTagList3ds: arg *db->topchunk cannot be NULL")) return;
  if (!db->nodenamesdirty && db->nodenames) return;
  db->nodenamesdirty = false;
  db->nodenames = std::make_unique<TChunkList3ds>();
  chunk3ds* kf = FindChunk3ds(db->topchunk, 0xB000);
  if (!kf) return;
  for (chunk3ds* c = kf->children; c; c = c->sibling) {
    if (c->tag < 0xB001 || c->tag > 0xB007) continue;
    std::string name = ChunkText3ds(FindNextChunk3ds(c->children, 0xB010));
    if (c->tag == 0xB002) {
      if (chunk3ds* inst = FindNextChunk3ds(c->children, 0xB011)) name += "." + ChunkText3ds(inst);
    }
    if (ErrorPending3ds()) return;
    db->nodenames->list.push_back({name, c});
  }
}

chunk3ds* FindNamedObject3ds(database3ds* db, const char* name) {
  if (!db || !name) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  UpdateObjectList3ds(db);
  if (ErrorPending3ds()) return nullptr;
  for (auto& e : db->objnames->list)
    if (e.name == name) return e.chunk;
  return nullptr;
}

chunk3ds* FindMaterialEntry3ds(database3ds* db, const char* name) {
  if (!db || !name) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  if (!CheckMaterialDatabase3ds(db)) return nullptr;
  UpdateMaterialList3ds(db);
  if (ErrorPending3ds()) return nullptr;
  for (auto& e : db->matnames->list)
    if (e.name == name) return e.chunk;
  return nullptr;
}

chunk3ds* FindMaterialEntryByIndex3ds(database3ds* db, uint32_t index) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  UpdateMaterialList3ds(db);
  if (ErrorPending3ds() || index >= db->matnames->Count()) return nullptr;
  return db->matnames->list[index].chunk;
}

void DisconnectDatabase3ds(database3ds* db) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!db->topchunk) {
    PushErrorList3ds(ERR_INVALID_DATABASE);
    return;
  }
  DisconnectChunk3ds(db->topchunk);
}
