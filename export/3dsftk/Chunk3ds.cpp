#include "export/3dsftk/Chunk3ds.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

namespace {

struct TLayoutEntry {
  uint16_t first, last;
  const char* layout;
};

// Every tag with a layout of its own; ranges list each tag between first and last included.
const TLayoutEntry Layouts[] = {
    // containers and flag chunks
    {0x4D4D, 0x4D4D, ""}, {0x3D3D, 0x3D3D, ""}, {0xAFFF, 0xAFFF, ""}, {0xA010, 0xA010, ""},
    {0xA020, 0xA020, ""}, {0xA030, 0xA030, ""}, {0xA040, 0xA041, ""}, {0xA050, 0xA050, ""},
    {0xA052, 0xA053, ""}, {0xA084, 0xA084, ""}, {0xA081, 0xA081, ""}, {0xA250, 0xA250, ""},
    {0xA200, 0xA200, ""}, {0x4100, 0x4100, ""}, {0xB000, 0xB000, ""}, {0x1200, 0x1200, ""},
    {0x2100, 0x2100, ""}, {0x3000, 0x3000, ""}, {0x3DAA, 0x3DAA, ""}, {0x4010, 0x4017, ""},
    {0x8000, 0x8001, ""}, {0x8009, 0x8009, ""}, {0xA080, 0xA080, ""}, {0xA083, 0xA083, ""},
    {0xA085, 0xA085, ""}, {0xA088, 0xA088, ""}, {0xA08A, 0xA08A, ""}, {0xA08C, 0xA08C, ""},
    {0xA08E, 0xA08E, ""}, {0xA204, 0xA204, ""}, {0xA210, 0xA210, ""}, {0xA220, 0xA220, ""},
    {0xA230, 0xA230, ""}, {0xA240, 0xA240, ""}, {0xA33A, 0xA33A, ""}, {0xA33C, 0xA33E, ""},
    {0xA340, 0xA340, ""}, {0xA342, 0xA342, ""}, {0xA344, 0xA344, ""}, {0xA346, 0xA346, ""},
    {0xA348, 0xA348, ""}, {0xA34A, 0xA34A, ""}, {0xA34C, 0xA34C, ""}, {0xB001, 0xB007, ""},
    {0xC23D, 0xC23D, ""},
    // scalars
    {0x0002, 0x0002, "l"}, {0x3D3E, 0x3D3E, "l"}, {0x1440, 0x1440, "l"}, {0xB009, 0xB009, "l"},
    {0x0011, 0x0012, "bbb"}, {0xA360, 0xA360, "bbb"}, {0xA362, 0xA362, "bbb"},
    {0xA364, 0xA364, "bbb"}, {0xA366, 0xA366, "bbb"}, {0xA368, 0xA368, "bbb"},
    {0x0030, 0x0030, "h"}, {0xA100, 0xA100, "h"}, {0x1420, 0x1420, "h"}, {0x1430, 0x1430, "h"},
    {0xA252, 0xA252, "h"}, {0xB030, 0xB030, "h"}, {0xA351, 0xA351, "w"},
    {0xA087, 0xA087, "f"}, {0x0031, 0x0031, "f"}, {0x0100, 0x0100, "f"}, {0x1300, 0x1300, "f"},
    {0x1400, 0x1400, "f"}, {0x1410, 0x1410, "f"}, {0x1450, 0x1450, "f"}, {0x1460, 0x1460, "f"},
    {0x4656, 0x465B, "f"}, {0xA353, 0xA354, "f"}, {0xA356, 0xA356, "f"}, {0xA358, 0xA358, "f"},
    {0xA35A, 0xA35A, "f"}, {0xA35C, 0xA35C, "f"}, {0xB015, 0xB015, "f"},
    {0xA000, 0xA000, "s"}, {0xA300, 0xA300, "s"}, {0x4000, 0x4000, "s"}, {0x1100, 0x1100, "s"},
    {0x3080, 0x3080, "s"}, {0x4181, 0x4181, "s"}, {0x4653, 0x4654, "s"}, {0x8002, 0x8003, "s"},
    {0xB011, 0xB011, "s"}, {0x80F0, 0x80F0, "s"},
    {0x0010, 0x0010, "fff"}, {0x0013, 0x0013, "fff"}, {0x1500, 0x1500, "fff"},
    {0x4600, 0x4600, "fff"}, {0xB013, 0xB013, "fff"},
    // meshes
    {0x4110, 0x4110, "[fff]"}, {0x4140, 0x4140, "[ff]"},
    {0x4170, 0x4170, "wfffffffffffffffffffff"}, {0x4111, 0x4111, "[h]"},
    {0x4160, 0x4160, "ffffffffffff"}, {0x4165, 0x4165, "b"}, {0x4120, 0x4120, "[wwww]"},
    {0x4130, 0x4130, "s[w]"}, {0x4150, 0x4150, "*u"}, {0x4190, 0x4190, "ssssss"},
    // raw blocks
    {0x4182, 0x4182, "R"}, {0xA320, 0xA322, "R"}, {0xA324, 0xA326, "R"}, {0xA328, 0xA328, "R"},
    {0xA32A, 0xA32A, "R"}, {0xA32C, 0xA32C, "R"}, {0xA32E, 0xA32E, "R"}, {0xA330, 0xA330, "R"},
    {0xA332, 0xA332, "R"}, {0xA334, 0xA334, "R"}, {0xA336, 0xA336, "R"}, {0xA338, 0xA338, "R"},
    // lights, cameras, backgrounds, viewports
    {0x2200, 0x2200, "ffff"}, {0x2300, 0x2300, "ffff"}, {0x2302, 0x2302, "fffu"},
    {0x3010, 0x3010, "ffff"}, {0x3020, 0x3020, "ffff"}, {0x3030, 0x3030, "ffff"},
    {0x3040, 0x3040, "ffff"}, {0x3050, 0x3050, "ffff"}, {0x3060, 0x3060, "ffff"},
    {0x3070, 0x3070, "fffffff"}, {0x4610, 0x4610, "fffff"}, {0x4641, 0x4641, "ffh"},
    {0x4700, 0x4700, "ffffffff"}, {0x4720, 0x4720, "ff"}, {0x7001, 0x7001, "hhhhhhh"},
    {0x7011, 0x7012, "hhhhhhhffffffS"}, {0x7020, 0x7020, "wwww"}, {0xA310, 0xA310, "bbhuu"},
    // keyframer
    {0xB008, 0xB008, "ll"}, {0xB00A, 0xB00A, "hsl"}, {0xB010, 0xB010, "swwh"},
    {0xB014, 0xB014, "ffffff"}, {0xB020, 0xB020, "Tfff"}, {0xB021, 0xB021, "Tffff"},
    {0xB022, 0xB022, "Tfff"}, {0xB025, 0xB025, "Tfff"}, {0xB023, 0xB024, "Tf"},
    {0xB027, 0xB028, "Tf"}, {0xB026, 0xB026, "Ts"}, {0xB029, 0xB029, "T"},
};

const std::unordered_map<uint16_t, const char*>& LayoutMap() {
  static const std::unordered_map<uint16_t, const char*> map = [] {
    std::unordered_map<uint16_t, const char*> m;
    for (const auto& e : Layouts)
      for (uint32_t t = e.first; t <= e.last; ++t) m[static_cast<uint16_t>(t)] = e.layout;
    return m;
  }();
  return map;
}

uint32_t FieldSize(char code) {
  switch (code) {
    case 'b': return 1;
    case 'h': case 'w': return 2;
    case 'l': case 'u': case 'f': return 4;
    case 's': return 1;
    case 'S': return 11;
    default: return 0;
  }
}

uint32_t ElementMinSize(const char* begin, const char* end) {
  uint32_t n = 0;
  for (const char* p = begin; p != end; ++p) n += FieldSize(*p);
  return n;
}

// Reads the data of one chunk from the current context, never past limit bytes.
class TDataReader {
public:
  TDataReader(uint16_t tag, uint32_t limit, TChunkData3ds& out) : FTag(tag), FLeft(limit), FOut(out) {}

