// The project file: what it writes (read back by an independent reader), bodies of every older
// version and the effects of each, and damaged files failing without harm to the open document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ObjectFixtures.h"
#include "foundation/FileContainer.h"
#include "foundation/Random.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "project/ProjectFile.h"
#include "support/NotFiles.h"
#include "support/TestSupport.h"
#include "texture/HeightMapLayer.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// A project record with the objects a save or load names attached, as the main window sets them.
struct TDocument {
  THeightMapEditorSettings Record;
  TTerrainHeightMap HeightMap;
  TBitmap32 Texture{true};
  TNamedSavedPoints Points;
  TTestWorld World;

  TDocument() {
    Record.HeightMap = &HeightMap;
    Record.Texture = &Texture;
    Record.PointGroups = &Points;
    Record.World = &World;
  }
};

TKorMarker* AddMarker(TKorvalenWorld& world, const char* name) {
  auto* marker = static_cast<TKorMarker*>(world.CreateObject(MeshTypeKorMarker));
  marker->SetName(name);
  return marker;
}

bool HasObject(const TKorvalenWorld& world, const char* name) {
  return world.FindObject(1, TSimpleString(name), nullptr) != nullptr;
}

// A document to load into: fresh objects, and a world that already holds a marker "Old".
struct TLoadTarget : TDocument {
  TLoadTarget() { AddMarker(World, "Old"); }
};

// Two layers (one masked, one hand-painted), a painted 16 x 8 texture, three set viewports, a
// point group and a marker placed by an insert.
void FillSample(TDocument& d) {
  THeightMapEditorSettings& r = d.Record;
  r.TileSize = 3000;
  r.WaterHeight = 12;
  r.HeightScale = 0.05f;
  r.GridSize = 256;
  r.TextureSizeIndex = 2;

  auto main = std::make_unique<THeightMapLayer>();
  main->Name = "Main Heightmap";
  TTileHeightMap mask(4);
  mask.SetValue(1, 2, 300);
  main->SetMask(mask);
  r.Layers.Add(main.release());
  auto rocks = std::make_unique<THeightMapLayer>();
  rocks->Name = "Rocks";
  rocks->SetTileSize(1500);
  rocks->SetHeightScale(0.1f);
  rocks->SetWaterHeight(4);
  rocks->GetOrCreatePaintBitmap(8, 8)->SetPixelWord(2, 3, MakeColour(200, 10, 10));
  r.Layers.Add(rocks.release());

  d.HeightMap.SetSize(8);
  for (int32_t i = 0; i < 8; ++i) d.HeightMap.SetValue(i, 7 - i, 100 * i - 200);
  d.HeightMap.RecalcMinMax();
  d.Texture.SetSize(16, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) d.Texture.SetPixelWord(x, y, MakeColour(16 * x, 32 * y, 5));

  for (int32_t i : {0, 3, 7}) {
    TViewport* v = r.Viewports.Items(i);
    v->Position = TVector3d(10.0f * float(i), 20, 30);
    v->Direction = TVector3d(0, -1, 0);
    v->Valid = true;
  }

  auto road = std::make_unique<THMPointGroupList>(8, 8);
  road->Name = "Road";
  auto group = std::make_unique<TPointGroup>();
  for (float p : {1.0f, 2.5f, 6.0f}) group->Add(new TVector2d{p, p});
  road->Add(group.release());
  d.Points.Add(road.release());
  r.EditedLayerIndex = 1;

  TKorMarker* flag = AddMarker(d.World, "Flag");
  flag->SetShape(MarkerCube, 4);
  flag->SetColour({1, 0, 0, 0.5f});
  auto post = std::make_unique<TKorMeshInsert>(&d.World, flag);
  post->SetName("Post");
  d.World.AddTop(std::move(post));
}

std::string Script() { return "python3 " + TestSourceDir() + "/project/project_check.py"; }

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

std::vector<uint8_t> PixelBytes(const TBitmap32& b) { return {b.Pixels(), b.Pixels() + b.Size()}; }

std::vector<uint8_t> BodyBytes(const THeightMapEditorSettings& r) {
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  WriteProjectBody(r, out);
  return Bytes(buffer);
}

}  // namespace

