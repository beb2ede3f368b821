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

namespace {

// A host table over a tiny document. It logs every call except the allocator's, and its allocator
// knows every block it handed out, so a test can tell whether a module freed what it was given and
// whether it ever handed the host a block from another heap.
class TFakeHost {
public:
  TFakeHost();
  ~TFakeHost() {
    for (auto& [block, size] : Live) std::free(block);
    Current = nullptr;
  }
  TFakeHost(const TFakeHost&) = delete;
  TFakeHost& operator=(const TFakeHost&) = delete;

  TPluginHostTable Table{};
  std::vector<std::string> Log;
  std::string Report;  // what the module reported through FindUserData on insert -1
  std::map<void*, size_t> Live;
  int ForeignFrees = 0;
  int AllocationsLeft = -1;  // -1: the allocator never fails
  static constexpr int32_t W = 4, H = 3;
  std::vector<int16_t> Heights = std::vector<int16_t>(W * H, 0);
  unsigned char Pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};  // a 2 x 1 texture
  int TextureObject = 0;

  static TFakeHost* Current;

private:
  static void Call(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    Current->Log.push_back(buf);
  }
  static void* Take(void* block, size_t size) {
    if (block) Current->Live[block] = size;
    return block;
  }
  static bool MayAllocate() {
    if (Current->AllocationsLeft == 0) return false;
    if (Current->AllocationsLeft > 0) --Current->AllocationsLeft;
    return true;
  }
  static void* Malloc(int32_t size) {
    if (size < 0 || !MayAllocate()) return nullptr;
    return Take(std::malloc(size ? size : 1), size);
  }
  static void* Calloc(int32_t count, int32_t size) {
    if (count < 0 || size < 0 || !MayAllocate()) return nullptr;
    return Take(std::calloc(count ? count : 1, size ? size : 1), size_t(count) * size);
  }
  static void* Realloc(void* block, int32_t size) {
    if (!block) return Malloc(size);
    if (!Current->Live.count(block)) {
      ++Current->ForeignFrees;
      return nullptr;
    }
    if (size < 0 || !MayAllocate()) return nullptr;
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown) return nullptr;
    Current->Live.erase(block);
    return Take(grown, size);
  }
  static void Free(void* block) {
    if (!block) return;
    if (!Current->Live.erase(block)) {
      ++Current->ForeignFrees;  // not ours: leave it alone rather than corrupt another heap
      return;
    }
    std::free(block);
  }
  static char* Copy(const char* text) {
    char* s = static_cast<char*>(Malloc(static_cast<int32_t>(std::strlen(text) + 1)));
    std::strcpy(s, text);
    return s;
  }
  static void Write3(float* out, float a, float b, float c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
  }
};

TFakeHost* TFakeHost::Current = nullptr;

