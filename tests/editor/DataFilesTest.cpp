// The repository data files the editor reads and writes ("presetTextures.kpt",
// "autoTerrainSettings.ats", "textureSettings.tsf"): a damaged or unreadable file is named at
// start-up and set aside, and the program goes on; a failed write is named and the previous file
// stays whole.
#include <QPushButton>
#include <QTreeWidget>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "EditorFixture.h"
#include "TextInput.h"
#include "foundation/Paths.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/UserDataTemplateForms.h"
#include "platform/Settings.h"
#include "shell/editor/AutoTerrainHost.h"
#include "texture/TexCreateSettingsList.h"
#include "texture/TexturePresets.h"
#include "texture/ui/AutoTerrainForm.h"
#include "texture/ui/PresetTextureSettingsForm.h"
#include "texture/ui/TextureGeneratorForm.h"
#include "tools/bars/ToolPaintForm.h"
#include "tools/paint/PaintToolSettings.h"
#include "ui/NameRules.h"
#include "ui/SettingsKey.h"

namespace fs = std::filesystem;
using editor_text::TypeInto;

namespace {

std::vector<std::string> SetAsideBeside(const std::string& path) {
  std::vector<std::string> found;
  const std::string prefix = BaseName(path) + ".damaged-";
  for (const auto& entry : fs::directory_iterator(FolderOf(path)))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  return found;
}

std::vector<unsigned char> NoisePresetsBytes(const char* name) {
  TTexCreateSettingsList list;
  auto* preset = new TTexCreateSettings();
  preset->Name = TSimpleString(name);
  list.AddSorted(preset);
  TTempDir dir;
  EXPECT_TRUE(list.SaveToFile(TSimpleString(dir.File("f").c_str())));
  return ReadFileBytes(dir.File("f"));
}

class DataFiles : public EditorFixture {
protected:
  void SetUp() override {
    SetAutoTerrainFormFactory(&NewAutoTerrainForm);
    for (const std::string& p : Paths()) fs::remove_all(p);  // also a link into the build folder
  }
  void TearDown() override {
    EditorFixture::TearDown();
    for (const char* name : {"userDataTemplates.kdt", "userDataTemplates.old", "presetTextures.old", PaintSettingsFileName,
                             PaintSettingsBackupName})
      fs::remove_all(JoinPath(ProgramFolder(), name));
    for (const std::string& p : Paths()) fs::remove_all(p);
    for (const std::string& p : Paths()) fs::remove_all(ChangeExtension(p, ".old"));
    for (const std::string& p : Paths())
      for (const std::string& aside : SetAsideBeside(p)) fs::remove_all(aside);
    for (const std::string& aside : SetAsideBeside(Templates())) fs::remove_all(aside);
  }
  static std::string Templates() { return JoinPath(ProgramFolder(), "userDataTemplates.kdt"); }
  static std::vector<std::string> Paths() {
    return {JoinPath(ProgramFolder(), "presetTextures.kpt"), TAutoTerrainForm::PresetsPath(),
            TTextureGeneratorForm::PresetsPath()};
  }
  // The program as a person starts it: the window up, then what it reports at start-up.
  void Start() {
    EditorFixture::SetUp();
    Show();
    QTest::qWait(20);
  }
  // The messages about data files (others, such as a test module refused, may come too).
  std::vector<std::string> DataMessages() const {
    std::vector<std::string> texts;
    for (const TMessageRequest& m : Dialogs.Messages)
      if (m.Caption == "Data Files") texts.push_back(m.Text);
    return texts;
  }
  // The number of messages that named the file.
  int Mentions(const std::string& path) const {
    int n = 0;
    for (const TMessageRequest& m : Dialogs.Messages) n += m.Text.find(path) != std::string::npos;
    return n;
  }
  // Closing without saving the project.
  bool Close() {
    Dialogs.MessageAnswers.push_back(TModalResult::No);
    QCloseEvent event;
    QApplication::sendEvent(Form.get(), &event);
    return event.isAccepted();
  }
  // Auto Terrain, with `act` answering the dialog.
  void RunAutoTerrain(const std::function<TModalResult(TAutoTerrainForm&)>& act) {
    Dialogs.ModalAnswers.push_back([act](QObject& window) {
      auto* form = qobject_cast<TAutoTerrainForm*>(&window);
      return form ? act(*form) : TModalResult::Cancel;
    });
    Form->Action("AutoTerrainAction")->trigger();
  }
};

}  // namespace

