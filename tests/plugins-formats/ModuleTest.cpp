// The kestrelout and corekit modules loaded as the editor loads them: their entry tables, the HMP5
// and normal-map dialogs answered by script, the Terragen entries, and the host's blocks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>

#include <filesystem>
#include <fstream>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "components/NumberEdit.h"
#include "foundation/FileProbe.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"
#include "platform/WindowWork.h"
#include "tests/plugins/FormScript.h"

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

class TLoadedModule {
public:
  explicit TLoadedModule(const std::string& name) {
    if (!FLibrary.Load(std::string(LW_FORMAT_PLUGIN_DIR) + "/" + name + ".kpi")) return;
    Version = FLibrary.Function<TGetInterfaceVersionFunc>(LW_PLUGIN_GET_INTERFACE_VERSION_NAME);
    Info = FLibrary.Function<TGetPluginDLLInfoFunc>(LW_PLUGIN_GET_DLL_INFO_NAME);
    Run = FLibrary.Function<TRunPluginFunc>(LW_PLUGIN_RUN_NAME);
  }
  bool Loaded() const { return Version && Info && Run; }
  const std::string& Error() const { return FLibrary.Error(); }
  TGetInterfaceVersionFunc Version = nullptr;
  TGetPluginDLLInfoFunc Info = nullptr;
  TRunPluginFunc Run = nullptr;

private:
  TDynamicLibrary FLibrary;
};

// "name|kind" of every entry; both blocks freed through the host as the editor does.
std::vector<std::string> Entries(TLoadedModule& module, TFakeHost& doc) {
  std::vector<std::string> out;
  TPluginDLLInfo* info = module.Info(&doc.Table);
  for (int32_t i = 0; i < LwPluginEntryCount(info); ++i) {
    const TPluginEntryInfo& e = info->Entries[i];
    EXPECT_EQ(std::string(e.Author, LwPluginFixedLength(e.Author, 40)), "Amberlode Works Ltd");
    out.push_back(std::string(e.Name, LwPluginFixedLength(e.Name, 40)) + "|" + std::to_string(e.Kind));
  }
  LwPluginFreeDLLInfo(&doc.Table, info);
  return out;
}

struct TModules : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(Kestrel.Loaded()) << Kestrel.Error();
    ASSERT_TRUE(Core.Loaded()) << Core.Error();
    Doc.RegistryKey = TestSettingsKey();
    Doc.SetAll({10, 12, 14, 20, 30, 11, 13, 15, 25, 35, 9, 8, 7, 40, 50});
  }
  TLoadedModule Kestrel{"kestrelout"};
  TLoadedModule Core{"corekit"};
  TFakeHost Doc{5, 3};
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir{"mod"};
};

TEST_F(TModules, EntryTablesAndUnknownIndexes) {
  EXPECT_EQ(Kestrel.Version(), 4);
  EXPECT_EQ(Core.Version(), 4);
  EXPECT_EQ(Entries(Kestrel, Doc), (std::vector<std::string>{"HMP5 Exporter|1"}));
  EXPECT_EQ(Entries(Core, Doc), (std::vector<std::string>{
                                    "Raise / Lower Heightmap...|2", "Edit Single Point...|2", "Scale Heightmap...|2",
                                    "Export Normal Map|1", "Select Height Range|2", "Import Terragen .ter file...|0",
                                    "Export Terragen .ter file...|1", "View terrain in Tester...|2", "Export Objects|1"}));
  const std::vector<int16_t> before = Doc.Heights;
  for (int32_t index : {-1, 1, 9, 1000}) Kestrel.Run(&Doc.Table, index);
  for (int32_t index : {-1, 9, 1000}) Core.Run(&Doc.Table, index);
  EXPECT_EQ(Doc.Heights, before);
  EXPECT_TRUE(Doc.Log.empty());
  EXPECT_TRUE(Dialogs.ModalWindows.empty());
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(Doc.Live.empty());
  EXPECT_EQ(Doc.ForeignFrees, 0);
}

