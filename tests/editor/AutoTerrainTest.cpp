// Auto Terrain on the real main window: the dialog typed into as a user does, its preview, the new
// terrain as one undo step, and the presets file that only OK writes.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>

#include "EditorFixture.h"
#include "components/NumberEdit.h"
#include "foundation/Paths.h"
#include "shell/editor/AutoTerrainHost.h"
#include "texture/NoiseToHeightmap.h"
#include "texture/ui/AutoTerrainForm.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/CreateTextureProgressForm.h"
#include "texture/ui/SavePresetNameForm.h"

namespace {

void TypeInto(QLineEdit* edit, const char* text) {
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

std::vector<int16_t> Cells(const TTileHeightMap& map) {
  std::vector<int16_t> cells;
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) cells.push_back(int16_t(map.GetValue(x, y)));
  return cells;
}

class AutoTerrain : public EditorFixture {
protected:
  void SetUp() override {
    // Other tests install scripted dialogs in its place; the program's own is the default.
    SetAutoTerrainFormFactory(&NewAutoTerrainForm);
    EditorFixture::SetUp();
    std::filesystem::remove(TAutoTerrainForm::PresetsPath());
  }
  void TearDown() override {
    std::filesystem::remove(TAutoTerrainForm::PresetsPath());
    EditorFixture::TearDown();
  }
  // Auto Terrain with the dialog handed to `act`, whose answer is the dialog's.
  // With `build`, a texture build follows the dialog and runs to its end.
  void Run(const std::function<TModalResult(TAutoTerrainForm&)>& act, bool build = false) {
    Dialogs.ModalAnswers.push_back([act](QObject& window) {
      auto* form = qobject_cast<TAutoTerrainForm*>(&window);
      return form ? act(*form) : TModalResult::Cancel;
    });
    if (build) Dialogs.ModalAnswers.push_back([](QObject& window) {
      auto* build = qobject_cast<TCreateTextureProgressForm*>(&window);
      if (!build) return TModalResult::Cancel;
      EXPECT_TRUE(QTest::qWaitFor([build] { return build->Finished(); }, kMustComeMs));
      EXPECT_FALSE(build->Stopped());
      EXPECT_EQ(build->result(), int(TModalResult::OK));
      return TModalResult(build->result());
    });
    Form->Action("AutoTerrainAction")->trigger();
  }
  static TModalResult Press(TAutoTerrainForm& form, QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    return TModalResult(form.result());
  }
  // Seed 1234, "Ridged MF", scale X 2, range 15000, mode "Add", frequency 3, typed.
  static void TypeSettings(TAutoTerrainForm& form) {
    TypeInto(form.Seed, "1234");
    form.NoiseType->setCurrentIndex(3);
    TypeInto(form.ScaleX->Edit(), "2");
    TypeInto(form.OutputRange->Edit(), "15000");
    form.CombineMode->setCurrentIndex(1);
    TypeInto(form.Frequency->Edit(), "3");
  }
  static TTexCreateSettings TypedSettings() {
    TTexCreateSettings s;  // a first run has no presets file: the record's defaults
    s.Seed = 1234;
    s.NoiseType = 3;
    s.ScaleX = 2;
    s.Range = 15000;
    s.CombineMode = 1;
    s.Frequency = 3;
    return s;
  }
};

// Typed settings and F5: the preview is the model's generation into 256 x 256 from the live map;
// OK installs the model's terrain bit for bit as one undo step, which undo takes back exactly.
TEST_F(AutoTerrain, PreviewAndOkAreTheModelsTerrainAndOneUndoStep) {
  Show();
  PaintHeights(5);
  ASSERT_TRUE(Form->Action("AutoTerrainAction")->isEnabled());
  TTerrainHeightMap before;
  before.Assign(*Form->GetHeightMap());
  const std::vector<int16_t> original = Cells(before);
  const int undoBefore = Form->GetUndoList().UndoCount();

  TNoiseToHeightmap model;
  model.Settings = TypedSettings();
  model.SetSourceMap(&before);

  std::vector<int16_t> preview, previewBeforeF5;
  Run([&](TAutoTerrainForm& form) {
    previewBeforeF5 = Cells(form.PreviewMap());
    TypeSettings(form);
    QTest::keyClick(&form, Qt::Key_F5);
    preview = Cells(form.PreviewMap());
    return Press(form, form.OkButton);
  });
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows[0], "TAutoTerrainForm");

