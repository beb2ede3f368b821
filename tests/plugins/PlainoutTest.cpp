// The module frame through its simplest module, and the raw heightmap export: exact samples of every
// sample type, the dialog's stored settings and the host's blocks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <fstream>

#include "FakeHost.h"
#include "FormScript.h"
#include "FormatReaders.h"
#include "support/TestSupport.h"

namespace {

class PlainoutTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Module.Loaded()) << Module.Error(); }
  TModule Module{"plainout"};
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir;
};

// Answers the dialog with a file name, a folder chosen through "..." and a sample type.
void AnswerRawDialog(TScopedScriptedDialogs& dialogs, const std::string& name, const std::string& folder,
                     int format, const char* button = "OKBtn") {
  dialogs.FolderAnswers.push_back(folder);
  dialogs.ModalAnswers.push_back([=](QObject& w) {
    Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(name));
    Press(w, "ChangeDirectory");
    Child<QComboBox>(w, "RawFormat")->setCurrentIndex(format);
    return Press(w, button);
  });
}

// Heights above the lowest: 0, 3, 6 / 5, 0, 6 (lowest -5, highest 1).
void FillSample(TFakeHost& host) {
  const int16_t h[] = {-5, -2, 1, 0, -5, 1};
  std::copy(std::begin(h), std::end(h), host.Heights.begin());
}

template <class T>
std::vector<uint8_t> Pack(std::initializer_list<T> values) {
  std::vector<uint8_t> out;
  for (T v : values) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
  }
  return out;
}

TEST_F(PlainoutTest, ExportsTheFrameAndOneEntryFromHostBlocks) {
  TFakeHost host(2, 2);
  EXPECT_EQ(Module.GetInterfaceVersion(), 4);
  const std::vector<TEntryText> expected = {
      {"Raw Exporter", "Amberlode Works Ltd", "Export heightmap as RAW file", pkExporter}};
  EXPECT_EQ(ReadEntries(Module, host), expected);
  // Only the three exports and nothing of the module's own leaves it.
  EXPECT_EQ(Module.Symbol("ExportRaw"), nullptr);
  EXPECT_EQ(Module.Symbol("_ZN8lwplugin12BuildDLLInfoEPK16TPluginHostTablePKNS_9TEntryDefEi"), nullptr);
}

TEST_F(PlainoutTest, AnIndexTheModuleDoesNotHaveDoesNothing) {
  TFakeHost host(2, 2);
  for (int32_t index : {1, -1, 1000}) Module.RunPlugin(&host.Table, index);
  EXPECT_TRUE(Dialogs.ModalWindows.empty());
  EXPECT_EQ(host.Allocations, 0);
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
}

TEST_F(PlainoutTest, WritesEverySampleTypeExactly) {
  struct TCase {
    int Format;
    std::vector<uint8_t> Bytes;
  };
  const TCase cases[] = {
      {0, Pack<uint8_t>({0, 63, 127, 105, 0, 127})},
      {1, Pack<uint8_t>({0, 127, 255, 212, 0, 255})},
      {2, Pack<uint16_t>({0, 16383, 32767, 27305, 0, 32767})},
      {3, Pack<uint16_t>({0, 32767, 65535, 54612, 0, 65535})},
      {4, Pack<uint32_t>({0, 1073741823, 2147483647, 1789569705, 0, 2147483647})},
      {5, Pack<uint32_t>({0, 2147483647, 4294967295u, 3579139412u, 0, 4294967295u})},
      {6, Pack<float>({0.0f, 0.5f, 1.0f, float(5.0 / 6.0), 0.0f, 1.0f})},
  };
  TFakeHost host(3, 2);
  host.RegistryKey = TestSettingsKey();
  FillSample(host);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    const std::string name = "map" + std::to_string(c.Format);
    AnswerRawDialog(Dialogs, name, Dir.Path().string(), c.Format);
    Module.RunPlugin(&host.Table, 0);
    const auto bytes = ReadFileBytes(Dir.File(name + ".raw"));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), c.Bytes);
  }
  // The export reads and changes nothing else, and frees the settings key it was handed.
  EXPECT_EQ(host.SetHeightCalls, 0);
  EXPECT_TRUE(host.AllHandedOutFreed());
  EXPECT_EQ(host.ForeignFrees, 0);

  // An independent reader agrees on the samples of every type.
  const char* types[] = {"i8", "u8", "i16", "u16", "i32", "u32", "f32"};
  const char* samples[] = {"0 63 127 105 0 127",
                           "0 127 255 212 0 255",
                           "0 16383 32767 27305 0 32767",
                           "0 32767 65535 54612 0 65535",
                           "0 1073741823 2147483647 1789569705 0 2147483647",
                           "0 2147483647 4294967295 3579139412 0 4294967295",
                           "0 0.5 1 0.833333 0 1"};
  for (int format = 0; format < 7; ++format)
    EXPECT_EQ(lwreaders::ReadRaw(Dir.File("map" + std::to_string(format) + ".raw"), types[format]),
              std::string("samples 6\n") + samples[format] + "\n");
}

