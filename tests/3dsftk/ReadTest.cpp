// Reading files back, checked against an independent reader, and reading damaged files.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "FtkTestSupport.h"

namespace {

using Reading = FtkTest;
using Damaged = FtkTest;
using Nodes = FtkTest;
using Editing = FtkTest;

// Two materials and two meshes, each mesh using one of them.
database3ds* MakeScene() {
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  CreateMeshDatabase3ds(db, MeshFile3ds);
  for (int k = 0; k < 2; ++k) {
    material3ds m;
    m.name = k ? "Rock" : "Grass";
    m.diffuse = {0.2f * k, 0.5f, 0.1f};
    m.texture.name = k ? "rock.bmp" : "grass.bmp";
    m.texture.percent = 1;
    PutMaterial3ds(db, &m);
    mesh3ds* mesh = nullptr;
    InitMeshObject3ds(mesh, static_cast<uint16_t>(4 + k), static_cast<uint16_t>(2 + k), InitTextArray3ds);
    mesh->name = k ? "hill" : "lake";
    for (int i = 0; i < 4 + k; ++i) {
      mesh->vertexarray[i] = {float(i), float(i * i), float(k)};
      mesh->textarray[i] = {float(i) / 4, float(k)};
    }
    for (int t = 0; t < 2 + k; ++t) mesh->facearray[t] = {0, uint16_t(t + 1), uint16_t(t + 2), 7};
    mesh->nmats = 1;
    mesh->matarray = {{m.name, uint16_t(2 + k), {}}};
    for (int t = 0; t < 2 + k; ++t) mesh->matarray[0].faceindex.push_back(static_cast<uint16_t>(t));
    mesh->locmatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    PutMeshObject3ds(db, mesh);
    ReleaseMeshObject3ds(mesh);
  }
  return db;
}

void ExpectSameTree(chunk3ds* a, chunk3ds* b, const std::string& path = "") {
  ASSERT_NE(a, nullptr) << path;
  ASSERT_NE(b, nullptr) << path;
  std::string here = path + "/" + std::to_string(a->tag);
  EXPECT_EQ(a->tag, b->tag) << here;
  EXPECT_EQ(a->size, b->size) << here;
  TChunkData3ds* da = ReadChunkData3ds(a);
  TChunkData3ds* db = ReadChunkData3ds(b);
  ASSERT_EQ(da == nullptr, db == nullptr) << here;
  if (da) {
    EXPECT_EQ(da->ints, db->ints) << here;
    EXPECT_EQ(da->floats, db->floats) << here;
    EXPECT_EQ(da->texts, db->texts) << here;
    EXPECT_EQ(da->bytes, db->bytes) << here;
  }
  std::vector<chunk3ds*> ka = ChildrenOf3ds(a), kb = ChildrenOf3ds(b);
  ASSERT_EQ(ka.size(), kb.size()) << here;
  for (size_t i = 0; i < ka.size(); ++i) ExpectSameTree(ka[i], kb[i], here);
}

// Reads a file into a database whose tree loads its data from the still open file.
database3ds* ReadDatabase(const std::string& path) {
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  file3ds* f = OpenFile3ds(path.c_str(), "r");
  if (f) ReadChunkTree3ds(f, db->topchunk);
  return db;
}

// Little chunk builder for hand-made files.
std::vector<unsigned char> Ck(uint16_t tag, std::vector<unsigned char> payload) {
  uint32_t size = static_cast<uint32_t>(payload.size() + 6);
  std::vector<unsigned char> b = {static_cast<unsigned char>(tag), static_cast<unsigned char>(tag >> 8),
                                  static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                  static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
  b.reserve(size);
  for (unsigned char c : payload) b.push_back(c);
  return b;
}

std::vector<unsigned char> Cat(std::initializer_list<std::vector<unsigned char>> parts) {
  std::vector<unsigned char> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<unsigned char> Text(const std::string& s) {
  std::vector<unsigned char> b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

// Reads everything a damaged file offers through every reading operation; nothing may crash.
void ReadEverything(const std::string& path) {
  database3ds* db = ReadDatabase(path);
  ClearErrorList3ds();
  if (db->topchunk) DisconnectDatabase3ds(db);
  ClearErrorList3ds();
  for (uint32_t i = 0; i < GetMaterialCount3ds(db) + 1; ++i) {
    material3ds* m = nullptr;
    GetMaterialByIndex3ds(db, i, m);
    ReleaseMaterial3ds(m);
    ClearErrorList3ds();
  }
  ClearErrorList3ds();
  for (uint32_t i = 0; i < GetMeshCount3ds(db) + 1; ++i) {
    mesh3ds* m = nullptr;
    GetMeshByIndex3ds(db, i, m);
    ReleaseMeshObject3ds(m);
    ClearErrorList3ds();
  }
  ClearErrorList3ds();
  if (db->topchunk) Captured([&](FILE* s) { DumpNodeTree3ds(GetNodeIdList3ds(db->topchunk), s); });
  ReleaseDatabase3ds(db);
  CloseAllFiles3ds();
  ClearErrorList3ds();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Reading, AWrittenSceneReadsBackIntoAnEqualTree) {
  database3ds* db = MakeScene();
  ASSERT_FALSE(ErrorPending3ds());
  std::string path = Dir.File("scene.3ds");
  std::vector<uint8_t> bytes = WriteBytes(db, "scene.3ds");

  database3ds* back = ReadDatabase(path);
  ASSERT_FALSE(ErrorPending3ds()) << ErrorText3ds(GetErrorList3ds()[0].code);
  ExpectSameTree(db->topchunk, back->topchunk);
  EXPECT_EQ(GetMeshCount3ds(back), 2u);
  namelist3ds* names = nullptr;
  GetMaterialNameList3ds(back, names);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->list, (std::vector<std::string>{"Grass", "Rock"}));
  ReleaseNameList3ds(names);
  mesh3ds* hill = nullptr;
  GetMeshByName3ds(back, "hill", hill);
  ASSERT_NE(hill, nullptr);
  EXPECT_EQ(hill->nvertices, 5);
  EXPECT_EQ(hill->nfaces, 3);
  EXPECT_EQ(hill->matarray[0].name, "Rock");
  ReleaseMeshObject3ds(hill);

  // The tree read from the file, written again, gives the same bytes.
  std::string copyPath = Dir.File("copy.3ds");
  file3ds* out = OpenFile3ds(copyPath.c_str(), "w");
  PutDatabase3ds(out, back);
  ASSERT_FALSE(ErrorPending3ds());
  CloseAllFiles3ds();
  auto copy = ReadFileBytes(copyPath);
  EXPECT_EQ(std::vector<uint8_t>(copy.begin(), copy.end()), bytes);
  ReleaseDatabase3ds(back);
  ReleaseDatabase3ds(db);
}

TEST_F(Reading, AnIndependentReaderLoadsTheWrittenScene) {
  if (RunCommand("command -v assimp > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the independent reader 'assimp' (assimp-utils) is not installed; "
                    "scripts/setup.sh --tests installs it";
  database3ds* db = MakeScene();
  ASSERT_FALSE(ErrorPending3ds());
  std::string path = Dir.File("scene.3ds");
  WriteBytes(db, "scene.3ds");
  ReleaseDatabase3ds(db);

  std::string report = Dir.File("assimp.txt");
  ASSERT_EQ(RunCommand("assimp info '" + path + "' > '" + report + "' 2>&1"), 0);
  std::string info = FileText(report);
  EXPECT_NE(info.find("Meshes:             2"), std::string::npos) << info;
  EXPECT_NE(info.find("Materials:          2"), std::string::npos) << info;
  EXPECT_NE(info.find("[4 / 0 / 2 | triangle]"), std::string::npos) << info;
  EXPECT_NE(info.find("[5 / 0 / 3 | triangle]"), std::string::npos) << info;
  EXPECT_NE(info.find("'Grass'"), std::string::npos) << info;
  EXPECT_NE(info.find("'Rock'"), std::string::npos) << info;
  EXPECT_NE(info.find("'rock.bmp'"), std::string::npos) << info;

  // The same reader's Wavefront export shows which material each mesh uses, its faces, and the
  // positions (turned from z up to y up: x, z, -y).
  std::string obj = Dir.File("scene.obj");
  ASSERT_EQ(RunCommand("assimp export '" + path + "' '" + obj + "' > /dev/null 2>&1"), 0);
  std::string wavefront = FileText(obj);
  // Each material followed by its faces as the positions' 1-based numbers.
  std::vector<std::string> vertices;
  std::string faces;
  std::istringstream lines(wavefront);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, word;
    words >> kind;
    if (kind == "v") vertices.push_back(line);
    if (kind == "usemtl") faces += (words >> word, word) + ":";
    if (kind == "f") {
      while (words >> word) faces += word.substr(0, word.find('/')) + ",";
      faces += " ";
    }
  }
  EXPECT_EQ(faces, "Grass:1,2,3, 1,3,4, Rock:5,6,7, 5,7,8, 5,8,9, ") << wavefront;
  EXPECT_EQ(vertices, (std::vector<std::string>{"v 0 0 0", "v 1 0 -1", "v 2 0 -4", "v 3 0 -9", "v 0 1 0", "v 1 1 -1",
                                                "v 2 1 -4", "v 3 1 -9", "v 4 1 -16"}))
      << wavefront;
}

TEST_F(Damaged, EveryTruncatedPrefixFailsCleanly) {
  database3ds* db = MakeScene();
  std::vector<uint8_t> full = WriteBytes(db);
  ReleaseDatabase3ds(db);
  std::string path = Dir.File("cut.3ds");
  int wholeFiles = 0;
  for (size_t n = 0; n < full.size(); ++n) {
    std::vector<unsigned char> prefix(full.begin(), full.begin() + n);
    WriteFileBytes(path, prefix);
    database3ds* read = ReadDatabase(path);
    EXPECT_TRUE(ErrorPending3ds()) << n;
    ReleaseDatabase3ds(read);
    CloseAllFiles3ds();

    // The same prefix with the root's size made to fit: it fails, or it is a whole file
    // that reads and writes back byte for byte.
    if (n < 6) continue;
    prefix[2] = static_cast<unsigned char>(n);
    prefix[3] = static_cast<unsigned char>(n >> 8);
    prefix[4] = prefix[5] = 0;
    WriteFileBytes(path, prefix);
    read = ReadDatabase(path);
    if (!ErrorPending3ds()) {
      ++wholeFiles;
      std::string again = Dir.File("again.3ds");
      file3ds* out = OpenFile3ds(again.c_str(), "w");
      // Rewrite without the version chunks being added: the tree as read.
      WriteChunk3ds(read->topchunk, out->index);
      EXPECT_FALSE(ErrorPending3ds()) << n;
      CloseAllFiles3ds();
      EXPECT_EQ(ReadFileBytes(again), prefix) << n;
    }
    ReleaseDatabase3ds(read);
    CloseAllFiles3ds();
    ReadEverything(path);
  }
  EXPECT_GT(wholeFiles, 2);  // the prefixes that end between chunks of the root
}

TEST_F(Damaged, DataOfAClosedFileIsNeverTakenFromAnother) {
  database3ds* scene = MakeScene();
  WriteBytes(scene, "a.3ds");
  ReleaseDatabase3ds(scene);
  database3ds* db = ReadDatabase(Dir.File("a.3ds"));
  ASSERT_FALSE(ErrorPending3ds());
  chunk3ds* name = FindChunk3ds(db->topchunk, 0xA000);
  ASSERT_NE(name, nullptr);
  uint8_t slot = name->readindex;
  CloseAllFiles3ds();

  // Another file takes the same slot: the old tree must not read from it.
  WriteFileBytes(Dir.File("b.bin"), std::vector<unsigned char>(2000, 'x'));
  file3ds* other = OpenFile3ds(Dir.File("b.bin").c_str(), "r");
  ASSERT_EQ(other->index, slot);
  EXPECT_EQ(ReadChunkData3ds(name), nullptr);
  EXPECT_FALSE(ErrorPending3ds());

  // Writing the tree then reports the missing data instead of writing chunks without it.
  file3ds* out = OpenFile3ds(Dir.File("c.3ds").c_str(), "w");
  PutDatabase3ds(out, db);
  EXPECT_EQ(Codes(), (std::vector<int>{ERR_READING_FILE, ERR_WRITING_DATABASE}));
  ReleaseDatabase3ds(db);

  // A chunk made in memory without its values is refused the same way.
  ClearErrorList3ds();
  chunk3ds* bare = InitChunkAs3ds(0xA000);
  WriteChunk3ds(bare, out->index);
  EXPECT_EQ(Codes(), std::vector<int>{ERR_INVALID_DATA});
  ReleaseChunk3ds(bare);
}

TEST_F(Damaged, EveryCorruptedByteReadsWithoutHarm) {
  database3ds* db = MakeScene();
  std::vector<uint8_t> full = WriteBytes(db);
  ReleaseDatabase3ds(db);
  std::string path = Dir.File("bad.3ds");
  for (size_t i = 0; i < full.size(); ++i) {
    for (unsigned char value : {0x00, 0xFF}) {
      std::vector<unsigned char> bad(full.begin(), full.end());
      bad[i] = value;
      WriteFileBytes(path, bad);
      ReadEverything(path);
    }
  }
}

TEST_F(Damaged, InconsistentFilesRecordTheirError) {
  auto root = [](std::vector<unsigned char> body) { return Ck(0x4D4D, body); };
  auto object = [](std::vector<unsigned char> trimesh) {
    return Ck(0x3D3D, Ck(0x4000, Cat({Text("obj"), Ck(0x4100, trimesh)})));
  };
  std::vector<unsigned char> sizeZero = root(Ck(0x0002, {3, 0, 0, 0}));
  sizeZero[8] = 0;  // the child's size
  std::vector<unsigned char> pastParent = root(Ck(0x0002, {3, 0, 0, 0}));
  pastParent[8] = 11;
  std::vector<unsigned char> pastFile = root(Ck(0x0002, {3, 0, 0, 0}));
  pastFile[2] = 17;
  // A root with containers nested to the given depth below it.
  auto nested = [](int depth) {
    std::vector<unsigned char> bytes;
    for (int level = 0; level <= depth; ++level) {
      std::vector<unsigned char> header = Ck(level ? 0x3D3D : 0x4D4D, {});
      uint32_t size = 6u * static_cast<uint32_t>(depth + 1 - level);
      for (int i = 0; i < 4; ++i) header[2 + i] = static_cast<unsigned char>(size >> (8 * i));
      bytes.insert(bytes.end(), header.begin(), header.end());
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"child of size 0", sizeZero, {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"child past its parent", pastParent, {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"root past the file", pastFile, {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"header cut short", {0x4D, 0x4D, 6}, {ERR_READING_FILE, ERR_CREATING_DATABASE}},
      {"vertex count past the data", root(object(Ck(0x4110, {0xFF, 0xFF, 0, 0, 0, 0}))),
       {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"face count past the data", root(object(Ck(0x4120, {2, 0, 0, 0, 1, 0, 2, 0, 0, 0}))),
       {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"text without its end", root(Ck(0x3D3D, Ck(0xAFFF, Ck(0xA000, {'a', 'b', 'c'})))),
       {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"material name of 17", root(Ck(0x3D3D, Ck(0xAFFF, Ck(0xA000, Text("abcdefghijklmnopq"))))),
       {ERR_READING_FILE, ERR_READING_DATABASE}},
      {"object name of 11", root(Ck(0x3D3D, Ck(0x4000, Text("abcdefghijk")))), {ERR_READING_FILE, ERR_READING_DATABASE}},
      {"track of many keys", root(Ck(0xB000, Ck(0xB002, Ck(0xB020, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})))),
       {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"a root of another kind", Ck(0x1234, {1, 2, 3}), {}},
      {"nested 64 deep", nested(64), {}},
      {"nested 65 deep", nested(65), {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      // Six bytes a level: a small file could otherwise nest deep enough to exhaust the stack
      // of writing or copying the tree.
      {"nested 200000 deep", nested(200000), {ERR_INVALID_CHUNK, ERR_READING_DATABASE}},
      {"names at their bounds", root(Ck(0x3D3D, Cat({Ck(0xAFFF, Ck(0xA000, Text("abcdefghijklmnop"))),
                                                      Ck(0x4000, Text("abcdefghij"))}))), {}},
  };
  std::string path = Dir.File("bad.3ds");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, c.bytes);
    database3ds* db = ReadDatabase(path);
    EXPECT_EQ(Codes(), c.codes);
    ReleaseDatabase3ds(db);
    CloseAllFiles3ds();
    ClearErrorList3ds();
  }
  // The deepest tree allowed copies and writes back byte for byte.
  WriteFileBytes(path, nested(64));
  database3ds* deep = ReadDatabase(path);
  ASSERT_FALSE(ErrorPending3ds());
  chunk3ds* copy = CopyChunk3ds(deep->topchunk);
  std::string again = Dir.File("deep.3ds");
  file3ds* out = OpenFile3ds(again.c_str(), "w");
  WriteChunk3ds(copy, out->index);
  EXPECT_FALSE(ErrorPending3ds());
  CloseAllFiles3ds();
  EXPECT_EQ(ReadFileBytes(again), nested(64));
  ReleaseChunk3ds(copy);
  ReleaseDatabase3ds(deep);

  // A root of another kind is read as a lone chunk.
  WriteFileBytes(path, Ck(0x1234, Ck(0x0002, {3, 0, 0, 0})));
  database3ds* db = ReadDatabase(path);
  ASSERT_NE(db->topchunk, nullptr);
  EXPECT_EQ(db->topchunk->tag, 0x1234);
  EXPECT_EQ(db->topchunk->children, nullptr);
  ReleaseDatabase3ds(db);
}

// A root of another kind once returned with its size unchecked, and the data read that followed
// took the size it declared (2.16 GB from a 6-byte file). Its size is now checked against the
// file like any root's, and a chunk's data is never sized past its file.
TEST_F(Damaged, ARootOfAnotherKindIsCheckedAgainstItsFile) {
  auto sized = [](uint16_t tag, uint32_t size, std::vector<unsigned char> payload) {
    std::vector<unsigned char> bytes = Ck(tag, payload);
    for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<unsigned char>(size >> (8 * i));
    return bytes;
  };
  const std::vector<int> invalid = {ERR_INVALID_CHUNK, ERR_READING_DATABASE};
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::vector<int> codes;
  } cases[] = {
      {"6 bytes declaring 2.16 GB", sized(0x1234, 0x80FFFFFFu, {}), invalid},
      {"6 bytes declaring 4 GB", sized(0x1234, 0xFFFFFFFFu, {}), invalid},
      {"one byte past the file", sized(0x1234, 10, {1, 2, 3}), invalid},
      {"shorter than its header", sized(0x1234, 5, {1, 2, 3}), invalid},
      {"size 0", sized(0x1234, 0, {}), invalid},
      {"exactly the file", sized(0x1234, 9, {1, 2, 3}), {}},
      {"a header alone", sized(0x1234, 6, {}), {}},
      {"a scene root past the file", sized(0x4D4D, 0x80FFFFFFu, {}), invalid},
  };
  std::string path = Dir.File("root.3ds");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, c.bytes);
    database3ds* db = ReadDatabase(path);
    EXPECT_EQ(Codes(), c.codes);
    // A caller that goes on regardless reads no more than the file holds.
    ClearErrorList3ds();
    if (db->topchunk) {
      TChunkData3ds* data = ReadChunkData3ds(db->topchunk);
      if (data) {
        EXPECT_LE(data->bytes.size(), c.bytes.size());
      }
      ClearErrorList3ds();
      DisconnectDatabase3ds(db);
    }
    ReleaseDatabase3ds(db);
    CloseAllFiles3ds();
    ClearErrorList3ds();
  }
}

chunk3ds* AddObjectNode(chunk3ds* kf, const char* name, const char* parent) {
  chunk3ds* node = AddChunk3ds(0xB002, kf);
  AddNodeId3ds(node);
  AddNodeHeader3ds(name, 0, 0, parent, node);
  return node;
}

int64_t HeaderParent(chunk3ds* node) { return FindNextChunk3ds(node->children, 0xB010)->data->ints[2]; }
int64_t NodeId(chunk3ds* node) { return FindNextChunk3ds(node->children, 0xB030)->data->ints[0]; }

TEST_F(Nodes, IdsAndParentsBeforeWritingAndAfterReading) {
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  CreateMeshDatabase3ds(db, MeshFile3ds);
  chunk3ds* kf = FindOrAddKfData3ds(db->topchunk);
  chunk3ds* ambient = AddChunk3ds(0xB001, kf);
  AddNodeId3ds(ambient);
  AddNodeHeader3ds("$AMBIENT$", 0, 0, nullptr, ambient);
  chunk3ds* a = AddObjectNode(kf, "A", nullptr);
  chunk3ds* b = AddObjectNode(kf, "B", "A");
  chunk3ds* c = AddObjectNode(kf, "C", "D");
  TKeyHeader3ds keys[2];
  keys[1].time = 10;
  TPoint3ds where[2] = {{1, 2, 3}, {4, 5, 6}};
  AddPositionTrack3ds(2, 0, keys, where, b);
  float roll[1] = {0.5f};
  AddRollTrack3ds(0, 0, keys, roll, b);  // no keys: nothing
  AddRollTrack3ds(1, 0, keys, nullptr, b);

  AssignNodeIds3ds(db);
  ASSERT_FALSE(ErrorPending3ds());
  EXPECT_EQ((std::vector<int64_t>{NodeId(ambient), NodeId(a), NodeId(b), NodeId(c)}),
            (std::vector<int64_t>{-1, 0, 1, 2}));
  EXPECT_EQ((std::vector<int64_t>{HeaderParent(a), HeaderParent(b), HeaderParent(c)}),
            (std::vector<int64_t>{-1, 0, -1}));
  EXPECT_EQ(FindChunk3ds(b, 0xB024), nullptr);
  EXPECT_EQ(GetNodeCount3ds(db, 0xB002), 3u);
  EXPECT_EQ(FindNodeTagByNameAndType3ds(db, "C", 0xB002), c);
  EXPECT_EQ(FindNodeTagByIndexAndType3ds(db, 1, 0xB002), b);

  std::string path = Dir.File("nodes.3ds");
  WriteBytes(db, "nodes.3ds");
  database3ds* back = ReadDatabase(path);
  ASSERT_FALSE(ErrorPending3ds());
  chunk3ds* b2 = FindNodeChunk3ds(back->topchunk, "B", 0xB002);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(GetParentName3ds(b2), "A");
  EXPECT_EQ(GetParentName3ds(FindNodeChunk3ds(back->topchunk, "C", 0xB002)), "");
  chunk3ds* track = FindChunk3ds(b2, 0xB020);
  ASSERT_NE(track, nullptr);
  TChunkData3ds* d = ReadChunkData3ds(track);
  EXPECT_EQ(d->ints, (std::vector<int64_t>{0, 0, 0, 2, 0, 0, 10, 0}));
  EXPECT_EQ(d->floats, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  TNodeIdList3ds list = GetNodeIdList3ds(back->topchunk);
  EXPECT_EQ(Captured([&](FILE* s) { DumpNodeIdList3ds(list, s); }),
            "ID:0\tName:A\tParent:-1\nID:1\tName:B\tParent:0\nID:2\tName:C\tParent:-1\n");
  EXPECT_EQ(Captured([&](FILE* s) { DumpNodeTree3ds(list, s); }), "A\n-B\nC\n");
  ReleaseDatabase3ds(back);
  ReleaseDatabase3ds(db);
}

// The keyframer builders' output as an independent reader sees it: the object nodes' hierarchy
// and tracks of the written scene; a light's colour track; a node found and cleared stays out.
TEST_F(Nodes, TheKeyframerOutputReadsInAnIndependentReader) {
  if (RunCommand("command -v assimp > /dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
  database3ds* db = MakeScene();
  chunk3ds* kf = FindOrAddKfData3ds(db->topchunk);
  chunk3ds* lake = AddObjectNode(kf, "lake", nullptr);
  chunk3ds* hill = AddObjectNode(kf, "hill", "lake");
  chunk3ds* spare = AddObjectNode(kf, "spare", nullptr);
  TKeyHeader3ds keys[2];
  keys[1].time = 10;
  TPoint3ds where[2] = {{1, 2, 3}, {4, 5, 6}};
  AddPositionTrack3ds(2, 0, keys, where, lake);
  AddPositionTrack3ds(1, 0, keys, where + 1, hill);
  AddChunk3ds(0x8000, spare);  // what FindAndClearNode3ds hands back
  chunk3ds* lamp = AddChunk3ds(0xB005, kf);
  AddNodeId3ds(lamp);
  AddNodeHeader3ds("lamp", 0, 0, nullptr, lamp);
  TPoint3ds colours[2] = {{1, 0.5f, 0.25f}, {0, 0, 1}};
  AddColourTrack3ds(2, 0, keys, colours, lamp);
  AddColourTrack3ds(0, 0, keys, colours, hill);  // no keys: nothing
  EXPECT_EQ(FindChunk3ds(hill, 0xB025), nullptr);

  namelist3ds* names = nullptr;
  GetNodeNameList3ds(db, 0xB002, names);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->list, (std::vector<std::string>{"lake", "hill", "spare"}));
  ReleaseNameList3ds(names);
  chunk3ds* kept = nullptr;
  FindAndClearNode3ds(db, "spare", 0xB002, kept);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->tag, 0x8000);
  ReleaseChunk3ds(kept);
  EXPECT_EQ(FindNodeChunk3ds(db->topchunk, "spare", 0xB002), nullptr);
  ASSERT_FALSE(ErrorPending3ds());

  WriteBytes(db, "keys.3ds");
  ReleaseDatabase3ds(db);
  const std::string path = Dir.File("keys.3ds");
  // The colour track's bytes: flags, two zero longs, the count, each key's time and flags, and
  // three floats a key.
  database3ds* back = ReadDatabase(path);
  ASSERT_FALSE(ErrorPending3ds());
  chunk3ds* colour = FindChunk3ds(FindNodeChunk3ds(back->topchunk, "lamp", 0xB005), 0xB025);
  ASSERT_NE(colour, nullptr);
  TChunkData3ds* d = ReadChunkData3ds(colour);
  EXPECT_EQ(d->ints, (std::vector<int64_t>{0, 0, 0, 2, 0, 0, 10, 0}));
  EXPECT_EQ(d->floats, (std::vector<float>{1, 0.5f, 0.25f, 0, 0, 1}));
  ReleaseDatabase3ds(back);

  const std::string report = Dir.File("assimp.txt");
  ASSERT_EQ(RunCommand("assimp info '" + path + "' > '" + report + "' 2>&1"), 0);
  const std::string info = FileText(report);
  EXPECT_NE(info.find("Meshes:             2"), std::string::npos) << info;
  // The node tree: hill below lake, the cleared node gone.
  const size_t lakeAt = info.find("lake"), hillAt = info.find("hill", lakeAt == std::string::npos ? 0 : lakeAt);
  EXPECT_NE(lakeAt, std::string::npos) << info;
  EXPECT_NE(hillAt, std::string::npos) << info;
  EXPECT_EQ(info.find("spare"), std::string::npos) << info;
}

TEST_F(Nodes, NamesWithInstancesAndTreesWithLoops) {
  TNodeIdList3ds list(3);
  list[0] = {0, 0xB002, "box", -1, false, ""};
  list[1] = {1, 0xB002, "lid", 0, false, ""};
  list[2] = {2, 0xB002, "box", 0, true, "copy"};
  EXPECT_EQ(FindNodeByName3ds(list, "box"), &list[0]);
  EXPECT_EQ(FindNodeByName3ds(list, "box.copy"), &list[2]);
  EXPECT_EQ(FindNodeByName3ds(list, "lid.x"), nullptr);
  EXPECT_EQ(FindNodeById3ds(list, 1), &list[1]);
  EXPECT_EQ(Captured([&](FILE* s) { DumpNodeTree3ds(TNodeIdList3ds(list.begin(), list.begin() + 2), s); }),
            "box\n-lid\n");
  EXPECT_EQ(Captured([&](FILE* s) { DumpNodeIdList3ds({list[2]}, s); }), "ID:2\tName:box.copy\tParent:0\n");

  // Ids read from a file may repeat: each node is printed once and the dump ends.
  TNodeIdList3ds loop = {{0, 0xB002, "x", -1, false, ""}, {0, 0xB002, "y", 0, false, ""}, {1, 0xB002, "z", 0, false, ""}};
  EXPECT_EQ(Captured([&](FILE* s) { DumpNodeTree3ds(loop, s); }), "x\n-y\n--z\n");
}

TEST_F(Editing, NamedObjectsMaterialsAndCamerasMoveBetweenDatabases) {
  database3ds* scene = MakeScene();
  std::string path = Dir.File("scene.3ds");
  WriteBytes(scene, "scene.3ds");
  chunk3ds* kf = FindOrAddKfData3ds(scene->topchunk);
  chunk3ds* cam = AddChunk3ds(0xB003, kf);
  AddNodeId3ds(cam);
  AddNodeHeader3ds("cam", 0, 0, nullptr, cam);
  TKeyHeader3ds key;
  TPoint3ds at{0, 0, 1};
  AddTargetNode3ds("cam", 0, 0, nullptr, 1, 0, &key, &at, true, kf);

  database3ds* source = ReadDatabase(path);
  database3ds* target = nullptr;
  InitDatabase3ds(target);
  CreateMeshDatabase3ds(target, MeshFile3ds);
  CopyMeshByName3ds(target, source, "hill");
  CopyMaterialByName3ds(target, source, "Rock");
  CopyNodeTagByNameAndType3ds(target, scene, "cam", 0xB003);
  ASSERT_FALSE(ErrorPending3ds());
  EXPECT_EQ(GetMeshCount3ds(target), 1u);
  EXPECT_EQ(GetMaterialCount3ds(target), 1u);
  EXPECT_EQ(GetNodeCount3ds(target, 0xB003), 1u);
  EXPECT_EQ(GetNodeCount3ds(target, 0xB004), 1u);

  // Written and read again: the copied mesh is whole.
  std::string copied = Dir.File("copied.3ds");
  WriteBytes(target, "copied.3ds");
  database3ds* check = ReadDatabase(copied);
  mesh3ds* hill = nullptr;
  GetMeshByIndex3ds(check, 0, hill);
  ASSERT_NE(hill, nullptr);
  EXPECT_EQ(hill->name, "hill");
  EXPECT_EQ(hill->nvertices, 5);
  ReleaseMeshObject3ds(hill);
  ReleaseDatabase3ds(check);

  // Deleting leaves nothing of them in the file.
  DeleteMeshByName3ds(target, "hill");
  DeleteMaterialByIndex3ds(target, 0);
  DeleteNodeTagByNameAndType3ds(target, "cam", 0xB003);
  EXPECT_EQ(GetMeshCount3ds(target), 0u);
  EXPECT_EQ(GetNodeCount3ds(target, 0xB004), 0u);
  EXPECT_EQ(WriteBytes(target, "empty.3ds").size(), 51u);

  // Copying needs databases of a mesh or project kind.
  database3ds* library = nullptr;
  InitDatabase3ds(library);
  CreateMeshDatabase3ds(library, MaterialFile3ds);
  CopyMeshByIndex3ds(library, source, 0);
  EXPECT_EQ(Codes(), std::vector<int>{ERR_WRONG_DATABASE});
  ClearErrorList3ds();
  CopyMaterialByIndex3ds(library, source, 1);
  EXPECT_FALSE(ErrorPending3ds());
  EXPECT_EQ(GetMaterialCount3ds(library), 1u);
  chunk3ds* tree = nullptr;
  CopyChunkTree3ds(library->topchunk, tree);
  EXPECT_EQ(tree->children->tag, 0xAFFF);
  ReleaseChunk3ds(tree);
  ReleaseDatabase3ds(library);
  ReleaseDatabase3ds(target);
  ReleaseDatabase3ds(source);
  ReleaseDatabase3ds(scene);
}

}  // namespace
