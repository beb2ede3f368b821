// The brush and texture groups, the derived group of the edited layer, and the paint settings
// file: written bytes read by an independent Python reader, a Python-written file read by ours,
// and every damaged file refused with the groups left as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/FileContainer.h"
#include "support/TestSupport.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "tools/paint/PaintToolSettings.h"

namespace {

std::unique_ptr<TBitmap32> Image(int32_t w, int32_t h, uint32_t seed) {
  auto image = std::make_unique<TBitmap32>();
  image->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image->SetPixelWord(x, y, seed * 2654435761u + uint32_t(x * 7 + y * 131));
  return image;
}


template <class List>
std::vector<std::string> ItemNames(const List& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list[i]->Name.c_str());
  return names;
}

using V = std::vector<std::string>;

// Two brush groups and three texture groups with images, one texture manually scaled.
void Fill(TPaintToolSettings& s) {
  s.BrushGroups[0]->Name = "Rocks";
  auto* b = new TPaintBrushBitmap;
  b->Name = "Round";
  b->Description = "soft edge";
  b->SetImage(Image(3, 2, 1));
  s.BrushGroups[0]->Add(b);
  s.BrushGroups[0]->Add(new TPaintBrushBitmap);  // no image
  auto* g = new TPaintBrushBitmapList;
  g->Name = "Grass";
  g->Description = "blades";
  auto* b2 = new TPaintBrushBitmap;
  b2->SetImage(Image(2, 2, 2));
  g->Add(b2);
  s.BrushGroups.Add(g);
  s.TextureGroups[0]->Name = "Dirt";
  auto* t = new TPaintTexture;
  t->Name = "Mud";
  t->SetImage(Image(4, 1, 3));
  t->AutoScale = false;
  t->Scale = 4.0f;
  s.TextureGroups[0]->Add(t);
  for (const char* name : {"Sand", "Snow"}) {
    auto* tg = new TPaintTextureList;
    tg->Name = name;
    auto* tt = new TPaintTexture;
    tt->Name = TSimpleString((std::string(name) + " 1").c_str());
    tt->SetImage(Image(1, 3, 4));
    tg->Add(tt);
    s.TextureGroups.Add(tg);
  }
}

bool SameImage(const TBitmap32* a, const TBitmap32* b) {
  if (!a || !b) return a == b;
  return a->Width() == b->Width() && a->Height() == b->Height() &&
         std::equal(a->Pixels(), a->Pixels() + a->Size(), b->Pixels());
}