// A presets file of garbage, an Auto Terrain file cut short and a folder where the Texture
// Creator's file should be: one message at start-up names all three, each is set aside whole, and
// what the user then saves is written and read back at the next start without a message.
TEST_F(DataFiles, DamagedFilesAreNamedOnceAtStartUpSetAsideAndLaterSavesKept) {
  const std::string kpt = Paths()[0], ats = Paths()[1], tsf = Paths()[2];
  const std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'e'};
  WriteFileBytes(kpt, garbage);
  std::vector<unsigned char> cut = NoisePresetsBytes("Hills");
  cut.resize(cut.size() / 2);
  WriteFileBytes(ats, cut);
  fs::create_directory(tsf);

  Start();
  ASSERT_EQ(DataMessages().size(), 1u);
  const std::string text = DataMessages()[0];
  for (const std::string& p : Paths()) {
    EXPECT_NE(text.find(p), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(p)) << p;
    ASSERT_EQ(SetAsideBeside(p).size(), 1u) << p;
    EXPECT_NE(text.find(BaseName(SetAsideBeside(p)[0])), std::string::npos) << text;
  }
  EXPECT_EQ(ReadFileBytes(SetAsideBeside(kpt)[0]), garbage);
  EXPECT_EQ(ReadFileBytes(SetAsideBeside(ats)[0]), cut);
  EXPECT_TRUE(fs::is_directory(SetAsideBeside(tsf)[0]));

  // The user saves a texture preset category and an Auto Terrain preset.
  auto* category = new TTexturePresetCategory();
  category->Name = "Mine";
  Form->TexturePresets().Add(category);
  Form->TexturePresets().Modified = true;
  RunAutoTerrain([](TAutoTerrainForm& form) {
    TypeInto(form.SettingsName, "My Hills");
    QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    return TModalResult(form.result());
  });
  ASSERT_TRUE(Close());
  for (const std::string& p : Paths()) EXPECT_EQ(Mentions(p), 1) << p;
  Form.reset();

  // The next start reads them back and says nothing; the set-aside files are as they were.
  Dialogs.Messages.clear();
  Start();
  EXPECT_TRUE(DataMessages().empty());
  ASSERT_NE(Form->TexturePresets().FindByName(TSimpleString("Mine")), nullptr);
  TTexCreateSettingsList saved;
  ASSERT_TRUE(saved.LoadFromFile(TSimpleString(ats.c_str())));
  EXPECT_NE(saved.FindByName(TSimpleString("My Hills")), nullptr);
  EXPECT_EQ(ReadFileBytes(SetAsideBeside(kpt)[0]), garbage);
  EXPECT_EQ(ReadFileBytes(SetAsideBeside(ats)[0]), cut);
}

// The object templates follow the same rule: a damaged file is named with the others and set
// aside, and the templates the user then adds are written beside it at close.
TEST_F(DataFiles, ADamagedTemplatesFileIsNamedAndSetAsideAndNewTemplatesKept) {
  const std::vector<unsigned char> garbage = {'n', 'o', ' ', 't', 'e', 'm', 'p', 'l', 'a', 't', 'e', 's'};
  WriteFileBytes(Templates(), garbage);
  Start();
  ASSERT_EQ(DataMessages().size(), 1u);
  EXPECT_NE(DataMessages()[0].find(Templates()), std::string::npos) << DataMessages()[0];
  ASSERT_EQ(SetAsideBeside(Templates()).size(), 1u);
  const std::string aside = SetAsideBeside(Templates())[0];
  EXPECT_NE(DataMessages()[0].find(BaseName(aside)), std::string::npos) << DataMessages()[0];
  EXPECT_EQ(ReadFileBytes(aside), garbage);

  auto* entry = new TUserDataTemplate();
  entry->Name = TSimpleString("Spawn");
  Form->UserDataTemplates().AddSorted(entry);
  Form->UserDataTemplates().Changed = true;
  ASSERT_TRUE(Close());
  TUserDataTemplateList reread;
  ASSERT_TRUE(reread.LoadFromFile(Templates().c_str()));
  EXPECT_NE(reread.FindByName(TSimpleString("Spawn")), nullptr);
  EXPECT_EQ(ReadFileBytes(aside), garbage);
}

