#include "export/3dsftk/Keyframer3ds.h"

#include <set>

namespace {

std::string HeaderName(chunk3ds* node) { return ChunkText3ds(FindNextChunk3ds(node->children, 0xB010)); }

// Header data that is changed in memory stays in memory instead of being read back.
TChunkData3ds* EditableData(chunk3ds* c) {
  TChunkData3ds* d = ReadChunkData3ds(c);
  if (!d) d = InitChunkData3ds(c);
  if (d) c->readindex = NoContext3ds;
  return d;
}

// The target node of a camera or a spotlight, which goes wherever its owner goes.
uint16_t PartnerTag(uint16_t tag) {
  if (tag == 0xB003) return 0xB004;
  if (tag == 0xB007) return 0xB006;
  return 0;
}

void ClearNodeAndPartner(database3ds* db, chunk3ds* node, const std::string& name) {
  uint16_t partner = PartnerTag(node->tag);
  ClearChunk3ds(node);
  if (partner) {
    UpdateNodeTagList3ds(db);
    for (auto& e : db->nodenames->list)
      if (e.chunk->tag == partner && HeaderName(e.chunk) == name) {
        ClearChunk3ds(e.chunk);
        break;
      }
  }
  MakeNodeTagListDirt3ds(db);
}

void CopyNode(database3ds* target, database3ds* source, chunk3ds* node, uint16_t tag) {
  if (!node || ErrorPending3ds()) return;
  std::string name = HeaderName(node);
  chunk3ds* partner = nullptr;
  if (uint16_t ptag = PartnerTag(tag)) partner = FindNodeTagByNameAndType3ds(source, name.c_str(), ptag);
  if (target == source) return;  // a node copied onto itself is already there
  DeleteNodeTagByNameAndType3ds(target, name.c_str(), tag);
  if (ErrorPending3ds()) return;
  chunk3ds* kf = FindOrAddKfData3ds(target->topchunk);
  if (!kf) return;
  for (chunk3ds* c : {node, partner}) {
    if (!c) continue;
    chunk3ds* copy = CopyChunk3ds(c);
    if (!copy) return;
    InsertChildChunk3ds(kf, copy);
    if (ErrorPending3ds()) return;
  }
  MakeNodeTagListDirt3ds(target);
}

// Prints a node and, below it, the nodes whose parent id is its id. Parent ids come from a
// file: a node met twice (a loop of parents, repeated ids) is printed once, and a work list
// rather than recursion keeps a long chain from exhausting the stack.
void TreeLines(const TNodeIdList3ds& list, const TNodeId3ds& top, std::set<const TNodeId3ds*>& seen, FILE* s) {
  std::vector<std::pair<const TNodeId3ds*, int>> work{{&top, 0}};
  while (!work.empty()) {
    auto [e, depth] = work.back();
    work.pop_back();
    if (!seen.insert(e).second) continue;
    for (int i = 0; i < depth; ++i) std::fputc('-', s);
    std::fprintf(s, "%s\n", e->name.c_str());
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->parentid == e->id && &*it != e && !seen.count(&*it)) work.push_back({&*it, depth + 1});
  }
}

}  // namespace

// ---------------------------------------------------------------- name lists

void InitNameList3ds(namelist3ds*& list, uint32_t count) {
  if (!list) list = new (std::nothrow) namelist3ds;
  if (!list) {
    PushErrorList3ds(ERR_NO_MEM);
    return;
  }
  list->list.clear();
  list->spaces = count ? count : 5;
  list->list.reserve(list->spaces);
}

void AddToNameList3ds(namelist3ds* list, const char* name) {
  if (!list || !name) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (list->list.size() >= list->spaces) list->spaces += 5;
  list->list.emplace_back(name);
}

void ReleaseNameList3ds(namelist3ds*& list) {
  delete list;
  list = nullptr;
}

// ---------------------------------------------------------------- numbering

bool IsNodeTag3ds(uint16_t tag) { return tag >= 0xB002 && tag <= 0xB007; }

