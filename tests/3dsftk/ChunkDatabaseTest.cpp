// Chunk trees, their writing, and the database with the file the terrain exporter writes.
#include <cstring>

#include "FtkTestSupport.h"

namespace {

using ChunkTree = FtkTest;
using Database = FtkTest;

std::vector<uint16_t> ChildTags(chunk3ds* parent) {
  std::vector<uint16_t> tags;
  for (chunk3ds* c = parent->children; c; c = c->sibling) tags.push_back(c->tag);
  return tags;
}

// Writes one chunk subtree to a fresh file and gives the bytes.
std::vector<unsigned char> WriteSubtree(const std::string& path, chunk3ds* chunk) {
  file3ds* f = OpenFile3ds(path.c_str(), "w");
  EXPECT_NE(f, nullptr);
  WriteChunk3ds(chunk, f->index);
  CloseAllFiles3ds();
  return ReadFileBytes(path);
}

TEST_F(ChunkTree, ChildrenFollowPriorityThenInsertionOrder) {
  struct Case {
    std::vector<uint16_t> inserted;
    std::vector<uint16_t> order;
  };
  const Case cases[] = {
      {{0x3D3D, 0x0002, 0xB000}, {0x0002, 0x3D3D, 0xB000}},
      {{0xA000, 0xA010, 0x4100}, {0x4100, 0xA000, 0xA010}},
      {{0x4016, 0x4100, 0x4010}, {0x4100, 0x4010, 0x4016}},
      {{0xB005, 0xB002, 0xB001, 0xB00A}, {0xB00A, 0xB002, 0xB001, 0xB005}},
  };
  for (const Case& c : cases) {
    chunk3ds* parent = InitChunkAs3ds(0x4D4D);
    for (uint16_t t : c.inserted) InsertChildChunk3ds(parent, InitChunkAs3ds(t));
    EXPECT_EQ(ChildTags(parent), c.order);
    ReleaseChunk3ds(parent);
    EXPECT_EQ(parent, nullptr);
  }
}

TEST_F(ChunkTree, WritingGivesExactSizesAndKeepsMemoryData) {
  // 0x4D4D > [empty 0x3D3D, 0x4000 "tile" > 0x80F0 "parent"], an 0x80F0 never reaches the file.
  chunk3ds* root = InitChunkAs3ds(0x4D4D);
  chunk3ds* empty = InitChunkAs3ds(0x3D3D);
  InsertChildChunk3ds(root, empty);
  TChunkData3ds* d = nullptr;
  chunk3ds* obj = AddDataChild3ds(root, 0x4000, &d);
  d->texts[0] = "tile";
  AddParentName3ds(obj, "parent");
  std::vector<unsigned char> bytes = WriteSubtree(Dir.File("c.3ds"), root);
  std::vector<unsigned char> expected = {0x4D, 0x4D, 23, 0, 0, 0, 0x3D, 0x3D, 6, 0, 0, 0,
                                         0x00, 0x40, 11, 0, 0, 0, 't', 'i', 'l', 'e', 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(root->size, 23u);
  EXPECT_EQ(empty->size, 6u);
  EXPECT_EQ(obj->size, 11u);
  ASSERT_NE(obj->data, nullptr);  // made in memory: it stays
  EXPECT_EQ(obj->data->texts[0], "tile");
  EXPECT_FALSE(ErrorPending3ds());
  ReleaseChunk3ds(root);
}

std::vector<unsigned char> Le(std::initializer_list<std::pair<uint64_t, int>> values) {
  std::vector<unsigned char> b;
  for (auto [v, width] : values)
    for (int i = 0; i < width; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return b;
}

TEST_F(ChunkTree, FourByteValuesTakeFourBytes) {
  // Every long, count and size the format stores in 4 bytes, with values that need all 32 bits
  // or are negative: each takes exactly 4 bytes, never the width of the platform's long.
  struct Case {
    uint16_t tag;
    TChunkData3ds data;
    std::vector<unsigned char> payload;
  };
  const uint32_t big = 0x89ABCDEFu;
  const Case cases[] = {
      {0x0002, {{-2}, {}, {}, {}}, Le({{0xFFFFFFFEu, 4}})},
      {0xB009, {{0x7FFFFFFF}, {}, {}, {}}, Le({{0x7FFFFFFF, 4}})},
      {0xB00A, {{5, big}, {}, {""}, {}}, Le({{5, 2}, {0, 1}, {big, 4}})},
      {0xB008, {{-1, 100}, {}, {}, {}}, Le({{0xFFFFFFFFu, 4}, {100, 4}})},
      {0xA310, {{1, 2, 0x11, big, 4}, {}, {}, {}}, Le({{1, 1}, {2, 1}, {0x11, 2}, {big, 4}, {4, 4}})},
      {0x4150, {{0xFFFFFFFFu, 1}, {}, {}, {}}, Le({{0xFFFFFFFFu, 4}, {1, 4}})},
      {0x2302, {{big}, {0, 0, 0}, {}, {}}, Le({{0, 4}, {0, 4}, {0, 4}, {big, 4}})},
      // Track: word flags, three longs (the last the key count), then a key of long time, word
      // flags and its point.
      {0xB020, {{3, big, 0, 1, -70000, 0}, {0, 0, 0}, {}, {}},
       Le({{3, 2}, {big, 4}, {0, 4}, {1, 4}, {uint32_t(-70000), 4}, {0, 2}, {0, 4}, {0, 4}, {0, 4}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    chunk3ds* chunk = InitChunkAs3ds(c.tag);
    chunk->data = std::make_unique<TChunkData3ds>(c.data);
    std::vector<unsigned char> expected = Le({{c.tag, 2}, {6 + c.payload.size(), 4}});
    expected.insert(expected.end(), c.payload.begin(), c.payload.end());
    EXPECT_EQ(WriteSubtree(Dir.File("l.3ds"), chunk), expected);
    EXPECT_FALSE(ErrorPending3ds());
    ReleaseChunk3ds(chunk);
  }
}

TEST_F(ChunkTree, DataOfATagWithoutCountRunsToTheChunkEnd) {
  // 0x4150 of size 18 holds three u32 values; an unknown tag keeps its raw bytes.
  std::string path = Dir.File("s.bin");
  WriteFileBytes(path, {0x50, 0x41, 18, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                        0x34, 0x12, 9, 0, 0, 0, 7, 8, 9});
  file3ds* f = OpenFile3ds(path.c_str(), "r");
  chunk3ds* smooth = InitChunkAs3ds(0x4150);
  smooth->size = 18;
  SetChunkReadContext3ds(smooth, f->index);
  TChunkData3ds* d = ReadChunkData3ds(smooth);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ints, (std::vector<int64_t>{1, 2, 3}));
  chunk3ds* raw = InitChunkAs3ds(0x1234);
  raw->size = 9;
  raw->position = 18;
  SetChunkReadContext3ds(raw, f->index);
  d = ReadChunkData3ds(raw);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->bytes, (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(ChunkChecksum3ds(raw), 0x1234 + 9 + 0 + 0x0807 + 9);
  EXPECT_FALSE(ErrorPending3ds());
  ReleaseChunk3ds(smooth);
  ReleaseChunk3ds(raw);
}

TEST_F(ChunkTree, CopiesAreDeepAndClearKeepsThePlace) {
  chunk3ds* root = InitChunkAs3ds(0x4D4D);
  TChunkData3ds* d = nullptr;
  chunk3ds* a = AddDataChild3ds(root, 0xA000, &d);
  d->texts[0] = "name";
  AddDataChild3ds(a, 0x0030);
  chunk3ds* b = AddDataChild3ds(root, 0xA300, &d);
  d->texts[0] = "map";
  chunk3ds* copy = CopyChunk3ds(root);
  a->data->texts[0] = "changed";
  ClearChunk3ds(a);
  EXPECT_EQ(a->tag, 0);
  EXPECT_EQ(root->children, a);
  EXPECT_EQ(a->sibling, b);
  EXPECT_EQ(ChildTags(copy), (std::vector<uint16_t>{0xA000, 0xA300}));
  EXPECT_EQ(copy->children->data->texts[0], "name");
  EXPECT_EQ(ChildTags(copy->children), std::vector<uint16_t>{0x0030});
  EXPECT_EQ(FindChunk3ds(copy, 0x0030), copy->children->children);
  // The cleared chunk is never written.
  EXPECT_EQ(WriteSubtree(Dir.File("cl.3ds"), root).size(), 6u + 6 + 4);
  ReleaseChunk3ds(root);
  ReleaseChunkChain3ds(copy);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(Database, AFreshMeshDatabaseIs51Bytes) {
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  CreateMeshDatabase3ds(db, MeshFile3ds);
  std::vector<uint8_t> bytes = WriteBytes(db);
  std::vector<uint8_t> expected = {0x4D, 0x4D, 51, 0, 0, 0,                   // root
                                   0x02, 0x00, 10, 0, 0, 0, 3,    0, 0, 0,    // file version
                                   0x3D, 0x3D, 16, 0, 0, 0,                   // mesh data
                                   0x3E, 0x3D, 10, 0, 0, 0, 3,    0, 0, 0,    // its version
                                   0x00, 0xB0, 19, 0, 0, 0,                   // keyframer
                                   0x0A, 0xB0, 13, 0, 0, 0, 5,    0, 0, 30, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(GetDatabaseRelease3ds(db), 2);
  EXPECT_EQ(GetKfRelease3ds(db->topchunk), 2);

  // Written twice, the same bytes; to a context opened for reading, nothing and no error.
  EXPECT_EQ(WriteBytes(db, "again.3ds"), expected);
  std::string path = Dir.File("r.3ds");
  WriteFileBytes(path, {1, 2});
  file3ds* reader = OpenFile3ds(path.c_str(), "r");
  PutDatabase3ds(reader, db);
  EXPECT_FALSE(ErrorPending3ds());
  CloseAllFiles3ds();
  EXPECT_EQ(ReadFileBytes(path), (std::vector<unsigned char>{1, 2}));
  ReleaseDatabase3ds(db);
  EXPECT_EQ(db, nullptr);
}

TEST_F(Database, KindsAndReleases) {
  struct Case {
    uint8_t kind;
    std::vector<TChunkRow> rows;
  };
  const Case cases[] = {
      {ProjectFile3ds, {{0, 0xC23D, 41}, {1, 0x3D3D, 16}, {2, 0x3D3E, 10}, {1, 0xB000, 19}, {2, 0xB00A, 13}}},
      {MaterialFile3ds, {{0, 0x3DAA, 6}}},
      {7, {}},  // no kind: nothing is ever written
  };
  for (const Case& c : cases) {
    database3ds* db = nullptr;
    InitDatabase3ds(db);
    CreateMeshDatabase3ds(db, c.kind);
    EXPECT_EQ(GetDatabaseType3ds(db), c.kind == 7 ? 0 : c.kind);
    EXPECT_EQ(WalkChunks(WriteBytes(db)), c.rows) << int(c.kind);
    ReleaseDatabase3ds(db);
  }
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  CreateMeshDatabase3ds(db, MeshFile3ds);
  for (uint8_t release = 0; release <= 3; ++release) {
    PutDatabaseRelease3ds(db, release);
    EXPECT_EQ(GetDatabaseRelease3ds(db), release);
    EXPECT_EQ(GetKfRelease3ds(db->topchunk), release);
  }
  PutDatabaseRelease3ds(db, 4);
  EXPECT_EQ(Codes(), std::vector<int>{ERR_INVALID_ARG});
  ReleaseDatabase3ds(db);
}

// The exact chunk table of one exported tile, for V vertices, T triangles and a texture file
// name of n characters.
std::vector<TChunkRow> TileRows(uint32_t V, uint32_t T, uint32_t n) {
  return {
      {0, 0x4D4D, 514 + n + 22 * V + 10 * T}, {1, 0x0002, 10}, {1, 0x3D3D, 479 + n + 22 * V + 10 * T},
      {2, 0x3D3E, 10}, {2, 0xAFFF, 240 + n}, {3, 0xA000, 19}, {3, 0xA010, 24}, {4, 0x0011, 9}, {4, 0x0012, 9},
      {3, 0xA020, 24}, {4, 0x0011, 9}, {4, 0x0012, 9}, {3, 0xA030, 24}, {4, 0x0011, 9}, {4, 0x0012, 9},
      {3, 0xA040, 14}, {4, 0x0030, 8}, {3, 0xA041, 14}, {4, 0x0030, 8}, {3, 0xA050, 14}, {4, 0x0030, 8},
      {3, 0xA052, 14}, {4, 0x0030, 8}, {3, 0xA053, 14}, {4, 0x0030, 8}, {3, 0xA100, 8}, {3, 0xA084, 14},
      {4, 0x0030, 8}, {3, 0xA081, 6}, {3, 0xA087, 10}, {3, 0xA250, 6}, {3, 0xA200, 29 + n}, {4, 0x0030, 8},
      {4, 0xA300, 7 + n}, {4, 0xA351, 8}, {2, 0x4000, 223 + 22 * V + 10 * T}, {3, 0x4100, 212 + 22 * V + 10 * T},
      {4, 0x4110, 8 + 12 * V}, {4, 0x4140, 8 + 8 * V}, {4, 0x4170, 92}, {4, 0x4111, 8 + 2 * V}, {4, 0x4160, 54},
      {4, 0x4165, 7}, {4, 0x4120, 29 + 10 * T}, {5, 0x4130, 21 + 2 * T}, {1, 0xB000, 19}, {2, 0xB00A, 13},
  };
}

TEST_F(Database, TheExportedTileHasTheExactLayout) {
  struct Case {
    int V, T;
    std::string texture;
  };
  const Case cases[] = {{4, 2, "tile01"}, {9, 8, "terrain1.jpg"}, {3, 1, "t.bmp"}};
  for (const Case& c : cases) {
    database3ds* db = MakeTileDatabase(c.V, c.T, c.texture);
    ASSERT_FALSE(ErrorPending3ds());
    std::vector<uint8_t> bytes = WriteBytes(db);
    uint32_t n = static_cast<uint32_t>(c.texture.size());
    EXPECT_EQ(bytes.size(), 514 + n + 22u * c.V + 10u * c.T);
    EXPECT_EQ(WalkChunks(bytes), TileRows(c.V, c.T, n)) << c.texture;
    ReleaseDatabase3ds(db);
  }
  // Values inside the 628-byte file of 4 vertices, 2 triangles and a 6-character name.
  database3ds* db = MakeTileDatabase(4, 2, "tile01");
  std::vector<uint8_t> b = WriteBytes(db);
  ASSERT_EQ(b.size(), 628u);
  auto find = [&](std::vector<uint8_t> pattern) {
    auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
    return it == b.end() ? std::string::npos : size_t(it - b.begin());
  };
  EXPECT_NE(find({0x11, 0x00, 9, 0, 0, 0, 0x19, 0x19, 0x19, 0x12, 0x00, 9, 0, 0, 0, 0x19, 0x19, 0x19}), std::string::npos);
  EXPECT_NE(find({0x11, 0x00, 9, 0, 0, 0, 0xCC, 0xCC, 0xCC}), std::string::npos);
  EXPECT_NE(find({0x00, 0xA1, 8, 0, 0, 0, 3, 0}), std::string::npos);   // shading 3
  EXPECT_NE(find({0x30, 0x00, 8, 0, 0, 0, 100, 0, 0x00, 0xA3}), std::string::npos);  // map percent 100
  EXPECT_NE(find({0x11, 0x41, 16, 0, 0, 0, 4, 0, 0, 1, 0, 1, 0, 1, 0, 1}), std::string::npos);  // vertex flags
  EXPECT_NE(find({0x65, 0x41, 7, 0, 0, 0, 0}), std::string::npos);
  size_t faces = find({0x20, 0x41});
  ASSERT_NE(faces, std::string::npos);
  EXPECT_EQ(U16At(b, faces + 6), 2);
  EXPECT_EQ(U16At(b, faces + 8 + 6), 7);  // flags of the first face
  size_t map = find({0x70, 0x41, 92, 0, 0, 0});
  ASSERT_NE(map, std::string::npos);
  float values[21];
  std::memcpy(values, &b[map + 8], sizeof values);
  const float expectedMap[21] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 21; ++i) EXPECT_EQ(values[i], expectedMap[i]) << i;
  ReleaseDatabase3ds(db);
}

TEST_F(Database, AShorterSecondWriteLeavesNoTail) {
  database3ds* db = MakeTileDatabase(9, 8, "big.bmp");
  std::string path = Dir.File("twice.3ds");
  file3ds* f = OpenFile3ds(path.c_str(), "w");
  PutDatabase3ds(f, db);
  DeleteMeshByName3ds(db, "tile");
  PutDatabase3ds(f, db);
  ASSERT_FALSE(ErrorPending3ds());
  CloseAllFiles3ds();
  auto raw = ReadFileBytes(path);
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(U32At(bytes, 2), bytes.size());
  EXPECT_EQ(bytes.size(), 514u - 223 + 7);  // the tile without its object
  ReleaseDatabase3ds(db);
}

TEST_F(Database, NodeNumberingChangesNothingWithoutNodes) {
  database3ds* db = MakeTileDatabase(3, 1, "a.bmp");
  std::vector<uint8_t> before = WriteBytes(db);
  AssignNodeIds3ds(db);
  EXPECT_EQ(WriteBytes(db, "after.3ds"), before);
  ReleaseDatabase3ds(db);
}

}  // namespace
