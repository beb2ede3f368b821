// Heightmap layer names on the real main window: every path that takes a typed name trims it and
// refuses an empty one or another layer's with the object windows' messages (a new layer's taken
// name is made unique as the layer list does); every path that names a layer itself leaves the
// names unique; a project file holding two equal names opens with them made unique and says so,
// and so do its point groups, which the point-group bar chooses by name.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <set>

#include "EditorFixture.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "project/ProjectFile.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "shell/editor/ProjectTreeView.h"
#include "texture/ui/HeightMapLayerEditForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/ErosionForm.h"
#include "tools/SavedPointsNameForm.h"
#include "platform/Settings.h"
#include "ui/SettingsKey.h"

namespace {

const char* const kEmptyMessage = "The name cannot be empty. Type a name for it.";

class LayerNames : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    PaintHeights(3);
    Form->AddEmptyMaskLayer();
    Form->AddEmptyMaskLayer();
    Form->SwitchToHeightMapLayer(Layer(0));
    Dialogs.Messages.clear();
  }
  THeightMapLayerList& Layers() { return Form->GetProjectSettings().Layers; }
  THeightMapLayer* Layer(int i) { return Layers().GetLayer(i); }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < Layers().Count(); ++i) out.push_back(Layer(i)->Name.c_str());
    return out;
  }
  bool NamesUnique() {
    const std::vector<std::string> names = Names();
    return std::set<std::string>(names.begin(), names.end()).size() == names.size();
  }
  std::vector<std::string> MessageTexts() {
    std::vector<std::string> out;
    for (const TMessageRequest& m : Dialogs.Messages) out.push_back(m.Text);
    return out;
  }
  // The messages said, but for the fixture's own test module's report, which comes whenever the
  // start-up's report does.
  std::vector<std::string> Said() {
    std::vector<std::string> out;
    for (const std::string& text : MessageTexts())
      if (text.rfind("This plug-in was not loaded", 0) != 0) out.push_back(text);
    return out;
  }
  // The rename paths of the project tree: the node's text edited, and its Options... dialog.
  void RenameInTree(THeightMapLayer* target, const QString& typed) {
    auto* view = Form->findChild<THeightMapTreeView*>();
    ASSERT_NE(view, nullptr);
    for (QTreeWidgetItemIterator it(view); *it; ++it)
      if ((*it)->text(0) == QString::fromUtf8(target->Name.c_str()) && (*it)->parent() &&
          (*it)->parent()->text(0) == "Height maps") {
        (*it)->setText(0, typed);
        return;
      }
    FAIL() << "no node of the layer";
  }
  void RenameInOptions(THeightMapLayer* target, const QString& typed) {
    Dialogs.ModalAnswers.push_back(TypeInLayerDialog(typed));
    Form->EditHeightMapLayer(target);
  }
  void RenameInTextureSettings(THeightMapLayer* target, const QString& typed) {
    const int row = Layers().IndexOf(target);
    Dialogs.ModalAnswers.push_back([row, typed, this](QObject& window) {
      auto& generator = dynamic_cast<TTerrainTextureGeneratorForm&>(window);
      generator.HeightMapsTreeView->setCurrentItem(generator.HeightMapsTreeView->topLevelItem(row));
      Dialogs.ModalAnswers.push_back(TypeInLayerDialog(typed));
      generator.OptionsButton->click();
      return TModalResult::OK;
    });
    Form->Action("EditTextureSettingsAction")->trigger();
  }
  // Every path on which a person renames a layer.
  struct TRenamePath {
    const char* Name;
    std::function<void(THeightMapLayer* target, const QString& typed)> Set;
  };
  std::vector<TRenamePath> RenamePaths() {
    return {{"the project tree's rename", [this](THeightMapLayer* l, const QString& typed) { RenameInTree(l, typed); }},
            {"Options... of the project tree",
             [this](THeightMapLayer* l, const QString& typed) { RenameInOptions(l, typed); }},
            {"Options... of Texture Settings (Ctrl+E)",
             [this](THeightMapLayer* l, const QString& typed) { RenameInTextureSettings(l, typed); }}};
  }
  // The layer dialog's answer: the typed name, then Ok as a person clicks it; a refused name keeps
  // the dialog open, and it is then cancelled.
  static std::function<TModalResult(QObject&)> TypeInLayerDialog(const QString& typed) {
    return [typed](QObject& window) {
      auto& dialog = dynamic_cast<THeightMapLayerEditForm&>(window);
      dialog.NameEdit->setText(typed);
      dialog.OkButton->click();
      return dialog.result() == int(TModalResult::OK) ? TModalResult::OK : TModalResult::Cancel;
    };
  }
};