const TNodeId3ds* FindNodeById3ds(const TNodeIdList3ds& list, int16_t id) {
  for (const auto& e : list)
    if (e.id == id) return &e;
  return nullptr;
}

const TNodeId3ds* FindNodeByName3ds(const TNodeIdList3ds& list, const std::string& name) {
  size_t dot = name.find('.');
  for (const auto& e : list) {
    if (dot != std::string::npos) {
      if (e.hasinstance && e.name == name.substr(0, dot) && e.instance == name.substr(dot + 1)) return &e;
    } else if (e.name == name && (!e.hasinstance || e.instance.empty())) {
      return &e;
    }
  }
  return nullptr;
}

void AssignNodeIds3ds(database3ds* db) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  chunk3ds* kf = FindChunk3ds(db->topchunk, 0xB000);
  if (!kf) return;
  TNodeIdList3ds list;
  int16_t next = 0;
  for (chunk3ds* node = kf->children; node; node = node->sibling) {
    if (node->tag == 0xB001) {
      if (chunk3ds* idc = FindNextChunk3ds(node->children, 0xB030))
        if (TChunkData3ds* d = EditableData(idc)) d->ints[0] = -1;
    } else if (IsNodeTag3ds(node->tag)) {
      TNodeId3ds e;
      e.id = next++;
      e.tag = node->tag;
      e.name = HeaderName(node);
      if (node->tag == 0xB002)
        if (chunk3ds* inst = FindNextChunk3ds(node->children, 0xB011)) {
          e.hasinstance = true;
          e.instance = ChunkText3ds(inst);
        }
      if (chunk3ds* idc = FindNextChunk3ds(node->children, 0xB030))
        if (TChunkData3ds* d = EditableData(idc)) d->ints[0] = e.id;
      list.push_back(std::move(e));
    }
    if (ErrorPending3ds()) return;
  }
  for (chunk3ds* node = kf->children; node; node = node->sibling) {
    if (!IsNodeTag3ds(node->tag) && node->tag != 0xB001) continue;
    chunk3ds* hdr = FindNextChunk3ds(node->children, 0xB010);
    if (!hdr) continue;
    int16_t parent = -1;
    if (chunk3ds* pn = FindNextChunk3ds(node->children, 0x80F0)) {
      if (const TNodeId3ds* p = FindNodeByName3ds(list, ChunkText3ds(pn))) parent = p->id;
      FreeFileChunkData3ds(pn);
    }
    TChunkData3ds* d = EditableData(hdr);
    if (ErrorPending3ds()) return;
    if (d && d->ints.size() >= 3) d->ints[2] = parent;
  }
}

TNodeIdList3ds GetNodeIdList3ds(chunk3ds* root) {
  TNodeIdList3ds list;
  chunk3ds* kf = FindChunk3ds(root, 0xB000);
  if (!kf) return list;
  bool renumber = false;
  for (chunk3ds* node = kf->children; node; node = node->sibling) {
    if (!IsNodeTag3ds(node->tag)) continue;
    TNodeId3ds e;
    e.tag = node->tag;
    if (chunk3ds* idc = FindNextChunk3ds(node->children, 0xB030)) {
      TChunkData3ds* d = ReadChunkData3ds(idc);
      if (d && !d->ints.empty()) e.id = static_cast<int16_t>(d->ints[0]);
    }
    if (chunk3ds* hdr = FindNextChunk3ds(node->children, 0xB010)) {
      TChunkData3ds* d = ReadChunkData3ds(hdr);
      if (d && !d->texts.empty()) e.name = d->texts[0];
      if (d && d->ints.size() >= 3) e.parentid = static_cast<int16_t>(d->ints[2]);
    }
    if (node->tag == 0xB002)
      if (chunk3ds* inst = FindNextChunk3ds(node->children, 0xB011)) {
        e.hasinstance = true;
        e.instance = ChunkText3ds(inst);
      }
    if (ErrorPending3ds()) return {};
    if (e.id == -1) renumber = true;
    list.push_back(std::move(e));
  }
  if (renumber)
    for (size_t i = 0; i < list.size(); ++i) list[i].id = static_cast<int16_t>(i);
  return list;
}

