#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "foundation/FileContainer.h"
#include "support/TestSupport.h"
#include "texture/TexCreateSettingsList.h"

namespace {

constexpr uint32_t Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

std::string G(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// The same line the independent reader prints for a record.
std::string Describe(const TTexCreateSettings& s) {
  std::ostringstream o;
  o << s.Name.str() << "|" << int(s.NoiseType) << "|" << int(s.CombineMode) << "|" << G(s.Range) << ","
    << G(s.ScaleX) << "," << G(s.ScaleY) << "," << G(s.ShiftX) << "," << G(s.ShiftY) << "," << G(s.Seed) << ","
    << G(s.Displacement) << "|" << int(s.Seamless) << "|" << G(s.Frequency) << "," << G(s.Persistence) << ","
    << G(s.Octaves) << "," << G(s.Offset) << "," << G(s.RidgeSize) << "|";
  for (int32_t i = 0; i < s.ColourMap.Count(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06x", s.ColourMap.Colour(i));
    o << (i ? " " : "") << hex;
  }
  o << "|" << int(s.Lighting) << "|" << G(s.LightColour[0]) << "," << G(s.LightColour[1]) << ","
    << G(s.LightColour[2]) << "," << G(s.LightColour[3]) << "|" << G(s.LightVector[0]) << ","
    << G(s.LightVector[1]) << "," << G(s.LightVector[2]) << "|" << G(s.LightInfluence) << "|" << int(s.BiasOn)
    << "," << G(s.BiasValue) << "|" << int(s.GainOn) << "," << G(s.GainValue) << "|" << int(s.Invert);
  return o.str();
}

std::string Describe(const TTexCreateSettingsList& list) {
  std::string text;
  for (int32_t i = 0; i < list.Count(); ++i) text += Describe(*list[i]) + "\n";
  return text + Describe(list.Current) + "\n";
}

TTexCreateSettings* Preset(const char* name, float seed, std::initializer_list<uint32_t> colours = {}) {
  auto* p = new TTexCreateSettings;
  p->Name = name;
  p->Seed = seed;
  for (uint32_t c : colours) p->ColourMap.Add(c);
  return p;
}

// A list with every field away from its default somewhere.
void Fill(TTexCreateSettingsList& list) {
  list.AddSorted(Preset("b", 2, {Red, Green}));
  TTexCreateSettings* a = list.AddSorted(Preset("a", 1));
  a->NoiseType = 3;
  a->CombineMode = 2;
  a->Range = 12345.5f;
  a->ScaleX = 1.5f, a->ScaleY = 0.75f, a->ShiftX = -2, a->ShiftY = 3.25f, a->Displacement = 0.25f;
  a->Seamless = true, a->Invert = true;
  a->Frequency = 2, a->Persistence = 0.55f, a->Octaves = 4.5f, a->Offset = 0.4f, a->RidgeSize = 2;
  a->BiasOn = true, a->BiasValue = 0.3f, a->GainOn = true, a->GainValue = 0.7f;
  a->Lighting = true;
  a->LightColour[0] = 0.5f, a->LightColour[3] = 0;
  a->LightVector[0] = -0.5f, a->LightVector[2] = 0.25f;
  a->LightInfluence = 60;
  list.AddSorted(Preset("c", 3, {Blue}));
  list.Current = *list[2];
  list.Current.Name = "Zeta \xC3\xA9";  // UTF-8 text travels as UTF-16
  list.Current.ColourMap.Add(0x123456);
}

// Writes a record as a program of an older version did: only the items of that version.
void WriteRecord(TOStreamBase& s, const TTexCreateSettings& r, int32_t version) {
  s << version << r.Name << int16_t(r.NoiseType) << int16_t(r.CombineMode) << r.Range << r.ScaleX << r.ScaleY
    << r.ShiftX << r.ShiftY << r.Seed << r.Displacement << r.Seamless << r.Frequency << r.Persistence << r.Octaves
    << r.Offset << r.RidgeSize;
  r.ColourMap.Write(s);
  if (version >= 1) {
    s << r.Lighting << int32_t(0);
    for (float c : r.LightColour) s << c;
    for (float c : r.LightVector) s << c;
    s << r.LightInfluence;
  }
  if (version >= 2) s << r.BiasOn << r.BiasValue << r.GainOn << r.GainValue;
  if (version >= 3) s << r.Invert;
}

bool SaveBody(const std::string& path, const std::function<void(TOStreamBase&)>& body) {
  TDataFileHeader header(TSimpleString("KVTextures"));
  return SaveCompressedFile(path.c_str(), header, body);
}

}  // namespace

TEST(ColourMap, GetColourBlendsEvenlySpreadStops) {
  TColourMapList rgb;
  rgb.Add(Red), rgb.Add(Green), rgb.Add(Blue);
  struct Case {
    float t;
    uint32_t expected;
  } cases[] = {
      {0, Red}, {0.25f, 0x007F7F}, {0.5f, Green}, {0.75f, 0x7F7F00}, {1, Blue},
      // Outside 0..1 the ends hold, so no stop past the list is read.
      {-0.5f, Red}, {1.75f, Blue}, {std::numeric_limits<float>::quiet_NaN(), Red},
  };
  for (const Case& c : cases) EXPECT_EQ(rgb.GetColour(c.t), c.expected) << c.t;

  TColourMapList one, none;
  one.Add(0x102030);
  for (float t : {0.0f, 0.4f, 1.0f}) {
    EXPECT_EQ(one.GetColour(t), 0x102030u);
    EXPECT_EQ(none.GetColour(t), 0u);
  }
  EXPECT_EQ(LerpColour(0x000010, 0x0000F0, 0.5f), 0x000080u);
  EXPECT_EQ(LerpColour(0xFF00FF, 0x00FF00, 2.0f), 0x00FF00u);  // channels held to 0..255
}

TEST(ColourMap, EditingKeepsCellsAndCopiesDeeply) {
  TColourMapList list;
  TColourMapCell* a = list.Add(Red);
  TColourMapCell* b = list.Add(Green);
  list.Swap(0, 1);
  EXPECT_EQ(list.IndexOf(a), 1);
  list.Swap(0, 5);  // outside: nothing
  EXPECT_EQ(list.IndexOf(b), 0);
  TColourMapList copy(list);
  list.RemoveAndDelete(b);
  EXPECT_EQ(list.Count(), 1);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Colour(0), Green);
  copy = list;
  EXPECT_EQ(copy.Count(), 1);
  EXPECT_NE(copy[0], a);
}

TEST(TexCreateSettings, DefaultsAndDeepCopy) {
  TTexCreateSettings s;
  EXPECT_EQ(Describe(s), "Saved Settings|0|0|20000,1,1,0,0,0,0|0|2.5,0.25,4,0,0.4||0|1,1,1,1|0,1,0|1|0,0.5|0,0.5|0");
  s.ColourMap.Add(Red);
  TTexCreateSettings copy(s);
  s.ColourMap.Add(Blue);
  s.Name = "changed";
  EXPECT_EQ(copy.ColourMap.Count(), 1);
  EXPECT_EQ(copy.Name, "Saved Settings");
}

// Older records keep the values the record already holds for the items they lack; a newer one is
// refused.
TEST(TexCreateSettings, ReadsEveryStoredVersion) {
  TTexCreateSettingsList source;
  Fill(source);
  const TTexCreateSettings& full = *source[0];
  TTexCreateSettings defaults;
  for (int32_t version = 0; version <= 3; ++version) {
    TSimpleByteArray bytes;
    {
      TOMemStream out(bytes);
      WriteRecord(out, full, version);
    }
    TTexCreateSettings read;
    read.ColourMap.Add(0xABCDEF);  // a read replaces the stops, it never appends
    TIMemStream in(bytes.Data, bytes.Size);
    read.Read(in);
    EXPECT_FALSE(in.ShortRead());
    EXPECT_EQ(in.Remaining(), 0);
    TTexCreateSettings expected = full;
    if (version < 3) expected.Invert = defaults.Invert;
    if (version < 2) {
      expected.BiasOn = defaults.BiasOn, expected.BiasValue = defaults.BiasValue;
      expected.GainOn = defaults.GainOn, expected.GainValue = defaults.GainValue;
    }
    if (version < 1) {
      expected.Lighting = defaults.Lighting, expected.LightInfluence = defaults.LightInfluence;
      for (int i = 0; i < 4; ++i) expected.LightColour[i] = defaults.LightColour[i];
      for (int i = 0; i < 3; ++i) expected.LightVector[i] = defaults.LightVector[i];
    }
    EXPECT_EQ(Describe(read), Describe(expected)) << "version " << version;
  }
  TSimpleByteArray bytes;
  {
    TOMemStream out(bytes);
    WriteRecord(out, full, 4);
  }
  TIMemStream in(bytes.Data, bytes.Size);
  TTexCreateSettings read;
  EXPECT_THROW(read.Read(in), EStreamVersionError);

  // The 16-bit type and mode keep their low byte.
  TSimpleByteArray wide;
  {
    TOMemStream out(wide);
    TTexCreateSettings r;
    r.Write(out);
    wide.Data[4 + 4 + 2 * 15] = 0x03;  // after the version and the name "Saved Settings"
    wide.Data[4 + 4 + 2 * 15 + 1] = 0x01;
  }
  TIMemStream win(wide.Data, wide.Size);
  read.Read(win);
  EXPECT_EQ(read.NoiseType, 3);
}

TEST(TexCreateSettingsList, KeepsPresetsInByteWiseNameOrder) {
  TTexCreateSettingsList list;
  for (const char* name : {"b", "a", "c", "alpha", "Zulu", "b"}) list.AddSorted(Preset(name, list.Count()));
  std::string order;
  for (int32_t i = 0; i < list.Count(); ++i) order += list[i]->Name.str() + "/" + G(list[i]->Seed) + " ";
  // Capitals sort before small letters; an equal name goes after the one already there.
  EXPECT_EQ(order, "Zulu/4 a/1 alpha/3 b/0 b/5 c/2 ");
  EXPECT_EQ(list.FindByName("b")->Seed, 0);
  EXPECT_EQ(list.FindByName("B"), nullptr);

  // Storing under a taken name overwrites that preset in place; a new name adds one.
  list.Current.Seed = 99;
  EXPECT_FALSE(list.StoreCurrentAs("alpha"));
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list[2]->Seed, 99);
  EXPECT_TRUE(list.StoreCurrentAs("beta"));
  EXPECT_EQ(list.Count(), 7);
  EXPECT_EQ(list[4]->Name, "b");
  EXPECT_EQ(list[5]->Name, "beta");
  EXPECT_EQ(list.Current.Name, "beta");
  list.DeletePreset(list[5]);
  EXPECT_EQ(list.FindByName("beta"), nullptr);
}