// Objects find their template by name: a templates file holding a name twice, one with spaces
// around it and a nameless one opens with each named as a typed name would be, says so once the
// window stands, and is written with the new names at close.
TEST_F(DataFiles, ATemplatesFileOfEqualNamesOpensWithThemMadeUniqueAndSaysSo) {
  {
    TUserDataTemplateList held;
    // Put in as a file from elsewhere may hold them: past the list's own renaming.
    for (const char* name : {"Trees", " Trees", "Trees", "", "Rocks "}) {
      auto* entry = new TUserDataTemplate();
      entry->Name = TSimpleString(name);
      held.TSimpleList::Add(entry);
    }
    ASSERT_TRUE(held.SaveToFile(Templates().c_str()));
  }
  Start();
  EXPECT_TRUE(DataMessages().empty()) << "a file read whole is no damaged file";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Mentions("userDataTemplates.kdt") > 0; }, kMustComeMs));
  ASSERT_EQ(Mentions("userDataTemplates.kdt"), 1);
  const auto said = std::find_if(Dialogs.Messages.begin(), Dialogs.Messages.end(), [](const TMessageRequest& m) {
    return m.Text.find("userDataTemplates.kdt") != std::string::npos;
  });
  EXPECT_NE(said->Text.find("4 templates were renamed"), std::string::npos) << said->Text;
  std::vector<std::string> names;
  const TUserDataTemplateList& templates = Form->UserDataTemplates();
  for (int32_t i = 0; i < templates.Count(); ++i) names.push_back(templates[i]->Name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Trees", "Trees_1", "Trees_2", "Template", "Rocks"}));

  ASSERT_TRUE(Close());
  TUserDataTemplateList reread;
  int32_t renamed = -1;
  ASSERT_TRUE(reread.LoadFromFile(Templates().c_str(), &renamed));
  EXPECT_EQ(renamed, 0) << "the file holds the new names";
  EXPECT_EQ(reread.Count(), 5);
}