void ResolveNodeParents3ds(chunk3ds* root) {
  if (!root) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  chunk3ds* kf = FindChunk3ds(root, 0xB000);
  if (!kf) return;
  TNodeIdList3ds list = GetNodeIdList3ds(root);
  if (ErrorPending3ds()) return;
  std::vector<chunk3ds*> nodes;
  for (chunk3ds* node = kf->children; node; node = node->sibling)
    if (IsNodeTag3ds(node->tag)) nodes.push_back(node);
  static const uint16_t order[] = {0xB004, 0xB002, 0xB003, 0xB005, 0xB006, 0xB007};
  for (uint16_t tag : order) {
    for (size_t i = 0; i < nodes.size(); ++i) {
      chunk3ds* node = nodes[i];
      if (node->tag != tag || !FindNextChunk3ds(node->children, 0xB010)) continue;
      const TNodeId3ds& e = list[i];
      const TNodeId3ds* parent = FindNodeById3ds(list, e.parentid);
      if (e.parentid == -1 || !parent || parent == &e) continue;
      std::string text = parent->name;
      if (parent->hasinstance) text += "." + parent->instance;
      chunk3ds* pn = FindNextChunk3ds(node->children, 0x80F0);
      if (!pn) {
        pn = AddDataChild3ds(node, 0x80F0);
        if (!pn) return;
      }
      TChunkData3ds* d = pn->data ? pn->data.get() : InitChunkData3ds(pn);
      if (ErrorPending3ds() || !d) return;
      d->texts = {text};
    }
  }
}

void DumpNodeIdList3ds(const TNodeIdList3ds& list, FILE* stream) {
  if (!stream) return;
  for (const auto& e : list) {
    if (e.hasinstance)
      std::fprintf(stream, "ID:%d\tName:%s.%s\tParent:%d\n", e.id, e.name.c_str(), e.instance.c_str(), e.parentid);
    else
      std::fprintf(stream, "ID:%d\tName:%s\tParent:%d\n", e.id, e.name.c_str(), e.parentid);
  }
}

void DumpNodeTree3ds(const TNodeIdList3ds& list, FILE* stream) {
  if (!stream) return;
  std::set<const TNodeId3ds*> seen;
  for (const auto& e : list)
    if (e.parentid == -1) TreeLines(list, e, seen, stream);
}

// ---------------------------------------------------------------- lookups, delete, copy

chunk3ds* FindNodeTagByNameAndType3ds(database3ds* db, const char* name, uint16_t tag) {
  if (!FTK_REQUIRE(db != nullptr, "FindNodeTagByNameAndType3ds: arg *db cannot be NULL.")) return nullptr;
  if (!FTK_REQUIRE(name != nullptr, "FindNodeTagByNameAndType3ds: arg *name cannot be NULL.")) return nullptr;
  if (!db->topchunk) {
    PushErrorList3ds(ERR_INVALID_DATABASE);
    return nullptr;
  }
  UpdateNodeTagList3ds(db);
  if (ErrorPending3ds()) return nullptr;
  for (auto& e : db->nodenames->list)
    if (e.chunk->tag == tag && HeaderName(e.chunk) == name) return e.chunk;
  return nullptr;
}

chunk3ds* FindNodeTagByIndexAndType3ds(database3ds* db, uint32_t index, uint16_t tag) {
  if (!db) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  if (!db->topchunk) {
    PushErrorList3ds(ERR_INVALID_DATABASE);
    return nullptr;
  }
  UpdateNodeTagList3ds(db);
  if (ErrorPending3ds()) return nullptr;
  uint32_t n = 0;
  for (auto& e : db->nodenames->list)
    if (e.chunk->tag == tag && n++ == index) return e.chunk;
  return nullptr;
}