TEST_F(PlainoutTest, HighestHeightReachesTheTypesLargestValue) {
  // With highest - lowest = 3, a factor of (1 / 3) x 127 would leave the top at 126.
  TFakeHost host(4, 1);
  host.RegistryKey = TestSettingsKey();
  const int16_t h[] = {10, 11, 12, 13};
  std::copy(std::begin(h), std::end(h), host.Heights.begin());
  AnswerRawDialog(Dialogs, "top", Dir.Path().string(), 0);
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(ReadFileBytes(Dir.File("top.raw")), (std::vector<unsigned char>{0, 42, 84, 127}));
}

TEST_F(PlainoutTest, FlatMapWritesZerosAndSizeIsWidthTimesHeightSamples) {
  TFakeHost host(256, 128);
  host.RegistryKey = TestSettingsKey();
  std::fill(host.Heights.begin(), host.Heights.end(), int16_t(77));
  AnswerRawDialog(Dialogs, "flat", Dir.Path().string(), 2);
  Module.RunPlugin(&host.Table, 0);
  const auto bytes = ReadFileBytes(Dir.File("flat.raw"));
  EXPECT_EQ(bytes.size(), 65536u);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));

  TFakeHost small(2, 1);
  small.RegistryKey = TestSettingsKey();
  small.Heights = {-3, -3};
  AnswerRawDialog(Dialogs, "flatf", Dir.Path().string(), 6);
  Module.RunPlugin(&small.Table, 0);
  EXPECT_EQ(ReadFileBytes(Dir.File("flatf.raw")), std::vector<unsigned char>(8, 0));
}

TEST_F(PlainoutTest, DialogStartsWithDefaultsStoresOnOkAndShowsThemNextTime) {
  TFakeHost host(2, 2);
  host.RegistryKey = TestSettingsKey();
  const std::string formKey = host.RegistryKey + "Plugins\\plainout\\Forms\\RawExportForm";
  std::string shownName, shownDir;
  int shownFormat = -1;
  bool readOnly = false;
  auto look = [&](QObject& w) {
    shownName = Child<QLineEdit>(w, "Filename")->text().toStdString();
    shownDir = Child<QLineEdit>(w, "Directory")->text().toStdString();
    readOnly = Child<QLineEdit>(w, "Directory")->isReadOnly();
    shownFormat = Child<QComboBox>(w, "RawFormat")->currentIndex();
  };
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    look(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle().toStdString(), "Raw Exporter");
    EXPECT_EQ(Child<QComboBox>(w, "RawFormat")->count(), 7);
    EXPECT_EQ(Child<QComboBox>(w, "RawFormat")->itemText(5).toStdString(), "Unsigned Long");
    return Press(w, "CancelBtn");
  });
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(shownName, "");
  EXPECT_EQ(shownDir, "");
  EXPECT_EQ(shownFormat, 0);
  EXPECT_TRUE(readOnly);
  // Cancel wrote nothing: no file, no settings.
  EXPECT_EQ(StoredString(formKey, "FileName"), "<missing>");
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));

  AnswerRawDialog(Dialogs, "terrain", Dir.Path().string(), 3);
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(Dialogs.FolderStarts.back(), "");  // the browser starts at the Directory text
  EXPECT_EQ(StoredString(formKey, "FileName"), "terrain");
  EXPECT_EQ(StoredString(formKey, "Directory"), Dir.Path().string() + "/");
  EXPECT_EQ(StoredInteger(formKey, "RawFormat"), 3);
  EXPECT_TRUE(std::filesystem::exists(Dir.File("terrain.raw")));

  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    look(w);
    return Press(w, "CancelBtn");
  });
  Module.RunPlugin(&host.Table, 0);
  EXPECT_EQ(shownName, "terrain");
  EXPECT_EQ(shownDir, Dir.Path().string() + "/");
  EXPECT_EQ(shownFormat, 3);
  EXPECT_TRUE(host.AllHandedOutFreed());
}

