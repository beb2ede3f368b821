// Materials and mesh objects turned into chunks, and read back into records.
#include "FtkTestSupport.h"

namespace {

using Materials = FtkTest;
using Meshes = FtkTest;

std::vector<uint16_t> ChildTags(chunk3ds* parent) {
  std::vector<uint16_t> tags;
  for (chunk3ds* c = parent->children; c; c = c->sibling) tags.push_back(c->tag);
  return tags;
}

database3ds* NewDatabase() {
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  CreateMeshDatabase3ds(db, MeshFile3ds);
  return db;
}

// The percentage stored under a material's child of the given tag.
int64_t PercentUnder(chunk3ds* mat, uint16_t tag) {
  chunk3ds* holder = FindNextChunk3ds(mat->children, tag);
  chunk3ds* p = holder ? FindNextChunk3ds(holder->children, 0x0030) : nullptr;
  return p ? p->data->ints[0] : -1;
}

chunk3ds* PutOne(database3ds* db, const material3ds& m) {
  PutMaterial3ds(db, &m);
  return FindMaterialEntry3ds(db, m.name.c_str());
}

TEST_F(Materials, ANameOnlyMaterialHasTwelveChildrenAnd199Bytes) {
  database3ds* db = NewDatabase();
  material3ds m;
  m.name = "tileMaterial";
  chunk3ds* mat = PutOne(db, m);
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(ChildTags(mat), (std::vector<uint16_t>{0xA000, 0xA010, 0xA020, 0xA030, 0xA040, 0xA041, 0xA050,
                                                   0xA052, 0xA053, 0xA100, 0xA084, 0xA087}));
  WriteBytes(db);
  EXPECT_EQ(mat->size, 199u);
  ReleaseDatabase3ds(db);
}

TEST_F(Materials, FractionsAndColoursBecomeTruncatedIntegers) {
  struct Case {
    float shininess, falloff, colour;
    int64_t shininessPct, falloffPct;
    bool falloffNegative;
    int colourByte;
  };
  const Case cases[] = {
      {0.999f, -0.25f, 1.0f, 99, 25, true, 255},  {0.5f, 0.254f, 0.5f, 50, 25, false, 127},
      {0.0f, 0.0f, 0.1f, 0, 0, false, 25},        {1.0f, -1.0f, 0.8f, 100, 100, true, 204},
      {0.0f, 0.0f, 2.0f, 0, 0, false, 255},       {0.0f, 0.0f, -0.5f, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    database3ds* db = NewDatabase();
    material3ds m;
    m.name = "m";
    m.shininess = c.shininess;
    m.falloff = c.falloff;
    m.diffuse = {c.colour, c.colour, c.colour};
    chunk3ds* mat = PutOne(db, m);
    EXPECT_EQ(PercentUnder(mat, 0xA040), c.shininessPct) << c.shininess;
    EXPECT_EQ(PercentUnder(mat, 0xA052), c.falloffPct) << c.falloff;
    EXPECT_EQ(FindNextChunk3ds(mat->children, 0xA08A) != nullptr, c.falloffNegative);
    chunk3ds* diffuse = FindNextChunk3ds(mat->children, 0xA020);
    for (uint16_t tag : {0x0011, 0x0012})
      EXPECT_EQ(FindNextChunk3ds(diffuse->children, tag)->data->ints,
                (std::vector<int64_t>(3, c.colourByte))) << c.colour;
    ReleaseDatabase3ds(db);
  }
}

TEST_F(Materials, MapSlotsWriteOnlyWhatDiffersFromTheDefaults) {
  struct Case {
    const char* what;
    std::function<void(texturemap3ds&)> set;
    uint16_t bits;
    std::vector<uint16_t> extra;  // children after 0x0030, 0xA300, 0xA351
  };
  const Case cases[] = {
      {"defaults", [](texturemap3ds&) {}, 0, {}},
      {"decal", [](texturemap3ds& t) { t.tiling = 2; }, 0x0011, {}},
      {"both", [](texturemap3ds& t) { t.tiling = 3; }, 0x0001, {}},
      {"flags", [](texturemap3ds& t) { t.ignorealpha = t.mirror = t.negative = true; t.filter = 1; }, 0x012A, {}},
      {"u scale", [](texturemap3ds& t) { t.uscale = 2.0f; }, 0, {0xA354, 0xA356}},
      {"offset, rotation, blur", [](texturemap3ds& t) { t.voffset = 0.5f; t.rotation = 3; t.blur = 0.1f; }, 0,
       {0xA358, 0xA35A, 0xA35C, 0xA353}},
      {"alpha tint", [](texturemap3ds& t) { t.tintkind = 1; }, 0x0040, {}},
      {"tint", [](texturemap3ds& t) { t.tintkind = 2; }, 0x0080, {0xA360, 0xA362}},
      {"luma tint", [](texturemap3ds& t) { t.tintkind = 3; }, 0x00C0, {0xA360, 0xA362}},
      {"rgb tint", [](texturemap3ds& t) { t.tintkind = 4; }, 0x0200, {0xA364, 0xA366, 0xA368}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    texturemap3ds map;
    map.name = "map.bmp";
    map.percent = 0.5f;
    c.set(map);
    chunk3ds* holder = InitChunkAs3ds(0xA200);
    PutTextureMap3ds(holder, &map);
    std::vector<uint16_t> tags = {0x0030, 0xA300, 0xA351};
    tags.insert(tags.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(ChildTags(holder), tags);
    EXPECT_EQ(FindNextChunk3ds(holder->children, 0xA351)->data->ints[0], c.bits);
    EXPECT_EQ(holder->children->data->ints[0], 50);
    if (chunk3ds* v = FindNextChunk3ds(holder->children, 0xA356)) {
      EXPECT_EQ(v->data->floats[0], 1.0f);
    }

    // Read back, the slot equals what was put.
    texturemap3ds back;
    ReadTextureMap3ds(holder, &back);
    EXPECT_EQ(back.name, map.name);
    EXPECT_EQ(back.tiling, map.tiling);
    EXPECT_EQ(back.tintkind, map.tintkind);
    EXPECT_EQ(back.ignorealpha, map.ignorealpha);
    EXPECT_EQ(back.filter, map.filter);
    EXPECT_EQ(back.uscale, map.uscale);
    EXPECT_EQ(back.rotation, map.rotation);
    EXPECT_FLOAT_EQ(back.percent, map.percent);
    ReleaseChunk3ds(holder);
  }
  // An empty name writes nothing at all.
  texturemap3ds empty;
  empty.percent = 1;
  empty.uscale = 3;
  chunk3ds* holder = InitChunkAs3ds(0xA200);
  PutTextureMap3ds(holder, &empty);
  EXPECT_EQ(holder->children, nullptr);
  ReleaseChunk3ds(holder);
}

TEST_F(Materials, PuttingANameAgainReplacesInPlaceAndKeepsExtraData) {
  database3ds* db = NewDatabase();
  material3ds first;
  first.name = "stone";
  first.shininess = 0.3f;
  chunk3ds* a = PutOne(db, first);
  InsertChildChunk3ds(a, InitChunkAs3ds(0x8000));
  material3ds other;
  other.name = "grass";
  PutOne(db, other);
  material3ds second = first;
  second.shininess = 0.7f;
  second.bump.name = "bump.bmp";
  second.bump.percent = 0.4f;
  second.bump.datasize = 3;
  second.bump.data = {1, 2, 3};
  chunk3ds* b = PutOne(db, second);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetMaterialCount3ds(db), 2u);
  EXPECT_EQ(FindMaterialEntryByIndex3ds(db, 0), a);
  EXPECT_EQ(PercentUnder(a, 0xA040), 70);
  std::vector<uint16_t> tags = ChildTags(a);
  EXPECT_EQ(tags.back(), 0x8000);
  ASSERT_GE(tags.size(), 3u);
  EXPECT_EQ(tags[tags.size() - 3], 0xA230);
  EXPECT_EQ(tags[tags.size() - 2], 0xA324);  // procedure data follows its map
  EXPECT_EQ(ChildTags(FindNextChunk3ds(a->children, 0xA230)).back(), 0xA252);
  ReleaseDatabase3ds(db);
}

TEST_F(Materials, ReadBackGivesTheRecord) {
  database3ds* db = NewDatabase();
  material3ds m;
  m.name = "Full";
  m.ambient = {0.2f, 0.4f, 0.6f};
  m.specular = {1, 1, 1};
  m.transparency = 0.25f;
  m.falloff = -0.5f;
  m.selfillum = 0.1f;
  m.shading = 2;
  m.twosided = m.soften = m.additive = true;
  m.wiresize = 2.5f;
  m.opacity.name = "op.tga";
  m.opacity.percent = 0.75f;
  m.reflection.name = "refl.bmp";
  m.reflection.percent = 0.3f;
  m.useautocube = m.autocubeflat = true;
  m.autocubesize = 256;
  m.autocubeframes = 4;
  PutMaterial3ds(db, &m);
  material3ds* back = nullptr;
  GetMaterialByName3ds(db, "Full", back);
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(ErrorPending3ds());
  EXPECT_EQ(back->name, "Full");
  EXPECT_FLOAT_EQ(back->ambient.g, 102 / 255.0f);
  EXPECT_FLOAT_EQ(back->specular.b, 1.0f);
  EXPECT_FLOAT_EQ(back->transparency, 0.25f);
  EXPECT_FLOAT_EQ(back->falloff, -0.5f);
  EXPECT_EQ(back->shading, 2);
  EXPECT_TRUE(back->twosided && back->soften && back->additive);
  EXPECT_FALSE(back->wire);
  EXPECT_EQ(back->wiresize, 2.5f);
  EXPECT_EQ(back->opacity.name, "op.tga");
  EXPECT_FLOAT_EQ(back->opacity.percent, 0.75f);
  EXPECT_EQ(back->reflection.name, "refl.bmp");
  EXPECT_TRUE(back->useautocube && back->autocubeflat);
  EXPECT_FALSE(back->autocubefirstframe);
  EXPECT_EQ(back->autocubesize, 256);
  EXPECT_EQ(back->autocubeframes, 4);
  ReleaseMaterial3ds(back);
  ReleaseDatabase3ds(db);
}

TEST_F(Materials, RefusesWhatCannotBeWrittenSoundly) {
  database3ds* db = NewDatabase();
  struct Case {
    std::function<void(material3ds&)> set;
    int code;
  };
  const Case cases[] = {
      {[](material3ds& m) { m.name = std::string(17, 'x'); }, ERR_STRING_TOO_LONG},
      {[](material3ds& m) { m.texture.name = "terraintile12.jpg"; }, ERR_STRING_TOO_LONG},
      {[](material3ds& m) { m.bump.name = "b"; m.bump.datasize = 10; m.bump.data = {1}; }, ERR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    material3ds m;
    m.name = "ok";
    c.set(m);
    PutMaterial3ds(db, &m);
    EXPECT_EQ(Codes(), std::vector<int>{c.code});
    ClearErrorList3ds();
  }
  EXPECT_EQ(GetMaterialCount3ds(db), 0u);
  database3ds* none = nullptr;
  InitDatabase3ds(none);
  material3ds m;
  PutMaterial3ds(none, &m);
  PutMaterial3ds(db, nullptr);
  EXPECT_EQ(Codes(), (std::vector<int>{ERR_INVALID_DATABASE, ERR_INVALID_ARG}));
  ReleaseDatabase3ds(none);
  ReleaseDatabase3ds(db);
}

TEST_F(Meshes, AnEmptyMeshIsAName_MatrixAndColour) {
  database3ds* db = NewDatabase();
  mesh3ds* mesh = nullptr;
  InitMeshObject3ds(mesh, 0, 0, 0);
  mesh->name = "tile";
  PutMeshObject3ds(db, mesh);
  chunk3ds* obj = FindNamedObject3ds(db, "tile");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(ChildTags(obj), std::vector<uint16_t>{0x4100});
  EXPECT_EQ(ChildTags(obj->children), (std::vector<uint16_t>{0x4160, 0x4165}));
  EXPECT_EQ(obj->children->children->data->floats, std::vector<float>(12, 0.0f));
  WriteBytes(db);
  EXPECT_EQ(obj->size, 78u);
  ReleaseMeshObject3ds(mesh);
  EXPECT_EQ(mesh, nullptr);
  ReleaseDatabase3ds(db);
}

TEST_F(Meshes, FreshArraysHoldTheirDefaults) {
  mesh3ds* mesh = nullptr;
  InitMeshObject3ds(mesh, 3, 1, InitTextArray3ds | InitVFlagArray3ds);
  ASSERT_EQ(mesh->vertexarray.size(), 3u);
  EXPECT_EQ(mesh->ntextverts, 3);
  EXPECT_EQ(mesh->textarray.size(), 3u);
  EXPECT_EQ(mesh->vflagarray, std::vector<int16_t>(3, 0));
  EXPECT_TRUE(mesh->smootharray.empty());
  ASSERT_EQ(mesh->facearray.size(), 1u);
  const face3ds& f = mesh->facearray[0];
  EXPECT_EQ((std::vector<int>{f.v1, f.v2, f.v3, f.flag}), (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(mesh->mapmatrix[8], 0.0f);
  EXPECT_FALSE(mesh->useproc);

  mesh->nmats = 2;
  InitMeshObjectField3ds(mesh, InitMatArray3ds | InitSmoothArray3ds);
  EXPECT_EQ(mesh->matarray.size(), 2u);
  EXPECT_EQ(mesh->smootharray, std::vector<uint32_t>{0});
  InitMatArrayIndex3ds(mesh, 1, 4);
  EXPECT_EQ(mesh->matarray[1].faceindex, std::vector<uint16_t>(4, 0));
  InitMatArrayIndex3ds(mesh, 2, 4);
  InitMatArrayIndex3ds(mesh, 0, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{ERR_INVALID_DATA, ERR_INVALID_ARG}));
  FreeMeshObjectFields3ds(mesh, InitVertexArray3ds);
  EXPECT_TRUE(mesh->vertexarray.empty());
  EXPECT_EQ(mesh->nvertices, 3);
  ReleaseMeshObject3ds(mesh);
}

TEST_F(Meshes, LayoutOfFlagsAssignmentsAndReplacement) {
  database3ds* db = NewDatabase();
  mesh3ds* a = nullptr;
  InitMeshObject3ds(a, 3, 1, 0);
  a->name = "box";
  a->hidden = a->frozen = true;
  a->nmats = 1;
  a->matarray.resize(1);
  a->matarray[0].name = "none";  // an assignment without faces
  PutMeshObject3ds(db, a);
  mesh3ds* other = nullptr;
  InitMeshObject3ds(other, 0, 0, 0);
  other->name = "other";
  PutMeshObject3ds(db, other);

  chunk3ds* obj = FindNamedObject3ds(db, "box");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(ChildTags(obj), (std::vector<uint16_t>{0x4100, 0x4010, 0x4016}));
  chunk3ds* group = FindChunk3ds(obj, 0x4130);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->data->ints, std::vector<int64_t>{0});
  EXPECT_EQ(CountMaterialGroups3ds(obj), 1u);

  // The same name again: one object, in the first one's place, holding the second mesh.
  InsertChildChunk3ds(obj->children, InitChunkAs3ds(0x8000));
  a->hidden = a->frozen = false;
  a->nmats = 0;
  PutMeshObject3ds(db, a);
  EXPECT_EQ(FindNamedObject3ds(db, "box"), obj);
  EXPECT_EQ(GetMeshCount3ds(db), 2u);
  EXPECT_EQ(ChildTags(obj), std::vector<uint16_t>{0x4100});
  EXPECT_EQ(ChildTags(obj->children).back(), 0x8000);
  EXPECT_EQ(FindChunk3ds(obj, 0x4130), nullptr);
  EXPECT_FALSE(ErrorPending3ds());
  ReleaseMeshObject3ds(a);
  ReleaseMeshObject3ds(other);
  ReleaseDatabase3ds(db);
}

TEST_F(Meshes, CountsTheArraysCannotBackAreRefused) {
  database3ds* db = NewDatabase();
  struct Case {
    const char* what;
    std::function<void(mesh3ds&)> set;
    int code;
  };
  const Case cases[] = {
      {"vertices", [](mesh3ds& m) { m.nvertices = 5; }, ERR_INVALID_DATA},
      {"texture vertices", [](mesh3ds& m) { m.ntextverts = 4; m.textarray.resize(2); }, ERR_INVALID_DATA},
      {"faces", [](mesh3ds& m) { m.nfaces = 3; }, ERR_INVALID_DATA},
      {"smoothing", [](mesh3ds& m) { m.smootharray.resize(1); m.nfaces = 2; m.facearray.resize(2); }, ERR_INVALID_DATA},
      {"assignments", [](mesh3ds& m) { m.nmats = 1; }, ERR_INVALID_DATA},
      {"assigned faces", [](mesh3ds& m) { m.nmats = 1; m.matarray.resize(1); m.matarray[0].nfaces = 2; }, ERR_INVALID_DATA},
      {"name", [](mesh3ds& m) { m.name = "elevenchars"; }, ERR_STRING_TOO_LONG},
      // 70000 vertices whose 16-bit count wrapped to 4464: refused rather than cut short.
      {"wrapped vertex count", [](mesh3ds& m) { m.vertexarray.resize(70000); m.nvertices = uint16_t(70000); },
       ERR_INVALID_DATA},
      {"wrapped face count", [](mesh3ds& m) { m.facearray.resize(65536); m.nfaces = 0; }, ERR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mesh3ds* m = nullptr;
    InitMeshObject3ds(m, 2, 1, 0);
    m->name = "bad";
    c.set(*m);
    PutMeshObject3ds(db, m);
    EXPECT_EQ(Codes(), std::vector<int>{c.code});
    ClearErrorList3ds();
    ReleaseMeshObject3ds(m);
  }
  EXPECT_EQ(GetMeshCount3ds(db), 0u);
  ReleaseDatabase3ds(db);
}

TEST_F(Meshes, ReadBackGivesTheRecord) {
  database3ds* db = NewDatabase();
  mesh3ds* m = nullptr;
  InitMeshObject3ds(m, 3, 1, InitTextArray3ds | InitSmoothArray3ds);
  m->name = "tri";
  m->vertexarray = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  m->textarray = {{0, 0}, {1, 0}, {0, 1}};
  m->facearray[0] = {0, 2, 1, 7};
  m->smootharray = {5};
  m->usemapinfo = true;
  m->maptype = 2;
  m->mapscale = 3;
  m->locmatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
  m->meshcolor = 4;
  m->useboxmap = true;
  m->boxmap = {"a", "b", "c", "d", "e", "f"};
  m->nmats = 1;
  m->matarray = {{"mat", 1, {0}}};
  m->procname = "proc";
  m->procsize = 2;
  m->procdata = {9, 8};
  m->useproc = true;
  m->matte = true;
  PutMeshObject3ds(db, m);
  mesh3ds* back = nullptr;
  GetMeshByIndex3ds(db, 0, back);
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(ErrorPending3ds());
  EXPECT_EQ(back->name, "tri");
  EXPECT_EQ(back->nvertices, 3);
  EXPECT_EQ(back->vertexarray[2].y, 8);
  EXPECT_EQ(back->ntextverts, 3);
  EXPECT_EQ(back->textarray[2].v, 1);
  EXPECT_EQ(back->nfaces, 1);
  EXPECT_EQ(back->facearray[0].v2, 2);
  EXPECT_EQ(back->facearray[0].flag, 7);
  EXPECT_EQ(back->smootharray, std::vector<uint32_t>{5});
  EXPECT_TRUE(back->usemapinfo);
  EXPECT_EQ(back->maptype, 2);
  EXPECT_EQ(back->mapscale, 3);
  EXPECT_EQ(back->locmatrix, m->locmatrix);
  EXPECT_EQ(back->meshcolor, 4);
  EXPECT_EQ(back->boxmap[5], "f");
  ASSERT_EQ(back->nmats, 1);
  EXPECT_EQ(back->matarray[0].name, "mat");
  EXPECT_EQ(back->matarray[0].faceindex, std::vector<uint16_t>{0});
  EXPECT_EQ(back->procname, "proc");
  EXPECT_EQ(back->procdata, (std::vector<uint8_t>{9, 8}));
  EXPECT_TRUE(back->useproc && back->matte);
  EXPECT_FALSE(back->hidden);
  ReleaseMeshObject3ds(back);
  ReleaseMeshObject3ds(m);
  ReleaseDatabase3ds(db);
}

}  // namespace
