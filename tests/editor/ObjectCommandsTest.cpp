// File > Objects on the real main window: exporting and importing object files through the menus
// and the recent-files entries, damaged files refused with the world untouched, Clear Objects as
// one undo step, the objects-saved flag, and the commands offered only while there are objects.
#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include "EditorFixture.h"
#include "TestScenes.h"
#include "engine/KorTerrain.h"
#include "foundation/Streams.h"
#include "objects/ObjectFile.h"
#include "foundation/FileFormats.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMesh.h"
#include "objects/KorMeshInsertInfo.h"
#include "objects/KorvalenWorld.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/DialogParts.h"
#include "objects/ui/MarkerForm.h"
#include "objects/ui/UserDataTemplateForms.h"
#include "platform/Settings.h"
#include "ui/SettingsKey.h"
#include "tools/undo/ObjectUndo.h"

namespace {

using test_scenes::At;

constexpr char kLoadFailed[] = "The object file could not be loaded";

std::vector<uint8_t> StreamOf(TKorvalenWorld& world) {
  TSimpleByteArray buffer;
  {
    TOMemStream out(buffer);
    world.SaveObjects(out);
  }
  return std::vector<uint8_t>(buffer.Data, buffer.Data + buffer.Size);
}

class ObjectCommands : public EditorFixture {
protected:
  // Markers Beacon (linked by the editor mesh Hut) and Post; a mesh insert Pole of Post and a
  // group Camp holding a mesh insert Tent of Beacon.
  void BuildObjects() {
    TKorvalenWorld& world = *Form->GetWorld();
    auto* beacon = new TKorMarker(&world);
    beacon->SetName(TSimpleString("Beacon"));
    beacon->SetShape(MarkerCone, 4);
    auto* post = new TKorMarker(&world);
    post->SetName(TSimpleString("Post"));
    post->SetShape(MarkerCube, 2);
    auto* hut = new TKorMesh(&world);
    hut->SetName(TSimpleString("Hut"));
    hut->Editor.MarkerLink = beacon;

    auto* pole = new TKorMeshInsert(&world, post);
    pole->SetName(TSimpleString("Pole"));
    pole->SetLocalMatrix(At(20, 0, 30));
    auto* camp = new TKorInsert(&world);
    camp->SetName(TSimpleString("Camp"));
    camp->SetLocalMatrix(At(100, 5, 60));
    camp->Selected = true;
    auto* tent = new TKorMeshInsert(&world, beacon);
    tent->SetName(TSimpleString("Tent"));
    tent->SetLocalMatrix(At(3, 0, 0));
    tent->SetParent(camp);
    for (TInsert* insert : {static_cast<TInsert*>(pole), static_cast<TInsert*>(camp), static_cast<TInsert*>(tent)})
      Form->GetTerrain()->AddInsert(insert);
  }
  // The program falls idle: the commands' states follow the world.
  void Idle() { emit QAbstractEventDispatcher::instance()->aboutToBlock(); }
  bool Named(const char* name) const { return Form->GetTerrain()->FindInsert(TSimpleString(name), nullptr) != nullptr; }
  QAction* RecentObjectItem(int index) const {
    const std::string prefix = "&" + std::to_string(index + 1) + ") ";
    for (QAction* a : Form->Menu("File/Objects")->actions())
      if (a->text().toStdString().rfind(prefix, 0) == 0) return a;
    return nullptr;
  }
  // Exports the world through File > Objects > "Export Objects...".
  void Export(const std::string& path) {
    Idle();
    Dialogs.FileAnswers = {path};
    Form->Action("SaveObjectsAction")->trigger();
  }
  void Import(const std::string& path) {
    Dialogs.FileAnswers = {path};
    Form->Action("LoadObjectsAction")->trigger();
  }
};

TEST_F(ObjectCommands, ExportThenImportMergesWithUniqueNames) {
  BuildObjects();
  Form->SetObjectsSaved(true);
  const std::string file = Dir.File("camp.kof");
  Export(file);
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  const TFileRequest asked = Dialogs.FileRequests.back();
  EXPECT_EQ(asked.Caption, "Export Mesh File");
  EXPECT_EQ(asked.Filter, "Korvalen3d Object files(*.kof)|*.kof|All Files(*.*)|*.*");
  EXPECT_EQ(asked.FilterIndex, 1);
  EXPECT_EQ(asked.DefaultExtension, ".kof");
  EXPECT_TRUE(Form->ObjectsSaved()) << "exporting neither saves nor unsaves the objects";
  EXPECT_EQ(Form->ObjectFileName(), file);
  EXPECT_EQ(Form->RecentObjectFiles().GetItem(0), file);

  // An independent reader: the object header, the byte 0, the stream's version 0.
  const std::string check =
      "python3 -c \"import struct,sys;d=open(sys.argv[1],'rb').read();"
      "n=d[:20].split(b'\\\\0')[0];v,a,b=struct.unpack_from('<iII',d,20);o,=struct.unpack_from('<i',d,48);"
      "sys.exit(0 if (n,v,a,b,o,d[52])==(b'KVObjects',0,1,0,0,0) and struct.unpack_from('<i',d,53)[0]==0 else 1)\" " +
      file;
  EXPECT_EQ(RunCommand(check), 0);

  // Imported twice: the objects double, the second copies renamed.
  const int undoSteps = Form->GetUndoList().UndoCount();
  Import(file);
  EXPECT_EQ(Dialogs.FileRequests.back().Caption, "Import Objects");
  EXPECT_EQ(Dialogs.FileRequests.back().Filter, asked.Filter);
  EXPECT_FALSE(Form->ObjectsSaved()) << "importing leaves the objects unsaved";
  EXPECT_EQ(Form->GetWorld()->GetMeshCount(), 6);
  EXPECT_EQ(Form->GetTerrain()->GetInsertCount(), 6);
  for (const char* name : {"Pole_1", "Camp_1"}) EXPECT_TRUE(Named(name)) << name;
  EXPECT_NE(Form->GetWorld()->FindObject(1, TSimpleString("Beacon_1"), nullptr), nullptr);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), undoSteps) << "an import is no undo step";

  // The recent object files menu imports again.
  QAction* recent = RecentObjectItem(0);
  ASSERT_NE(recent, nullptr);
  recent->trigger();
  EXPECT_EQ(Form->GetWorld()->GetMeshCount(), 9);
  EXPECT_TRUE(Named("Pole_2"));
  EXPECT_TRUE(Dialogs.Messages.empty()) << LastMessage();
}