std::string RunPython(const std::string& command) {
  const std::string out = command + " > " + std::filesystem::temp_directory_path().string() + "/paint_py.txt";
  if (RunCommand(out) != 0) return "FAILED";
  std::ifstream in(std::filesystem::temp_directory_path() / "paint_py.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Script() { return "python3 " + TestSourceDir() + "/paint/paint_settings.py "; }

// A snapshot of the groups for "unchanged" checks.
std::string Describe(const TPaintToolSettings& s) {
  std::string d;
  for (int32_t i = 0; i < s.BrushGroups.Count(); ++i) {
    d += "B:" + std::string(s.BrushGroups[i]->Name.c_str()) + "(";
    for (const auto& n : ItemNames(*s.BrushGroups[i])) d += n + ",";
    d += ")";
  }
  for (int32_t i = 0; i < s.TextureGroups.Count(); ++i) {
    d += "T:" + std::string(s.TextureGroups[i]->Name.c_str()) + "(";
    for (const auto& n : ItemNames(*s.TextureGroups[i])) d += n + ",";
    d += ")";
  }
  return d;
}

}  // namespace

TEST(PaintLists, UniqueNamesAddAndSortedInsert) {
  TPaintBrushBitmapList group;
  for (int i = 0; i < 3; ++i) group.Add(new TPaintBrushBitmap);
  EXPECT_EQ(ItemNames(group), (V{"Brush", "Brush_1", "Brush_2"}));
  auto* first = new TPaintBrushBitmap;
  first->Name = "A";
  group.Add(first);  // appends although it sorts first
  EXPECT_EQ(group.IndexOf(first), 3);
  auto* lower = new TPaintBrushBitmap;
  lower->Name = "brush";  // case differs: another name
  group.Add(lower);
  EXPECT_EQ(lower->Name, "brush");

  TPaintTextureList sorted;
  EXPECT_EQ(sorted.First(), nullptr);
  for (const char* n : {"c", "a", "b", "a"}) {
    auto* t = new TPaintTexture;
    t->Name = n;
    sorted.InsertSorted(t);
  }
  EXPECT_EQ(ItemNames(sorted), (V{"a", "a_1", "b", "c"}));
  TPaintTexture* b = sorted.Find("b");
  sorted.Remove(b);
  EXPECT_EQ(sorted.IndexOf(b), -1);
  sorted.Remove(b);  // absent: nothing
  b->Name = "z";
  sorted.InsertSorted(b);
  EXPECT_EQ(ItemNames(sorted), (V{"a", "a_1", "c", "z"}));
  sorted.Delete(sorted.First());
  EXPECT_EQ(ItemNames(sorted), (V{"a_1", "c", "z"}));
}

TEST(PaintLists, DerivedGroupFollowsTheLayerTree) {
  THeightMapLayer layer;
  auto* grass = new TTextureLayer;
  grass->Name = "Grass";
  grass->Texture = Image(2, 2, 9);
  grass->Children = std::make_unique<TTextureLayerList>();
  auto* rock = new TTextureLayer;
  rock->Name = "Rock";
  grass->Children->Add(rock);
  layer.TextureLayers.Add(grass);
  auto* grass2 = new TTextureLayer;
  grass2->Name = "Grass";
  // The layer list itself makes names unique; force the equal name the way a file could hold it.
  layer.TextureLayers.Add(grass2);
  grass2->Name = "Grass";

  TPaintToolSettings s;
  auto* user = new TPaintTextureList;
  user->Name = LayerTexturesName;
  s.TextureGroups.Add(user);
  s.UpdateLayerTextures(&layer);
  EXPECT_EQ(ItemNames(s.LayerTextures), (V{"Grass", "Grass_1", "Rock"}));
  EXPECT_EQ(s.LayerTextures.Find("Grass")->Description, "From current layer");
  EXPECT_TRUE(SameImage(s.LayerTextures.Find("Grass")->Image.get(), grass->Texture.get()));
  EXPECT_EQ(s.LayerTextures.Find("Rock")->Image, nullptr);
  // Renamed past the user's group of that name, inserted before the first greater name.
  EXPECT_EQ(ItemNames(s.TextureGroups), (V{"Current Layer Textures_1", "Texture group", "Current Layer Textures"}));

  // A copy has its own derived group at its name's place; the other groups sorted by name.
  TPaintToolSettings copy;
  copy.Assign(s);
  EXPECT_EQ(ItemNames(copy.TextureGroups), (V{"Current Layer Textures", "Current Layer Textures_1", "Texture group"}));
  EXPECT_EQ(copy.TextureGroups[1], &copy.LayerTextures);

  s.DetachLayerTextures(true);
  EXPECT_FALSE(s.LayerTexturesAttached());
  EXPECT_EQ(s.LayerTextures.Count(), 0);
  EXPECT_EQ(s.LayerTextures.Layer, nullptr);
  THeightMapLayer bare;
  s.UpdateLayerTextures(&bare);  // no texture layers: nothing attached
  EXPECT_FALSE(s.LayerTexturesAttached());
}

// A rebuild of the derived group (another layer, or the same one edited) gives the texture of the
// same texture layer the key it had, so a tool holding it goes on painting with that one, even
// where two layers of equal names under other parents trade their unique names by the new order.
TEST(PaintLists, RebuiltDerivedGroupKeepsEachTexturesKeyByItsLayer) {
  // Parents with a "Grass" each, in the order given; each grass pictured by its parent's seed.
  auto build = [](THeightMapLayer& layer, std::initializer_list<std::pair<const char*, uint32_t>> parents) {
    for (const auto& [name, seed] : parents) {
      auto* parent = new TTextureLayer;
      parent->Name = name;
      parent->Children = std::make_unique<TTextureLayerList>();
      auto* grass = new TTextureLayer;
      grass->Name = "Grass";
      grass->Texture = Image(2, 2, seed);
      parent->Children->Add(grass);
      layer.TextureLayers.Add(parent);
    }
  };
  // The key of the texture showing the seed's picture.
  auto keyOf = [](const TPaintTextureList& list, uint32_t seed) {
    const std::unique_ptr<TBitmap32> wanted = Image(2, 2, seed);
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list[i]->Image && SameImage(list[i]->Image.get(), wanted.get())) return list[i]->Key;
    return uint64_t(0);
  };
  THeightMapLayer first, swapped, grown;
  build(first, {{"Meadow", 1}, {"Hills", 2}});
  build(swapped, {{"Hills", 2}, {"Meadow", 1}});
  build(grown, {{"Hills", 2}, {"Meadow", 1}, {"Dunes", 3}});

  TPaintToolSettings s;
  s.UpdateLayerTextures(&first);
  const uint64_t meadow = keyOf(s.LayerTextures, 1), hills = keyOf(s.LayerTextures, 2);
  ASSERT_NE(meadow, 0u);
  ASSERT_NE(hills, 0u);
  ASSERT_NE(meadow, hills);
  EXPECT_EQ(s.LayerTextures.Find("Grass")->Key, meadow);

  // Switched to a layer with the parents the other way round: "Grass" is now the hills' grass.
  s.UpdateLayerTextures(&swapped);
  EXPECT_EQ(s.LayerTextures.Find("Grass")->Key, hills);
  EXPECT_EQ(keyOf(s.LayerTextures, 1), meadow);
  // Dropped and built again (as after the texture window's Ok), and in a copy of the settings.
  s.DetachLayerTextures(true);
  TPaintToolSettings copy;
  copy.Assign(s);
  for (TPaintToolSettings* settings : {&s, &copy}) {
    settings->UpdateLayerTextures(&grown);
    EXPECT_EQ(keyOf(settings->LayerTextures, 1), meadow);
    EXPECT_EQ(keyOf(settings->LayerTextures, 2), hills);
    const uint64_t dunes = keyOf(settings->LayerTextures, 3);
    EXPECT_TRUE(dunes != 0 && dunes != meadow && dunes != hills);
  }
}