// Every other repository file whose entries are chosen by name: a file holding a name twice, one
// with spaces around it and a nameless one opens with each named as a typed name would be, says
// so once (naming the file), and the file then written holds the new names, which a later read
// keeps as they are.
TEST_F(DataFiles, NamedDataFilesOfEqualNamesOpenWithThemMadeUniqueAndSaySo) {
  using Names = std::vector<std::string>;
  // As a file from elsewhere may hold them: set after joining, past the lists' own renaming. The
  // file's own "Trees_1" keeps its name: the repeats of "Trees" take the counters no name holds.
  const Names read = {"Trees", " Trees", "Trees", "", "Rocks ", "Trees_1"};
  const auto sorted = [](Names names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto noisePresetsFile = [&read](const std::string& path) {
    TTexCreateSettingsList list;
    for (const std::string& name : read) list.Add(new TTexCreateSettings())->Name = TSimpleString(name.c_str());
    ASSERT_TRUE(list.SaveToFile(TSimpleString(path.c_str())));
  };
  const auto noisePresetNames = [](const std::string& path, int32_t* renamed) {
    TTexCreateSettingsList list;
    EXPECT_TRUE(list.LoadFromFile(TSimpleString(path.c_str())));
    if (renamed) *renamed = list.RenamedOnRead();
    Names names;
    for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list[i]->Name.c_str());
    return names;
  };
  const auto presetNames = [](const TTexturePresetsList& list) {
    Names names;
    for (int32_t c = 0; c < list.Count(); ++c) {
      names.push_back("category " + list[c]->Name.str());
      for (int32_t i = 0; i < list[c]->Count(); ++i) names.push_back(list[c]->GetLayer(i)->Name.str());
    }
    return names;
  };
  const auto paintNames = [](const TPaintToolSettings& settings) {
    Names names;
    for (int32_t i = 0; i < settings.BrushGroups.Count(); ++i) names.push_back("group " + settings.BrushGroups[i]->Name.str());
    for (int32_t i = 0; i < settings.FirstBrushGroup()->Count(); ++i)
      names.push_back((*settings.FirstBrushGroup())[i]->Name.str());
    // The current layer's own group may come first: the file's group is found by its name.
    const TPaintTextureList* textures = settings.TextureGroups.Find(TSimpleString("Texture group"));
    for (int32_t i = 0; textures && i < textures->Count(); ++i) names.push_back("texture " + (*textures)[i]->Name.str());
    return names;
  };
  const std::string kpt = Paths()[0], kbs = JoinPath(ProgramFolder(), PaintSettingsFileName);
  struct TCase {
    std::string File;
    std::function<void()> Write;
    std::string Said;  // the count and the kind of names in the message
    Names Expected;
    std::function<Names()> Held;                  // what the program holds after start-up
    std::function<Names(int32_t* renamed)> Saved;  // the file after close, and how many its read renamed
  };
  std::vector<TCase> cases = {
      {kpt,
       [&] {
         TTexturePresetsList list;
         for (const char* category : {"Hills", "Hills "}) {
           auto* added = list.Add(new TTexturePresetCategory());
           added->Name = TSimpleString(category);
         }
         for (const std::string& name : read) list[0]->Add(new THeightMapLayer())->Name = TSimpleString(name.c_str());
         ASSERT_TRUE(list.SaveToFile(TSimpleString(kpt.c_str())));
       },
       "5 names were renamed",
       {"category Hills", "Trees", "Trees_2", "Trees_3", "HeightMap Layer", "Rocks", "Trees_1", "category Hills_1"},
       [&] { return presetNames(Form->TexturePresets()); },
       [&](int32_t* renamed) {
         TTexturePresetsList list;
         EXPECT_TRUE(list.LoadFromFile(TSimpleString(kpt.c_str()), renamed));
         return presetNames(list);
       }},
      {kbs,
       [&] {
         TPaintToolSettings settings;
         settings.BrushGroups.Add(new TPaintBrushBitmapList());
         settings.BrushGroups[1]->Name = TSimpleString(" Brush group");
         for (const std::string& name : read)
           settings.FirstBrushGroup()->Add(new TPaintBrushBitmap())->Name = TSimpleString(name.c_str());
         for (const char* name : {"Grass", "Grass"})
           settings.FirstTextureGroup()->Add(new TPaintTexture())->Name = TSimpleString(name);
         ASSERT_TRUE(settings.SaveToFile(kbs.c_str()));
       },
       "6 names were renamed",
       {"group Brush group", "group Brush group_1", "Trees", "Trees_2", "Trees_3", "Unnamed", "Rocks", "Trees_1",
        "texture Grass", "texture Grass_1"},
       [&] { return paintNames(*Form->GetPaintToolSettings()); },
       [&](int32_t* renamed) {
         TPaintToolSettings settings;
         EXPECT_TRUE(settings.LoadFromFile(kbs.c_str(), renamed));
         return paintNames(settings);
       }},
  };
  // The noise presets files, which their windows read anew each time they open.
  for (const std::string& path : {Paths()[1], Paths()[2]})
    cases.push_back({path, [&, path] { noisePresetsFile(path); }, "4 presets were renamed",
                   sorted({"Trees", "Trees_2", "Trees_3", "Saved Settings", "Rocks", "Trees_1"}),
                   [&, path] { return noisePresetNames(path, nullptr); },
                   [&, path](int32_t* renamed) { return noisePresetNames(path, renamed); }});

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    c.Write();
    Start();
    EXPECT_TRUE(DataMessages().empty()) << "a file read whole is no damaged file";
    const std::string base = BaseName(c.File);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mentions(base) > 0; }, kMustComeMs));
    ASSERT_EQ(Mentions(base), 1);
    const auto said = std::find_if(Dialogs.Messages.begin(), Dialogs.Messages.end(),
                                   [&](const TMessageRequest& m) { return m.Text.find(base) != std::string::npos; });
    EXPECT_NE(said->Text.find(c.Said), std::string::npos) << said->Text;
    EXPECT_EQ(c.Held(), c.Expected);
    if (c.File == Paths()[1]) {
      // The window's own next write keeps the names.
      RunAutoTerrain([](TAutoTerrainForm& form) {
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
        return TModalResult(form.result());
      });
    }
    ASSERT_TRUE(Close());
    Form.reset();
    int32_t renamed = -1;
    EXPECT_EQ(c.Saved(&renamed), c.Expected);
    EXPECT_EQ(renamed, 0) << "the file holds the new names";
    Dialogs.Messages.clear();
    fs::remove(c.File);
  }
}