  uint32_t Left() const { return FLeft; }

  bool Run(const char* layout) {
    const char* p = layout;
    while (*p && FOk) {
      char c = *p;
      if (c == '[') {
        const char* close = std::strchr(p, ']');
        if (!Need(2)) break;
        FLeft -= 2;
        uint16_t count = ReadWord3ds();
        FOut.ints.push_back(count);
        uint32_t min = ElementMinSize(p + 1, close);
        if (static_cast<uint64_t>(count) * min > FLeft) return Fail(ERR_INVALID_CHUNK);
        Reserve(p + 1, close, count);
        for (uint32_t i = 0; i < count && FOk; ++i) Fields(p + 1, close);
        p = close + 1;
      } else if (c == '*') {
        uint32_t each = FieldSize(p[1]);
        uint32_t count = FLeft / each;
        FOut.ints.reserve(FOut.ints.size() + count);
        for (uint32_t i = 0; i < count && FOk; ++i) Field(p[1]);
        p += 2;
      } else if (c == 'R') {
        FOut.bytes.resize(FLeft);
        if (FLeft) ReadBlock3ds(FOut.bytes.data(), FLeft);
        FLeft = 0;
        ++p;
      } else if (c == 'T') {
        const char* elem = p + 1;
        const char* end = elem + std::strlen(elem);
        if (!Need(14)) break;
        TTrackHeader3ds h = ReadTrackHeader3ds();
        FLeft -= 14;
        FOut.ints.insert(FOut.ints.end(), {h.flags, h.nu1, h.nu2, h.keycount});
        uint32_t min = 6 + ElementMinSize(elem, end);
        if (static_cast<uint64_t>(h.keycount) * min > FLeft) return Fail(ERR_INVALID_CHUNK);
        for (uint32_t k = 0; k < h.keycount && FOk; ++k) {
          if (!Need(6)) break;
          int32_t time = ReadSLong3ds();
          uint16_t flags = ReadWord3ds();
          FLeft -= 6;
          FOut.ints.push_back(time);
          FOut.ints.push_back(flags);
          for (int bit = 0; bit < 5 && FOk; ++bit)
            if (flags & (1u << bit)) Field('f');
          Fields(elem, end);
        }
        p = end;
      } else {
        Field(c);
        ++p;
      }
      if (ErrorPending3ds()) FOk = false;
    }
    return FOk && !ErrorPending3ds();
  }

private:
  bool Fail(uint8_t code) {
    PushErrorList3ds(code);
    FOk = false;
    return false;
  }