TEST(PaintSettingsFile, SavedFileIsReadToItsLastByteByAnOutsideReaderAndComesBack) {
  TTempDir dir;
  TPaintToolSettings s;
  EXPECT_EQ(Describe(s), "B:Brush group()T:Texture group()");
  Fill(s);
  // An attached derived group is never stored.
  THeightMapLayer layer;
  auto* tl = new TTextureLayer;
  tl->Name = "Layer tex";
  layer.TextureLayers.Add(tl);
  s.UpdateLayerTextures(&layer);
  ASSERT_TRUE(s.LayerTexturesAttached());
  const std::string path = dir.File("paintSettings.kbs");
  ASSERT_TRUE(s.SaveToFile(path.c_str()));

  const std::string pixels = [] {
    auto im = Image(3, 2, 1);
    std::string hex;
    char buf[3];
    for (int32_t i = 0; i < im->Size(); ++i) {
      std::snprintf(buf, sizeof buf, "%02x", im->Pixels()[i]);
      hex += buf;
    }
    return hex;
  }();
  const std::string out = RunPython(Script() + "read " + path);
  std::istringstream lines(out);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line.substr(0, line.find(':') == std::string::npos ? line.size() : line.find(':')));
  ASSERT_EQ(got.size(), 5u) << out;
  EXPECT_EQ(got[0], "B|Rocks||Round/soft edge/3x2");
  EXPECT_NE(out.find("3x2:" + pixels), std::string::npos);
  EXPECT_NE(out.find("Brush//-"), std::string::npos);
  EXPECT_EQ(got[1], "B|Grass|blades|Brush//2x2");
  EXPECT_EQ(got[2], "T|Dirt||Mud//4x1");
  EXPECT_EQ(out.find("Layer tex"), std::string::npos);
  EXPECT_EQ(out.find("Current Layer"), std::string::npos);

  TPaintToolSettings back;
  ASSERT_TRUE(back.LoadFromFile(path.c_str()));
  s.DetachLayerTextures(false);
  EXPECT_EQ(Describe(back), Describe(s));
  for (int32_t g = 0; g < s.BrushGroups.Count(); ++g) {
    EXPECT_EQ(back.BrushGroups[g]->Description, s.BrushGroups[g]->Description);
    for (int32_t i = 0; i < s.BrushGroups[g]->Count(); ++i)
      EXPECT_TRUE(SameImage((*back.BrushGroups[g])[i]->Image.get(), (*s.BrushGroups[g])[i]->Image.get()));
  }
  TPaintTexture* mud = back.FindTextureGroup("Dirt")->Find("Mud");
  EXPECT_TRUE(SameImage(mud->Image.get(), s.FindTextureGroup("Dirt")->Find("Mud")->Image.get()));
  // The manual scale is not part of the record.
  EXPECT_TRUE(mud->AutoScale);
  EXPECT_EQ(mud->Scale, 1.0f);
}