// A path that sets a layer's name from what a person typed.
struct TNamePath {
  const char* Name;
  // A new layer is made under the name (a taken one is made unique); otherwise the layer is renamed.
  bool NewLayer;
  std::function<void(THeightMapLayer* target, const QString& typed)> Set;
};

TEST_F(LayerNames, TypedNamesAreTrimmedAndTakenOrEmptyNamesRefusedOnEveryPath) {
  std::vector<TNamePath> paths;
  for (const TRenamePath& rename : RenamePaths()) paths.push_back({rename.Name, false, rename.Set});
  paths.push_back(
      {"Erosion's new layer", true,
       [this](THeightMapLayer*, const QString& typed) {
         Dialogs.ModalAnswers.push_back([typed](QObject& window) {
           auto& form = static_cast<TErosionForm&>(window);
           form.ErodeTerrain->setChecked(false);
           form.CreateErosionMask->setChecked(true);
           form.UseNewErosionLayer->setChecked(true);
           form.NewErosionLayerName->setText(typed);
           form.CreateDepositMask->setChecked(false);
           form.OkButton->click();
           return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
         });
         Form->Action("ErosionAction")->trigger();
       }});
  const struct {
    const char* Case;
    QString Typed;
    // What the target (or the new layer) is named afterwards; empty: refused with the message.
    std::string Named, Message;
  } cases[] = {
      {"another layer's name", "Mask", "", "Another layer is already named \"Mask\". Choose a name of its own."},
      {"another layer's name with outer spaces", "  Mask ", "",
       "Another layer is already named \"Mask\". Choose a name of its own."},
      {"spaces only", "   ", "", kEmptyMessage},
      {"empty", "", "", kEmptyMessage},
      {"a free name with outer spaces", "  Snow line ", "Snow line", ""},
      // What shows nothing inside a name is no part of it.
      {"another layer's name with a zero-width space inside", QString::fromUtf8("Ma\u200Bsk"), "",
       "Another layer is already named \"Mask\". Choose a name of its own."},
      {"another layer's name with a grapheme joiner inside", QString::fromUtf8("Mas\u034Fk"), "",
       "Another layer is already named \"Mask\". Choose a name of its own."},
      {"a free name with a word joiner inside", QString::fromUtf8("Snow\u2060 line"), "Snow line", ""},
      // Inside a name each kind of space is a plain one and control characters go.
      {"another layer's name with a control character inside", QString::fromUtf8("Ma\x7Fsk"), "",
       "Another layer is already named \"Mask\". Choose a name of its own."},
      {"a free name with kinds of space, a tab and a control character inside",
       QString::fromUtf8("Snow\u00A0li\x1Fne\u3000c\tap"), "Snow line c ap", ""},
  };
  for (const TNamePath& path : paths) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(path.Name) + ", " + c.Case);
      // Each case starts from the same three layers.
      while (Layers().Count() > 3) Form->RemoveLayer(Layer(Layers().Count() - 1));
      Layer(1)->Name = TSimpleString("Mask");
      Layer(2)->Name = TSimpleString("Mask_1");
      Form->RebuildProjectTree();
      Dialogs.Messages.clear();
      THeightMapLayer* target = Layer(2);
      path.Set(target, c.Typed);
      std::vector<std::string> expected = {"Main Heightmap", "Mask", "Mask_1"};
      if (path.NewLayer && !c.Named.empty()) expected.push_back(c.Named);
      if (!path.NewLayer && !c.Named.empty()) expected[2] = c.Named;
      EXPECT_EQ(Names(), expected);
      EXPECT_EQ(Layer(2), target);
      if (c.Message.empty())
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
      else
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.Message});
    }
  }
}