// The noise presets renamed on reading are written back at start-up with the user's file kept as
// its backup; in a folder that cannot be written the renaming is said to hold for this run only, with
// the system's reason, once per file: no second message at start-up nor at close.
TEST_F(DataFiles, NoisePresetsRenamedAtStartUpKeepTheUsersFileAsBackup) {
  std::vector<std::vector<unsigned char>> before;
  for (const std::string& path : {Paths()[1], Paths()[2]}) {
    TTexCreateSettingsList list;
    for (const char* name : {"Rock", "Rock", "Rock_1"}) list.Add(new TTexCreateSettings())->Name = TSimpleString(name);
    ASSERT_TRUE(list.SaveToFile(TSimpleString(path.c_str())));
    before.push_back(ReadFileBytes(path));
  }
  Start();
  for (size_t i = 0; i < 2; ++i) {
    const std::string path = Paths()[i + 1];
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mentions(BaseName(path)) > 0; }, kMustComeMs));
    EXPECT_EQ(ReadFileBytes(ChangeExtension(path, ".old")), before[i]) << path;
    EXPECT_NE(ReadFileBytes(path), before[i]) << "written with the new names";
  }
  ASSERT_TRUE(Close());
  Form.reset();
  Dialogs.Messages.clear();

  for (size_t i = 0; i < 2; ++i) {
    WriteFileBytes(Paths()[i + 1], before[i]);
    fs::remove(ChangeExtension(Paths()[i + 1], ".old"));
  }
  // Paint settings renamed on reading, which only the close writes back.
  const std::string kbs = JoinPath(ProgramFolder(), PaintSettingsFileName);
  {
    TPaintToolSettings settings;
    for (const char* name : {"Grass", "Grass"})
      settings.FirstTextureGroup()->Add(new TPaintTexture())->Name = TSimpleString(name);
    ASSERT_TRUE(settings.SaveToFile(kbs.c_str()));
  }
  TFilePermissionsHold hold;
  ASSERT_EQ(chmod(ProgramFolder().c_str(), 0555), 0);
  Start();
  const std::string thisRunOnly = "The new names hold for this run only: the file cannot be written (Permission denied).";
  const auto saidOnce = [&](const std::string& about) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mentions(about) > 0; }, kMustComeMs)) << about;
    ASSERT_EQ(Mentions(about), 1) << about;
    for (const TMessageRequest& m : Dialogs.Messages)
      if (m.Text.find(about) != std::string::npos) {
        EXPECT_NE(m.Text.find(thisRunOnly), std::string::npos) << m.Text;
        EXPECT_EQ(m.Text.find("now holds"), std::string::npos) << m.Text;
      }
  };
  for (size_t i = 0; i < 2; ++i) {
    saidOnce(BaseName(Paths()[i + 1]));
    EXPECT_EQ(ReadFileBytes(Paths()[i + 1]), before[i]);
  }
  saidOnce(PaintSettingsFileName);
  Dialogs.Messages.clear();
  ASSERT_TRUE(Close());
  chmod(ProgramFolder().c_str(), 0755);
  // Told at start-up that the names hold for this run only: close does not try, and says nothing.
  EXPECT_EQ(Mentions(PaintSettingsFileName), 0);
}

// A file without read permission is set aside as well.
TEST_F(DataFiles, AnUnreadablePresetsFileIsSetAside) {
  TTexturePresetsList presets;
  presets.Add(new TTexturePresetCategory());
  ASSERT_TRUE(presets.SaveToFile(TSimpleString(Paths()[0].c_str())));
  ASSERT_EQ(chmod(Paths()[0].c_str(), 0), 0);
  {
    TFilePermissionsHold hold;
    Start();
  }
  ASSERT_EQ(DataMessages().size(), 1u);
  EXPECT_NE(DataMessages()[0].find(Paths()[0]), std::string::npos);
  EXPECT_EQ(SetAsideBeside(Paths()[0]).size(), 1u);
  EXPECT_EQ(Form->TexturePresets().Count(), 0);
}