TEST_F(ObjectCommands, DamagedFilesAreRefusedAndChangeNothing) {
  BuildObjects();
  const std::string good = Dir.File("good.kof");
  Export(good);
  const std::vector<unsigned char> bytes = ReadFileBytes(good);
  ASSERT_GT(bytes.size(), 80u);

  struct TCase {
    const char* Name;
    std::function<std::vector<unsigned char>()> Make;
  };
  const TCase cases[] = {
      {"truncated", [&] { return std::vector<unsigned char>(bytes.begin(), bytes.end() - 9); }},
      {"header only", [&] { return std::vector<unsigned char>(bytes.begin(), bytes.begin() + 53); }},
      {"foreign",
       [&] {
         auto other = bytes;
         std::memcpy(other.data(), "KVTextures\0", 11);
         return other;
       }},
      {"corrupt count",
       [&] {
         // The first material list's count: far more than the file holds.
         auto other = bytes;
         const size_t at = 53 + 4 + 4;
         other[at] = 0xFF;
         other[at + 1] = 0xFF;
         other[at + 2] = 0xFF;
         other[at + 3] = 0x7F;
         return other;
       }},
      {"empty", [] { return std::vector<unsigned char>(); }},
  };
  Form->SetObjectsSaved(true);
  const std::vector<uint8_t> world = StreamOf(*Form->GetWorld());
  const std::string objectFile = Form->ObjectFileName();
  const int undoSteps = Form->GetUndoList().UndoCount();
  for (const TCase& c : cases) {
    const std::string path = Dir.File(std::string(c.Name) + ".kof");
    WriteFileBytes(path, c.Make());
    Dialogs.Messages.clear();
    Import(path);
    ASSERT_EQ(Dialogs.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(LastMessage(), kLoadFailed) << c.Name;
    EXPECT_EQ(StreamOf(*Form->GetWorld()), world) << c.Name;
    EXPECT_TRUE(Form->ObjectsSaved()) << c.Name;
    EXPECT_EQ(Form->ObjectFileName(), objectFile) << c.Name;
    EXPECT_EQ(Form->GetUndoList().UndoCount(), undoSteps) << c.Name;
    EXPECT_EQ(Form->RecentObjectFiles().GetItem(0), good) << c.Name;
  }
  // A missing file is said too.
  Dialogs.Messages.clear();
  Import(Dir.File("missing.kof"));
  EXPECT_EQ(LastMessage(), kLoadFailed);
  EXPECT_EQ(StreamOf(*Form->GetWorld()), world);
}

TEST_F(ObjectCommands, AFailedExportIsSaidAndKeepsTheOldFile) {
  BuildObjects();
  const std::string file = Dir.File("kept.kof");
  Export(file);
  const std::vector<unsigned char> old = ReadFileBytes(file);
  ASSERT_FALSE(old.empty());
  // A folder where the file should go: no file can be written there.
  const std::string blocked = Dir.File("blocked.kof");
  std::filesystem::create_directory(blocked);
  Export(blocked);
  EXPECT_EQ(LastMessage(), "The object file could not be saved to " + blocked + ": " + std::string(std::strerror(EISDIR)) + ".");
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_EQ(Form->ObjectFileName(), file);
  EXPECT_EQ(Form->RecentObjectFiles().GetItem(0), file);
  EXPECT_EQ(ReadFileBytes(file), old);
  // Cancelling the dialog writes nothing and says nothing.
  Dialogs.Messages.clear();
  Dialogs.FileAnswers = {std::nullopt};
  Form->Action("SaveObjectsAction")->trigger();
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(ObjectCommands, ExportAndClearAreOfferedWhileThereAreMeshObjects) {
  Idle();
  EXPECT_TRUE(Form->Action("LoadObjectsAction")->isEnabled());
  EXPECT_FALSE(Form->Action("SaveObjectsAction")->isEnabled());
  EXPECT_FALSE(Form->Action("ClearObjectsAction")->isEnabled());
  // A disabled command does nothing, even asked directly.
  Form->Action("SaveObjectsAction")->trigger();
  EXPECT_TRUE(Dialogs.FileRequests.empty());

  // A group alone is no mesh object.
  auto* group = new TKorInsert(Form->GetWorld());
  Form->GetTerrain()->AddInsert(group);
  Idle();
  EXPECT_FALSE(Form->Action("ClearObjectsAction")->isEnabled());

  auto* marker = new TKorMarker(nullptr);
  marker->SetName(TSimpleString("Lone"));
  Form->AddMarker(marker);
  EXPECT_TRUE(Form->Action("SaveObjectsAction")->isEnabled());
  EXPECT_TRUE(Form->Action("ClearObjectsAction")->isEnabled());
  // Undone by the history, the marker leaves: the commands follow once the program is idle.
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetWorld()->GetMeshCount(), 0);
  Idle();
  EXPECT_FALSE(Form->Action("SaveObjectsAction")->isEnabled());
  Form->Action("RedoAction")->trigger();
  Idle();
  EXPECT_TRUE(Form->Action("ClearObjectsAction")->isEnabled());
}

TEST_F(ObjectCommands, ClearObjectsIsOneUndoStepThatGivesTheWorldBackExactly) {
  BuildObjects();
  Export(Dir.File("before.kof"));
  Form->SetObjectsSaved(true);
  const std::vector<uint8_t> before = StreamOf(*Form->GetWorld());
  const int steps = Form->GetUndoList().UndoCount();
  auto selected = [&] {
    std::vector<bool> flags;
    for (int32_t i = 0; i < Form->GetTerrain()->GetInsertCount(); ++i)
      flags.push_back(static_cast<TKorInsert*>(Form->GetTerrain()->GetInsert(i))->Selected);
    return flags;
  };
  const std::vector<bool> flags = selected();

  Idle();
  Form->Action("ClearObjectsAction")->trigger();
  // Hut goes before the marker it links, so every mesh object leaves.
  EXPECT_EQ(Form->GetWorld()->GetMeshCount(), 0);
  EXPECT_EQ(Form->GetTerrain()->GetInsertCount(), 0);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps + 1);
  EXPECT_FALSE(Form->ObjectsSaved());
  EXPECT_TRUE(Form->ObjectFileName().empty());
  EXPECT_FALSE(Form->Action("ClearObjectsAction")->isEnabled());
  const std::vector<uint8_t> cleared = StreamOf(*Form->GetWorld());

  // The world was saved before the clearing: undo brings the saved world back, the mark with it,
  // and redo leaves it again.
  for (int round = 0; round < 2; ++round) {
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(StreamOf(*Form->GetWorld()), before) << round;
    EXPECT_EQ(selected(), flags) << round;
    EXPECT_TRUE(Form->ObjectsSaved()) << round;
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(StreamOf(*Form->GetWorld()), cleared) << round;
    EXPECT_FALSE(Form->ObjectsSaved()) << round;
  }
  // The window closes with the step applied: the history frees what it took out (the sanitizer
  // build checks that each object goes once).
}