// The paths on which the program names a layer itself: each leaves every name unique.
TEST_F(LayerNames, LayersTheProgramNamesGetNamesOfTheirOwn) {
  const struct {
    const char* Path;
    std::function<void()> Run;
  } paths[] = {
      {"Add", [&] { Form->AddEmptyMaskLayer(); }},
      {"Copy", [&] { Form->AddMaskLayerCopy(Layer(1)); }},
      {"Create Mask", [&] { Form->AddMaskLayerFromMap(*Layer(0), *Layer(0)->Mask); }},
      {"Create Mask of Texture Settings",
       [&] {
         TTerrainTextureGeneratorForm::MaskEditor = [](QWidget*, float, TNamedSavedPoints*, TTileHeightMap&,
                                                       const TTileHeightMap&) { return true; };
         Dialogs.ModalAnswers.push_back([](QObject& window) {
           auto& generator = dynamic_cast<TTerrainTextureGeneratorForm&>(window);
           generator.CreateMaskButton->click();
           return TModalResult::OK;
         });
         Form->Action("EditTextureSettingsAction")->trigger();
       }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.Path);
    const int before = Layers().Count();
    path.Run();
    EXPECT_GT(Layers().Count(), before) << "a layer was added";
    EXPECT_TRUE(NamesUnique()) << ::testing::PrintToString(Names());
  }
}

// A rename is an undo step on every path: with Mask removed and Mask_1 renamed "Mask", undo gives
// back the old name first and then the removed layer under its own name; redo walks forward again.
// Then, with Mask renamed "Rock" in the tree and Mask_1 renamed "Mask" on the path, two undos give
// back both old names, never two layers named "Mask".
TEST_F(LayerNames, UndoWalksBackThroughRenamesAndGivesALayerBackItsOwnName) {
  for (const TRenamePath& path : RenamePaths()) {
    SCOPED_TRACE(path.Name);
    Layer(1)->Name = TSimpleString("Mask");
    Layer(2)->Name = TSimpleString("Mask_1");
    Form->RebuildProjectTree();
    THeightMapLayer* mask = Layer(1);
    THeightMapLayer* other = Layer(2);
    Dialogs.Messages.clear();
    Form->RemoveLayer(mask);
    path.Set(other, "Mask");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask"}));
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask_1"}));
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask", "Mask_1"}));
    EXPECT_EQ(Layer(1), mask);
    EXPECT_EQ(Layer(2), other);
    Form->Action("RedoAction")->trigger();
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask"}));
    EXPECT_EQ(Layer(1), other);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    // The same three layers again.
    Form->Action("UndoAction")->trigger();
    Form->Action("UndoAction")->trigger();
    ASSERT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask", "Mask_1"}));
    RenameInTree(mask, "Rock");
    path.Set(other, "Mask");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Rock", "Mask"}));
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Rock", "Mask_1"}));
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask", "Mask_1"}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  }
}

// Erosion's two new layers are named by the person: a second run under the names the first gave is
// refused, and so are equal names for both, the window staying open each time.
TEST_F(LayerNames, ErosionRefusesNewLayerNamesTakenOrEqual) {
  const struct {
    const char* Case;
    QString Erosion, Deposit;
    const char* Message;
  } cases[] = {
      {"free names", "Erosion", "Deposit", nullptr},
      {"the names the first run gave", "Erosion", "Deposit",
       "Another layer is already named \"Erosion\". Choose a name of its own."},
      {"a free name for erosion, a taken one for deposit", "Gully", " Deposit",
       "Another layer is already named \"Deposit\". Choose a name of its own."},
      {"both new names equal", "Gully", "  Gully ", "Another layer is already named \"Gully\". Choose a name of its own."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    Dialogs.Messages.clear();
    const std::vector<std::string> before = Names();
    bool stayedOpen = false;
    Dialogs.ModalAnswers.push_back([&c, &stayedOpen](QObject& window) {
      auto& form = static_cast<TErosionForm&>(window);
      form.ErodeTerrain->setChecked(false);
      form.CreateErosionMask->setChecked(true);
      form.UseNewErosionLayer->setChecked(true);
      form.NewErosionLayerName->setText(c.Erosion);
      form.CreateDepositMask->setChecked(true);
      form.UseNewDepositLayer->setChecked(true);
      form.NewDepositLayerName->setText(c.Deposit);
      form.OkButton->click();
      stayedOpen = form.ModalResultCode() != 1 && form.result() != QDialog::Accepted;
      return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->Action("ErosionAction")->trigger();
    if (c.Message) {
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(Names(), before);
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.Message});
    } else {
      std::vector<std::string> expected = before;
      expected.insert(expected.end(), {c.Erosion.toStdString(), c.Deposit.toStdString()});
      EXPECT_EQ(Names(), expected);
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    }
  }
}

// A file from elsewhere holding two layers of one name, one whose name differs from another's only
// by outer spaces, one whose name differs only by a kind of space and a control character inside, a
// blank one and a nameless one opens with each named as a typed name would be (trimmed, then made
// unique), texture layers within their list too, and says so; the names saved before stay as they
// were in the file.
TEST_F(LayerNames, AProjectWithEqualNamesOpensWithThemMadeUniqueAndSaysSo) {
  Form->AddEmptyMaskLayer();
  Form->AddEmptyMaskLayer();
  Form->AddEmptyMaskLayer();
  Layer(1)->Name = TSimpleString("Mask");
  Layer(2)->Name = TSimpleString("Mask");
  Layer(3)->Name = TSimpleString(" Mask ");
  Layer(4)->Name = TSimpleString("   ");
  Layer(5)->Name = TSimpleString("");
  // Drawn alike: a no-break space and a control character read are a plain space and nothing.
  Form->AddEmptyMaskLayer();
  Form->AddEmptyMaskLayer();
  Layer(6)->Name = TSimpleString("Snow line");
  Layer(7)->Name = TSimpleString("Snow\u00A0li\x7Fne");
  for (const char* name : {"Rock", " Rock", ""}) {
    auto* rock = new TTextureLayer;
    rock->Name = TSimpleString(name);
    Layer(1)->TextureLayers.Add(rock);
  }
  const std::string file = (Dir.Path() / "equal names.kvp").string();
  ASSERT_TRUE(Form->SaveProject(file));
  THeightMapEditorSettings read;
  ASSERT_TRUE(LoadProjectFile(read, file.c_str(), nullptr, nullptr));
  ASSERT_EQ(read.Layers.Count(), 8);
  EXPECT_EQ(read.Layers.GetLayer(2)->Name, TSimpleString("Mask")) << "the file holds the names as they were";
  EXPECT_EQ(read.Layers.GetLayer(7)->Name, TSimpleString("Snow\u00A0li\x7Fne"));

  // Opened before the main window stands (a project named on the command line), the message waits
  // for the window rather than standing over the splash.
  Dialogs.Messages.clear();
  ASSERT_FALSE(Form->isVisible());
  ASSERT_TRUE(Form->LoadProject(file));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{}) << "nothing said before the window stands";
  Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Said().empty(); }, kMustComeMs)) << "awaited the message";
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask", "Mask_1", "Mask_2", "HeightMap Layer",
                                               "HeightMap Layer_1", "Snow line", "Snow line_1"}));
  std::vector<std::string> textureNames;
  const TTextureLayerList& textures = Layer(1)->TextureLayers;
  for (int i = 0; i < textures.Count(); ++i) textureNames.push_back(textures.GetLayer(i)->Name.c_str());
  EXPECT_EQ(textureNames, (std::vector<std::string>{"Rock", "Rock_1", "Layer"}));
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_NE(Said()[0].find("7 layers were renamed"), std::string::npos) << Said()[0];
  EXPECT_FALSE(Form->TerrainSaved()) << "the new names are a change to save";
}