TEST_F(TModules, Hmp5DialogRulesStoredValuesAndTheClosingMessage) {
  // Defaults; Ok waits for an existing folder and a prefix; Mip Maps needs equal powers of two.
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<QLineEdit>(w, "HmX")->text(), "5");
    EXPECT_EQ(Child<QLineEdit>(w, "HmY")->text(), "3");
    auto* ok = Child<QPushButton>(w, "OkBtn");
    auto* mip = Child<QCheckBox>(w, "MipMaps");
    auto* mx = Child<TIntegerEdit>(w, "Mx");
    auto* my = Child<TIntegerEdit>(w, "My");
    EXPECT_EQ(mx->GetIntValue(), 1);
    EXPECT_EQ(mx->GetIntMax(), 4) << "one tile per gap between samples";
    EXPECT_EQ(my->GetIntMax(), 2);
    EXPECT_FALSE(ok->isEnabled());
    Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(Dir.Path));
    EXPECT_FALSE(ok->isEnabled());
    Child<QLineEdit>(w, "PrefixEdit")->setText("land");
    EXPECT_TRUE(ok->isEnabled());
    // A missing folder is refused by name and the window stays open.
    Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(Dir.Path + "/missing"));
    EXPECT_EQ(Press(w, "OkBtn"), TModalResult::Cancel);
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    if (!Dialogs.Messages.empty()) {
      EXPECT_EQ(Dialogs.Messages[0].Text, "The terrain could not be saved to " + Dir.Path + "/missing: the folder " +
                                              Dir.Path + "/missing does not exist.");
    }
    Dialogs.Messages.clear();
    Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(Dir.Path));
    mx->SetIntValue(2);
    EXPECT_FALSE(mip->isEnabled());
    my->SetIntValue(2);
    EXPECT_TRUE(mip->isEnabled());
    my->SetIntValue(1);
    mip->setChecked(true);
    Child<QComboBox>(w, "TextureBitDepth")->setCurrentIndex(1);
    return Press(w, "OkBtn");
  });
  Kestrel.Run(&Doc.Table, 0);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Export Complete");
  EXPECT_TRUE(fs::exists(Dir.File("land_0_0.hmp")));
  EXPECT_TRUE(fs::exists(Dir.File("land_1_0.hmp")));
  EXPECT_TRUE(fs::exists(Dir.File("land.txt")));
  EXPECT_EQ(Le<int32_t>(ReadFile(Dir.File("land_1_0.hmp")), 84), 5) << "32 bits, no mip levels for 2 x 1 tiles";
  EXPECT_TRUE(Doc.Live.empty());

  // The values come back; a tile file that cannot be written is named with the system's reason while
  // the window stays open, and no file of the export is written (the earlier files are gone, so
  // nothing is asked about replacing them).
  for (const char* file : {"land_0_0.hmp", "land_1_0.hmp", "land.txt"}) fs::remove(Dir.File(file));
  fs::create_directory(Dir.File("land_1_0.hmp"));
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<QLineEdit>(w, "FolderEdit")->text().toStdString(), Dir.Path);
    EXPECT_EQ(Child<QLineEdit>(w, "PrefixEdit")->text(), "land");
    EXPECT_EQ(Child<TIntegerEdit>(w, "Mx")->GetIntValue(), 2);
    EXPECT_TRUE(Child<QCheckBox>(w, "MipMaps")->isChecked());
    EXPECT_EQ(Child<QComboBox>(w, "TextureBitDepth")->currentIndex(), 1);
    EXPECT_EQ(Press(w, "OkBtn"), TModalResult::Cancel) << "the window stays open";
    return TModalResult::Cancel;
  });
  Kestrel.Run(&Doc.Table, 0);
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[1].Text,
            "The export could not write these files:\n" + Dir.File("land_1_0.hmp") + ": Is a directory");
  EXPECT_EQ(Dialogs.Messages[1].Type, TMsgDlgType::Error);
  EXPECT_FALSE(fs::exists(Dir.File("land_0_0.hmp")));
  EXPECT_FALSE(fs::exists(Dir.File("land.txt")));
}