TEST_F(ObjectCommands, ObjectServicesAreUndoStepsAndARefusedRemovalIsNone) {
  BuildObjects();
  TKorvalenWorld& world = *Form->GetWorld();
  TWorldObject* post = world.FindObject(1, TSimpleString("Post"), nullptr);
  TWorldObject* beacon = world.FindObject(1, TSimpleString("Beacon"), nullptr);
  const int steps = Form->GetUndoList().UndoCount();
  struct TCase {
    const char* Name;
    TWorldObject* Object;
  };
  // Post is shown by Pole; Beacon is linked by Hut.
  for (const TCase& c : {TCase{"shown", post}, TCase{"linked", beacon}}) {
    Form->SetObjectsSaved(true);
    EXPECT_FALSE(Form->RemoveMesh(c.Object)) << c.Name;
    EXPECT_EQ(Form->GetUndoList().UndoCount(), steps) << c.Name;
    EXPECT_TRUE(Form->ObjectsSaved()) << c.Name;
  }
  // Once Pole is gone, Post can go: two steps, undone in turn.
  const std::vector<uint8_t> before = StreamOf(world);
  Form->RemoveInsert(Form->GetTerrain()->FindInsert(TSimpleString("Pole"), nullptr));
  EXPECT_TRUE(Form->RemoveMesh(post));
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps + 2);
  EXPECT_FALSE(Form->ObjectsSaved());
  Form->Action("UndoAction")->trigger();
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(StreamOf(world), before);
}

}  // namespace

namespace {

TEST_F(ObjectCommands, UserDataTemplatesOpensTheTemplateDialogOnTheProgramsList) {
  Dialogs.ModalAnswers = {[](QObject&) { return TModalResult::Cancel; }};
  Form->Action("UserDataAction")->trigger();
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows.back(), "TUserDataTemplatesForm");
}

// One change in User Data Templates: the template's new name and, when given, its description.
struct TTemplateEdit {
  const char* From;
  const char* To;
  const char* Description = nullptr;
};