TEST(ProjectFile, IndependentReaderReadsEverySavedItemAndSaveLoadSaveIsExact) {
  TTempDir dir;
  TDocument source;
  FillSample(source);
  const std::string path = dir.File("sample.kpj");
  ASSERT_TRUE(SaveProjectFile(source.Record, path.c_str()));

  const std::string listing = dir.File("listing.txt");
  ASSERT_EQ(RunCommand(Script() + " check " + path + " > " + listing), 0);
  const std::vector<std::string> lines = ReadLines(listing);
  EXPECT_THAT(lines, Contains("project 6 tile 3000 water 12 scale 0.05 texindex 2 grid 256"));
  EXPECT_THAT(lines, Contains(StartsWith("layer Main Heightmap tile 4000 scale 0.04 water 100 mask 4x4 ")));
  EXPECT_THAT(lines, Contains("layer Rocks tile 1500 scale 0.1 water 4 mask - textures 0 paint 8x8 desc -"));
  EXPECT_THAT(lines, Contains("heightmap 8x8 min -200 max 500"));
  EXPECT_THAT(lines, Contains("texture 16x8 colours 128"));
  EXPECT_THAT(lines, Contains("viewport 3 valid 1 pos 30,20,30 dir 0,-1,0"));
  EXPECT_THAT(lines, Contains("viewport 4 valid 0 pos 0,0,0 dir 0,0,0"));
  EXPECT_THAT(lines, Contains("points Road 8x8 groups 3"));
  EXPECT_THAT(lines, Contains("edited 1"));
  EXPECT_THAT(lines, Contains(StartsWith("marker Flag shape 0 size 4 colour 1,0,0,0.5 ")));
  EXPECT_THAT(lines, Contains(StartsWith("insert 0 13 Post places 1:Flag ")));

  TLoadTarget loaded;
  ASSERT_TRUE(LoadProjectFile(loaded.Record, path.c_str()));
  EXPECT_EQ(loaded.Record.TileSize, 3000);
  EXPECT_EQ(loaded.Record.Layers.Count(), 2);
  EXPECT_EQ(loaded.Record.EditedLayerIndex, 1);
  EXPECT_EQ(loaded.Record.Viewports.Count(), 8);
  EXPECT_TRUE(HasObject(loaded.World, "Flag"));
  EXPECT_FALSE(HasObject(loaded.World, "Old"));
  EXPECT_EQ(loaded.World.Terrain().GetInsertCount(), 1);

  const std::string again = dir.File("again.kpj");
  ASSERT_TRUE(SaveProjectFile(loaded.Record, again.c_str()));
  EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(path));
}

// The texture as it was made, before the main layer's painting was laid, is kept after every
// record of the body, where the independent reader finds it and where a reader that does not look
// for it (this program's older ones, or a load without a place for it) leaves it: the project
// opens either way. A file without it (every older file) gives none; one of another size than the
// texture is not written.
TEST(ProjectFile, TheTextureUnderThePaintingFollowsTheBody) {
  TTempDir dir;
  TBitmap32 unpainted;
  unpainted.SetSize(16, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) unpainted.SetPixelWord(x, y, MakeColour(3 * x, 7 * y, 99));
  TBitmap32 small;
  small.SetSize(8, 8);
  small.Fill(0xFF102030u);
  struct TCase {
    const char* Name;
    const TBitmap32* Kept;  // what the save is given
    bool Written;
  };
  for (const TCase& c : {TCase{"kept", &unpainted, true}, TCase{"none", nullptr, false},
                         TCase{"another size", &small, false}}) {
    SCOPED_TRACE(c.Name);
    TDocument source;
    FillSample(source);
    source.Record.UnpaintedTexture = const_cast<TBitmap32*>(c.Kept);
    const std::string path = dir.File("kept.kpj");
    ASSERT_TRUE(SaveProjectFile(source.Record, path.c_str()));
    const std::string listing = dir.File("listing.txt");
    ASSERT_EQ(RunCommand(Script() + " check " + path + " > " + listing), 0);
    const std::vector<std::string> lines = ReadLines(listing);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "unpainted 16x8 colours 128"), c.Written ? 1 : 0);
    EXPECT_EQ(lines.back().rfind("unpainted", 0) == 0, c.Written);

    TLoadTarget loaded;
    TBitmap32 read;
    read.SetSize(2, 2);  // a load leaves nothing of what the target held
    loaded.Record.UnpaintedTexture = &read;
    ASSERT_TRUE(LoadProjectFile(loaded.Record, path.c_str()));
    EXPECT_EQ(PixelBytes(read), c.Written ? PixelBytes(unpainted)
                                                           : std::vector<uint8_t>());
    EXPECT_EQ(PixelBytes(loaded.Texture),
              PixelBytes(source.Texture));
    EXPECT_TRUE(HasObject(loaded.World, "Flag")) << "the objects before it are read whole";

    TLoadTarget older;
    ASSERT_TRUE(LoadProjectFile(older.Record, path.c_str()));
    EXPECT_EQ(older.Record.Layers.Count(), 2);
    EXPECT_TRUE(HasObject(older.World, "Flag"));

    // Saved again with what was read, the file is the same.
    loaded.Record.UnpaintedTexture = read.IsEmpty() ? nullptr : &read;
    const std::string again = dir.File("again.kpj");
    ASSERT_TRUE(SaveProjectFile(loaded.Record, again.c_str()));
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(path));
  }
  // An older program's file: nothing after its records.
  const std::string path = dir.File("older.kpj");
  ASSERT_EQ(RunCommand(Script() + " write " + path), 0);
  TLoadTarget d;
  TBitmap32 read;
  d.Record.UnpaintedTexture = &read;
  ASSERT_TRUE(LoadProjectFile(d.Record, path.c_str()));
  EXPECT_TRUE(read.IsEmpty());
}