uint32_t GetNodeCount3ds(database3ds* db, uint16_t tag) {
  if (!db || !db->topchunk) {
    PushErrorList3ds(db ? ERR_INVALID_DATABASE : ERR_INVALID_ARG);
    return 0;
  }
  UpdateNodeTagList3ds(db);
  if (ErrorPending3ds()) return 0;
  uint32_t n = 0;
  for (auto& e : db->nodenames->list)
    if (e.chunk->tag == tag) ++n;
  return n;
}

void GetNodeNameList3ds(database3ds* db, uint16_t tag, namelist3ds*& list) {
  uint32_t n = GetNodeCount3ds(db, tag);
  if (ErrorPending3ds()) return;
  InitNameList3ds(list, n);
  if (ErrorPending3ds()) return;
  for (auto& e : db->nodenames->list)
    if (e.chunk->tag == tag) AddToNameList3ds(list, e.name.c_str());
}

void DeleteNodeTagByIndexAndType3ds(database3ds* db, uint32_t index, uint16_t tag) {
  chunk3ds* node = FindNodeTagByIndexAndType3ds(db, index, tag);
  if (!node || ErrorPending3ds()) return;
  ClearNodeAndPartner(db, node, HeaderName(node));
}

void DeleteNodeTagByNameAndType3ds(database3ds* db, const char* name, uint16_t tag) {
  chunk3ds* node = FindNodeTagByNameAndType3ds(db, name, tag);
  if (!node || ErrorPending3ds()) return;
  ClearNodeAndPartner(db, node, name);
}

void CopyNodeTagByIndexAndType3ds(database3ds* target, database3ds* source, uint32_t index, uint16_t tag) {
  if (!target || !source) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckSceneDatabase3ds(target) || !CheckSceneDatabase3ds(source)) return;
  CopyNode(target, source, FindNodeTagByIndexAndType3ds(source, index, tag), tag);
}

void CopyNodeTagByNameAndType3ds(database3ds* target, database3ds* source, const char* name, uint16_t tag) {
  if (!target || !source || !name) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckSceneDatabase3ds(target) || !CheckSceneDatabase3ds(source)) return;
  CopyNode(target, source, FindNodeTagByNameAndType3ds(source, name, tag), tag);
}

void FindAndClearNode3ds(database3ds* db, const char* name, uint16_t tag, chunk3ds*& xdata) {
  chunk3ds* node = FindNodeTagByNameAndType3ds(db, name, tag);
  if (!node || ErrorPending3ds()) return;
  if (chunk3ds* x = FindChunk3ds(node, 0x8000)) {
    ReleaseChunk3ds(xdata);
    xdata = CopyChunk3ds(x);
    if (ErrorPending3ds()) return;
  }
  ClearChunk3ds(node);
  MakeNodeTagListDirt3ds(db);
}

// ---------------------------------------------------------------- builders

chunk3ds* AddChunk3ds(uint16_t tag, chunk3ds* parent) {
  if (!parent) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  chunk3ds* c = InitChunkAs3ds(tag);
  if (c) InsertChildChunk3ds(parent, c);
  return c;
}

void AddNodeId3ds(chunk3ds* node) {
  TChunkData3ds* d = nullptr;
  if (!node) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  AddDataChild3ds(node, 0xB030, &d);
  if (d) d->ints = {-1};
}

void AddParentName3ds(chunk3ds* chunk, const char* name) {
  if (!chunk) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!name || !*name) return;
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(chunk, 0x80F0, &d);
  if (d) d->texts = {name};
}

void AddNodeHeader3ds(const char* name, uint16_t flags1, uint16_t flags2, const char* parentname, chunk3ds* node) {
  if (!node || !name) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(node, 0xB010, &d);
  if (ErrorPending3ds() || !d) return;
  d->texts = {name};
  d->ints = {flags1, flags2, -1};
  AddParentName3ds(node, parentname);
}