class TemplateRenames : public ObjectCommands {
protected:
  void SetUp() override {
    ObjectCommands::SetUp();
    TUserDataTemplateList& templates = Form->UserDataTemplates();
    templates.DeleteAll();
    for (const char* name : {"Rocks", "Trees", "Huts"}) {
      auto* t = new TUserDataTemplate();
      t->Name = name;
      templates.AddSorted(t);
    }
    BuildObjects();
  }
  // User Data Templates: Change on each template in turn, typing its edit, then Ok.
  void Edit(std::vector<TTemplateEdit> edits) {
    Dialogs.ModalAnswers = {[this, edits](QObject& window) {
      auto& form = dynamic_cast<TUserDataTemplatesForm&>(window);
      for (const TTemplateEdit& e : edits) {
        form.ListView()->clearSelection();
        form.ListView()->findItems(e.From, Qt::MatchExactly).front()->setSelected(true);
        Dialogs.ModalAnswers.push_back([e](QObject& one) {
          one.findChild<QLineEdit*>("Name")->setText(e.To);
          if (e.Description) one.findChild<QLineEdit*>("Description")->setText(e.Description);
          dynamic_cast<TUserDataTypeForm&>(one).OkButtonClick();
          return TModalResult::OK;
        });
        form.ChangeClick();
      }
      form.OkButtonClick();
      return TModalResult::OK;
    }};
    Form->Action("UserDataAction")->trigger();
  }
  // User Data Templates: Delete on the template, Yes, then Ok.
  void Delete(const char* name) {
    Dialogs.ModalAnswers = {[this, name](QObject& window) {
      auto& form = dynamic_cast<TUserDataTemplatesForm&>(window);
      form.ListView()->clearSelection();
      form.ListView()->findItems(name, Qt::MatchExactly).front()->setSelected(true);
      Dialogs.MessageAnswers.push_back(TModalResult::Yes);
      form.DeleteClick();
      form.OkButtonClick();
      return TModalResult::OK;
    }};
    Form->Action("UserDataAction")->trigger();
  }
  std::vector<std::string> TemplateNames() const {
    std::vector<std::string> names;
    const TUserDataTemplateList& templates = Form->UserDataTemplates();
    for (int32_t i = 0; i < templates.Count(); ++i) names.push_back(templates[i]->Name.str());
    return names;
  }
  // The template a new Marker window offers, having remembered the last one chosen.
  std::string MarkerOffers() {
    TKorMarkerForm marker(Form.get(), Dir.Path(), Form->UserDataTemplates(), Form->GetWorld());
    return marker.TemplateCombo->currentText().toStdString();
  }
  void ChooseInMarker(const char* name) {
    TKorMarkerForm marker(Form.get(), Dir.Path(), Form->UserDataTemplates(), Form->GetWorld());
    marker.NameEdit->setText("Flag");
    marker.TemplateCombo->setCurrentText(name);
    marker.OkButtonClick();
  }
};

TEST_F(TemplateRenames, RenamedTemplatesCarryTheirObjectsAlong) {
  TKorvalenWorld& world = *Form->GetWorld();
  TKorObjectInfo& beacon = world.GetMarker(0)->Info;
  TKorObjectInfo& post = world.GetMarker(1)->Info;
  TKorObjectInfo& hut = GetKorMeshLink(world.GetEditorMesh(0))->Info;
  beacon.TemplateName = "Rocks";
  post.TemplateName = "Trees";
  hut.TemplateName = "Huts";
  Form->SetObjectsSaved(true);

  // Rocks and Trees trade names through a third one, applied as one on Ok; Huts keeps its name.
  Edit({{"Rocks", "Swap"}, {"Trees", "Rocks"}, {"Swap", "Trees"}, {"Huts", " Huts "}});
  EXPECT_EQ(beacon.TemplateName, "Trees");
  EXPECT_EQ(post.TemplateName, "Rocks");
  EXPECT_EQ(hut.TemplateName, "Huts");
  EXPECT_FALSE(Form->ObjectsSaved());
  // The Properties template box then shows the renamed template the object kept.
  QComboBox combo;
  EXPECT_TRUE(FillTemplateCombo(&combo, Form->UserDataTemplates(), beacon.TemplateName));
  EXPECT_EQ(combo.currentText(), "Trees");

  // A change of description alone moves no object, is no step and leaves the objects saved.
  Form->SetObjectsSaved(true);
  const int steps = Form->GetUndoList().UndoCount();
  Edit({{"Huts", "Huts", "small"}});
  EXPECT_EQ(Form->UserDataTemplates().FindByName(TSimpleString("Huts"))->Description, "small");
  EXPECT_TRUE(Form->ObjectsSaved());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps);
}

// Undo and redo of a rename move the objects the rename moved and no other: an object left naming a
// deleted template, whose name the rename then gave to another, keeps it both ways.
TEST_F(TemplateRenames, UndoingARenameMovesOnlyTheObjectsItMoved) {
  TKorvalenWorld& world = *Form->GetWorld();
  TKorObjectInfo& beacon = world.GetMarker(0)->Info;
  TKorObjectInfo& post = world.GetMarker(1)->Info;
  beacon.TemplateName = "Rocks";
  post.TemplateName = "Trees";
  Delete("Trees");
  ASSERT_EQ(TemplateNames(), (std::vector<std::string>{"Huts", "Rocks"}));
  EXPECT_EQ(post.TemplateName, "Trees");
  Edit({{"Rocks", "Trees"}});
  EXPECT_EQ(beacon.TemplateName, "Trees");
  EXPECT_EQ(post.TemplateName, "Trees");
  for (int round = 0; round < 2; ++round) {
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Huts", "Rocks"})) << round;
    EXPECT_EQ(beacon.TemplateName, "Rocks") << round;
    EXPECT_EQ(post.TemplateName, "Trees") << round << ": the rename never moved it";
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Huts", "Trees"})) << round;
    EXPECT_EQ(beacon.TemplateName, "Trees") << round;
    EXPECT_EQ(post.TemplateName, "Trees") << round;
  }
}

