#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "CLayout.h"
#include "platform/DynamicLibrary.h"
#include "plugin-api/PluginInterface.h"
#include "tests/plugins/FakeHost.h"

namespace {

std::string Field(const char* field, size_t width) {
  return std::string(field, LwPluginFixedLength(field, width));
}

TEST(PluginApi, CAndCppAgreeOnEverySizeAndOffset) {
  TLwPluginLayout c{};
  LwCPluginLayout(&c);
  const struct {
    const char* what;
    size_t fromC, fromCpp, expected;
  } cases[] = {
      {"entry size", c.EntrySize, sizeof(TPluginEntryInfo), 184},
      {"Name", c.NameOffset, offsetof(TPluginEntryInfo, Name), 0},
      {"Author", c.AuthorOffset, offsetof(TPluginEntryInfo, Author), 40},
      {"Description", c.DescriptionOffset, offsetof(TPluginEntryInfo, Description), 80},
      {"Kind", c.KindOffset, offsetof(TPluginEntryInfo, Kind), 180},
      {"info size", c.InfoSize, sizeof(TPluginDLLInfo), 16},
      {"Count", c.CountOffset, offsetof(TPluginDLLInfo, Count), 0},
      {"Entries", c.EntriesOffset, offsetof(TPluginDLLInfo, Entries), 8},
      {"table size", c.TableSize, sizeof(TPluginHostTable), 312},
      {"slot 0", c.FirstSlotOffset, offsetof(TPluginHostTable, GetHeightMapWidth), 0},
      {"slot 20", c.AllocatorOffset, offsetof(TPluginHostTable, HostMalloc), 160},
      {"slot 38", c.LastSlotOffset, offsetof(TPluginHostTable, GetUserKeyValue), 304},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(k.fromC, k.expected) << k.what;
    EXPECT_EQ(k.fromCpp, k.expected) << k.what;
  }
}

// Fixed fields are written within their width in C and C++ alike, never through half a UTF-8
// character, and read back up to the first NUL or the whole width.
TEST(PluginApi, FixedFieldsStayWithinTheirWidth) {
  const char* euros = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";  // three 3-byte characters
  const struct {
    const char* text;
    std::string stored;  // the 8 bytes of the field
    int whole;
    size_t length;
  } cases[] = {
      {"abc", std::string("abc\0\0\0\0\0", 8), 1, 3},
      {"abcdefgh", "abcdefgh", 1, 8},
      {"abcdefghij", "abcdefgh", 0, 8},
      {"abcdefg\xC3\xA9", std::string("abcdefg\0", 8), 0, 7},
      {euros, std::string(euros, 6) + std::string(2, '\0'), 0, 6},
      {"", std::string(8, '\0'), 1, 0},
      {nullptr, std::string(8, '\0'), 1, 0},
  };
  using TSetter = int (*)(char*, size_t, const char*);
  const TSetter setters[] = {LwPluginSetFixedString, LwCSetFixedString};
  for (TSetter set : setters) {
    for (const auto& k : cases) {
      char buf[10];
      std::memset(buf, '#', sizeof buf);  // guards on both sides of the 8-byte field
      EXPECT_EQ(set(buf + 1, 8, k.text), k.whole) << (k.text ? k.text : "null");
      EXPECT_EQ(std::string(buf + 1, 8), k.stored) << (k.text ? k.text : "null");
      EXPECT_EQ(buf[0], '#');
      EXPECT_EQ(buf[9], '#');
      EXPECT_EQ(LwPluginFixedLength(buf + 1, 8), k.length);
      EXPECT_EQ(LwCFixedLength(buf + 1, 8), k.length);
    }
  }
  EXPECT_EQ(LwPluginFixedLength(nullptr, 8), 0u);
}

TEST(PluginApi, EntryListsComeFromTheHostHeapOrNotAtAll) {
  TFakeHost host(4, 3);
  // A negative count, a count whose byte size leaves 32 bits, or no table: nothing allocated.
  EXPECT_EQ(LwPluginNewDLLInfo(&host.Table, -1), nullptr);
  EXPECT_EQ(LwPluginNewDLLInfo(&host.Table, INT32_MAX / int32_t(sizeof(TPluginEntryInfo)) + 1), nullptr);
  EXPECT_EQ(LwPluginNewDLLInfo(nullptr, 1), nullptr);
  EXPECT_TRUE(host.Live.empty());

  // The entries block fails after the record was allocated: the record goes back to the host.
  host.AllocationsLeft = 1;
  EXPECT_EQ(LwPluginNewDLLInfo(&host.Table, 2), nullptr);
  EXPECT_TRUE(host.Live.empty());
  host.AllocationsLeft = -1;

  TPluginDLLInfo* none = LwPluginNewDLLInfo(&host.Table, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Count, 0);
  EXPECT_EQ(none->Entries, nullptr);
  EXPECT_EQ(host.Live.size(), 1u);
  LwPluginFreeDLLInfo(&host.Table, none);
  LwPluginFreeDLLInfo(&host.Table, nullptr);
  EXPECT_TRUE(host.Live.empty());
  EXPECT_EQ(host.ForeignFrees, 0);

  // What a host may read of a record it was handed.
  TPluginEntryInfo entries[2]{};
  const struct {
    TPluginDLLInfo info;
    int32_t readable;
  } cases[] = {{{2, entries}, 2}, {{0, entries}, 0}, {{-5, entries}, 0}, {{2, nullptr}, 0}};
  for (const auto& k : cases) EXPECT_EQ(LwPluginEntryCount(&k.info), k.readable) << k.info.Count;
  EXPECT_EQ(LwPluginEntryCount(nullptr), 0);

  const int32_t kinds[] = {-1, 0, 1, 2, 3};
  const int known[] = {0, 1, 1, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LwPluginKindIsKnown(kinds[i]), known[i]) << kinds[i];
}

// The test module, loaded as the host loads the real ones.
class PluginModule : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Module.Load("Plugins/LwApiTestPlugin.kpi")) << Module.Error();
    Version = Module.Function<TGetInterfaceVersionFunc>(LW_PLUGIN_GET_INTERFACE_VERSION_NAME);
    DLLInfo = Module.Function<TGetPluginDLLInfoFunc>(LW_PLUGIN_GET_DLL_INFO_NAME);
    Run = Module.Function<TRunPluginFunc>(LW_PLUGIN_RUN_NAME);
    ASSERT_NE(Version, nullptr);
    ASSERT_NE(DLLInfo, nullptr);
    ASSERT_NE(Run, nullptr);
    // The document the probe's answers below are made from.
    Host.TerrainWidth = 100.5f;
    Host.TerrainDepth = 50.25f;
    Host.HeightScale = 0.75f;
    Host.XSampleStep = 2;
    Host.YSampleStep = 8;
    Host.At(0, 0) = -300;
    Host.At(1, 0) = 900;
    Host.AllowResize = false;
    Host.Normal = [](float, float, float* n) { n[0] = 0.0f, n[1] = 0.6f, n[2] = 0.8f; };
    Host.FileAnswers = {"/tmp/in.ter", std::nullopt};
    Host.TexWidth = 2;
    Host.TexHeight = 1;
    Host.Texture = {1, 2, 3, 4, 5, 6, 7, 8};
    Host.Meshes = {"meshes\\rock.x", ""};
    TWorldInsert rock;
    rock.Mesh = 1;
    rock.Pos = {1, 2, 3};
    rock.Rot = {0.5f, 0, -0.25f};
    rock.Scale = 2;
    rock.UserData = {{"Kind", "rock"}, {"Height", "12.5"}};
    Host.Inserts = {rock};
  }

  TDynamicLibrary Module;
  TGetInterfaceVersionFunc Version = nullptr;
  TGetPluginDLLInfoFunc DLLInfo = nullptr;
  TRunPluginFunc Run = nullptr;
  TFakeHost Host{4, 3};
};