// What each older body leaves in the document: the reader of the test writes the bodies the way
// older programs did, with two layers of their own scales (tile 1000, scale 0.5, water 3 for the
// first), three set viewports, a point group "Road", edited layer 1 and a marker "Beacon".
TEST(ProjectFile, OlderBodiesLoadWithTheirVersionsEffects) {
  struct TCase {
    const char* Options;
    bool Loads;
    int32_t SetViewports;
    int32_t Groups;
    int32_t EditedLayer;
    bool Beacon;
    float Tile, Scale;            // the record's after the load
    float LayerTile, LayerScale;  // the first layer's
  };
  const TCase cases[] = {
      {"version=0", true, 0, 0, 0, false, 4000, 0.04f, 4000, 0.04f},
      {"version=1", true, 0, 0, 0, false, 4000, 0.04f, 4000, 0.04f},
      {"version=2", true, 3, 0, 0, false, 4000, 0.04f, 4000, 0.04f},
      {"version=3", true, 3, 1, 0, false, 4000, 0.04f, 4000, 0.04f},
      {"version=4", true, 3, 1, 1, false, 4000, 0.04f, 4000, 0.04f},
      {"version=5", true, 3, 1, 1, true, 4000, 0.04f, 4000, 0.04f},
      {"version=5 objects=0", true, 3, 1, 1, false, 4000, 0.04f, 4000, 0.04f},
      {"version=6", true, 3, 1, 1, true, 4000, 0.04f, 1000, 0.5f},
      // The layers take the stored scales before the record's own are held to their minimums.
      {"version=5 tile=0.5 scale=0", true, 3, 1, 1, true, 1, 1e-6f, 0.5f, 0},
      {"version=6 tile=0.5 scale=0", true, 3, 1, 1, true, 1, 1e-6f, 1000, 0.5f},
      {"version=7 tile=2", false},
      {"viewports=2147483647", false},
  };
  TTempDir dir;
  const std::string path = dir.File("written.kpj");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    ASSERT_EQ(RunCommand(Script() + " write " + path + " " + c.Options), 0);
    TLoadTarget d;
    ASSERT_EQ(LoadProjectFile(d.Record, path.c_str()), c.Loads);
    if (!c.Loads) {
      // A newer body is refused at its version; nothing of the open world is touched.
      EXPECT_EQ(d.Record.TileSize, 4000);
      EXPECT_TRUE(HasObject(d.World, "Old"));
      continue;
    }
    int32_t set = 0;
    for (int32_t i = 0; i < d.Record.Viewports.Count(); ++i) set += d.Record.Viewports.Items(i)->Valid;
    EXPECT_EQ(d.Record.Viewports.Count(), 8);
    EXPECT_EQ(set, c.SetViewports);
    EXPECT_EQ(d.Points.Count(), c.Groups);
    EXPECT_EQ(d.Record.EditedLayerIndex, c.EditedLayer);
    EXPECT_EQ(HasObject(d.World, "Beacon"), c.Beacon);
    EXPECT_FALSE(HasObject(d.World, "Old"));
    EXPECT_EQ(d.Record.TileSize, c.Tile);
    EXPECT_EQ(d.Record.HeightScale, c.Scale);
    EXPECT_EQ(d.Record.TextureSizeIndex, 3);
    EXPECT_EQ(d.Record.GridSize, 256);
    ASSERT_EQ(d.Record.Layers.Count(), 2);
    const THeightMapLayer& first = *d.Record.Layers.GetLayer(0);
    EXPECT_EQ(first.TileSize, c.LayerTile);
    EXPECT_EQ(first.HeightScale, c.LayerScale);
    EXPECT_EQ(first.WaterHeight, c.LayerTile == 1000 ? 3 : 10);
    EXPECT_EQ(d.HeightMap.GetWidth(), 4);
    EXPECT_EQ(d.Texture.Width(), 8);
  }
}