// A deleted template is forgotten by every window that remembered it: the Marker window then
// offers none, neither the first template nor the one that takes the deleted one's name later.
// Deleted and its name given to another in one Ok, the one renamed is followed.
TEST_F(TemplateRenames, ADeletedTemplateIsForgottenByTheWindowsRememberingIt) {
  auto remember = [](const char* name) {
    for (const TRememberedName& place : RememberedTemplatePlaces()) {
      std::string key = WindowsSettingsKey();
      key.append("\\Forms\\").append(place.Window);
      TRegistry store;
      ASSERT_TRUE(store.OpenKey(key, true));
      store.WriteString(place.Value, name);
    }
  };
  auto remembered = [](const TRememberedName& place) {
    std::string key = WindowsSettingsKey();
    key.append("\\Forms\\").append(place.Window);
    TRegistry store;
    std::string name = "(none)";
    if (store.OpenKey(key, false)) store.ReadString(place.Value, name);
    return name;
  };
  remember("Trees");
  ASSERT_EQ(MarkerOffers(), "Trees");
  Delete("Trees");
  for (const TRememberedName& place : RememberedTemplatePlaces()) EXPECT_EQ(remembered(place), "") << place.Window;
  EXPECT_EQ(MarkerOffers(), "") << "none, not the first template";
  Edit({{"Rocks", "Trees"}});
  EXPECT_EQ(MarkerOffers(), "") << "nor the template that took the name";

  // Trees remembered; Huts deleted and Trees renamed Huts in one Ok: the windows offer Trees as Huts.
  remember("Trees");
  Dialogs.ModalAnswers = {[this](QObject& window) {
    auto& form = dynamic_cast<TUserDataTemplatesForm&>(window);
    form.ListView()->clearSelection();
    form.ListView()->findItems("Huts", Qt::MatchExactly).front()->setSelected(true);
    Dialogs.MessageAnswers.push_back(TModalResult::Yes);
    form.DeleteClick();
    form.ListView()->clearSelection();
    form.ListView()->findItems("Trees", Qt::MatchExactly).front()->setSelected(true);
    Dialogs.ModalAnswers.push_back([](QObject& one) {
      one.findChild<QLineEdit*>("Name")->setText("Huts");
      dynamic_cast<TUserDataTypeForm&>(one).OkButtonClick();
      return TModalResult::OK;
    });
    form.ChangeClick();
    form.OkButtonClick();
    return TModalResult::OK;
  }};
  Form->Action("UserDataAction")->trigger();
  ASSERT_EQ(TemplateNames(), (std::vector<std::string>{"Huts"}));
  for (const TRememberedName& place : RememberedTemplatePlaces()) EXPECT_EQ(remembered(place), "Huts") << place.Window;
  EXPECT_EQ(MarkerOffers(), "Huts");
}