  TTerrainHeightMap expectedPreview(256, 256);
  ASSERT_TRUE(model.Generate(expectedPreview));
  EXPECT_EQ(preview, Cells(expectedPreview));
  EXPECT_NE(preview, previewBeforeF5);

  TTerrainHeightMap source;
  source.Assign(before);
  model.SetSourceMap(&source);
  TTerrainHeightMap expected;
  expected.Assign(before);
  ASSERT_TRUE(model.Generate(expected));
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), before.GetWidth());
  EXPECT_EQ(Cells(*Form->GetHeightMap()), Cells(expected));
  EXPECT_NE(Cells(*Form->GetHeightMap()), original);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), undoBefore + 1);
  EXPECT_FALSE(Form->TerrainSaved());

  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Cells(*Form->GetHeightMap()), original);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), undoBefore);
}

// OK writes the presets file with the saved preset; a later Save then Cancel leaves it byte for
// byte and adds no undo step; the next dialog lists the first preset and starts from its settings.
TEST_F(AutoTerrain, OnlyOkWritesThePresetsFile) {
  Show();
  Run([&](TAutoTerrainForm& form) {
    TypeSettings(form);
    TypeInto(form.SettingsName, "Hills");
    QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(form.PresetsList->topLevelItemCount(), 1);
    return Press(form, form.OkButton);
  });
  const std::string path = TAutoTerrainForm::PresetsPath();
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::vector<unsigned char> bytes = ReadFileBytes(path);
  const int undoBefore = Form->GetUndoList().UndoCount();
  const std::vector<int16_t> live = Cells(*Form->GetHeightMap());

  Run([&](TAutoTerrainForm& form) {
    EXPECT_EQ(form.PresetsList->topLevelItemCount(), 1);
    EXPECT_EQ(form.Seed->text().toStdString(), "1234");
    EXPECT_EQ(form.NoiseType->currentIndex(), 3);
    TypeInto(form.SettingsName, "Valleys");
    TypeInto(form.Seed, "99");
    QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(form.PresetsList->topLevelItemCount(), 2);
    return Press(form, form.CancelButton);
  });
  EXPECT_EQ(ReadFileBytes(path), bytes);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), undoBefore);
  EXPECT_EQ(Cells(*Form->GetHeightMap()), live);

  // Cancel without a file writes none.
  std::filesystem::remove(path);
  Run([&](TAutoTerrainForm& form) {
    TypeInto(form.SettingsName, "Plains");
    QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    return Press(form, form.CancelButton);
  });
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The noise type enables the parameters it reads; editors and track bars follow each other; a
// seed that is no integer counts as 0.
TEST_F(AutoTerrain, ParametersFollowTheTypeAndTheTrackBars) {
  Show();
  Run([&](TAutoTerrainForm& form) {
    form.NoiseType->setCurrentIndex(0);
    EXPECT_FALSE(form.Frequency->isEnabled());
    EXPECT_FALSE(form.OffsetTB->isEnabled());
    EXPECT_FALSE(form.RidgeSize->isEnabled());
    EXPECT_TRUE(form.Octaves->isEnabled());
    form.NoiseType->setCurrentIndex(3);
    for (QWidget* w : std::initializer_list<QWidget*>{form.Frequency, form.Persistence, form.Octaves, form.Offset,
                                                      form.RidgeSize, form.RidgeSizeTB})
      EXPECT_TRUE(w->isEnabled());
    TypeInto(form.Octaves->Edit(), "4.5");
    EXPECT_EQ(form.OctavesTB->value(), 4);
    form.OctavesTB->setValue(7);
    EXPECT_EQ(form.Octaves->GetValue(), 7.0f);
    TypeInto(form.Seed, "12x");
    form.ControlsToSettings();
    EXPECT_EQ(form.Presets().Current.Seed, 0.0f);
    return Press(form, form.CancelButton);
  });
}

}  // namespace

#include "foundation/image/Bitmap32.h"
#include "texture/HeightMapLayer.h"
#include "texture/TexturePresets.h"
#include "texture/TextureLayer.h"
#include "texture/ui/CreateTextureProgressForm.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "texture/ui/PresetTextureCategoryForm.h"
#include "texture/ui/PresetTextureSettingsForm.h"
#include "platform/Settings.h"
#include "project/HeightMapEditorSettings.h"
#include "ui/SettingsKey.h"

