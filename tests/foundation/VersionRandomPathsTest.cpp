#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileVersion.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "support/TestSupport.h"

TEST(FileVersion, ParsesComparesAndPrints) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"1.2", "1.0.0.0"}, {"1.2.3", "1.2.0.0"}, {"1.2.3.4", "1.2.3.4"}, {"", "0.0.0.0"}, {"7", "0.0.0.0"}};
  for (const Case& c : cases) EXPECT_STREQ(TFileVersion(c.text).AsString().c_str(), c.expected) << c.text;
  EXPECT_TRUE(TFileVersion("2.10.0.7").IsNewerThan(TFileVersion("2.9.9.9")));
  EXPECT_FALSE(TFileVersion("2.9.9.9").IsNewerThan(TFileVersion("2.10.0.7")));
  EXPECT_FALSE(TFileVersion("1.0.0.0").IsNewerThan(TFileVersion("1.0.0.0")));
  EXPECT_TRUE(TFileVersion("1.0.0.4000000000").IsNewerThan(TFileVersion("1.0.0.1")));
}

TEST(FileVersion, ReadsTheVersionEmbeddedInAModule) {
  TFileVersionInfo self("/proc/self/exe");
  EXPECT_TRUE(self.Valid);
  EXPECT_STREQ(self.Version.AsString().c_str(), TFileVersion(BuildVersionText()).AsString().c_str());

  TTempDir dir;
  std::ofstream(dir.File("plain.so")) << "no version here";
  TFileVersionInfo none(dir.File("plain.so").c_str());
  EXPECT_FALSE(none.Valid);
  EXPECT_STREQ(none.Version.AsString().c_str(), "0.0.0.0");
  EXPECT_FALSE(TFileVersionInfo(dir.File("missing").c_str()).Valid);
}

TEST(ElapsedTicks, HandlesWrapAndSmallNegativeDifferences) {
  EXPECT_EQ(ElapsedTicks(1000, 1500), 500u);
  EXPECT_EQ(ElapsedTicks(0xFFFFFFFFu - 15, 16), 32u);
  EXPECT_EQ(ElapsedTicks(1500, 1000), 499u);
}

TEST(Random, FifteenBitGeneratorGivesTheClassicSequence) {
  SRand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(Rand(), e);
  TRandom a(12345), b(12345);
  for (int i = 0; i < 1000; ++i) {
    int v = a.Next();
    ASSERT_EQ(v, b.Next());
    ASSERT_GE(v, 0);
    ASSERT_LE(v, RandMax);
  }
}

TEST(Paths, ConvertsStoredNamesAndMatchesCaseInsensitively) {
  TTempDir dir;
  std::filesystem::create_directory(dir.Path() / "Textures");
  std::ofstream(dir.File("Textures/Water.tga")) << "x";
  std::string root = dir.Path().string();
  std::string expected = dir.File("Textures/Water.tga");
  EXPECT_EQ(NativePath(root + "\\textures\\water.tga"), expected);
  EXPECT_EQ(NativePath(root + "/Textures/Water.tga"), expected);
  EXPECT_TRUE(FileExists(JoinPath(root, "textures\\WATER.TGA")));
  EXPECT_FALSE(FileExists(JoinPath(root, "textures\\sky.tga")));
  EXPECT_EQ(NativePath("a\\b\\c.txt"), "a/b/c.txt");
  // Names that differ only in case: the exact one when present, else always the same one.
  std::ofstream(dir.File("Textures/WATER.tga")) << "y";
  EXPECT_EQ(NativePath(root + "\\Textures\\WATER.tga"), dir.File("Textures/WATER.tga"));
  EXPECT_EQ(NativePath(root + "\\textures\\water.TGA"), dir.File("Textures/WATER.tga"));

  EXPECT_EQ(JoinPath("/x/", "y.kpi"), "/x/y.kpi");
  EXPECT_EQ(JoinPath("/x", "y.kpi"), "/x/y.kpi");
  EXPECT_EQ(BaseName("Plugins\\corekit.kpi"), "corekit.kpi");
  EXPECT_EQ(FolderOf("/a/b/c.kpj"), "/a/b");
  EXPECT_TRUE(HasExtension("x.KPJ", ".kpj"));
  EXPECT_FALSE(HasExtension("x.kpj.bak", ".kpj"));
  EXPECT_EQ(ChangeExtension("a/b.x", ".old"), "a/b.old");
  EXPECT_EQ(ExtensionOf("a.dir/file"), "");
}

TEST(Paths, ProgramFolderIsTheExecutablesFolder) {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  // Test programs run in a folder of their own that shows the executable's folder.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(ProgramFolder()) / exe.filename(), exe));
  const std::string own = ProgramFolder();
  SetProgramFolder("");
  EXPECT_EQ(ProgramFolder(), exe.parent_path().string());
  SetProgramFolder(own);
}