// Writes into an unwritable folder: each is reported with the file's name and leaves the previous
// file byte for byte.
// The files whose new names only the close writes: with their folder unwritable at start-up the
// message promises no write, saying the names hold for this run and why, and the close does not
// try again (no second message), leaving the file as it was.
TEST_F(DataFiles, NewNamesArePromisedAWriteAtCloseOnlyWhereTheFileCanBeWritten) {
  const std::string kbs = JoinPath(ProgramFolder(), PaintSettingsFileName);
  const struct {
    std::string File;
    std::function<void()> Write;
  } cases[] = {
      {Templates(),
       [&] {
         TUserDataTemplateList held;
         for (const char* name : {"Trees", "Trees"}) {
           auto* entry = new TUserDataTemplate();
           entry->Name = TSimpleString(name);
           held.TSimpleList::Add(entry);
         }
         ASSERT_TRUE(held.SaveToFile(Templates().c_str()));
       }},
      {Paths()[0],
       [&] {
         TTexturePresetsList list;
         for (const char* category : {"Hills", "Hills "}) list.Add(new TTexturePresetCategory())->Name = TSimpleString(category);
         ASSERT_TRUE(list.SaveToFile(TSimpleString(Paths()[0].c_str())));
       }},
      {kbs,
       [&] {
         TPaintToolSettings settings;
         for (const char* name : {"Grass", "Grass"})
           settings.FirstTextureGroup()->Add(new TPaintTexture())->Name = TSimpleString(name);
         ASSERT_TRUE(settings.SaveToFile(kbs.c_str()));
       }},
  };
  const std::string folder = ProgramFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    c.Write();
    const std::vector<unsigned char> before = ReadFileBytes(c.File);
    const std::string base = BaseName(c.File);
    {
      TFilePermissionsHold hold;
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      Start();
      ASSERT_TRUE(QTest::qWaitFor([&] { return Mentions(base) > 0; }, kMustComeMs));
      const auto said = std::find_if(Dialogs.Messages.begin(), Dialogs.Messages.end(),
                                     [&](const TMessageRequest& m) { return m.Text.find(base) != std::string::npos; });
      EXPECT_EQ(said->Text.find("when the program closes"), std::string::npos) << said->Text;
      EXPECT_NE(said->Text.find("The new names hold for this run only: the file cannot be written (Permission denied)."),
                std::string::npos)
          << said->Text;
      ASSERT_TRUE(Close());
      chmod(folder.c_str(), 0755);
    }
    EXPECT_EQ(Mentions(base), 1) << "told once, at start-up";
    Form.reset();
    EXPECT_EQ(ReadFileBytes(c.File), before);
    // Writable, the same file is promised the write.
    Dialogs.Messages.clear();
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mentions(base) > 0; }, kMustComeMs));
    EXPECT_EQ(Mentions("The new names hold for this run only"), 0);
    EXPECT_EQ(Mentions("the file is written with the new names when the program closes."), 1);
    ASSERT_TRUE(Close());
    Form.reset();
    Dialogs.Messages.clear();
    fs::remove(c.File);
  }
}

TEST_F(DataFiles, FailedWritesAreReportedAndLeaveThePreviousFilesWhole) {
  const std::vector<unsigned char> ats = NoisePresetsBytes("Old"), tsf = NoisePresetsBytes("Older");
  WriteFileBytes(Paths()[1], ats);
  WriteFileBytes(Paths()[2], tsf);
  TTexturePresetsList presets;
  presets.Add(new TTexturePresetCategory());
  ASSERT_TRUE(presets.SaveToFile(TSimpleString(Paths()[0].c_str())));
  const std::vector<unsigned char> kpt = ReadFileBytes(Paths()[0]);
  Start();
  ASSERT_TRUE(DataMessages().empty());

  const std::string folder = ProgramFolder();
  TFilePermissionsHold hold;
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // Auto Terrain's OK.
  RunAutoTerrain([](TAutoTerrainForm& form) {
    TypeInto(form.SettingsName, "New");
    QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    return TModalResult(form.result());
  });
  EXPECT_EQ(Mentions(Paths()[1]), 1);
  // The Texture Creator's close, with a preset saved.
  {
    TTextureGeneratorForm creator(nullptr);
    TypeInto(creator.SettingsName, "Newer");
    QTest::mouseClick(creator.SaveCurrentSettings, Qt::LeftButton);
  }
  EXPECT_EQ(Mentions(Paths()[2]), 1);
  // The presets at the editor's close.
  Form->TexturePresets().Modified = true;
  ASSERT_TRUE(Close());
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(Mentions(Paths()[0]), 1);
  EXPECT_TRUE(Form->TexturePresets().Modified);
  for (const TMessageRequest& m : Dialogs.Messages)
    if (m.Text.find("Could not save") != std::string::npos) {
      EXPECT_NE(m.Text.find("previous file is kept"), std::string::npos) << m.Text;
    }

  EXPECT_EQ(ReadFileBytes(Paths()[0]), kpt);
  EXPECT_EQ(ReadFileBytes(Paths()[1]), ats);
  EXPECT_EQ(ReadFileBytes(Paths()[2]), tsf);
}