// A rename is an undo step, as a layer's or an object's: a deleted object and a changed one held by
// the history, the live objects and the Marker window's remembered choice all follow it both ways.
TEST_F(TemplateRenames, ARenameIsAStepThatEverythingHoldingTheTemplateFollows) {
  TKorvalenWorld& world = *Form->GetWorld();
  TKorMarker* beacon = world.GetMarker(0);
  TKorMarker* post = world.GetMarker(1);
  beacon->Info.TemplateName = "Rocks";
  post->Info.TemplateName = "Trees";
  ChooseInMarker("Trees");
  ASSERT_EQ(MarkerOffers(), "Trees");
  Form->SetObjectsSaved(true);

  // Post (of Trees) deleted; Beacon changed from Rocks to Trees; then Trees renamed Woods.
  Form->RemoveInsert(Form->GetTerrain()->FindInsert(TSimpleString("Pole"), nullptr));
  ASSERT_TRUE(Form->RemoveMesh(post));
  auto* change = new TKorMarkerPropertiesUndo(Form.get(), beacon, beacon->GetName(), beacon->Info.FileName,
                                              TSimpleString("Trees"), beacon->Info.TextLabel, beacon->GetColour(),
                                              beacon->GetSize(), beacon->GetShape());
  change->Redo();
  Form->PushUndo(change);
  const int steps = Form->GetUndoList().UndoCount();
  Edit({{"Trees", "Woods"}});
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps + 1);
  EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Huts", "Rocks", "Woods"}));
  EXPECT_EQ(beacon->Info.TemplateName, "Woods");
  EXPECT_EQ(MarkerOffers(), "Woods") << "the Marker window offers the template it remembered, renamed";

  // Another Ok of the window makes the list anew: the step still finds its template.
  Edit({{"Rocks", "Rocks", "stones"}});
  for (int round = 0; round < 2; ++round) {
    Form->Action("UndoAction")->trigger();  // the rename
    EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Huts", "Rocks", "Trees"})) << round;
    EXPECT_EQ(beacon->Info.TemplateName, "Trees") << round;
    EXPECT_EQ(MarkerOffers(), "Trees") << round;
    Form->Action("UndoAction")->trigger();  // the change
    EXPECT_EQ(beacon->Info.TemplateName, "Rocks") << round;
    Form->Action("UndoAction")->trigger();  // the deletion: Post comes back to a template that is there
    ASSERT_EQ(world.FindObject(1, TSimpleString("Post"), nullptr), post) << round;
    EXPECT_NE(Form->UserDataTemplates().FindByName(post->Info.TemplateName), nullptr) << round;
    EXPECT_EQ(post->Info.TemplateName, "Trees") << round;

    for (int redo = 0; redo < 3; ++redo) Form->Action("RedoAction")->trigger();
    EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Huts", "Rocks", "Woods"})) << round;
    EXPECT_EQ(beacon->Info.TemplateName, "Woods") << round;
    EXPECT_EQ(MarkerOffers(), "Woods") << round;
  }
  EXPECT_EQ(Form->UserDataTemplates().FindByName(TSimpleString("Rocks"))->Description, "stones");

  // Saved and opened again, the marker names the template as renamed.
  const std::string file = Dir.File("renamed.kpj");
  Dialogs.FileAnswers = {file};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  Dialogs.FileAnswers = {file};
  Form->Action("OpenAction")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  TKorMarker* opened = Form->GetWorld()->GetMarker(0);
  EXPECT_EQ(opened->GetName(), "Beacon");
  EXPECT_EQ(opened->Info.TemplateName, "Woods");
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
}

}  // namespace

namespace {

TEST_F(ObjectCommands, SnapStandsAnInsertOnTheGroundAndTheTerrainKeepsItThere) {
  TTerrainHeightMap& map = *Form->GetHeightMap();
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, 500);
  auto* post = new TKorMarker(Form->GetWorld());
  post->SetShape(MarkerCube, 2);
  const float ground = Form->GetTerrain()->GetHeightMapHeight(TVector3d(40, 0, 40));
  struct TCase {
    const char* Name;
    float Above;
    bool Moves;
  };
  for (const TCase& c : {TCase{"within a hundredth", 0.005f, false}, TCase{"above", 3, true}, TCase{"below", -2, true}}) {
    auto* insert = new TKorMeshInsert(Form->GetWorld(), post);
    insert->SetLocalMatrix(At(40, ground + c.Above, 40));
    Form->GetTerrain()->AddInsert(insert);
    Form->SnapInsertToTerrain(insert);
    const float y = insert->GetWorldPosition().y;
    if (c.Moves) {
      EXPECT_NEAR(y, ground, 1e-3f) << c.Name;
    } else {
      EXPECT_EQ(y, ground + c.Above) << c.Name;
    }
    // The stored height above the ground is the one it stands at now, so a terrain update that
    // keeps fixed inserts on the ground leaves it where the snap put it.
    EXPECT_NEAR(insert->TerrainOffset, ground - y, 1e-3f) << c.Name;
    insert->FixToTerrain = true;
    Form->UpdateObjectsInRegion(TCellRect(0, map.GetHeight(), map.GetWidth(), 0));
    EXPECT_NEAR(insert->GetWorldPosition().y, y, 1e-3f) << c.Name;
  }
}

}  // namespace

namespace {

// While a mask layer is edited the objects still belong to the main heightmap: an import, an insert
// snapped as it is added, and the switch back all stand fixed inserts on the main layer's ground,
// not on the mask's drawn one, and no edit of the mask moves them.
TEST_F(ObjectCommands, WhileAMaskLayerIsEditedObjectsStandOnTheMainGround) {
  TTerrainHeightMap& map = *Form->GetHeightMap();
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, int16_t(300 + x));
  TKorTerrain& terrain = *Form->GetTerrain();
  const TVector3d at(40, 0, 30), snapAt(70, 0, 20);
  const float ground = terrain.GetHeightMapHeight(at), snapGround = terrain.GetHeightMapHeight(snapAt);
  ASSERT_GT(ground, 1.0f);

  // A file holding a fixed insert 2 above wherever it stands, written away from the ground.
  auto* post = new TKorMarker(Form->GetWorld());
  post->SetName(TSimpleString("Post"));
  post->SetShape(MarkerCube, 2);
  auto* pole = new TKorMeshInsert(Form->GetWorld(), post);
  pole->SetName(TSimpleString("Pole"));
  pole->SetLocalMatrix(At(at.x, 7, at.z));
  pole->FixToTerrain = true;
  pole->TerrainOffset = -2;
  terrain.AddInsert(pole);
  const std::string file = Dir.File("pole.kof");
  Export(file);
  Form->ClearObjectsActionExecute();
  ASSERT_EQ(terrain.GetInsertCount(), 0);