TEST_F(PluginModule, ExportsOnlyTheInterfaceByPlainName) {
  EXPECT_EQ(Version(), LW_PLUGIN_INTERFACE_VERSION);
  EXPECT_EQ(Version(), 4);
  // Built with hidden visibility: a C-named function without the export mark stays inside.
  EXPECT_EQ(Module.Symbol("ApiTestPluginInternal"), nullptr);
}

TEST_F(PluginModule, EntriesReadBackWithTheirByteLayout) {
  TPluginDLLInfo* info = DLLInfo(&Host.Table);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(LwPluginEntryCount(info), 3);
  // Both blocks come from the host's allocator, sized by the records.
  ASSERT_EQ(Host.Live.size(), 2u);
  EXPECT_EQ(Host.Live.at(info), sizeof(TPluginDLLInfo));
  EXPECT_EQ(Host.Live.at(info->Entries), 3 * 184u);

  // The raw bytes: Count at 0, the pointer at 8; entries 184 bytes apart, Kind at 180.
  const unsigned char* record = reinterpret_cast<const unsigned char*>(info);
  int32_t count = 0;
  const void* entriesPtr = nullptr;
  std::memcpy(&count, record, 4);
  std::memcpy(&entriesPtr, record + 8, 8);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(entriesPtr, info->Entries);

  const char* bytes = reinterpret_cast<const char*>(info->Entries);
  const struct {
    std::string name, author, description;
    int32_t kind;
  } expected[] = {
      {"Probe every slot of the host table 40chr", "Landweaver tests", "", pkHeightMapTool},
      {"Throws" + std::string(33, 'x'), "Landweaver tests", std::string(100, 'd'), pkExporter},
      {"Does nothing", "", "An importer with no author", pkImporter},
  };
  for (int i = 0; i < 3; ++i) {
    const char* e = bytes + 184 * i;
    EXPECT_EQ(Field(e, 40), expected[i].name) << i;
    EXPECT_EQ(Field(e + 40, 40), expected[i].author) << i;
    EXPECT_EQ(Field(e + 80, 100), expected[i].description) << i;
    int32_t kind = -1;
    std::memcpy(&kind, e + 180, 4);
    EXPECT_EQ(kind, expected[i].kind) << i;
  }
  // A 40-character name fills its field with no NUL; the cut name keeps its padding zeroed.
  EXPECT_NE(bytes[39], '\0');
  EXPECT_EQ(std::string(bytes + 184 + 39, 1), std::string(1, '\0'));

  LwPluginFreeDLLInfo(&Host.Table, info);
  EXPECT_TRUE(Host.Live.empty());
  EXPECT_EQ(Host.ForeignFrees, 0);
}