TEST_F(TModules, Hmp5AsksBeforeTilesOfMoreThan32000Vertices) {
  TFakeHost big(256, 256);
  big.RegistryKey = TestSettingsKey();
  // 256 x 256 in one tile: 65536 vertices. "No" keeps the dialog open, then Cancel closes it.
  Dialogs.MessageAnswers.push_back(TModalResult::No);
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(Dir.Path));
    Child<QLineEdit>(w, "PrefixEdit")->setText("big");
    EXPECT_EQ(Press(w, "OkBtn"), TModalResult::Cancel);
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    // 2 x 2 tiles: 16384 vertices each, no question.
    Child<TIntegerEdit>(w, "Mx")->SetIntValue(2);
    Child<TIntegerEdit>(w, "My")->SetIntValue(2);
    return Press(w, "OkBtn");
  });
  Kestrel.Run(&big.Table, 0);
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "The heightmap export will exceed 32000 vertices in GameStudio. Do you wish to continue?");
  EXPECT_EQ(Dialogs.Messages[0].Buttons, unsigned(mbYes | mbNo));
  EXPECT_EQ(Dialogs.Messages[1].Text, "Export Complete");
  EXPECT_TRUE(fs::exists(Dir.File("big_1_1.hmp")));
}

TEST_F(TModules, NormalMapDialogChecksTheNameAndKeepsTheEncoding) {
  const std::string target = Dir.File("Normals.BMP");
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<TIntegerEdit>(w, "Width")->GetIntValue(), 5);
    EXPECT_EQ(Child<TIntegerEdit>(w, "Height")->GetIntValue(), 3);
    EXPECT_EQ(Child<QComboBox>(w, "PixelEncoding")->currentIndex(), 1);
    auto* name = Child<QLineEdit>(w, "Filename");
    auto* ok = Child<QPushButton>(w, "OKBtn");
    // OK waits for a file name; a name wrong in another way is refused on OK with the reason, and
    // the window stays open.
    name->setText(QString::fromStdString(Dir.Path + "/"));
    EXPECT_FALSE(ok->isEnabled());
    fs::create_directory(Dir.File("taken.bmp"));
    std::ofstream(Dir.File("afile")) << "x";
    const std::pair<std::string, std::string> refused[] = {
        {Dir.File("n.png"), ": this window saves .bmp files only."},
        {Dir.File("missing/n.bmp"), ": the folder " + Dir.File("missing") + " does not exist."},
        {"n.bmp", ": no folder is given."},
        {Dir.File("afile") + "/n.bmp", ": " + Dir.File("afile") + " is a file, not a folder."},
        // Refused before any work: the whole picture was written first and refused when put in place.
        {Dir.File("taken.bmp"), ": " + WhyNotWritten(Dir.File("taken.bmp")) + "."},
    };
    for (const auto& [bad, why] : refused) {
      Dialogs.Messages.clear();
      name->setText(QString::fromStdString(bad));
      EXPECT_EQ(Press(w, "OKBtn"), TModalResult::Cancel) << bad;
      EXPECT_EQ(Dialogs.Messages.size(), 1u) << bad;
      if (!Dialogs.Messages.empty()) {
        EXPECT_EQ(Dialogs.Messages[0].Text, "The normal map could not be saved to " + bad + why);
      }
    }
    Dialogs.Messages.clear();
    name->setText(QString::fromStdString(target));
    EXPECT_TRUE(ok->isEnabled());
    Child<TIntegerEdit>(w, "Width")->SetIntValue(2);
    Child<TIntegerEdit>(w, "Height")->SetIntValue(2);
    Child<QComboBox>(w, "PixelEncoding")->setCurrentIndex(0);
    return Press(w, "OKBtn");
  });
  Core.Run(&Doc.Table, 3);
  const std::vector<uint8_t> bytes = ReadFile(target);
  ASSERT_EQ(bytes.size(), 54u + 2 * 8);
  EXPECT_EQ(Le<int32_t>(bytes, 18), 2);
  // Up (0, 0, 1) in x y z -> r g b: red 127, green 127, blue 254 (stored blue first).
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 57), (std::vector<uint8_t>{254, 127, 127}));
  EXPECT_TRUE(Dialogs.Messages.empty());

  // The "..." button asks the host's save dialog and releases its string; the encoding came back.
  const std::string other = Dir.File("other.bmp");
  Doc.FileAnswers = {other};
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<QComboBox>(w, "PixelEncoding")->currentIndex(), 0);
    Press(w, "Button1");
    EXPECT_EQ(Child<QLineEdit>(w, "Filename")->text().toStdString(), other);
    return Press(w, "CancelBtn");
  });
  Core.Run(&Doc.Table, 3);
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"SaveFileDialog Bitmap files(*.bmp)|*.bmp"}));
  EXPECT_TRUE(Doc.Live.empty());

  // A picture that cannot be written (a folder no one may write into) is reported with the
  // system's reason, the window staying open.
  const std::pair<std::string, std::string> unwritable[] = {{"/sys/b.bmp", "Permission denied"}};
  for (const auto& [file, why] : unwritable) {
    Dialogs.Messages.clear();
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(file));
      return Press(w, "OKBtn");
    });
    Core.Run(&Doc.Table, 3);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "The export could not write these files:\n" + file + ": " + why);
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
  }
  EXPECT_TRUE(fs::is_directory(Dir.File("taken.bmp")));

  // A dot followed by no picture format's extension is part of the name, which gets ".bmp".
  Dialogs.Messages.clear();
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(Dir.File("a b.v2")));
    return Press(w, "OKBtn");
  });
  Core.Run(&Doc.Table, 3);
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(fs::is_regular_file(Dir.File("a b.v2.bmp")));
}