TEST_F(PlainoutTest, ANameAndAnExistingFolderAreAskedForAndAnUnwritableFolderWritesNothingAndSaysSo) {
  TFakeHost host(2, 1);
  host.RegistryKey = TestSettingsKey();
  // Refused on OK, the window staying open: no name (nothing but an extension, dots or spaces), a
  // name ending in a dot (which other systems drop), no folder (fresh settings leave it empty, and
  // the file would land wherever the program runs), a folder that does not exist.
  const std::string missing = (Dir.Path() / "no" / "such").string();
  const std::string noName = "The name cannot be empty. Type a name for it.";
  auto dots = [](const std::string& n) {
    return "The name cannot be made of dots only (" + n + "). Type a name with letters in it.";
  };
  auto endsInDot = [](const std::string& n) {
    return "The name cannot end in a dot (" + n + "). Type it without the dot at its end.";
  };
  const struct {
    const char* Typed;
    std::string Folder;
    std::string Said;
  } refused[] = {
      {"", Dir.Path().string(), noName},
      {".raw", Dir.Path().string(), noName},
      {" . ", Dir.Path().string(), dots("\".\"")},
      {"..raw", Dir.Path().string(), dots("\".\"")},
      {". .", Dir.Path().string(), endsInDot("\". .\"")},
      {"x.", Dir.Path().string(), endsInDot("\"x.\"")},
      {"x..raw", Dir.Path().string(), endsInDot("\"x.\"")},
      {"a/b", Dir.Path().string(),
       "The name cannot hold \"/\". Type the file's name only and choose its folder with \"...\"."},
      {"a\\b", Dir.Path().string(),
       "The name cannot hold \"\\\". Type the file's name only and choose its folder with \"...\"."},
      // Another format's extension; a dot followed by none the program knows ("w.map") is part of the name.
      {"w.png", Dir.Path().string(),
       "The heightmap could not be saved to " + Dir.File("w.png") + ": this window saves .raw files only."},
      {"first", "", "The heightmap could not be saved to first.raw: no folder is given."},
      {"lost", missing, "The heightmap could not be saved to " + missing + "/lost.raw: the folder " + missing +
                            "/ does not exist."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Typed + (" in " + c.Folder));
    Dialogs.Messages.clear();
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(c.Typed));
      if (!c.Folder.empty()) {
        Dialogs.FolderAnswers.push_back(c.Folder);
        Press(w, "ChangeDirectory");
      }
      const TModalResult result = Press(w, "OKBtn");
      EXPECT_EQ(result, TModalResult::Cancel) << "the window stays open";
      return result;
    });
    EXPECT_NO_THROW(Module.RunPlugin(&host.Table, 0));
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    if (!Dialogs.Messages.empty()) {
      EXPECT_EQ(Dialogs.Messages[0].Text, c.Said);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
  EXPECT_FALSE(std::filesystem::exists("first.raw"));

  // A folder that cannot be written: the file and the system's reason are said, and the window
  // stays open with what was typed, for another folder.
  Dialogs.Messages.clear();
  Dialogs.FolderAnswers.push_back("/sys");
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<QLineEdit>(w, "Filename")->setText("lost");
    Press(w, "ChangeDirectory");
    EXPECT_EQ(Press(w, "OKBtn"), TModalResult::Cancel) << "the window stays open";
    EXPECT_EQ(Child<QLineEdit>(w, "Filename")->text().toStdString(), "lost");
    return TModalResult::Cancel;
  });
  EXPECT_NO_THROW(Module.RunPlugin(&host.Table, 0));
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "The export could not write these files:\n/sys/lost.raw: Permission denied");
}

// The file is the typed name with ".raw" after it, and the name is stored without it (as older
// settings hold it): a typed ".raw", in any case, is not doubled.
// Spaces around the name are not taken into the file's name.
TEST_F(PlainoutTest, ATypedRawExtensionIsNotDoubled) {
  TFakeHost host(2, 1);
  host.RegistryKey = TestSettingsKey();
  const std::string formKey = host.RegistryKey + "Plugins\\plainout\\Forms\\RawExportForm";
  const struct {
    const char* Typed;
    const char* Stored;
    const char* Written;
  } cases[] = {{"t", "t", "t.raw"}, {"u.raw", "u", "u.raw"}, {"v.RAW", "v", "v.raw"},
               {"y.raw ", "y", "y.raw"}, {" z.raw", "z", "z.raw"}, {" s t ", "s t", "s t.raw"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    AnswerRawDialog(Dialogs, c.Typed, Dir.Path().string(), 1);
    Module.RunPlugin(&host.Table, 0);
    EXPECT_EQ(StoredString(formKey, "FileName"), c.Stored);
    EXPECT_EQ(ReadFileBytes(Dir.File(c.Written)).size(), 2u);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), std::ssize(cases));

  // The replace question names the file that would be replaced.
  Dialogs.MessageAnswers.push_back(TModalResult::No);
  AnswerRawDialog(Dialogs, "u.raw", Dir.Path().string(), 1);
  Module.RunPlugin(&host.Table, 0);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text, Dir.File("u.raw") + " already exists. Do you want to replace it?");
}

// The window names a folder and a file without a save dialog: an earlier file of that name is
// replaced only when the user says so, and No keeps the window open and writes nothing.
TEST_F(PlainoutTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  TFakeHost host(2, 1);
  host.RegistryKey = TestSettingsKey();
  const std::vector<unsigned char> old = {'o', 'l', 'd'};
  for (TModalResult answer : {TModalResult::No, TModalResult::Yes}) {
    SCOPED_TRACE(static_cast<int>(answer));
    WriteFileBytes(Dir.File("t.raw"), old);
    Dialogs.Messages.clear();
    Dialogs.MessageAnswers.push_back(answer);
    AnswerRawDialog(Dialogs, "t", Dir.Path().string(), 1);
    Module.RunPlugin(&host.Table, 0);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, Dir.File("t.raw") + " already exists. Do you want to replace it?");
    EXPECT_EQ(ReadFileBytes(Dir.File("t.raw")).size(), answer == TModalResult::Yes ? 2u : 3u);
  }
}

}  // namespace