// Every slot in table order with the arguments derived from earlier answers: a slot out of place
// or a value lost on the way (integers, floats, out-parameters, strings) changes the log or the
// module's report. Every block the host handed out comes back through HostFree.
TEST_F(PluginModule, EverySlotIsReachedWithItsArgumentsAndEveryBlockReturns) {
  Run(&Host.Table, 0);
  const std::vector<std::string> log = {
      "GetHeightMapWidth",
      "GetHeightMapHeight",
      "GetTerrainWidth",
      "GetTerrainDepth",
      "GetHeightScale",
      "SetTileSize 201",
      "SetTileSizeFromSpacing 25.125",
      "SetHeightScale 1.75",
      "GetXSampleStep",
      "GetYSampleStep",
      "GetMinMaxHeight - max",
      "GetMinMaxHeight min -",
      "ResizeHeightMap 8 24 3",
      "SetHeight 3 2 600",
      "GetHeight 3 2",
      "GetNormal 0.25 0.5",
      "IsSelected 1 1",
      "SetSelected 1 1 263",
      "OpenFileDialog Terragen .ter files(*.ter)|*.ter",
      "SaveFileDialog Raw files(*.raw)|*.raw",
      "GetRegistryKey",
      "RefreshViews",
      "UpdateRegion 0 3 0 2",
      "GetTexture",
      "SetTexture 2 1 03020104 07060508",
      "GetMeshCount",
      "GetMeshFileName 0",
      "GetMeshFileName 1",
      "GetInsertCount",
      "GetInsertPos 0",
      "GetInsertRot 0",
      "GetInsertScale 0",
      "GetUserDataCount 0",
      "GetInsertMeshIndex 0",
      "GetParentIndex 0",
      "FindUserData 0 Kind",
      "FindUserData 0 None",
      "GetUserKeyValue 0 0",
      "GetUserKeyValue 0 1",
  };
  EXPECT_EQ(Host.Calls, log);
  EXPECT_EQ(Host.Report,
            "w=4 h=3 xs=2 ys=8 min=-300 max=900 resized=0 got=600 normal=0,0.6,0.8 "
            "open=1:/tmp/in.ter save=0:null "
            "key=Software\\Amberlode Works\\Korvalen3d\\Plugins\\ApiTestPlugin calloc=0 "
            "texture=2x1:object mesh0=meshes\\rock.x mesh1= insert0=mesh1,parent-1,items2 "
            "pos=1,2,3 rot=0.5,0,-0.25 scale=2 found=1:rock missing=0:null "
            "item0=Kind:rock item1=Height:12.5");
  EXPECT_EQ(Host.At(3, 2), 600);
  EXPECT_TRUE(Host.Live.empty()) << Host.Live.size() << " blocks the module never returned";
  EXPECT_EQ(Host.ForeignFrees, 0);
}

TEST_F(PluginModule, AnExceptionLeavesTheModuleForTheHostsHandler) {
  try {
    Run(&Host.Table, 1);
    ADD_FAILURE() << "the module's exception did not arrive";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "the module failed half way");
  }
  // What the module changed before it failed stays changed.
  EXPECT_EQ(Host.Heights[0], 5);

  Host.Calls.clear();
  Run(&Host.Table, 2);
  Run(&Host.Table, 99);
  EXPECT_TRUE(Host.Calls.empty());
}

}  // namespace