  bool Need(uint32_t n) {
    if (n > FLeft) return Fail(ERR_INVALID_CHUNK);
    return true;
  }

  void Reserve(const char* begin, const char* end, uint32_t count) {
    for (const char* q = begin; q != end; ++q) {
      if (*q == 'f') FOut.floats.reserve(FOut.floats.size() + count * (end - begin));
      else if (*q == 's') FOut.texts.reserve(FOut.texts.size() + count);
      else FOut.ints.reserve(FOut.ints.size() + count * (end - begin));
      break;
    }
  }

  void Fields(const char* begin, const char* end) {
    for (const char* q = begin; q != end && FOk; ++q) Field(*q);
  }

  void Field(char c) {
    switch (c) {
      case 'b': if (Need(1)) { FOut.ints.push_back(ReadByte3ds()); FLeft -= 1; } break;
      case 'h': if (Need(2)) { FOut.ints.push_back(ReadSWord3ds()); FLeft -= 2; } break;
      case 'w': if (Need(2)) { FOut.ints.push_back(ReadWord3ds()); FLeft -= 2; } break;
      case 'l': if (Need(4)) { FOut.ints.push_back(ReadSLong3ds()); FLeft -= 4; } break;
      case 'u': if (Need(4)) { FOut.ints.push_back(ReadLong3ds()); FLeft -= 4; } break;
      case 'f': if (Need(4)) { FOut.floats.push_back(ReadFloat3ds()); FLeft -= 4; } break;
      case 'S':
        if (Need(11)) {
          FOut.texts.push_back(ReadFixedString3ds(11));
          FLeft -= 11;
        }
        break;
      case 's': Text(); break;
      default: Fail(ERR_INVALID_CHUNK); break;
    }
    if (ErrorPending3ds()) FOk = false;
  }