// A project's point groups open as its layers do: each name taken as a typed one is (without outer
// spaces, none named as a recording is offered), made unique, in the set's order, shown so in the
// bar's list and said.
TEST_F(LayerNames, AProjectsPointGroupsOpenTrimmedUniqueAndSaySo) {
  TNamedSavedPoints& points = *Form->GetSavedPoints();
  const std::vector<std::string> stored = {"Path", " Path", "Path ", "  ", "", "Ridge"};
  for (size_t i = 0; i < stored.size(); ++i) {
    // Added under names that keep the order, then given the names a file from elsewhere may hold.
    auto* list = new THMPointGroupList(64, 64);
    list->Name = TSimpleString(("g" + std::to_string(i)).c_str());
    points.Add(list)->Name = TSimpleString(stored[i].c_str());
  }
  const std::string file = (Dir.Path() / "equal groups.kvp").string();
  ASSERT_TRUE(Form->SaveProject(file));
  Show();
  Dialogs.Messages.clear();
  ASSERT_TRUE(Form->LoadProject(file));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Said().empty(); }, kMustComeMs)) << "awaited the message";
  const std::vector<std::string> expected = {"Path", "Path_1", "Path_2", "Point group", "Point group_1", "Ridge"};
  std::vector<std::string> names, listed;
  const TNamedSavedPoints& opened = *Form->GetSavedPoints();
  for (int32_t i = 0; i < opened.Count(); ++i) names.push_back(opened.Lists(i)->Name.c_str());
  EXPECT_EQ(names, expected);
  auto* bar = Form->findChild<QComboBox*>("PointGroups");
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < bar->count(); ++i) listed.push_back(bar->itemText(i).toStdString());
  EXPECT_EQ(listed, expected);
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_NE(Said()[0].find("4 point groups were renamed"), std::string::npos) << Said()[0];
  EXPECT_EQ(Said()[0].find("layer"), std::string::npos) << "no layer was renamed: " << Said()[0];
  EXPECT_FALSE(Form->TerrainSaved()) << "the new names are a change to save";
}