// The current settings' name is taken as a typed one on every path that sets it: stored under a
// name with spaces around it, read from a file that holds one so, or chosen from the list, it is
// the name that finds its preset.
TEST(TexCreateSettingsList, TheCurrentNameIsTakenWithoutOuterSpaces) {
  TTexCreateSettingsList list;
  list.AddSorted(Preset("Alpha", 1));
  list.Current.Seed = 7;
  EXPECT_TRUE(list.StoreCurrentAs(" Beta\t"));
  EXPECT_EQ(list.Current.Name, "Beta");
  ASSERT_NE(list.FindByName("Beta"), nullptr);
  list.Current.Seed = 8;
  EXPECT_FALSE(list.StoreCurrentAs("  Beta "));  // the same preset, overwritten in place
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindByName("Beta")->Seed, 8.0f);

  TTempDir dir;
  const std::string path = dir.File("textureSettings.tsf");
  list.FindByName("Beta")->Name = "  Beta ";
  list.Current.Name = "  Beta ";
  ASSERT_TRUE(list.SaveToFile(path.c_str()));
  TTexCreateSettingsList read;
  ASSERT_TRUE(read.LoadFromFile(path.c_str()));
  EXPECT_EQ(read.Current.Name, "Beta");
  ASSERT_NE(read.FindByName(read.Current.Name), nullptr);
  EXPECT_EQ(read.FindByName(read.Current.Name)->Seed, 8.0f);
  read.Current = *read.FindByName("Alpha");
  EXPECT_EQ(read.Current.Name, "Alpha");
}