// The normal map is written row by row as its window's work: the host's progress follows the
// rows, and Abort (asked at a row, as the host's Abort button answers the next step) stops the
// writing with the earlier picture at that name as it was and nothing beside it; the window stays
// with what was typed, and its OK then writes the whole picture.
TEST_F(TModules, NormalMapAbortLeavesTheFileAsItWasAndTheWindowOpen) {
  struct TAbortAt : QObject {
    int64_t AtRow = 0;
    std::vector<std::pair<int64_t, int64_t>> Steps;
    int Begun = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != TWindowWorkEvent::kType) return false;
      auto* work = static_cast<TWindowWorkEvent*>(event);
      if (work->Stage == TWindowWorkEvent::Begin) ++Begun;
      if (work->Stage != TWindowWorkEvent::Step) return false;
      Steps.emplace_back(work->Count, work->Maximum);
      work->Stop = AtRow > 0 && work->Count >= AtRow;
      return false;
    }
  } watch;
  constexpr int kSide = 1000;  // rows enough that the writing lasts past the row Abort comes at
  const std::string target = Dir.File("normals.bmp");
  const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  WriteFile(target, earlier);
  qApp->installEventFilter(&watch);
  Dialogs.MessageAnswers = {TModalResult::Yes, TModalResult::Yes};  // replace the earlier file
  TModalResult aborted = TModalResult::None, again = TModalResult::None;
  std::string typedAfter;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(target));
    Child<TIntegerEdit>(w, "Width")->SetIntValue(kSide);
    Child<TIntegerEdit>(w, "Height")->SetIntValue(kSide);
    watch.AtRow = 10;
    aborted = Press(w, "OKBtn");
    typedAfter = Child<QLineEdit>(w, "Filename")->text().toStdString();
    EXPECT_EQ(ReadFile(target), earlier) << "the aborted picture replaced the earlier one";
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path), fs::directory_iterator()), 1) << "a file left beside it";
    EXPECT_EQ(watch.Steps.back(), (std::pair<int64_t, int64_t>{10, kSide})) << "stopped at the row Abort came at";
    watch.AtRow = 0;
    watch.Steps.clear();
    again = Press(w, "OKBtn");
    return again;
  });
  Core.Run(&Doc.Table, 3);
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(aborted, TModalResult::Cancel) << "the window closed on Abort";
  EXPECT_EQ(typedAfter, target);
  EXPECT_EQ(watch.Begun, 2);
  // Only the replace question, once for each OK: Abort is no failure to tell.
  EXPECT_EQ(Dialogs.Messages.size(), 2u);
  for (const TMessageRequest& m : Dialogs.Messages) EXPECT_EQ(m.Type, TMsgDlgType::Confirmation) << m.Text;
  EXPECT_EQ(again, TModalResult::OK);
  ASSERT_EQ(watch.Steps.size(), size_t(kSide)) << "a step a row";
  for (size_t i = 0; i < watch.Steps.size(); ++i) ASSERT_EQ(watch.Steps[i], (std::pair<int64_t, int64_t>(i + 1, kSide)));
  const std::vector<uint8_t> bytes = ReadFile(target);
  ASSERT_EQ(bytes.size(), 54u + size_t(kSide) * kSide * 3);
  EXPECT_EQ(Le<int32_t>(bytes, 18), kSide);
}