  // A text ends with a 0 byte inside the chunk and within the tag's bound.
  void Text() {
    uint32_t bound = ChunkTextBound3ds(FTag);
    std::string text;
    for (;;) {
      if (FLeft == 0) {
        Fail(ERR_INVALID_CHUNK);
        return;
      }
      uint8_t c = ReadByte3ds();
      --FLeft;
      if (ErrorPending3ds()) {
        FOk = false;
        return;
      }
      if (c == 0) break;
      if (text.size() >= bound) {
        Fail(ERR_READING_FILE);
        return;
      }
      text.push_back(static_cast<char>(c));
    }
    FOut.texts.push_back(std::move(text));
  }

  uint16_t FTag;
  uint32_t FLeft;
  TChunkData3ds& FOut;
  bool FOk = true;
};

// Writes a data block in its layout; a block that holds fewer values than the layout needs
// records ERR_INVALID_DATA and stops.
class TDataWriter {
public:
  explicit TDataWriter(const TChunkData3ds& d) : FData(d) {}

  void Run(const char* layout) {
    const char* p = layout;
    while (*p && FOk) {
      char c = *p;
      if (c == '[') {
        const char* close = std::strchr(p, ']');
        int64_t count = Int();
        if (!FOk) return;
        if (count < 0 || count > 0xFFFF) {
          Fail();
          return;
        }
        WriteWord3ds(static_cast<uint16_t>(count));
        for (int64_t i = 0; i < count && FOk; ++i) Fields(p + 1, close);
        p = close + 1;
      } else if (c == '*') {
        while (FInt < FData.ints.size() && FOk) Field(p[1]);
        p += 2;
      } else if (c == 'R') {
        if (!FData.bytes.empty()) WriteBlock3ds(FData.bytes.data(), static_cast<uint32_t>(FData.bytes.size()));
        ++p;
      } else if (c == 'T') {
        const char* elem = p + 1;
        const char* end = elem + std::strlen(elem);
        TTrackHeader3ds h;
        h.flags = static_cast<uint16_t>(Int());
        h.nu1 = static_cast<uint32_t>(Int());
        h.nu2 = static_cast<uint32_t>(Int());
        int64_t keys = Int();
        if (!FOk) return;
        if (keys < 0 || keys > 0xFFFFFFFFLL) {
          Fail();
          return;
        }
        h.keycount = static_cast<uint32_t>(keys);
        WriteTrackHeader3ds(h);
        for (int64_t k = 0; k < keys && FOk; ++k) {
          TKeyHeader3ds key;
          key.time = static_cast<int32_t>(Int());
          key.rflags = static_cast<uint16_t>(Int());
          float* v[5] = {&key.tension, &key.continuity, &key.bias, &key.easeto, &key.easefrom};
          for (int bit = 0; bit < 5; ++bit)
            if (key.rflags & (1u << bit)) *v[bit] = Float();
          if (!FOk) return;
          WriteKeyHeader3ds(key);
          Fields(elem, end);
        }
        p = end;
      } else {
        Field(c);
        ++p;
      }
      if (ErrorPending3ds()) FOk = false;
    }
  }

private:
  void Fail() {
    PushErrorList3ds(ERR_INVALID_DATA);
    FOk = false;
  }
  int64_t Int() {
    if (FInt >= FData.ints.size()) {
      Fail();
      return 0;
    }
    return FData.ints[FInt++];
  }
  float Float() {
    if (FFloat >= FData.floats.size()) {
      Fail();
      return 0;
    }
    return FData.floats[FFloat++];
  }
  const std::string* Text() {
    if (FText >= FData.texts.size()) {
      Fail();
      return nullptr;
    }
    return &FData.texts[FText++];
  }
  void Fields(const char* begin, const char* end) {
    for (const char* q = begin; q != end && FOk; ++q) Field(*q);
  }
  void Field(char c) {
    switch (c) {
      case 'b': { int64_t v = Int(); if (FOk) WriteByte3ds(static_cast<uint8_t>(v)); break; }
      case 'h': { int64_t v = Int(); if (FOk) WriteSWord3ds(static_cast<int16_t>(v)); break; }
      case 'w': { int64_t v = Int(); if (FOk) WriteWord3ds(static_cast<uint16_t>(v)); break; }
      case 'l': { int64_t v = Int(); if (FOk) WriteSLong3ds(static_cast<int32_t>(v)); break; }
      case 'u': { int64_t v = Int(); if (FOk) WriteLong3ds(static_cast<uint32_t>(v)); break; }
      case 'f': { float v = Float(); if (FOk) WriteFloat3ds(v); break; }
      case 's': { if (auto* t = Text()) WriteString3ds(t->c_str()); break; }
      case 'S': { if (auto* t = Text()) WritePaddedString3ds(t->substr(0, 11).c_str(), 11); break; }
      default: Fail(); break;
    }
    if (ErrorPending3ds()) FOk = false;
  }