namespace {

// "Add Textures" with a preset chosen: after OK the current layer takes the preset's texture
// layers and the texture is built through the progress window.
TEST_F(AutoTerrain, AddTexturesAppliesThePresetAndBuilds) {
  Show();
  auto* category = new TTexturePresetCategory;
  category->Name = "Greens";
  auto* preset = new THeightMapLayer;
  preset->Name = "Meadow";
  auto* grass = new TTextureLayer;
  grass->Name = "Grass";
  grass->AltitudeOn = false;  // everywhere
  grass->SlopeOn = false;
  TBitmap32 green;
  green.SetSize(4, 4);
  green.Fill(0xFF00FF00u);
  grass->SetTexture(green);
  preset->TextureLayers.AddSorted(grass);
  category->Add(preset);
  Form->TexturePresets().Add(category);
  Form->GetProjectSettings().TextureSizeIndex = 1;

  Run([&](TAutoTerrainForm& form) {
    EXPECT_EQ(form.PresetCategories->count(), 1);
    form.AddTextures->click();
    EXPECT_TRUE(form.AddTexturesFlag());
    EXPECT_EQ(form.SelectedTexturePreset(), preset);
    return Press(form, form.OkButton);
  }, true);
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  ASSERT_EQ(layer->TextureLayers.Count(), 1);
  EXPECT_STREQ(layer->TextureLayers.GetLayer(0)->Name.c_str(), "Grass");
  ASSERT_EQ(Dialogs.ModalWindows.size(), 2u);
  EXPECT_EQ(Dialogs.ModalWindows[1], "TCreateTextureProgressForm");
  ASSERT_EQ(Form->ProjectTexture()->Width(), 64);
  EXPECT_EQ(Form->ProjectTexture()->PixelWord(10, 20) & 0xFFFFFFu, 0x00FF00u);

  // The next dialog comes back with "Add Textures" and the preset chosen; with "Regenerate
  // Texture" alone, OK builds as well, and Cancel stores nothing of what was changed.
  auto* other = new THeightMapLayer;
  other->Name = "Another";
  category->Add(other);
  Run([&](TAutoTerrainForm& form) {
    EXPECT_TRUE(form.AddTextures->isChecked());
    EXPECT_EQ(form.SelectedTexturePreset(), preset);
    form.AddTextures->click();
    form.RegenTexture->setChecked(true);
    return Press(form, form.OkButton);
  }, true);
  ASSERT_EQ(Dialogs.ModalWindows.size(), 4u);
  EXPECT_EQ(Dialogs.ModalWindows[3], "TCreateTextureProgressForm");
  Run([&](TAutoTerrainForm& form) {
    EXPECT_FALSE(form.AddTextures->isChecked());
    EXPECT_TRUE(form.RegenTexture->isChecked());
    form.RegenTexture->setChecked(false);
    return Press(form, form.CancelButton);
  });
  Run([&](TAutoTerrainForm& form) {
    EXPECT_TRUE(form.RegenTexture->isChecked());
    return Press(form, form.CancelButton);
  });
  EXPECT_EQ(Dialogs.ModalWindows.size(), 6u);
}

// The texture preset Auto Terrain chose last is remembered by its category and name: another
// category's preset of the same name is never chosen in its place, nor does its rename or deletion
// move the remembered one. Renamed in "Preset Terrain Textures", the preset is chosen under its new
// name next time, and under its category's new name; a rename the chooser's Cancel took back is not
// followed; deleted, none is chosen, neither the first preset nor the one that takes its name later.
TEST_F(AutoTerrain, TheRememberedTexturePresetFollowsItsRenamesAndIsForgottenWhenDeleted) {
  const std::pair<const char*, std::vector<const char*>> categories[] = {{"Greens", {"Meadow", "Moor", "Scree"}},
                                                                         {"Greys", {"Scree"}}};
  for (const auto& [name, presets] : categories) {
    auto* category = new TTexturePresetCategory;
    category->Name = name;
    for (const char* preset : presets) {
      auto* layer = new THeightMapLayer;
      layer->Name = preset;
      category->Add(layer);
    }
    Form->TexturePresets().Add(category);
  }
  // Auto Terrain opened and cancelled: the category and preset it chose ("" for none).
  auto offered = [this] {
    std::pair<std::string, std::string> seen;
    Run([&](TAutoTerrainForm& form) {
      seen.first = form.PresetCategories->currentText().toStdString();
      if (THeightMapLayer* preset = form.SelectedTexturePreset()) seen.second = preset->Name.str();
      return Press(form, form.CancelButton);
    });
    return seen;
  };
  using TSeen = std::pair<std::string, std::string>;
  // In "Preset Terrain Textures": the category at `index`, its preset `preset` selected (its first
  // when none is named), `act`, then the chooser's `close` button.
  auto inChooser = [this](const std::function<void(TPresetTextureSettingsForm&)>& act, bool keep, int index = 1,
                          const char* preset = nullptr) {
    Dialogs.ModalAnswers.push_back([act, keep, index, preset](QObject& window) {
      auto& chooser = dynamic_cast<TPresetTextureSettingsForm&>(window);
      chooser.PresetCategories->setCurrentIndex(index);
      if (preset) {
        const QList<QTreeWidgetItem*> found = chooser.SettingsListView->findItems(preset, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << preset;
        if (!found.isEmpty()) chooser.SettingsListView->setCurrentItem(found.front());
      }
      act(chooser);
      chooser.setResult(0);
      QTest::mouseClick(keep ? chooser.OkButton : chooser.CancelButton, Qt::LeftButton);
      return chooser.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->Action("PresetTextureSetupAction")->trigger();
  };
  // `button` opens a name dialog (the preset editor, a category's), typed `name` and closed by Ok.
  auto edit = [this](QPushButton* button, const char* name) {
    Dialogs.ModalAnswers.push_back([name](QObject& window) {
      auto* field = window.findChild<QLineEdit*>("Name");
      auto* ok = window.findChild<QPushButton*>("OkButton");
      auto* dialog = qobject_cast<QDialog*>(&window);
      if (!field || !ok || !dialog) return TModalResult::Cancel;
      TypeInto(field, name);
      dialog->setResult(0);
      QTest::mouseClick(ok, Qt::LeftButton);
      return dialog->result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    QTest::mouseClick(button, Qt::LeftButton);
  };
  auto deleteSelected = [this](QPushButton* button) {
    Dialogs.MessageAnswers.push_back(TModalResult::Yes);
    QTest::mouseClick(button, Qt::LeftButton);
  };

  // A name kept without its category, as settings written before categories were kept hold it
  // (and with spaces around it, as names read from a file once were): the first category holding
  // the name.
  {
    std::string key = WindowsSettingsKey();
    key.append("\\Forms\\AutoTerrainForm");
    TRegistry store;
    ASSERT_TRUE(store.OpenKey(key, true));
    store.WriteString("TexSettignName", " Scree ");
  }
  EXPECT_EQ(offered(), TSeen("Greens", "Scree")) << "a name kept without its category";
  // "Scree" of the second category chosen and kept by OK, the first holding a "Scree" too.
  Run([&](TAutoTerrainForm& form) {
    form.PresetCategories->setCurrentIndex(1);
    emit form.PresetCategories->activated(1);
    EXPECT_EQ(form.SelectedTexturePreset()->Name, TSimpleString("Scree"));
    return Press(form, form.OkButton);
  });
  EXPECT_EQ(offered(), TSeen("Greys", "Scree"));
  inChooser([&](TPresetTextureSettingsForm& chooser) { edit(chooser.ChangeButton, "Gravel"); }, true, 0, "Scree");
  EXPECT_EQ(offered(), TSeen("Greys", "Scree")) << "the other category's Scree renamed";
  inChooser([&](TPresetTextureSettingsForm& chooser) { edit(chooser.ChangeButton, "Talus"); }, true);
  EXPECT_EQ(offered(), TSeen("Greys", "Talus")) << "renamed";
  inChooser([&](TPresetTextureSettingsForm& chooser) { edit(chooser.ChangeButton, "Boulders"); }, false);
  EXPECT_EQ(offered(), TSeen("Greys", "Talus")) << "a rename taken back by Cancel";
  inChooser([&](TPresetTextureSettingsForm& chooser) { edit(chooser.ChangeButton, "Talus"); }, true, 0, "Gravel");
  inChooser([&](TPresetTextureSettingsForm& chooser) { deleteSelected(chooser.DeleteButton); }, true, 0, "Talus");
  EXPECT_EQ(offered(), TSeen("Greys", "Talus")) << "the other category's Talus deleted";
  // In "Texture Preset Categories" (the chooser's "..."): the category `name` selected, `act`, Ok.
  auto inCategories = [&](const char* name, const std::function<void(TPresetTextureCategoryForm&)>& act) {
    inChooser(
        [&](TPresetTextureSettingsForm& chooser) {
          Dialogs.ModalAnswers.push_back([&](QObject& window) {
            auto& categories = dynamic_cast<TPresetTextureCategoryForm&>(window);
            const QList<QTreeWidgetItem*> found = categories.CategoryListView->findItems(name, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << name;
            if (!found.isEmpty()) categories.CategoryListView->setCurrentItem(found.front());
            act(categories);
            categories.setResult(0);
            QTest::mouseClick(categories.OkButton, Qt::LeftButton);
            return categories.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
          });
          QTest::mouseClick(chooser.ChangeBrushGroupButton, Qt::LeftButton);
        },
        true);
  };
  // "Stones" still sorts second.
  inCategories("Greys", [&](TPresetTextureCategoryForm& categories) { edit(categories.ChangeButton, "Stones"); });
  EXPECT_EQ(offered(), TSeen("Stones", "Talus")) << "its category renamed";
  inChooser(
      [&](TPresetTextureSettingsForm& chooser) {
        deleteSelected(chooser.DeleteButton);
        edit(chooser.Add, "Talus");
        ASSERT_EQ(chooser.SettingsListView->topLevelItemCount(), 1);
      },
      true);
  EXPECT_EQ(offered(), TSeen("Greens", "")) << "deleted: none, not the first preset nor the new Talus";
  Run([&](TAutoTerrainForm& form) { return Press(form, form.OkButton); });
  EXPECT_EQ(offered(), TSeen("Greens", "")) << "and none is written back";

  // Its category deleted, the preset goes with it, though the first category holds its name and a
  // new category takes the old one's name with a copy of the first's presets.
  inChooser([&](TPresetTextureSettingsForm& chooser) { edit(chooser.Add, "Talus"); }, true, 0);
  Run([&](TAutoTerrainForm& form) {
    form.PresetCategories->setCurrentIndex(1);
    emit form.PresetCategories->activated(1);
    return Press(form, form.OkButton);
  });
  EXPECT_EQ(offered(), TSeen("Stones", "Talus"));
  inCategories("Stones", [&](TPresetTextureCategoryForm& categories) {
    deleteSelected(categories.DeleteButton);
    edit(categories.AddButton, "Stones");
  });
  EXPECT_EQ(offered(), TSeen("Greens", "")) << "its category deleted";
}

}  // namespace

#include <QWheelEvent>
#include <QMouseEvent>
#include "viewers/BitmapViewer.h"

namespace {

void Move(QWidget* w, QPoint to, Qt::KeyboardModifiers modifiers) {
  QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                   modifiers);
  QApplication::sendEvent(w, &move);
}

// The preview zooms by the wheel about its centre, pans by a drag, zooms by a Shift-drag, fits
// again by "Zoom Reset"; "Light" switches between shaded and grey drawing without generating.
TEST_F(AutoTerrain, PreviewNavigationAndLight) {
  Show();
  Run([&](TAutoTerrainForm& form) {
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
    TBitmapViewer* v = form.Viewer;
    v->ZoomToFit();
    const double fit = v->GetScale();
    QWheelEvent wheel(QPointF(10, 10), QPointF(v->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &wheel);
    EXPECT_NEAR(v->GetScale(), fit * 1.24, 1e-9);

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    v->GetOffset(x0, y0);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(50, 50));
    Move(v, QPoint(70, 60), Qt::NoModifier);
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(70, 60));
    v->GetOffset(x1, y1);
    EXPECT_DOUBLE_EQ(x1, x0 - 20);
    EXPECT_DOUBLE_EQ(y1, y0 - 10);

    const double before = v->GetScale();
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(50, 50));
    Move(v, QPoint(50, 60), Qt::ShiftModifier);
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_NEAR(v->GetScale(), before * 1.1, 1e-9);

    QTest::mouseClick(form.ExtentsButton, Qt::LeftButton);
    EXPECT_NEAR(v->GetScale(), fit, 1e-9);

    const std::vector<int16_t> heights = Cells(form.PreviewMap());
    QTest::mouseClick(form.LightButton, Qt::LeftButton);
    TDibBitmap grey;
    form.PreviewMap().SaveToBitmap(grey);
    const TDibBitmap& shown = form.PreviewBitmap();
    EXPECT_EQ(std::memcmp(shown.ScanLine(100), grey.ScanLine(100), 256 * 4), 0);
    EXPECT_EQ(Cells(form.PreviewMap()), heights);
    return Press(form, form.CancelButton);
  });
}

}  // namespace

namespace {

// "Preview" shows the chosen preset built over the preview heights; the preset itself is not
// touched (no mask, no texture left on it).
TEST_F(AutoTerrain, TexturePreviewLeavesThePresetAlone) {
  Show();
  auto* category = new TTexturePresetCategory;
  auto* preset = new THeightMapLayer;
  preset->Name = "Sand";
  auto* sand = new TTextureLayer;
  sand->AltitudeOn = false;
  sand->SlopeOn = false;
  TBitmap32 yellow;
  yellow.SetSize(2, 2);
  yellow.Fill(0xFF00FFFFu);
  sand->SetTexture(yellow);
  preset->TextureLayers.AddSorted(sand);
  category->Add(preset);
  Form->TexturePresets().Add(category);
  Run([&](TAutoTerrainForm& form) {
    form.AddTextures->click();
    form.PreviewTexture->click();
    const TDibBitmap& picture = form.TextureLayerPreview->Picture();
    EXPECT_EQ(picture.Width(), 128);
    if (picture.Width() == 128) {
      const uint8_t* row = picture.ScanLine(64);
      EXPECT_EQ(row[64 * 3 + 0], 0);    // blue
      EXPECT_EQ(row[64 * 3 + 1], 255);  // green
      EXPECT_EQ(row[64 * 3 + 2], 255);  // red
    }
    return Press(form, form.CancelButton);
  });
  EXPECT_EQ(preset->Mask, nullptr);
  EXPECT_EQ(preset->Texture, nullptr);
}

}  // namespace

// The presets' Save and Delete are the Texture Creator's: a taken name asks "Save Preset Name"
// (keeping it overwrites that preset in place), and Delete shows the preset that takes the
// deleted one's place.
TEST_F(AutoTerrain, SaveAsksBeforeOverwritingAndDeleteShowsTheNextPreset) {
  Show();
  std::vector<std::string> prompts;
  Run([&](TAutoTerrainForm& form) {
    for (const char* name : {"a", "b", "c"}) {
      TypeInto(form.SettingsName, name);
      TypeInto(form.Seed, std::to_string(int(name[0])).c_str());
      QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    }
    EXPECT_EQ(form.PresetsList->topLevelItemCount(), 3);
    // The prompt is noted and closed keeping its name.
    auto keepName = [&](QObject& window) {
      auto* prompt = qobject_cast<TSavePresetNameForm*>(&window);
      if (!prompt) return TModalResult::Cancel;
      prompts.push_back(prompt->GetName().toStdString());
      return TModalResult::OK;
    };
    // "b" again with another seed: the prompt comes with the name; kept, it overwrites "b".
    TypeInto(form.SettingsName, "b");
    TypeInto(form.Seed, "77");
    Dialogs.ModalAnswers.push_back(keepName);
    QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(form.PresetsList->topLevelItemCount(), 3);
    EXPECT_EQ(form.Presets().FindByName(TSimpleString("b"))->Seed, 77.0f);
    // " c " is "c": the prompt comes with that name, and keeping it overwrites "c".
    TypeInto(form.SettingsName, " c ");
    TypeInto(form.Seed, "78");
    Dialogs.ModalAnswers.push_back(keepName);
    QTest::mouseClick(form.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(form.PresetsList->topLevelItemCount(), 3);
    EXPECT_EQ(form.Presets().FindByName(TSimpleString("c"))->Seed, 78.0f);

    // Delete "b": "c" takes its place and is shown; delete "c": the new last, "a", is shown.
    form.PresetsList->setCurrentItem(form.PresetsList->topLevelItem(1));
    QTest::mouseClick(form.DeleteCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(form.PresetsList->topLevelItemCount(), 2);
    EXPECT_EQ(form.SettingsName->text(), "c");
    EXPECT_EQ(form.Seed->text(), "78");
    EXPECT_EQ(form.PresetsList->currentItem()->text(0), "c");
    QTest::mouseClick(form.DeleteCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(form.SettingsName->text(), "a");
    EXPECT_TRUE(form.LoadBtn->isEnabled());
    return Press(form, form.CancelButton);
  });
  EXPECT_EQ(prompts, (std::vector<std::string>{"b", "c"}));
}