// Both windows name files without a save dialog (a folder and a prefix; a typed name): an earlier
// file is replaced only when the user says so, and No keeps the window open and writes nothing. A
// name chosen through "..." was asked about by the save dialog and is not asked about again.
TEST_F(TModules, ExistingFilesAreReplacedOnlyWhenTheUserSaysSo) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  const std::string tile = Dir.File("h_0_0.hmp"), picture = Dir.File("n.bmp");
  const std::string question = " already exists. Do you want to replace it?";
  for (TModalResult answer : {TModalResult::No, TModalResult::Yes}) {
    SCOPED_TRACE(static_cast<int>(answer));
    const bool yes = answer == TModalResult::Yes;
    WriteFile(tile, old);
    WriteFile(picture, old);
    Dialogs.Messages.clear();
    Dialogs.MessageAnswers = {answer, answer};
    TModalResult hmp = TModalResult::None, normal = TModalResult::None;
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(Dir.Path));
      Child<QLineEdit>(w, "PrefixEdit")->setText("h");
      return hmp = Press(w, "OkBtn");
    });
    Kestrel.Run(&Doc.Table, 0);
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(picture));
      return normal = Press(w, "OKBtn");
    });
    Core.Run(&Doc.Table, 3);
    std::vector<std::string> said;
    for (const auto& m : Dialogs.Messages) said.push_back(m.Text);
    std::vector<std::string> expected = {tile + question};
    if (yes) expected.push_back("Export Complete");
    expected.push_back(picture + question);
    EXPECT_EQ(said, expected);
    EXPECT_EQ(hmp, yes ? TModalResult::OK : TModalResult::Cancel);
    EXPECT_EQ(normal, yes ? TModalResult::OK : TModalResult::Cancel);
    EXPECT_EQ(ReadFile(tile) == old, !yes);
    EXPECT_EQ(ReadFile(picture) == old, !yes);
  }

  WriteFile(picture, old);
  Dialogs.Messages.clear();
  Doc.FileAnswers = {picture};
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Press(w, "Button1");
    return Press(w, "OKBtn");
  });
  Core.Run(&Doc.Table, 3);
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_NE(ReadFile(picture), old);
  EXPECT_TRUE(Doc.Live.empty());
}

TEST_F(TModules, TerragenEntriesRoundTripThroughTheModule) {
  const std::string file = Dir.File("m.ter");
  Doc.FileAnswers = {file, file};
  Core.Run(&Doc.Table, 6);
  ASSERT_TRUE(fs::exists(file));
  const std::vector<int16_t> heights = Doc.Heights;
  Doc.Heights.assign(Doc.Heights.size(), 0);
  Core.Run(&Doc.Table, 5);
  EXPECT_EQ(Doc.Heights, heights);
  EXPECT_TRUE(Doc.Live.empty());
  EXPECT_EQ(Doc.ForeignFrees, 0);
}

}  // namespace