  const TChunkData3ds& FData;
  size_t FInt = 0, FFloat = 0, FText = 0;
  bool FOk = true;
};

// The values of a fresh block: every field before the first array or track zero or empty,
// every count 0.
void FillDefaults(const char* layout, TChunkData3ds& d) {
  for (const char* p = layout; *p; ++p) {
    switch (*p) {
      case 'b': case 'h': case 'w': case 'l': case 'u': d.ints.push_back(0); break;
      case 'f': d.floats.push_back(0); break;
      case 's': case 'S': d.texts.emplace_back(); break;
      case '[': d.ints.push_back(0); p = std::strchr(p, ']'); break;
      case 'T': d.ints.insert(d.ints.end(), {0, 0, 0, 0}); return;
      case '*': case 'R': return;
      default: break;
    }
  }
}

}  // namespace

chunk3ds::~chunk3ds() {
  std::vector<chunk3ds*> pending;
  if (children) pending.push_back(children);
  if (sibling) pending.push_back(sibling);
  children = sibling = nullptr;
  while (!pending.empty()) {
    chunk3ds* c = pending.back();
    pending.pop_back();
    if (c->children) pending.push_back(c->children);
    if (c->sibling) pending.push_back(c->sibling);
    c->children = c->sibling = nullptr;
    delete c;
  }
}

const char* ChunkLayout3ds(uint16_t tag) {
  auto& m = LayoutMap();
  auto it = m.find(tag);
  return it == m.end() ? nullptr : it->second;
}

uint32_t ChunkTextBound3ds(uint16_t tag) {
  switch (tag) {
    case 0xA000: case 0x4130: case 0x4190: return 16;
    case 0x4000: case 0xB010: case 0xB011: case 0x3080: case 0x80F0: return 10;
    case 0xA300: case 0x1100: case 0x4181: case 0x4653: case 0x4654: return 12;
    default: return 512;
  }
}

int ChunkPriority3ds(uint16_t tag) {
  switch (tag) {
    case 0x0000: return 35;
    case 0x2D2D: return 34;
    case 0x2D3D: return 33;
    case 0x4D4D: return 32;
    case 0x0002: return 31;
    case 0x3D3D: return 30;
    case 0xB000: return 29;
    case 0x0011: return 28;
    case 0x0012: return 27;
    case 0x3D3E: return 26;
    case 0xAFFF: return 25;
    case 0xB00A: return 24;
    case 0x0100: return 23;
    case 0x7001: return 22;
    case 0x1400: return 21;
    case 0x1420: return 20;
    case 0x1450: return 19;
    case 0x1460: return 18;
    case 0x1500: return 17;
    case 0x2100: return 16;
    case 0x1200: return 15;
    case 0x1100: return 14;
    case 0x1300: return 13;
    case 0x1101: case 0x1201: case 0x1301: return 12;
    case 0x2200: return 11;
    case 0x2302: return 10;
    case 0x2300: return 9;
    case 0x3000: return 8;
    case 0x4000: return 7;
    case 0xB008: return 6;
    case 0xB009: return 5;
    case 0xB002: case 0xB003: case 0xB004: case 0xB006: case 0xB007: return 4;
    case 0xB001: return 3;
    case 0x4100: case 0x4600: case 0x4700: return 2;
    case 0x4010: return 1;
    default: return 0;
  }
}

chunk3ds* InitChunk3ds() {
  chunk3ds* c = new (std::nothrow) chunk3ds;
  if (!c) PushErrorList3ds(ERR_NO_MEM);
  return c;
}