TEST(TexCreateSettingsList, FileRoundTripsAndReadsIndependently) {
  TTempDir dir;
  std::string path = dir.File("textureSettings.tsf");
  TTexCreateSettingsList list;
  Fill(list);
  ASSERT_TRUE(list.SaveToFile(path.c_str()));

  std::string dump = dir.File("dump.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/texture/presets_check.py " + path + " > " + dump), 0);
  std::ifstream in(dump);
  std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, Describe(list));
  EXPECT_EQ(printed.substr(0, 2), "a|");  // written in name order

  TTexCreateSettingsList loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  EXPECT_EQ(Describe(loaded), Describe(list));

  // A second load merges the presets again, each under a name of its own as a typed one would
  // get, but the current settings' stops are replaced, not appended to.
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  EXPECT_EQ(loaded.Count(), 6);
  EXPECT_EQ(loaded.RenamedOnRead(), 3);
  EXPECT_EQ(loaded.Current.ColourMap.Count(), list.Current.ColourMap.Count());
  EXPECT_EQ(loaded[0]->Name, "a");
  EXPECT_EQ(loaded[1]->Name, "a_1");
}

TEST(TexCreateSettingsList, OlderRecordsInAFile) {
  TTempDir dir;
  std::string path = dir.File("autoTerrainSettings.ats");
  TTexCreateSettings r;
  r.Name = "old";
  r.Invert = true, r.BiasOn = true, r.Lighting = true;
  ASSERT_TRUE(SaveBody(path, [&](TOStreamBase& s) {
    s << int32_t(0) << int32_t(3);
    WriteRecord(s, r, 2);
    WriteRecord(s, r, 1);
    WriteRecord(s, r, 0);
    WriteRecord(s, r, 3);
  }));
  TTexCreateSettingsList list;
  ASSERT_TRUE(list.LoadFromFile(path.c_str()));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_FALSE(list[0]->Invert);
  EXPECT_TRUE(list[0]->BiasOn && list[0]->Lighting);
  EXPECT_FALSE(list[1]->BiasOn);
  EXPECT_TRUE(list[1]->Lighting);
  EXPECT_FALSE(list[2]->Lighting);
  EXPECT_TRUE(list.Current.Invert);
}