// With the program's folder read-only, Auto Terrain's OK and the Texture Creator's close on presets
// left as they were write nothing and say nothing; a preset saved is said once, with the system's
// reason, and every later window of the run shows it; once the folder is writable again, the next
// OK writes it.
TEST_F(DataFiles, UnchangedPresetsAreNotWrittenAndAChangeNotWrittenIsSaidOnceAndKept) {
  WriteFileBytes(Paths()[1], NoisePresetsBytes("Old"));
  WriteFileBytes(Paths()[2], NoisePresetsBytes("Older"));
  Start();
  const std::string folder = ProgramFolder();
  TFilePermissionsHold hold;
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const auto ok = [](TAutoTerrainForm& form) {
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    return TModalResult(form.result());
  };
  RunAutoTerrain(ok);
  RunAutoTerrain(ok);
  std::make_unique<TTextureGeneratorForm>(nullptr).reset();
  EXPECT_EQ(Mentions(Paths()[1]), 0);
  EXPECT_EQ(Mentions(Paths()[2]), 0);

  for (const char* name : {"New", "Newer"}) {
    RunAutoTerrain([name](TAutoTerrainForm& form) {
      TypeInto(form.SettingsName, name);
      QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
      QTest::mouseClick(form.OkButton, Qt::LeftButton);
      return TModalResult(form.result());
    });
  }
  ASSERT_EQ(Mentions(Paths()[1]), 1);
  EXPECT_NE(Dialogs.Messages.back().Text.find("Permission denied"), std::string::npos) << Dialogs.Messages.back().Text;
  std::vector<std::string> shown;
  RunAutoTerrain([&](TAutoTerrainForm& form) {
    for (int i = 0; i < form.PresetsList->topLevelItemCount(); ++i)
      shown.push_back(form.PresetsList->topLevelItem(i)->text(0).toStdString());
    return ok(form);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"New", "Newer", "Old"}));
  EXPECT_EQ(Mentions(Paths()[1]), 1);

  chmod(folder.c_str(), 0755);
  RunAutoTerrain(ok);
  TTexCreateSettingsList written;
  ASSERT_TRUE(written.LoadFromFile(TSimpleString(Paths()[1].c_str())));
  EXPECT_EQ(written.Count(), 3);
  EXPECT_EQ(Mentions(Paths()[1]), 1);
}