chunk3ds* InitChunkAs3ds(uint16_t tag) {
  chunk3ds* c = InitChunk3ds();
  if (c) c->tag = tag;
  return c;
}

TChunkData3ds* InitChunkData3ds(chunk3ds* chunk) {
  if (!FTK_REQUIRE(chunk != nullptr, "InitChunkData3ds: arg *chunk cannot be NULL")) return nullptr;
  const char* layout = ChunkLayout3ds(chunk->tag);
  auto d = std::make_unique<TChunkData3ds>();
  if (layout) {
    if (!*layout) return nullptr;  // containers and flags have no data
    FillDefaults(layout, *d);
  } else {
    if (chunk->size < 7) return nullptr;
    d->bytes.assign(chunk->size - 6, 0);
  }
  chunk->data = std::move(d);
  return chunk->data.get();
}

chunk3ds* InitChunkAndData3ds(uint16_t tag, TChunkData3ds** data) {
  chunk3ds* c = InitChunkAs3ds(tag);
  TChunkData3ds* d = c ? InitChunkData3ds(c) : nullptr;
  if (data) *data = d;
  return c;
}

chunk3ds* FindChunk3ds(chunk3ds* chunk, uint16_t tag) {
  if (!chunk) return nullptr;
  // Depth first without recursion: each chunk, then its children's subtrees in order.
  std::vector<chunk3ds*> stack{chunk};
  while (!stack.empty()) {
    chunk3ds* c = stack.back();
    stack.pop_back();
    if (c->tag == tag) return c;
    std::vector<chunk3ds*> kids = ChildrenOf3ds(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

chunk3ds* FindNextChunk3ds(chunk3ds* chunk, uint16_t tag) {
  for (chunk3ds* c = chunk; c; c = c->sibling)
    if (c->tag == tag) return c;
  return nullptr;
}

void InsertChildChunk3ds(chunk3ds* parent, chunk3ds* child) {
  if (!parent || !child) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  int priority = ChunkPriority3ds(child->tag);
  chunk3ds** place = &parent->children;
  while (*place && ChunkPriority3ds((*place)->tag) >= priority) place = &(*place)->sibling;
  child->sibling = *place;
  *place = child;
}

void AppendChildChunk3ds(chunk3ds* parent, chunk3ds* child) {
  if (!parent || !child) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  chunk3ds** place = &parent->children;
  while (*place) place = &(*place)->sibling;
  child->sibling = nullptr;
  *place = child;
}

chunk3ds* ReplaceOrAddChild3ds(chunk3ds* parent, uint16_t tag) {
  if (!parent) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  chunk3ds* c = FindNextChunk3ds(parent->children, tag);
  if (c) {
    ClearChunk3ds(c);
    c->tag = tag;
    return c;
  }
  c = InitChunkAs3ds(tag);
  if (!c) return nullptr;
  InsertChildChunk3ds(parent, c);
  return c;
}

void ClearChunk3ds(chunk3ds* chunk) {
  if (!chunk) return;
  chunk3ds* kids = chunk->children;
  chunk->children = nullptr;
  ReleaseChunk3ds(kids);
  chunk->data.reset();
  chunk->tag = 0;
  chunk->size = 0;
  chunk->position = 0;
  chunk->readindex = NoContext3ds;
  chunk->writeindex = NoContext3ds;
}

void ReleaseChunk3ds(chunk3ds*& chunk) {
  delete chunk;
  chunk = nullptr;
}

void ReleaseChunkChain3ds(chunk3ds*& chunk) {
  std::vector<chunk3ds*> chain;
  for (chunk3ds* c = chunk; c; c = c->sibling) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->sibling = nullptr;
    delete *it;
  }
  chunk = nullptr;
}

std::vector<chunk3ds*> ChildrenOf3ds(chunk3ds* chunk) {
  std::vector<chunk3ds*> kids;
  if (chunk)
    for (chunk3ds* c = chunk->children; c; c = c->sibling) kids.push_back(c);
  return kids;
}

chunk3ds* CopyChunk3ds(const chunk3ds* chunk) {
  if (!chunk) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  chunk3ds* copy = InitChunkAs3ds(chunk->tag);
  if (!copy) return nullptr;
  copy->size = chunk->size;
  copy->position = chunk->position;
  copy->readindex = chunk->readindex;
  copy->readserial = chunk->readserial;
  copy->writeindex = chunk->writeindex;
  if (chunk->data) {
    if (!ChunkReadable3ds(chunk)) {
      CopyChunkData3ds(chunk, copy);
    } else {
      // The source can read its data again from its file.
      copy->data = std::move(const_cast<chunk3ds*>(chunk)->data);
    }
  }
  chunk3ds** place = &copy->children;
  for (const chunk3ds* c = chunk->children; c; c = c->sibling) {
    chunk3ds* kid = CopyChunk3ds(c);
    if (!kid) break;
    *place = kid;
    place = &kid->sibling;
    if (ErrorPending3ds()) break;
  }
  return copy;
}

void DisconnectChunk3ds(chunk3ds* chunk) {
  if (!FTK_REQUIRE(chunk != nullptr, "DisconnectChunk3ds: Arg *chunk cannot be NULL")) return;
  std::vector<chunk3ds*> stack{chunk};
  while (!stack.empty()) {
    chunk3ds* c = stack.back();
    stack.pop_back();
    if (!EnsureChunkData3ds(c)) return;
    c->readindex = NoContext3ds;
    c->writeindex = NoContext3ds;
    for (chunk3ds* k = c->children; k; k = k->sibling) stack.push_back(k);
  }
}

bool DecodeChunkData3ds(uint16_t tag, uint32_t limit, TChunkData3ds& out, uint32_t* consumed) {
  const char* layout = ChunkLayout3ds(tag);
  if (!layout) layout = "R";
  TDataReader reader(tag, limit, out);
  bool ok = reader.Run(layout);
  if (consumed) *consumed = limit - reader.Left();
  return ok;
}

TChunkData3ds* ReadChunkData3ds(chunk3ds* chunk) {
  if (!FTK_REQUIRE(chunk != nullptr, "ReadChunkData3ds: arg *chunk cannot be NULL")) return nullptr;
  if (chunk->data) return chunk->data.get();
  const char* layout = ChunkLayout3ds(chunk->tag);
  if (layout && !*layout) return nullptr;
  if (!layout && chunk->size < 7) return nullptr;
  // Only a chunk read from a file that is still open has data to load.
  if (!ChunkReadable3ds(chunk) || chunk->size < 6) return nullptr;
  SetContextByIndex3ds(chunk->readindex);
  // The data block is sized from the chunk's header before it is read, so a chunk that claims
  // more than its file holds is refused first, even when the caller went on after a failed read.
  if (int64_t(chunk->position) + chunk->size > FileLength3ds()) {
    PushErrorList3ds(ERR_INVALID_CHUNK);
    return nullptr;
  }
  FileSeek3ds(static_cast<int32_t>(chunk->position + 6));
  auto d = std::make_unique<TChunkData3ds>();
  if (!DecodeChunkData3ds(chunk->tag, chunk->size - 6, *d)) return nullptr;
  chunk->data = std::move(d);
  return chunk->data.get();
}

void WriteChunkData3ds(chunk3ds* chunk) {
  if (!chunk || !chunk->data || chunk->tag == 0 || chunk->tag == 0x80F0) return;
  SetContextByIndex3ds(chunk->writeindex);
  const char* layout = ChunkLayout3ds(chunk->tag);
  if (!layout) layout = "R";
  TDataWriter writer(*chunk->data);
  writer.Run(layout);
}

void CopyChunkData3ds(const chunk3ds* source, chunk3ds* target) {
  if (!source || !target) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (target->data || !source->data) return;
  target->data = std::make_unique<TChunkData3ds>(*source->data);
}

void FreeChunkData3ds(chunk3ds* chunk) {
  if (!FTK_REQUIRE(chunk != nullptr, "FreeChunkData3ds: arge *chunk cannot be a NULL pointer.")) return;
  chunk->data.reset();
}

void FreeFileChunkData3ds(chunk3ds* chunk) {
  if (!FTK_REQUIRE(chunk != nullptr, "FreeFileChunkData3ds: arg *chunk cannot be NULL")) return;
  if (ChunkReadable3ds(chunk)) FreeChunkData3ds(chunk);
}

void WriteHeader3ds(uint16_t tag, uint32_t size) {
  WriteWord3ds(tag);
  WriteLong3ds(size);
}

void ReadHeader3ds(uint16_t& tag, uint32_t& size) {
  tag = ReadWord3ds();
  size = ReadLong3ds();
}

void FinishHeader3ds(int32_t start, int32_t end) {
  FileSeek3ds(start + 2);
  WriteLong3ds(static_cast<uint32_t>(end - start));
  if (!ErrorPending3ds()) FileSeek3ds(end);
}

void WriteChunk3ds(chunk3ds* chunk, uint8_t index) {
  if (!chunk) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!FTK_REQUIRE(IsContextOpen3ds(index), "WriteChunk3ds: tried to write to nonexistant file3ds.")) return;
  if (chunk->tag == 0 || chunk->tag == 0x80F0) return;

  SetContextByIndex3ds(index);
  chunk->writeindex = index;
  int32_t start = FileTell3ds();

  if (!EnsureChunkData3ds(chunk)) return;
  SetContextByIndex3ds(index);
  FileSeek3ds(start);

  WriteHeader3ds(chunk->tag, chunk->size);
  if (ErrorPending3ds()) return;
  WriteChunkData3ds(chunk);
  if (ErrorPending3ds()) return;
  for (chunk3ds* c = chunk->children; c; c = c->sibling) {
    WriteChunk3ds(c, index);
    if (ErrorPending3ds()) return;
  }

  SetContextByIndex3ds(index);
  int32_t end = FileTell3ds();
  if (static_cast<uint32_t>(end - start) != chunk->size) {
    FinishHeader3ds(start, end);
    if (ErrorPending3ds()) return;
    chunk->size = static_cast<uint32_t>(end - start);
  }
  file3ds* f = GetContextByIndex3ds(index);
  if (f && f->mode == 3) SetChunkReadContext3ds(chunk, index);
  if (!ErrorPending3ds() && ChunkReadable3ds(chunk)) chunk->data.reset();
}

int32_t ChunkChecksum3ds(chunk3ds* chunk) {
  if (!FTK_REQUIRE(chunk != nullptr, "ChunkChecksum3ds: arg *chunk cannot be NULL")) return 0;
  if (!ChunkReadable3ds(chunk)) return 0;
  SetContextByIndex3ds(chunk->readindex);
  FileSeek3ds(static_cast<int32_t>(chunk->position));
  int32_t sum = 0;
  uint32_t left = chunk->size;
  while (left >= 2 && !ErrorPending3ds()) {
    sum += ReadWord3ds();
    left -= 2;
  }
  if (left == 1 && !ErrorPending3ds()) sum += ReadByte3ds();
  return sum;
}

bool ChunkReadable3ds(const chunk3ds* chunk) {
  if (!chunk || !IsContextOpen3ds(chunk->readindex)) return false;
  return GetContextByIndex3ds(chunk->readindex)->serial == chunk->readserial;
}

void SetChunkReadContext3ds(chunk3ds* chunk, uint8_t index) {
  file3ds* f = GetContextByIndex3ds(index);
  chunk->readindex = f ? index : NoContext3ds;
  chunk->readserial = f ? f->serial : 0;
}

bool EnsureChunkData3ds(chunk3ds* chunk) {
  if (!chunk) return false;
  if (chunk->data) return true;
  const char* layout = ChunkLayout3ds(chunk->tag);
  bool fromFile = chunk->readindex != NoContext3ds;
  bool needed = layout ? *layout != 0 : (fromFile && chunk->size >= 7);
  if (!needed || chunk->tag == 0 || chunk->tag == 0x80F0) return true;
  ReadChunkData3ds(chunk);
  if (ErrorPending3ds()) return false;
  if (!chunk->data) {
    // Its file was closed, or it was made in memory without its values.
    PushErrorList3ds(fromFile ? ERR_READING_FILE : ERR_INVALID_DATA);
    return false;
  }
  return true;
}

std::string ChunkText3ds(chunk3ds* chunk) {
  if (!chunk) return {};
  TChunkData3ds* d = ReadChunkData3ds(chunk);
  return (d && !d->texts.empty()) ? d->texts[0] : std::string();
}