// A save writes a new file beside the old one and renames it over it: a second name for the old
// file (a hard link) still holds the old presets, and no temporary file is left behind.
TEST(TexCreateSettingsList, SaveReplacesTheFileThroughATemporaryOne) {
  TTempDir dir;
  const std::string path = dir.File("textureSettings.tsf"), link = dir.File("old.tsf");
  TTexCreateSettingsList first;
  first.AddSorted(Preset("first", 1, {Red}));
  ASSERT_TRUE(first.SaveToFile(path.c_str()));
  const std::vector<unsigned char> oldBytes = ReadFileBytes(path);
  std::filesystem::create_hard_link(path, link);

  TTexCreateSettingsList second;
  Fill(second);
  ASSERT_TRUE(second.SaveToFile(path.c_str()));
  EXPECT_EQ(ReadFileBytes(link), oldBytes);
  TTexCreateSettingsList loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  EXPECT_EQ(Describe(loaded), Describe(second));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);

  // A save that cannot finish (a folder stands where the file goes) leaves the folder alone.
  std::filesystem::create_directory(dir.File("taken.tsf"));
  EXPECT_FALSE(second.SaveToFile(dir.File("taken.tsf").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.tsf")));
  files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);
}

// Every failure leaves the list exactly as it was, and a file the list could not read is not
// overwritten by a later save.
TEST(TexCreateSettingsList, BadFilesFailAndLeaveTheListAsItWas) {
  TTempDir dir;
  TTexCreateSettingsList good;
  Fill(good);
  std::string valid = dir.File("valid.tsf");
  ASSERT_TRUE(good.SaveToFile(valid.c_str()));
  std::vector<unsigned char> bytes = ReadFileBytes(valid);
  TSimpleByteArray body;
  {
    TOMemStream out(body);
    good.Write(out);
  }

  auto check = [&](const std::string& path, const char* what) {
    TTexCreateSettingsList list;
    list.AddSorted(Preset("kept", 7, {Blue}));
    list.Current.Name = "mine";
    std::string before = Describe(list);
    EXPECT_FALSE(list.LoadFromFile(path.c_str())) << what;
    EXPECT_EQ(Describe(list), before) << what;
    return list.SaveToFile(path.c_str());
  };

  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"missing", [](const std::string&) {}},
      {"wrong name", [&](const std::string& p) {
         TDataFileHeader other(TSimpleString("KVDataTemplates"));
         SaveCompressedFile(p.c_str(), other, [&](TOStreamBase& s) { s.WriteData(body.Data, body.Size); });
       }},
      {"changed compressed byte", [&](const std::string& p) {
         auto b = bytes;
         b[b.size() / 2 + 30] ^= 0x5A;
         WriteFileBytes(p, b);
       }},
      {"record of version 4 after a good one", [&](const std::string& p) {
         SaveBody(p, [&](TOStreamBase& s) {
           s << int32_t(0) << int32_t(2);
           WriteRecord(s, *good[0], 3);
           WriteRecord(s, *good[0], 4);
           WriteRecord(s, *good[0], 3);
         });
       }},
      {"list version 1", [&](const std::string& p) {
         SaveBody(p, [&](TOStreamBase& s) {
           s << int32_t(1) << int32_t(0);
           WriteRecord(s, *good[0], 3);
         });
       }},
      {"count past the body", [&](const std::string& p) {
         SaveBody(p, [&](TOStreamBase& s) {
           s << int32_t(0) << int32_t(0x7FFFFFFF);
           WriteRecord(s, *good[0], 3);
         });
       }},
      {"colour count past the body", [&](const std::string& p) {
         TTexCreateSettings r;
         SaveBody(p, [&](TOStreamBase& s) {
           s << int32_t(0) << int32_t(0) << int32_t(3) << r.Name << int16_t(0) << int16_t(0);
           for (int i = 0; i < 7; ++i) s << 1.0f;
           s << false;
           for (int i = 0; i < 5; ++i) s << 1.0f;
           s << int32_t(0) << int32_t(100000000);
         });
       }},
  };
  for (const Case& c : cases) {
    std::string path = dir.File(std::string(c.what) + ".tsf");
    c.make(path);
    bool existed = std::filesystem::exists(path);
    std::vector<unsigned char> onDisk = existed ? ReadFileBytes(path) : std::vector<unsigned char>{};
    bool saved = check(path, c.what);
    // A missing file may be created; a file that exists but could not be read stays as it was.
    EXPECT_EQ(saved, !existed) << c.what;
    if (existed) {
      EXPECT_EQ(ReadFileBytes(path), onDisk) << c.what;
    }
  }
}