// A record without a point-group target still reads past the groups; objects need a world.
TEST(ProjectFile, MissingTargets) {
  struct TCase {
    const char* Options;
    bool PointGroups, World, Loads;
  };
  const TCase cases[] = {
      {"version=6", false, true, true},
      {"version=6", true, false, false},
      {"version=6 objects=0", true, false, true},
      {"version=4", true, false, true},
  };
  TTempDir dir;
  const std::string path = dir.File("written.kpj");
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Options << " point groups " << c.PointGroups << " world " << c.World);
    ASSERT_EQ(RunCommand(Script() + " write " + path + " " + c.Options), 0);
    TLoadTarget d;
    if (!c.PointGroups) d.Record.PointGroups = nullptr;
    if (!c.World) d.Record.World = nullptr;
    ASSERT_EQ(LoadProjectFile(d.Record, path.c_str()), c.Loads);
    if (c.Loads) {
      // The fields after the point groups were reached.
      EXPECT_EQ(d.Record.EditedLayerIndex, 1);
    }
    EXPECT_EQ(HasObject(d.World, "Beacon"), c.Loads && c.World);
    EXPECT_EQ(d.Points.Count(), c.PointGroups ? 1 : 0);
  }
}

TEST(ProjectFile, DamagedFilesFailAndLeaveTheWorldAlone) {
  TTempDir dir;
  TDocument source;
  FillSample(source);
  const std::string path = dir.File("sample.kpj");
  ASSERT_TRUE(SaveProjectFile(source.Record, path.c_str()));
  EXPECT_FALSE(SaveProjectFile(source.Record, dir.File("missing/sample.kpj").c_str()));
  const std::vector<unsigned char> file = ReadFileBytes(path);
  const std::string damaged = dir.File("damaged.kpj");

  // Every cut of the file: its header, CRC or deflate stream is incomplete. (The last bytes are the
  // empty block a sync flush ends with; a cut inside them leaves the whole body.)
  ASSERT_GT(file.size(), 57u + 5u);
  for (size_t n = 0; n < file.size() - 5; ++n) {
    WriteFileBytes(damaged, std::vector<unsigned char>(file.begin(), file.begin() + long(n)));
    TLoadTarget d;
    EXPECT_FALSE(LoadProjectFile(d.Record, damaged.c_str())) << "file cut at " << n;
    // The maps are read as the file inflates, but the open world is touched only once the rest
    // of the file is known to be whole.
    ASSERT_TRUE(HasObject(d.World, "Old")) << "file cut at " << n;
  }

  // Every cut of the body: the records themselves meet the end (read from memory, since the
  // container's CRC would catch these cuts first).
  const std::vector<uint8_t> body = BodyBytes(source.Record);
  TLoadTarget d;
  for (size_t n = 0; n < body.size(); ++n) {
    TIMemStream cut(body.data(), int64_t(n));
    EXPECT_THROW(ReadProjectBody(d.Record, cut), EStreamError) << "body cut at " << n;
    ASSERT_TRUE(HasObject(d.World, "Old")) << "body cut at " << n;
  }

  // One byte changed in the name, the header's versions, the CRC or the packed body.
  for (size_t at : {size_t(0), size_t(20), size_t(48), size_t(52), size_t(60), file.size() / 2}) {
    std::vector<unsigned char> flipped = file;
    flipped[at] ^= 0xFF;
    WriteFileBytes(damaged, flipped);
    TLoadTarget target;
    EXPECT_FALSE(LoadProjectFile(target.Record, damaged.c_str())) << "byte " << at;
    EXPECT_TRUE(HasObject(target.World, "Old"));
  }

  // Another kind of file is refused before its body is read.
  std::vector<unsigned char> other = file;
  std::memcpy(other.data(), "KVObjects\0", 10);
  WriteFileBytes(damaged, other);
  EXPECT_FALSE(LoadProjectFile(d.Record, damaged.c_str()));
}