TEST(PaintSettingsFile, ReadsAPythonWrittenFileWithAVersion0AndAJpegTexture) {
  TTempDir dir;
  TBitmap32 photo;
  photo.SetSize(8, 8);
  photo.Fill(0xFF3080C0u);
  ASSERT_TRUE(photo.SaveJPEG(dir.File("photo.jpg")));
  const std::string path = dir.File("py.kbs");
  ASSERT_EQ(RunCommand(Script() + "write " + path + " " + dir.File("photo.jpg")), 0);
  TPaintToolSettings s;
  ASSERT_TRUE(s.LoadFromFile(path.c_str()));
  EXPECT_EQ(Describe(s), "B:Py brushes(Py brush,)T:Py textures(Old,Photo,)");
  const TPaintBrushBitmap* brush = s.FirstBrushGroup()->First();
  ASSERT_TRUE(brush->Image);
  EXPECT_EQ(brush->Image->PixelWord(1, 0), 0xFF3C3228u);
  EXPECT_EQ(s.FirstTextureGroup()->Description, "made in Python");
  const TPaintTexture* old = s.FirstTextureGroup()->Find("Old");
  ASSERT_TRUE(old->Image);
  EXPECT_EQ(old->Image->PixelWord(0, 1), 0x08070605u);
  const TPaintTexture* jpeg = s.FirstTextureGroup()->Find("Photo");
  ASSERT_TRUE(jpeg->Image);
  EXPECT_EQ(jpeg->Image->Width(), 8);
  const uint8_t* px = jpeg->Image->GetPixel(4, 4);
  EXPECT_NEAR(px[0], 0xC0, 6);
  EXPECT_NEAR(px[1], 0x80, 6);
  EXPECT_NEAR(px[2], 0x30, 6);
  EXPECT_EQ(px[3], 255);
}

TEST(PaintSettingsFile, DamagedFilesAreRefusedAndTheGroupsStay) {
  TTempDir dir;
  TPaintToolSettings source;
  Fill(source);
  const std::string good = dir.File("good.kbs");
  ASSERT_TRUE(source.SaveToFile(good.c_str()));
  const std::vector<unsigned char> bytes = ReadFileBytes(good);

  TPaintToolSettings s;
  Fill(s);
  s.FirstBrushGroup()->Name = "Mine";
  const std::string before = Describe(s);
  const std::string bad = dir.File("bad.kbs");
  // Every prefix that loses part of the body: the last five bytes are the empty block that closes
  // the flushed stream, and a cut inside them loses nothing of the body, so that file may load.
  for (size_t n = 0; n + 5 < bytes.size(); ++n) {
    WriteFileBytes(bad, std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
    ASSERT_FALSE(s.LoadFromFile(bad.c_str())) << n << " of " << bytes.size();
    ASSERT_EQ(Describe(s), before) << n;
  }
  // A flipped byte inside the compressed body, a wrong name, a missing file.
  std::vector<unsigned char> flipped = bytes;
  flipped[flipped.size() - 10] ^= 0x40;
  WriteFileBytes(bad, flipped);
  EXPECT_FALSE(s.LoadFromFile(bad.c_str()));
  std::vector<unsigned char> renamed = bytes;
  renamed[0] = 'X';
  WriteFileBytes(bad, renamed);
  EXPECT_FALSE(s.LoadFromFile(bad.c_str()));
  EXPECT_FALSE(s.LoadFromFile(dir.File("none.kbs").c_str()));
  // A texture record of version 2 after a good brush group.
  TPaintToolSettingsFileHeader header;
  ASSERT_TRUE(SaveCompressedFile(bad.c_str(), header, [](TOStreamBase& o) {
    o << int32_t(0);
    o << int32_t(0) << int32_t(1);
    TPaintBrushBitmapList g;
    g.Add(new TPaintBrushBitmap);
    g.Write(o);
    o << int32_t(0) << int32_t(1) << int32_t(0) << int32_t(1);
    o << int32_t(2) << TSimpleString("New") << TSimpleString("") << int32_t(0);
    o << int32_t(0) << TSimpleString("G") << TSimpleString("");
  }));
  EXPECT_FALSE(s.LoadFromFile(bad.c_str()));
  EXPECT_EQ(Describe(s), before);
  // The good file is then taken whole.
  EXPECT_TRUE(s.LoadFromFile(good.c_str()));
  EXPECT_EQ(Describe(s), Describe(source));
}