TFakeHost::TFakeHost() {
  Current = this;
  TPluginHostTable& t = Table;
  t.GetHeightMapWidth = [] { return Call("GetHeightMapWidth"), W; };
  t.GetHeightMapHeight = [] { return Call("GetHeightMapHeight"), H; };
  t.GetTerrainWidth = [] { return Call("GetTerrainWidth"), 100.5f; };
  t.GetTerrainDepth = [] { return Call("GetTerrainDepth"), 50.25f; };
  t.GetHeightScale = [] { return Call("GetHeightScale"), 0.75f; };
  t.SetTileSize = [](float size) { Call("SetTileSize %g", size); };
  t.SetTileSizeFromSpacing = [](float s) { Call("SetTileSizeFromSpacing %g", s); };
  t.SetHeightScale = [](float scale) { Call("SetHeightScale %g", scale); };
  t.GetXSampleStep = [] { return Call("GetXSampleStep"), 2; };
  t.GetYSampleStep = [] { return Call("GetYSampleStep"), 8; };
  t.GetMinMaxHeight = [](int32_t* mn, int32_t* mx) {
    Call("GetMinMaxHeight %s %s", mn ? "min" : "-", mx ? "max" : "-");
    if (mn) *mn = -300;
    if (mx) *mx = 900;
  };
  t.ResizeHeightMap = [](int32_t w, int32_t h, int32_t method) {
    return Call("ResizeHeightMap %d %d %d", w, h, method), 0;
  };
  t.SetHeight = [](int32_t x, int32_t y, int32_t h) {
    Call("SetHeight %d %d %d", x, y, h);
    Current->Heights[y * W + x] = static_cast<int16_t>(h);
  };
  t.GetHeight = [](int32_t x, int32_t y) {
    return Call("GetHeight %d %d", x, y), int32_t(Current->Heights[y * W + x]);
  };
  t.GetNormal = [](float u, float v, float* out) {
    Call("GetNormal %g %g", u, v);
    Write3(out, 0.0f, 0.6f, 0.8f);
  };
  t.IsSelected = [](int32_t x, int32_t y) { return Call("IsSelected %d %d", x, y), 1; };
  t.SetSelected = [](int32_t x, int32_t y, int32_t value) { Call("SetSelected %d %d %d", x, y, value); };
  t.OpenFileDialog = [](char** name, const char* filter) {
    Call("OpenFileDialog %s", filter);
    *name = Copy("/tmp/in.ter");
    return 1;
  };
  t.SaveFileDialog = [](char** name, const char* filter) { return Call("SaveFileDialog %s", filter), 0; };
  t.GetRegistryKey = [](char** key) {
    Call("GetRegistryKey");
    *key = Copy("Software\\Amberlode Works\\Korvalen3d\\");
  };
  t.HostMalloc = Malloc;
  t.HostRealloc = Realloc;
  t.HostCalloc = Calloc;
  t.HostFree = Free;
  t.RefreshViews = [] { Call("RefreshViews"); };
  t.UpdateRegion = [](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    Call("UpdateRegion %d %d %d %d", x0, x1, y0, y1);
  };
  t.GetTexture = [](int32_t* w, int32_t* h, void** pixels) -> void* {
    Call("GetTexture");
    *w = 2;
    *h = 1;
    *pixels = Malloc(sizeof Current->Pixels);
    std::memcpy(*pixels, Current->Pixels, sizeof Current->Pixels);
    return &Current->TextureObject;
  };
  t.SetTexture = [](int32_t w, int32_t h, const void* pixels) {
    const unsigned char* p = static_cast<const unsigned char*>(pixels);
    Call("SetTexture %d %d %02x%02x%02x%02x %02x%02x%02x%02x", w, h, p[0], p[1], p[2], p[3], p[4], p[5],
         p[6], p[7]);
  };
  t.GetMeshCount = [] { return Call("GetMeshCount"), 2; };
  t.GetMeshFileName = [](int32_t i, char** name) {
    Call("GetMeshFileName %d", i);
    *name = Copy(i == 0 ? "meshes\\rock.x" : "");
  };
  t.GetInsertCount = [] { return Call("GetInsertCount"), 1; };
  t.GetInsertMeshIndex = [](int32_t i) { return Call("GetInsertMeshIndex %d", i), 1; };
  t.GetParentIndex = [](int32_t i) { return Call("GetParentIndex %d", i), -1; };
  t.GetInsertPos = [](int32_t i, float* out) {
    Call("GetInsertPos %d", i);
    Write3(out, 1, 2, 3);
  };
  t.GetInsertRot = [](int32_t i, float* out) {
    Call("GetInsertRot %d", i);
    Write3(out, 0.5f, 0, -0.25f);
  };
  t.GetInsertScale = [](int32_t i, float* out) {
    Call("GetInsertScale %d", i);
    *out = 2;
  };
  t.GetUserDataCount = [](int32_t i) { return Call("GetUserDataCount %d", i), 2; };
  t.FindUserData = [](int32_t i, const char* key, char** value) {
    if (i == -1) {
      Current->Report = key;
      return 0;
    }
    Call("FindUserData %d %s", i, key);
    if (std::strcmp(key, "Kind") != 0) return 0;
    *value = Copy("rock");
    return 1;
  };
  t.GetUserKeyValue = [](int32_t i, int32_t index, char** key, char** value) {
    Call("GetUserKeyValue %d %d", i, index);
    *key = Copy(index == 0 ? "Kind" : "Height");
    *value = Copy(index == 0 ? "rock" : "12.5");
  };
}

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
  TFakeHost host;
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
  }

  TDynamicLibrary Module;
  TGetInterfaceVersionFunc Version = nullptr;
  TGetPluginDLLInfoFunc DLLInfo = nullptr;
  TRunPluginFunc Run = nullptr;
  TFakeHost Host;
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
  EXPECT_EQ(Host.Log, log);
  EXPECT_EQ(Host.Report,
            "w=4 h=3 xs=2 ys=8 min=-300 max=900 resized=0 got=600 normal=0,0.6,0.8 "
            "open=1:/tmp/in.ter save=0:null "
            "key=Software\\Amberlode Works\\Korvalen3d\\Plugins\\ApiTestPlugin calloc=0 "
            "texture=2x1:object mesh0=meshes\\rock.x mesh1= insert0=mesh1,parent-1,items2 "
            "pos=1,2,3 rot=0.5,0,-0.25 scale=2 found=1:rock missing=0:null "
            "item0=Kind:rock item1=Height:12.5");
  EXPECT_EQ(Host.Heights[2 * TFakeHost::W + 3], 600);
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

  Host.Log.clear();
  Run(&Host.Table, 2);
  Run(&Host.Table, 99);
  EXPECT_TRUE(Host.Log.empty());
}

}  // namespace