// The reason a load gives names what is wrong with the file: a file that is not a project (or not
// the data file asked for) is of another kind, whatever its bytes happen to hold where our version
// would be; "newer version" is kept for a file of the right kind written by a later program.
TEST(ProjectFile, FailureNamesAFileOfAnotherKindANewerVersionAndACut) {
  TTempDir dir;
  TDocument source;
  FillSample(source);
  const std::string path = dir.File("sample.kpj");
  ASSERT_TRUE(SaveProjectFile(source.Record, path.c_str()));
  const std::vector<unsigned char> project = ReadFileBytes(path);
  const std::string objectsPath = dir.File("objects.kof");
  ASSERT_TRUE(SaveCompressedFile(objectsPath.c_str(), TDataFileHeader(TSimpleString("KVObjects")),
                                 [](TOStreamBase& s) { s << int32_t(0); }));
  const std::vector<unsigned char> objects = ReadFileBytes(objectsPath);

  // A 1 x 1 picture, as any painting program writes it.
  const std::vector<unsigned char> png = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
      0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9,
      0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  std::vector<unsigned char> noise(4096);
  TRandom random(60);
  for (unsigned char& b : noise) b = static_cast<unsigned char>(random.Next());
  // The file kind's own version (after the 20-byte name and the container's 28 bytes) raised to 1.
  auto newer = [](std::vector<unsigned char> bytes) {
    bytes[48] = 1;
    return bytes;
  };
  const std::vector<unsigned char> cut(project.begin(), project.begin() + long(project.size() / 2));

  const std::string kind = "it is not a file of this kind", version = "written by a newer version";
  struct TCase {
    const char* What;
    std::vector<unsigned char> Bytes;
    std::string AsProject, AsObjects;  // the reason each loader gives
  };
  const TCase cases[] = {
      {"a PNG picture", png, kind, kind},
      {"random bytes", noise, kind, kind},
      {"a project asked for as an object file", project, "", kind},
      {"an object file asked for as a project", objects, kind, ""},
      {"a project of a newer version", newer(project), version, kind},
      {"an object file of a newer version", newer(objects), kind, version},
      {"a project cut short", cut, "damaged or cut short", kind},
  };
  const std::string file = dir.File("file");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileBytes(file, c.Bytes);
    std::string failure;
    TLoadTarget target;
    EXPECT_EQ(LoadProjectFile(target.Record, file.c_str(), &failure), c.AsProject.empty());
    if (!c.AsProject.empty()) {
      EXPECT_THAT(failure, HasSubstr(c.AsProject));
    }
    failure.clear();
    TDataFileHeader header(TSimpleString("KVObjects"));
    EXPECT_EQ(LoadCompressedFile(file.c_str(), header, [](TIStreamBase& s) { ReadVersion(s, 0); }, &failure),
              c.AsObjects.empty());
    if (!c.AsObjects.empty()) {
      EXPECT_THAT(failure, HasSubstr(c.AsObjects));
    }
  }
}

// A FIFO, socket, folder or device chosen as a project is refused at once with what it is (opening
// a FIFO would wait for a writer for good).
TEST(ProjectFile, LoadRefusesWhatIsNoFileAtOnce) {
  const TNotFiles notFiles;
  for (const TNotFiles::TEntry& entry : notFiles.Entries()) {
    SCOPED_TRACE(entry.What);
    std::string failure;
    TLoadTarget target;
    EXPECT_FALSE(LoadProjectFile(target.Record, entry.Path.c_str(), &failure));
    EXPECT_THAT(failure, HasSubstr("it is " + entry.What + ", not a file"));
  }
}

TEST(ProjectFile, RecordCopyTakesSettingsAndLayersOnly) {
  TDocument source;
  FillSample(source);
  source.Record.RepositoryName = "/data/terrain";
  source.Record.FieldOfView = 60;
  source.Record.TextColour = {1, 1, 0, 1};

  THeightMapEditorSettings copy;
  EXPECT_EQ(copy.Viewports.Count(), 8);
  copy.Assign(source.Record);
  EXPECT_EQ(copy.TileSize, 3000);
  EXPECT_EQ(copy.TextureSizeIndex, 2);
  EXPECT_EQ(copy.RepositoryName, "/data/terrain");
  EXPECT_EQ(copy.FieldOfView, 60);
  EXPECT_EQ(copy.TextColour, source.Record.TextColour);
  ASSERT_EQ(copy.Layers.Count(), 2);
  EXPECT_EQ(copy.Layers.GetLayer(1)->Name, "Rocks");
  EXPECT_NE(copy.Layers.GetLayer(1), source.Record.Layers.GetLayer(1));
  // Not the document's objects, the edited layer or the viewports.
  EXPECT_EQ(copy.HeightMap, nullptr);
  EXPECT_EQ(copy.World, nullptr);
  EXPECT_EQ(copy.EditedLayerIndex, 0);
  EXPECT_FALSE(copy.Viewports.Items(3)->Valid);
}