// A window remembering an entry by the name its file gave it ("Trees" and a no-break space, which
// a read takes as the "Trees" before it, so the entry is renamed) still names that entry after
// start-up, category and all; a name an entry keeps exactly stays. The noise presets' current
// settings, which name their preset in the same file, follow it the same way.
TEST_F(DataFiles, RememberedNamesFollowTheEntriesAFileRenamed) {
  using Names = std::vector<std::string>;
  const std::string spaced = "Trees\u00A0";
  const auto key = [](const TRememberedName& place) {
    std::string k = WindowsSettingsKey();
    return k.append("\\Forms\\").append(place.Window);
  };
  // Each place remembers {category, name}, or only a name.
  const auto remember = [&](const std::vector<TRememberedName>& places, const std::vector<Names>& held) {
    for (size_t i = 0; i < places.size(); ++i) {
      TRegistry store;
      ASSERT_TRUE(store.OpenKey(key(places[i]), true));
      store.WriteString(places[i].Value, held[i].back());
      if (places[i].CategoryValue) store.WriteString(places[i].CategoryValue, held[i].front());
    }
  };
  const auto remembered = [&](const std::vector<TRememberedName>& places) {
    std::vector<Names> held;
    for (const TRememberedName& place : places) {
      TRegistry store;
      EXPECT_TRUE(store.OpenKey(key(place), false));
      std::string name, category;
      store.ReadString(place.Value, name);
      if (place.CategoryValue) store.ReadString(place.CategoryValue, category);
      held.push_back(place.CategoryValue ? Names{category, name} : Names{name});
    }
    return held;
  };
  const auto noiseFile = [&](const std::string& path) {
    TTexCreateSettingsList list;
    for (const std::string& name : {std::string("Trees"), spaced}) list.Add(new TTexCreateSettings())->Name = TSimpleString(name);
    list.Current.Name = TSimpleString(spaced);
    ASSERT_TRUE(list.SaveToFile(TSimpleString(path.c_str())));
  };
  const auto noiseCurrent = [](const std::string& path) {
    TTexCreateSettingsList list;
    EXPECT_TRUE(list.LoadFromFile(TSimpleString(path.c_str())));
    return std::vector<Names>{{list.Current.Name.str()}};
  };
  struct TCase {
    std::string File;
    std::function<void()> Write;  // the file, and what the windows remember
    std::vector<Names> Expected;
    std::function<std::vector<Names>()> Remembered;
  };
  const std::vector<TCase> cases = {
      {Paths()[0],
       [&] {
         TTexturePresetsList list;
         for (const std::string& category : {std::string("Hills"), std::string("Hills\u00A0")}) {
           TTexturePresetCategory* added = list.Add(new TTexturePresetCategory());
           added->Name = TSimpleString(category);
           for (const std::string& name : {std::string("Trees"), spaced}) added->Add(new THeightMapLayer())->Name = TSimpleString(name);
         }
         ASSERT_TRUE(list.SaveToFile(TSimpleString(Paths()[0].c_str())));
         remember(RememberedPresetPlaces(), {{"Hills", spaced}, {"Hills\u00A0", spaced}});
       },
       {{"Hills", "Trees_1"}, {"Hills_1", "Trees_1"}},
       [&] { return remembered(RememberedPresetPlaces()); }},
      {Templates(),
       [&] {
         TUserDataTemplateList held;
         for (const std::string& name : {std::string("Trees"), spaced}) {
           auto* entry = new TUserDataTemplate();
           entry->Name = TSimpleString(name);
           held.TSimpleList::Add(entry);
         }
         ASSERT_TRUE(held.SaveToFile(Templates().c_str()));
         remember(RememberedTemplatePlaces(), {{spaced}, {"Trees"}});
       },
       {{"Trees_1"}, {"Trees"}},
       [&] { return remembered(RememberedTemplatePlaces()); }},
      {JoinPath(ProgramFolder(), PaintSettingsFileName),
       [&] {
         TPaintToolSettings settings;
         settings.BrushGroups.Add(new TPaintBrushBitmapList());
         settings.BrushGroups[1]->Name = TSimpleString("Brush group\u00A0");
         for (int32_t g = 0; g < 2; ++g)
           for (const std::string& name : {std::string("Trees"), spaced})
             settings.BrushGroups[g]->Add(new TPaintBrushBitmap())->Name = TSimpleString(name);
         for (const char* name : {"Grass", "Grass\u00A0"})
           settings.FirstTextureGroup()->Add(new TPaintTexture())->Name = TSimpleString(name);
         ASSERT_TRUE(settings.SaveToFile(JoinPath(ProgramFolder(), PaintSettingsFileName).c_str()));
         remember(RememberedPaintBrushPlaces(), {{"Brush group\u00A0", spaced}, {"Brush group", spaced}, {"Brush group", "Trees"}});
         remember(RememberedPaintTexturePlaces(), {{"Texture group", "Grass\u00A0"}});
       },
       {{"Brush group_1", "Trees_1"}, {"Brush group", "Trees_1"}, {"Brush group", "Trees"}, {"Texture group", "Grass_1"}},
       [&] {
         std::vector<Names> held = remembered(RememberedPaintBrushPlaces());
         held.push_back(remembered(RememberedPaintTexturePlaces()).front());
         return held;
       }},
      {Paths()[1], [&] { noiseFile(Paths()[1]); }, {{"Trees_1"}}, [&] { return noiseCurrent(Paths()[1]); }},
      {Paths()[2], [&] { noiseFile(Paths()[2]); }, {{"Trees_1"}}, [&] { return noiseCurrent(Paths()[2]); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    if (const char* settings = std::getenv("LANDWEAVER_SETTINGS")) fs::remove(settings);
    c.Write();
    // Started as Start() does, with the remembered names kept.
    InFolder.emplace(Dir.Path());
    Form = std::make_unique<THeightMapEditorForm>(Arguments());
    Show();
    EXPECT_EQ(c.Remembered(), c.Expected);
    ASSERT_TRUE(Close());
    Form.reset();
    Dialogs.Messages.clear();
    fs::remove(c.File);
  }
}