// A recording is named as a rename is: the name offered is one no group holds, and a taken name is
// refused on Ok with the object windows' message, the dialog staying open for another.
TEST_F(LayerNames, AStoppedRecordingTakesNoNameAnotherGroupHolds) {
  Show();
  auto* record = Form->findChild<QAbstractButton*>("RecordButton");
  auto* stop = Form->findChild<QAbstractButton*>("StopRecordingButton");
  ASSERT_TRUE(record && stop);
  std::vector<std::string> offered;
  auto name = [&](const QString& typed) {
    record->click();
    Dialogs.ModalAnswers.push_back([&, typed](QObject& window) {
      auto& form = static_cast<TSavedPointsNameForm&>(window);
      offered.push_back(form.Name->text().toStdString());
      form.Name->setText(typed);
      form.setResult(-1);
      form.OkButton->click();
      if (form.result() == -1) form.CancelButton->click();  // refused: the person gives up
      return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    stop->click();
  };
  name("Point group");
  Dialogs.Messages.clear();
  name("Point group");
  ASSERT_EQ(Dialogs.Messages.size(), 1u) << "the taken name refused";
  EXPECT_EQ(Dialogs.Messages[0].Text, "Another group is already named \"Point group\". Choose a name of its own.");
  name("Ridge");
  EXPECT_EQ(offered, (std::vector<std::string>{"Point group", "Point group_1", "Point group_1"}));
  const TNamedSavedPoints& points = *Form->GetSavedPoints();
  std::vector<std::string> names;
  for (int32_t i = 0; i < points.Count(); ++i) names.push_back(points.Lists(i)->Name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Point group", "Ridge"}));
}
// Erosion keeps the existing layers chosen last by name: when they are renamed, on every path a
// person renames a layer, undone and redone, or renamed as a project is read, the kept names follow
// them, so the next Erosion offers the same layers rather than the list's first.
TEST_F(LayerNames, ErosionsKeptLayersFollowTheirRenames) {
  const auto keep = [](const std::string& erosion, const std::string& deposit) {
    TRegistry store;
    ASSERT_TRUE(store.OpenKey(WindowsSettingsKey() + "\\Forms\\ErosionForm", true));
    store.WriteBool("UseNewErosionLayer", false);
    store.WriteBool("UseNewDepositLayer", false);
    store.WriteString("ErosionLayerName", erosion);
    store.WriteString("DepositLayerName", deposit);
  };
  // The layers the next Erosion offers: {erosion, deposit}.
  const auto offered = [this] {
    std::vector<std::string> shown;
    Dialogs.ModalAnswers.push_back([&shown](QObject& window) {
      auto& form = dynamic_cast<TErosionForm&>(window);
      shown = {form.ErosionLayers->currentText().toStdString(), form.DepositLayers->currentText().toStdString()};
      return TModalResult::Cancel;
    });
    Form->Action("ErosionAction")->trigger();
    return shown;
  };
  using Shown = std::vector<std::string>;
  for (const TRenamePath& path : RenamePaths()) {
    SCOPED_TRACE(path.Name);
    Layer(1)->Name = TSimpleString("Mask");
    Layer(2)->Name = TSimpleString("Rock");
    Form->RebuildProjectTree();
    keep("Rock", "Mask");
    path.Set(Layer(2), "Stone");
    ASSERT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask", "Stone"}));
    EXPECT_EQ(offered(), (Shown{"Stone", "Mask"}));
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(offered(), (Shown{"Rock", "Mask"}));
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(offered(), (Shown{"Stone", "Mask"}));
  }

  // A file holding "Mask" twice, the second with a no-break space: that one opens as "Mask_1".
  Layer(1)->Name = TSimpleString("Mask");
  Layer(2)->Name = TSimpleString("Mask\u00A0");
  const std::string file = (Dir.Path() / "spaced names.kvp").string();
  ASSERT_TRUE(Form->SaveProject(file));
  keep("Mask\u00A0", "Mask");
  ASSERT_TRUE(Form->LoadProject(file));
  ASSERT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask", "Mask_1"}));
  EXPECT_EQ(offered(), (Shown{"Mask_1", "Mask"}));
}

}  // namespace