  Form->AddEmptyMaskLayer();
  ASSERT_NE(Form->GetEditedLayerIndex(), 0);
  ASSERT_EQ(terrain.GetHeightMapHeight(at), 0.0f) << "the mask's drawn ground is flat at 0";
  Import(file);
  ASSERT_TRUE(Named("Pole")) << LastMessage();
  TInsert* imported = terrain.FindInsert(TSimpleString("Pole"), nullptr);
  EXPECT_NEAR(imported->GetWorldPosition().y, ground + 2, 1e-3f) << "imported onto the main ground at once";

  TKorMeshInsertInfo info;
  ASSERT_EQ(Form->GetWorld()->GetMeshCount(), 1);
  info.MeshObject = Form->GetWorld()->GetMesh(0);
  info.Matrix = At(snapAt.x, 0, snapAt.z);
  info.Name = TSimpleString("Snapped");
  info.FixToTerrain = true;
  Form->AddMeshInsert(info, true);
  TInsert* snapped = terrain.FindInsert(TSimpleString("Snapped"), nullptr);
  ASSERT_NE(snapped, nullptr);
  const float snappedY = snapped->GetWorldPosition().y;
  EXPECT_NEAR(snapped->GetWorldBoundingBox().Min.y, snapGround, 1e-2f) << "snapped onto the main ground";

  // A stroke on the mask moves nothing; back on the main layer both stay where they stand.
  Form->UpdateObjectsInRegion(TCellRect(0, map.GetHeight(), map.GetWidth(), 0));
  Form->SwitchToHeightMapLayer(Form->GetMainHeightMapLayer());
  ASSERT_EQ(Form->GetEditedLayerIndex(), 0);
  EXPECT_NEAR(imported->GetWorldPosition().y, ground + 2, 1e-3f);
  EXPECT_EQ(snapped->GetWorldPosition().y, snappedY);
}

// A name read from a file, through every object format the import offers and through a project
// opened, is held as a typed one is (without outer spaces, without what shows nothing inside,
// composed) and compared so: one that only looks like a name the world holds takes a counter, a
// nameless one is named, and each insert still places the object that came with it. A project says
// how many names it changed that a person could see.
TEST_F(ObjectCommands, NamesReadFromFilesAreHeldAsTypedOnesAndUnique) {
  TKorvalenWorld& world = *Form->GetWorld();
  // The world holds markers and inserts named "Rock" and "Café"; a file holds one marker and one
  // insert placing it, both named as the case says.
  const auto build = [&](const std::vector<std::string>& names) {
    world.DeleteAllObjects();
    for (const std::string& name : names) {
      auto* marker = new TKorMarker(&world);
      marker->SetName(TSimpleString(name));
      auto* insert = new TKorMeshInsert(&world, marker);
      Form->GetTerrain()->AddInsert(insert);
      // Named after joining, so the file holds the name byte for byte.
      insert->SetName(TSimpleString(name));
    }
  };
  const std::vector<std::string> held = {"Rock", "Caf\u00E9"};
  const auto namesOf = [&] {
    std::vector<std::string> markers, inserts;
    for (int32_t i = 0; i < world.GetMeshCount(); ++i) markers.push_back(world.GetMesh(i)->GetName().str());
    for (int32_t i = 0; i < Form->GetTerrain()->GetInsertCount(); ++i)
      inserts.push_back(Form->GetTerrain()->GetInsert(i)->GetName().str());
    return std::make_pair(markers, inserts);
  };

  // The formats the import offers, from its own filter ("Description(*.ext)|*.ext|...").
  std::vector<std::string> offered;
  {
    const std::string filter = kObjectFileFilter;
    size_t at = 0;
    for (int field = 0; at <= filter.size(); ++field) {
      const size_t bar = std::min(filter.find('|', at), filter.size());
      const std::string pattern = filter.substr(at, bar - at);
      if (field % 2 == 1 && pattern != "*.*") offered.push_back(pattern.substr(1));
      at = bar + 1;
    }
  }
  ASSERT_FALSE(offered.empty());
  // How the tests write each: a format offered later joins the table once it has a writer here.
  const std::map<std::string, std::function<bool(const std::string&)>> writers = {
      {".kof", [&](const std::string& path) { return SaveObjectFile(path.c_str(), world); }},
  };
  struct TPath {
    std::string Name;
    std::function<bool(const std::string& file)> Write;
    std::function<void(const std::string& file)> Read;
    bool Project;
  };
  std::vector<TPath> paths;
  for (const std::string& extension : offered) {
    const auto writer = writers.find(extension);
    if (writer == writers.end()) {
      ADD_FAILURE() << "the import offers " << extension << " and the test has no writer of it";
      continue;
    }
    paths.push_back({"Import Objects of a " + extension + " file", writer->second,
                     [&](const std::string& file) { Import(file); }, false});
  }
  // The project holds the names the world holds beside the case's.
  paths.push_back({"a project opened",
                   [&](const std::string& file) { return Form->SaveProject(file); },
                   [&](const std::string& file) { ASSERT_TRUE(Form->LoadProject(file)); }, true});
  Show();
  // The fixture's own test module is reported once the window stands.
  QTest::qWait(0);
  const auto said = [&] {
    std::vector<std::string> out;
    for (const TMessageRequest& m : Dialogs.Messages)
      if (m.Text.rfind("This plug-in was not loaded", 0) != 0) out.push_back(m.Text);
    return out;
  };

  const struct {
    const char* Case;
    const char* Read;
    const char* Held;
    bool Seen;  // the change is one a person could see, and is said after a project's opening
  } cases[] = {
      {"a taken name", "Rock", "Rock_1", true},
      {"a taken name with outer spaces", " Rock\u00A0", "Rock_1", true},
      {"a taken name with a zero-width space inside", "Ro\u200Bck", "Rock_1", true},
      {"a taken name decomposed", "Cafe\u0301", "Caf\u00E9_1", true},
      {"spaces only", " \u00A0 ", nullptr, true},
      {"empty", "", nullptr, true},
      {"a free name with outer spaces", "\u2003Cliff\u2060 ", "Cliff", true},
      {"a free name with an invisible character inside", "Cl\u200Biff", "Cliff", false},
      {"a free name decomposed", "Cre\u0300me", "Cr\u00E8me", false},
  };
  for (const TPath& path : paths) {
    for (const auto& c : cases) {
      SCOPED_TRACE(path.Name + ", " + c.Case);
      const std::string file = Dir.File(std::string("names") + (path.Project ? ".kvp" : ".kof"));
      std::vector<std::string> inFile = {c.Read};
      if (path.Project) inFile.insert(inFile.begin(), held.begin(), held.end());
      build(inFile);
      ASSERT_TRUE(path.Write(file));
      build(held);
      Dialogs.Messages.clear();
      path.Read(file);
      const auto [markers, inserts] = namesOf();
      std::vector<std::string> expected = held;
      expected.push_back(c.Held ? c.Held : "Object");
      EXPECT_EQ(markers, expected);
      expected.back() = c.Held ? c.Held : "Insert";
      EXPECT_EQ(inserts, expected);
      // Each insert places the marker that came with it (unless the file held one name twice, byte
      // for byte: then it names its marker no better than by the first).
      if (std::count(inFile.begin(), inFile.end(), c.Read) == 1) {
        for (int32_t i = 0; i < Form->GetTerrain()->GetInsertCount(); ++i)
          EXPECT_EQ(Form->GetTerrain()->GetInsert(i)->GetObject(), world.GetMesh(i)) << i;
      }
      if (path.Project && c.Seen) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !said().empty(); }, kMustComeMs)) << "awaited the message";
        ASSERT_EQ(said().size(), 1u);
        EXPECT_NE(said()[0].find("2 objects and inserts were renamed"), std::string::npos) << said()[0];
        EXPECT_FALSE(Form->ObjectsSaved()) << "the new names are a change to save";
      } else {
        QTest::qWait(0);
        EXPECT_EQ(said(), std::vector<std::string>{});
      }
    }
  }
}