std::string GetParentName3ds(chunk3ds* chunk) {
  chunk3ds* pn = FindChunk3ds(chunk, 0x80F0);
  return pn ? ChunkText3ds(pn) : std::string();
}

namespace {

template <class Push>
void AddTrack(uint16_t tag, uint32_t keycount, uint16_t flags, const TKeyHeader3ds* keys, chunk3ds* node, Push push) {
  if (!node) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  TChunkData3ds* d = nullptr;
  AddDataChild3ds(node, tag, &d);
  if (ErrorPending3ds() || !d) return;
  d->ints = {flags, 0, 0, keycount};
  for (uint32_t k = 0; k < keycount; ++k) {
    const TKeyHeader3ds& key = keys[k];
    d->ints.push_back(key.time);
    d->ints.push_back(key.rflags);
    const float v[5] = {key.tension, key.continuity, key.bias, key.easeto, key.easefrom};
    for (int bit = 0; bit < 5; ++bit)
      if (key.rflags & (1u << bit)) d->floats.push_back(v[bit]);
    push(*d, k);
  }
}

}  // namespace

void AddPositionTrack3ds(uint32_t keycount, uint16_t flags, const TKeyHeader3ds* keys, const TPoint3ds* values, chunk3ds* node) {
  if (keycount == 0 || !keys || !values) return;
  AddTrack(0xB020, keycount, flags, keys, node, [values](TChunkData3ds& d, uint32_t k) {
    d.floats.insert(d.floats.end(), {values[k].x, values[k].y, values[k].z});
  });
}

void AddColourTrack3ds(uint32_t keycount, uint16_t flags, const TKeyHeader3ds* keys, const TPoint3ds* values, chunk3ds* node) {
  if (keycount == 0 || !keys || !values) return;
  AddTrack(0xB025, keycount, flags, keys, node, [values](TChunkData3ds& d, uint32_t k) {
    d.floats.insert(d.floats.end(), {values[k].x, values[k].y, values[k].z});
  });
}

void AddRollTrack3ds(uint32_t keycount, uint16_t flags, const TKeyHeader3ds* keys, const float* values, chunk3ds* node) {
  if (keycount == 0 || !keys || !values) return;
  AddTrack(0xB024, keycount, flags, keys, node, [values](TChunkData3ds& d, uint32_t k) { d.floats.push_back(values[k]); });
}

chunk3ds* AddTargetNode3ds(const char* name, uint16_t flags1, uint16_t flags2, const char* parentname, uint32_t keycount,
                           uint16_t trackflags, const TKeyHeader3ds* keys, const TPoint3ds* positions, bool camera,
                           chunk3ds* parent) {
  chunk3ds* node = AddChunk3ds(camera ? 0xB004 : 0xB006, parent);
  if (!node || ErrorPending3ds()) return node;
  AddNodeId3ds(node);
  if (ErrorPending3ds()) return node;
  AddNodeHeader3ds(name, flags1, flags2, parentname, node);
  if (ErrorPending3ds()) return node;
  AddPositionTrack3ds(keycount, trackflags, keys, positions, node);
  return node;
}

chunk3ds* FindNodeChunk3ds(chunk3ds* root, const char* name, uint16_t tag) {
  if (!root || !name) return nullptr;
  chunk3ds* kf = FindChunk3ds(root, 0xB000);
  if (!kf) return nullptr;
  for (chunk3ds* c = FindNextChunk3ds(kf->children, tag); c; c = FindNextChunk3ds(c->sibling, tag))
    if (HeaderName(c) == name) return c;
  return nullptr;
}

chunk3ds* FindOrAddKfData3ds(chunk3ds* root) {
  if (!root) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  chunk3ds* kf = FindNextChunk3ds(root->children, 0xB000);
  if (kf) return kf;
  kf = InitChunkAs3ds(0xB000);
  if (kf) InsertChildChunk3ds(root, kf);
  return kf;
}
