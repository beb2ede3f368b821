// corekit's objects export through the loaded module: the .mes file of a small world byte for
// byte and through an independent Python reader, the host's strings released, and the file
// dialog's cancel and an unwritable name leaving everything as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "tests/plugins/FormatReaders.h"
#include "platform/Dialogs.h"
#include "tests/plugins/FormScript.h"

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kExportObjects = 8;

struct TObjectsExport : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(Core.Loaded()) << Core.Error();
    Host.RegistryKey = TestSettingsKey();
  }
  // Runs the entry with the save dialog answering name (nothing: cancelled).
  void Export(std::optional<std::string> name) {
    Host.FileAnswers.push_back(std::move(name));
    Core.RunPlugin(&Host.Table, kExportObjects);
  }

  TModule Core{"corekit"};
  TFakeHost Host{2, 2};
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir{"mes"};
};

TEST_F(TObjectsExport, AnEmptyWorldWritesTwoZeroCounts) {
  Export(Dir.File("empty.mes"));
  EXPECT_EQ(ReadFile(Dir.File("empty.mes")), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(Host.SaveFilters, (std::vector<std::string>{"Mesh File(*.mes)|*.mes|All Files(*.*)|*.*"}));
  EXPECT_TRUE(Host.AllHandedOutFreed());
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(TObjectsExport, ObjectsAndInsertsWithUserDataByteForByte) {
  Host.Meshes = {"tree.x", "rock_01.3ds"};
  TWorldInsert group;  // a group insert: no object of its own, no user data
  group.Pos = {1.5f, 0, -2};
  group.Scale = 1;
  TWorldInsert rock;
  rock.Mesh = 1;
  rock.Parent = 0;
  rock.Pos = {10, 20.25f, -3};
  rock.Rot = {1.5707964f, 0, -0.7853982f};
  rock.Scale = 2.5f;
  rock.UserData = {{"name", "boul"}, {"kind", "rock"}};
  Host.Inserts = {group, rock};
  const std::string file = Dir.File("world.mes");
  WriteFile(file, std::vector<uint8_t>(500, 0xEE));  // an older, longer file is replaced whole
  Export(file);

  TPack expected;
  expected.I32(2).I32(6).Str("tree.x", 6).I32(11).Str("rock_01.3ds", 11);
  expected.I32(2);
  expected.I32(-1).I32(-1).F32(1.5f).F32(0).F32(-2).F32(0).F32(0).F32(0).F32(1).I32(0);
  expected.I32(1).I32(0).F32(10).F32(20.25f).F32(-3).F32(90.0f).F32(0).F32(-0.7853982f * 57.2957763671875f);
  expected.F32(2.5f).I32(2);
  expected.I32(4).Str("name", 4).I32(4).Str("boul", 4).I32(4).Str("kind", 4).I32(4).Str("rock", 4);
  const std::vector<uint8_t> bytes = ReadFile(file);
  EXPECT_EQ(bytes, expected.Bytes);
  // Sizes the format fixes: 11 characters take 15 bytes, an insert without user data 40, a pair
  // of 4-character texts 16 more.
  EXPECT_EQ(bytes.size(), 4u + (4 + 6) + 15 + 4 + 40 + (40 + 2 * 16));

  EXPECT_EQ(lwreaders::ReadMes(file),
            "objects 2\n"
            "object 'tree.x'\n"
            "object 'rock_01.3ds'\n"
            "inserts 2\n"
            "insert object=-1 parent=-1 pos=1.5,0,-2 rot=0,0,0 scale=1 data=[]\n"
            "insert object=1 parent=0 pos=10,20.25,-3 rot=90,0,-45 scale=2.5 "
            "data=[('name', 'boul'), ('kind', 'rock')]\n");
  EXPECT_TRUE(Host.AllHandedOutFreed()) << "every name, key and value the host handed out";
  EXPECT_EQ(Host.HandedOut.size(), 2u + 4u + 1u);  // the objects' names, the user data, the file name
  EXPECT_EQ(Host.ForeignFrees, 0);
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(TObjectsExport, CancelOrAnUnwritableNameLeaveEverythingAsItWas) {
  Host.Meshes = {"tree.x"};
  Export(std::nullopt);
  EXPECT_TRUE(fs::is_empty(Dir.Path));

  // A folder holds the name: nothing is written and no temporary file left; the file is named with
  // the reason and the save dialog comes back for another name (cancelled here).
  fs::create_directory(Dir.File("taken.mes"));
  Host.Log.clear();
  Export(Dir.File("taken.mes"));
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "The objects could not be saved to " + Dir.File("taken.mes") + ": " + std::string(std::strerror(EISDIR)) + ".");
  EXPECT_EQ(Host.Log, std::vector<std::string>(2, "SaveFileDialog Mesh File(*.mes)|*.mes|All Files(*.*)|*.*"));
  EXPECT_TRUE(fs::is_directory(Dir.File("taken.mes")));
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path), fs::directory_iterator()), 1);
  EXPECT_TRUE(Host.AllHandedOutFreed());
  EXPECT_EQ(Host.ForeignFrees, 0);
}

// The objects are written as a .mes file only: a bare name gets ".mes" (asking before it replaces a
// file the save dialog did not ask about), another extension is refused with the one message of
// such windows and nothing is written.
TEST_F(TObjectsExport, WritesMesNamesOnlyAndAsksBeforeReplacingUnaskedFiles) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  struct TCase {
    const char* Chosen;
    const char* Written;                  // the file written, or null when none
    std::optional<TModalResult> Replace;  // the answer to the replace question, when one is asked
    const char* Before;                   // the message around the file's name, or null
    const char* After;
  };
  const TCase cases[] = {
      {"objs.png", nullptr, std::nullopt, "The objects could not be saved to ", ": this window saves .mes files only."},
      {"bare", "bare.mes", std::nullopt, nullptr, nullptr},
      {"kept", nullptr, TModalResult::No, "", ".mes already exists. Do you want to replace it?"},
      {"replaced", "replaced.mes", TModalResult::Yes, "", ".mes already exists. Do you want to replace it?"},
  };
  WriteFile(Dir.File("kept.mes"), old);
  WriteFile(Dir.File("replaced.mes"), old);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Chosen);
    Dialogs.Messages.clear();
    if (c.Replace) Dialogs.MessageAnswers.push_back(*c.Replace);
    Export(Dir.File(c.Chosen));
    if (c.Before) {
      ASSERT_EQ(Dialogs.Messages.size(), 1u);
      EXPECT_EQ(Dialogs.Messages[0].Text, c.Before + Dir.File(c.Chosen) + c.After);
    } else {
      EXPECT_TRUE(Dialogs.Messages.empty());
    }
    if (c.Written) {
      EXPECT_EQ(ReadFile(Dir.File(c.Written)), std::vector<uint8_t>(8, 0)) << "an empty world";
    }
  }
  EXPECT_FALSE(fs::exists(Dir.File("objs.png")));
  EXPECT_EQ(ReadFile(Dir.File("kept.mes")), old);
  EXPECT_TRUE(Dialogs.MessageAnswers.empty());
  EXPECT_TRUE(Host.AllHandedOutFreed());
}

}  // namespace