// Every prefix of a valid file and of a valid body (wrapped in a correct container) fails cleanly,
// unless the prefix still holds the whole body.
TEST(TexCreateSettingsList, TruncatedFilesAndBodies) {
  TTempDir dir;
  TTexCreateSettingsList good;
  Fill(good);
  std::string valid = dir.File("valid.tsf");
  ASSERT_TRUE(good.SaveToFile(valid.c_str()));
  const std::string expected = Describe(good);
  std::vector<unsigned char> bytes = ReadFileBytes(valid);
  TSimpleByteArray body;
  {
    TOMemStream out(body);
    good.Write(out);
  }
  std::string path = dir.File("cut.tsf");
  auto load = [&](size_t n, const char* what) {
    TTexCreateSettingsList list;
    list.Current.Name = "mine";
    const std::string before = Describe(list);
    if (list.LoadFromFile(path.c_str()))
      EXPECT_EQ(Describe(list), expected) << what << " " << n;
    else
      EXPECT_EQ(Describe(list), before) << what << " " << n;
  };
  for (size_t n = 0; n < bytes.size(); ++n) {
    WriteFileBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
    load(n, "file");
  }
  for (int32_t n = 0; n < body.Size; ++n) {
    ASSERT_TRUE(SaveBody(path, [&](TOStreamBase& s) { s.WriteData(body.Data, n); }));
    TTexCreateSettingsList list;
    EXPECT_FALSE(list.LoadFromFile(path.c_str())) << "body " << n;
    EXPECT_EQ(list.Count(), 0);
  }
}