// Child inserts imported are named as top-level ones are: held as typed, and unique in the world,
// against each other, their parents and the inserts already there. A project saved after the import
// then reopens as it was saved, with no name to change and nothing to tell.
TEST_F(ObjectCommands, ImportedChildInsertsTakeNamesOfTheirOwn) {
  TKorvalenWorld& world = *Form->GetWorld();
  auto* post = new TKorMarker(&world);
  post->SetName(TSimpleString("Post"));
  post->SetShape(MarkerCube, 2);
  const auto place = [&](const char* name, TInsert* parent) {
    auto* insert = new TKorMeshInsert(&world, post);
    if (parent) insert->SetParent(parent);
    Form->GetTerrain()->AddInsert(insert);
    // Named after joining, so the file holds the name byte for byte.
    insert->SetName(TSimpleString(name));
    return insert;
  };
  // A camp holding tents of one name (one inside another), a rock with a no-break space after it
  // and a second camp with a zero-width space inside.
  TInsert* camp = place("Camp", nullptr);
  place("Tent", place("Tent", camp));
  place("Tent", camp);
  place("Rock\u00A0", camp);
  place("Ca\u200Bmp", camp);
  const std::string file = Dir.File("camp.kof");
  Export(file);
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();

  world.DeleteAllObjects();
  auto* stone = new TKorMarker(&world);
  stone->SetName(TSimpleString("Stone"));
  TInsert* rock = new TKorMeshInsert(&world, stone);
  Form->GetTerrain()->AddInsert(rock);
  rock->SetName(TSimpleString("Rock"));
  Import(file);
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();

  const auto names = [&] {
    std::vector<std::string> out;
    for (int32_t i = 0; i < Form->GetTerrain()->GetInsertCount(); ++i)
      out.push_back(Form->GetTerrain()->GetInsert(i)->GetName().str());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> expected = {"Camp", "Camp_1", "Rock", "Rock_1", "Tent", "Tent_1", "Tent_2"};
  ASSERT_EQ(names(), expected);

  Show();
  QTest::qWait(0);
  const std::string project = Dir.File("camp.kvp");
  ASSERT_TRUE(Form->SaveProject(project));
  Dialogs.Messages.clear();
  ASSERT_TRUE(Form->LoadProject(project));
  QTest::qWait(0);
  for (const TMessageRequest& m : Dialogs.Messages)
    EXPECT_EQ(m.Text.rfind("This plug-in was not loaded", 0), 0u) << m.Text;
  EXPECT_EQ(names(), expected);
  EXPECT_TRUE(Form->ObjectsSaved()) << "nothing renamed, nothing to save";
}

}  // namespace
