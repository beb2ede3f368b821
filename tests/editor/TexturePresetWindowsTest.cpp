// "Preset Terrain Textures" on the real main window: the chooser, the preset editor and the category
// dialog driven by clicks and typing; the presets file read back at close by the independent reader.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "EditorFixture.h"
#include "TextInput.h"
#include "foundation/Streams.h"
#include "ui/NewNameForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TexturePresets.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/PresetTextureCategoryForm.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "texture/ui/PresetTextureSettingsForm.h"
#include "texture/ui/TexLayerEditForm.h"

namespace {

using namespace editor_text;

void SelectRow(QTreeWidget* view, int row) {
  QTreeWidgetItem* item = view->topLevelItem(row);
  ASSERT_TRUE(item);
  view->clearSelection();
  view->setCurrentItem(item);
  item->setSelected(true);
}

template <class T>
std::function<TModalResult(QObject&)> Window(const std::function<TModalResult(T&)>& act) {
  return [act](QObject& w) {
    auto* window = dynamic_cast<T*>(&w);
    EXPECT_TRUE(window) << w.metaObject()->className();
    return window ? act(*window) : TModalResult::Cancel;
  };
}

TModalResult Click(QDialog& window, QAbstractButton* button) {
  window.setResult(0);
  QTest::mouseClick(button, Qt::LeftButton);
  return window.result() == QDialog::Accepted ? TModalResult::OK
         : window.result() == QDialog::Rejected ? TModalResult::Cancel
                                                : TModalResult(window.result());
}

class TexturePresetWindows : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Folder = Dir.Path().string() + "/";
    Form->GetProjectSettings().RepositoryName = TSimpleString(Folder.c_str());
    TTexturePresetsList& presets = Form->TexturePresets();
    presets.DeleteAll();
    for (const char* name : {"Basic", "Desert"}) {
      auto* category = new TTexturePresetCategory;
      category->Name = name;
      presets.Add(category);
    }
    auto* rock = new THeightMapLayer;
    rock->Name = "Rock";
    auto* grey = new TTextureLayer;
    grey->Name = "Grey";
    grey->AltitudeMin = 0.25f;
    grey->AltitudeMax = 0.75f;
    rock->TextureLayers.AddSorted(grey);
    presets[0]->Add(rock);
    presets.Modified = false;
  }
  std::vector<unsigned char> Bytes() {
    TSimpleByteArray bytes;
    TOMemStream s(bytes);
    Form->TexturePresets().Write(s);
    return std::vector<unsigned char>(bytes.Data, bytes.Data + s.Offset());
  }
  bool CloseMain() {
    QCloseEvent event;
    QApplication::sendEvent(Form.get(), &event);
    return event.isAccepted();
  }
  void OpenChooser(const std::function<TModalResult(TPresetTextureSettingsForm&)>& act) {
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureSettingsForm>(act));
    Form->Action("PresetTextureSetupAction")->trigger();
  }
  // Inside the chooser: "Add" with the editor naming the new preset and answering OK.
  void AddPreset(TPresetTextureSettingsForm& chooser, const char* name, const char* description) {
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([=](TPresetTextureLayerForm& editor) {
      TypeInto(editor.Name, name);
      TypeInto(editor.Description, description);
      return Click(editor, editor.OkButton);
    }));
    QTest::mouseClick(chooser.Add, Qt::LeftButton);
  }
  // Inside the chooser: "..." adding "Alpine", renaming it onto "Basic" (refused, the dialog
  // staying open), then to "Steppe" typed with outer spaces, and deleting "Desert".
  void EditCategories(TPresetTextureSettingsForm& chooser) {
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureCategoryForm>([this](TPresetTextureCategoryForm& d) {
      Dialogs.ModalAnswers.push_back(Window<TNewNameForm>([](TNewNameForm& n) {
        EXPECT_EQ(n.windowTitle(), "New Preset Category");
        TypeInto(n.Name, "Alpine");
        TypeInto(n.Description, "high");
        return Click(n, n.OkButton);
      }));
      d.CategoryListView->clearSelection();
      QTest::mouseClick(d.AddButton, Qt::LeftButton);
      EXPECT_EQ(d.Copy().Count(), 3);
      EXPECT_EQ(d.Copy()[2]->Name, TSimpleString("Alpine"));  // an added category goes last
      Dialogs.ModalAnswers.push_back(Window<TNewNameForm>([this](TNewNameForm& n) {
        EXPECT_EQ(n.windowTitle(), "Change Preset Category");
        TypeInto(n.Name, "Basic");
        const size_t before = Dialogs.Messages.size();
        EXPECT_NE(Click(n, n.OkButton), TModalResult::OK);
        EXPECT_EQ(Dialogs.Messages.size(), before + 1);
        if (Dialogs.Messages.size() > before) {
          EXPECT_EQ(Dialogs.Messages.back().Text,
                    "Another category is already named \"Basic\". Choose a name of its own.");
        }
        TypeInto(n.Name, "  Steppe ");
        return Click(n, n.OkButton);
      }));
      SelectRow(d.CategoryListView, 2);
      QTest::mouseClick(d.ChangeButton, Qt::LeftButton);
      Dialogs.MessageAnswers.push_back(TModalResult::Yes);
      SelectRow(d.CategoryListView, 1);  // Desert, between Basic and Steppe
      EXPECT_EQ(d.CategoryListView->topLevelItem(1)->text(0), "Desert");
      QTest::mouseClick(d.DeleteButton, Qt::LeftButton);
      return Click(d, d.OkButton);
    }));
    QTest::mouseClick(chooser.ChangeBrushGroupButton, Qt::LeftButton);
  }

  std::string Folder;
};

// A preset added through chooser and editor, a category added, renamed (onto an existing name
// refused, then freely) and one deleted through "...", then Ok: at close "presetTextures.kpt" holds them.
TEST_F(TexturePresetWindows, OkKeepsPresetsAndCategoriesAndTheFileHoldsThemAtClose) {
  Show();
  ASSERT_TRUE(Form->Action("PresetTextureSetupAction")->isEnabled());
  OpenChooser([&](TPresetTextureSettingsForm& chooser) {
    EXPECT_EQ(chooser.windowTitle(), "Preset Terrain Textures");
    EXPECT_EQ(chooser.PresetCategories->currentText(), "Basic");
    EXPECT_EQ(chooser.SettingsListView->topLevelItemCount(), 1);
    chooser.SettingsListView->clearSelection();
    AddPreset(chooser, "Snow", "white");
    EXPECT_EQ(chooser.SettingsListView->topLevelItemCount(), 2);
    EditCategories(chooser);
    EXPECT_EQ(chooser.PresetCategories->count(), 2);
    return Click(chooser, chooser.OkButton);
  });
  TTexturePresetsList& presets = Form->TexturePresets();
  ASSERT_EQ(presets.Count(), 2);
  EXPECT_EQ(presets[0]->Name, TSimpleString("Basic"));
  EXPECT_EQ(presets[1]->Name, TSimpleString("Steppe"));
  EXPECT_TRUE(presets.Modified);

  ASSERT_TRUE(CloseMain());
  const std::string dump = Dir.File("dump.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/texture/texture_presets_check.py check " + Folder +
                       "presetTextures.kpt > " + dump),
            0);
  const std::string text = ReadText(dump);
  EXPECT_NE(text.find("category Basic desc - layers 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("category Steppe desc high layers 0\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Desert"), std::string::npos) << text;
  EXPECT_NE(text.find("desc white"), std::string::npos) << text;
}

// The chooser and the remembered choice find a preset by its name within its category, so the
// preset editor takes the name trimmed and refuses an empty one, or one another preset of the
// category holds, saying why; Add offers a copy under a name of its own.
TEST_F(TexturePresetWindows, ThePresetEditorRefusesAnEmptyOrTakenNameAndTrimsIt) {
  auto* sand = new THeightMapLayer;
  sand->Name = "Sand";
  Form->TexturePresets()[0]->Add(sand);
  const struct {
    const char* Typed;
    const char* Name;
    const char* Message;  // null: taken without a word
  } cases[] = {
      {"Rock", "Sand", "Another preset is already named \"Rock\". Choose a name of its own."},
      {"   ", "Sand", "The name cannot be empty. Type a name for it."},
      {"", "Sand", "The name cannot be empty. Type a name for it."},
      {"Sand", "Sand", nullptr},
      {"  Dune  ", "Dune", nullptr},
  };
  OpenChooser([&](TPresetTextureSettingsForm& chooser) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Typed);
      sand->Name = "Sand";
      const size_t before = Dialogs.Messages.size();
      Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([&](TPresetTextureLayerForm& editor) {
        TypeInto(editor.Name, c.Typed);
        const TModalResult ok = Click(editor, editor.OkButton);
        // A refused name is not left behind by the editor's Cancel either.
        return ok == TModalResult::OK ? ok : Click(editor, editor.CancelButton);
      }));
      SelectRow(chooser.SettingsListView, 1);
      EXPECT_EQ(chooser.SettingsListView->topLevelItem(1)->text(0), "Sand");
      QTest::mouseClick(chooser.ChangeButton, Qt::LeftButton);
      EXPECT_EQ(std::string(sand->Name.c_str()), c.Name);
      std::vector<std::string> said;
      for (size_t i = before; i < Dialogs.Messages.size(); ++i) said.push_back(Dialogs.Messages[i].Text);
      EXPECT_EQ(said, c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
    }
    // Add on the selected "Rock" offers its copy as "Rock_1", which OK takes as it stands.
    SelectRow(chooser.SettingsListView, 0);
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([](TPresetTextureLayerForm& editor) {
      EXPECT_EQ(editor.Name->text(), "Rock_1");
      return Click(editor, editor.OkButton);
    }));
    QTest::mouseClick(chooser.Add, Qt::LeftButton);
    EXPECT_NE(Form->TexturePresets()[0]->FindByName(TSimpleString("Rock_1")), nullptr);
    return Click(chooser, chooser.CancelButton);
  });
}

// The chooser's preview of a preset on a long map keeps the map's proportions.
TEST_F(TexturePresetWindows, ThePreviewOfALongMapIsLong) {
  Form->ReplaceLayerHeightMap(Form->GetProjectSettings().Layers.GetLayer(0), TTileHeightMap(300, 129));
  OpenChooser([&](TPresetTextureSettingsForm& chooser) {
    chooser.Preview->setChecked(true);
    SelectRow(chooser.SettingsListView, 0);
    const TDibBitmap& picture = chooser.TextureLayerPreview->Picture();
    EXPECT_EQ(picture.Width(), TPresetTextureSettingsForm::PreviewSize);
    EXPECT_EQ(picture.Height(), (TPresetTextureSettingsForm::PreviewSize * 129 + 150) / 300);
    return Click(chooser, chooser.CancelButton);
  });
}

// Change and Add open the preset editor on the map brought down to its test texture, made once
// for the chooser, with the map's width and height scale: no copy of the whole map per opening.
// Generate draws the whole test texture over it; the preset keeps no mask after.
TEST_F(TexturePresetWindows, ThePresetEditorWorksOnTheMapBroughtDownToItsPicture) {
  Form->ReplaceLayerHeightMap(Form->GetProjectSettings().Layers.GetLayer(0), TTileHeightMap(600, 300));
  const TTerrainHeightMap& map = *Form->GetHeightMap();
  constexpr int32_t side = TPresetTextureLayerForm::OutputSize;
  OpenChooser([&](TPresetTextureSettingsForm& chooser) {
    SelectRow(chooser.SettingsListView, 0);
    THeightMapLayer* rock = chooser.ChosenPreset();
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(chooser.ChangeButton),
                                    static_cast<QAbstractButton*>(chooser.Add)}) {
      SCOPED_TRACE(button->objectName().toStdString());
      Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([&](TPresetTextureLayerForm& editor) {
        const THeightMapLayer* preset = &editor.Preset();
        EXPECT_TRUE(preset->Mask);
        if (!preset->Mask) return Click(editor, editor.CancelButton);
        EXPECT_EQ(preset->Mask->GetWidth(), side);
        EXPECT_EQ(preset->Mask->GetHeight(), side / 2);
        EXPECT_EQ(preset->TileSize, map.WorldWidth);
        EXPECT_EQ(preset->Mask->Maximum, map.Maximum);
        QTest::mouseClick(editor.GenerateOutputButton, Qt::LeftButton);
        EXPECT_EQ(editor.OutputImage->Picture().Width(), side);
        EXPECT_EQ(editor.OutputImage->Picture().Height(), side);
        return Click(editor, editor.CancelButton);
      }));
      QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(rock->Mask, nullptr);
    return Click(chooser, chooser.CancelButton);
  });
}

// The chooser's Cancel, Escape or title-bar close restores everything and nothing is written.
TEST_F(TexturePresetWindows, AnyCloseButOkRestoresAllAndWritesNothing) {
  Show();
  const std::vector<unsigned char> before = Bytes();
  const std::vector<std::function<void(TPresetTextureSettingsForm&)>> closes = {
      [](TPresetTextureSettingsForm& c) { QTest::mouseClick(c.CancelButton, Qt::LeftButton); },
      // The title bar's close of the shown window.
      [](TPresetTextureSettingsForm& c) {
        c.show();
        c.close();
      },
      [](TPresetTextureSettingsForm& c) { QTest::keyClick(&c, Qt::Key_Escape); }};
  for (size_t i = 0; i < closes.size(); ++i) {
    SCOPED_TRACE(i);
    OpenChooser([&](TPresetTextureSettingsForm& chooser) {
      AddPreset(chooser, "Snow", "white");
      // A change made in the editor, which edits in place.
      Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([](TPresetTextureLayerForm& editor) {
        TypeInto(editor.Name, "Changed");
        QTest::mouseClick(editor.LightCheck, Qt::LeftButton);
        return Click(editor, editor.OkButton);
      }));
      SelectRow(chooser.SettingsListView, 0);
      QTest::mouseClick(chooser.ChangeButton, Qt::LeftButton);
      EditCategories(chooser);
      EXPECT_TRUE(Form->TexturePresets().Modified);
      closes[i](chooser);
      return TModalResult(chooser.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel);
    });
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(Form->TexturePresets().Modified);
  }
  ASSERT_TRUE(CloseMain());
  EXPECT_FALSE(std::filesystem::exists(Folder + "presetTextures.kpt"));
}

// The preset editor's Export and Import of ".kts" texture settings round-trip; the dialogs offer
// "kts". Cancel in the editor after Add keeps no preset.
TEST_F(TexturePresetWindows, PresetEditorExportAndImportRoundTrip) {
  Show();
  const std::string a = Dir.File("a.kts"), b = Dir.File("b.kts");
  OpenChooser([&](TPresetTextureSettingsForm& chooser) {
    SelectRow(chooser.SettingsListView, 0);
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([&](TPresetTextureLayerForm& editor) {
      EXPECT_EQ(editor.TexLayerView->topLevelItemCount(), 1);
      EXPECT_EQ(editor.TexLayerView->topLevelItem(0)->text(0), "Grey (0.25, 0.75)");
      Dialogs.FileAnswers.push_back(a);
      QTest::mouseClick(editor.ExportButton, Qt::LeftButton);
      return Click(editor, editor.OkButton);
    }));
    QTest::mouseClick(chooser.ChangeButton, Qt::LeftButton);
    // A new preset (no row selected: an empty one) imports the file and exports it again.
    chooser.SettingsListView->clearSelection();
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([&](TPresetTextureLayerForm& editor) {
      EXPECT_EQ(editor.TexLayerView->topLevelItemCount(), 0);
      Dialogs.FileAnswers.push_back(a);
      QTest::mouseClick(editor.ImportButton, Qt::LeftButton);
      EXPECT_EQ(editor.TexLayerView->topLevelItemCount(), 1);
      Dialogs.FileAnswers.push_back(b);
      QTest::mouseClick(editor.ExportButton, Qt::LeftButton);
      // A file that is not texture settings is refused with a message.
      Dialogs.FileAnswers.push_back(Dir.File("dump-none.kts"));
      QTest::mouseClick(editor.ImportButton, Qt::LeftButton);
      return Click(editor, editor.CancelButton);
    }));
    QTest::mouseClick(chooser.Add, Qt::LeftButton);
    EXPECT_EQ(chooser.SettingsListView->topLevelItemCount(), 1);
    return Click(chooser, chooser.CancelButton);
  });
  ASSERT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b));
  EXPECT_EQ(LastMessage(), "Failed to read the specified file.");
  ASSERT_GE(Dialogs.FileRequests.size(), 4u);
  for (const TFileRequest& r : Dialogs.FileRequests) {
    EXPECT_EQ(r.DefaultExtension, "kts");
    EXPECT_NE(r.Filter.find("*.kts"), std::string::npos);
  }
}

// Choose-only mode offers only "Create" and "Cancel"; "Create" applies the preset to the current
// layer.
TEST_F(TexturePresetWindows, ChooseOnlyCreateAppliesThePreset) {
  Show();
  Dialogs.ModalAnswers.push_back(Window<TPresetTextureSettingsForm>([](TPresetTextureSettingsForm& chooser) {
    EXPECT_FALSE(chooser.Add->isVisibleTo(&chooser));
    EXPECT_FALSE(chooser.OkButton->isVisibleTo(&chooser));
    EXPECT_FALSE(chooser.ChangeBrushGroupButton->isVisibleTo(&chooser));
    EXPECT_TRUE(chooser.Create->isVisibleTo(&chooser));
    SelectRow(chooser.SettingsListView, 0);
    return Click(chooser, chooser.Create);
  }));
  EXPECT_TRUE(Form->ChoosePresetTexture(true));
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->TextureLayers.Count(), 1);
  EXPECT_EQ(layer->TextureLayers.GetLayer(0)->Name, TSimpleString("Grey"));
}

// "Preview", the category and the preset of a run ended with Ok come back in the next run; a
// cancelled run stores nothing.
TEST_F(TexturePresetWindows, TheChoiceOfAnOkRunComesBack) {
  Show();
  auto* sand = new THeightMapLayer;
  sand->Name = "Sand";
  Form->TexturePresets()[1]->Add(sand);
  OpenChooser([](TPresetTextureSettingsForm& chooser) {
    QTest::mouseClick(chooser.Preview, Qt::LeftButton);
    chooser.PresetCategories->setCurrentIndex(1);
    return Click(chooser, chooser.OkButton);
  });
  OpenChooser([](TPresetTextureSettingsForm& chooser) {
    EXPECT_FALSE(chooser.Preview->isChecked());
    EXPECT_EQ(chooser.PresetCategories->currentText(), "Desert");
    EXPECT_EQ(chooser.SettingsListView->currentItem()->text(0), "Sand");
    chooser.PresetCategories->setCurrentIndex(0);
    QTest::mouseClick(chooser.Preview, Qt::LeftButton);
    return Click(chooser, chooser.CancelButton);
  });
  OpenChooser([](TPresetTextureSettingsForm& chooser) {
    EXPECT_FALSE(chooser.Preview->isChecked());
    EXPECT_EQ(chooser.PresetCategories->currentText(), "Desert");
    return Click(chooser, chooser.CancelButton);
  });
  EXPECT_EQ(Dialogs.ModalWindows.size(), 3u);
}

// The preset editor's Add opens the texture layer dialog; a solid colour layer named there joins
// the preset. Each new main window has its own working editor (nothing of an earlier window is kept).
TEST_F(TexturePresetWindows, PresetEditorAddsLayersThroughTheLayerDialog) {
  SetUp();  // a second main window; the first is gone
  Show();
  OpenChooser([&](TPresetTextureSettingsForm& chooser) {
    SelectRow(chooser.SettingsListView, 0);
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([&](TPresetTextureLayerForm& editor) {
      EXPECT_TRUE(editor.AddLayerButton->isEnabled());
      editor.TexLayerView->clearSelection();
      Dialogs.ModalAnswers.push_back(Window<TTexLayerEditForm>([&](TTexLayerEditForm& dialog) {
        Dialogs.ColourAnswers.push_back(0x00FF00u);
        QTest::mouseClick(dialog.SolidColour, Qt::LeftButton);
        TypeInto(dialog.NameEdit, "Moss");
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        return TModalResult(dialog.result() == QDialog::Accepted ? TModalResult::OK : TModalResult(dialog.result()));
      }));
      QTest::mouseClick(editor.AddLayerButton, Qt::LeftButton);
      EXPECT_EQ(editor.TexLayerView->topLevelItemCount(), 2);
      return Click(editor, editor.OkButton);
    }));
    QTest::mouseClick(chooser.ChangeButton, Qt::LeftButton);
    return Click(chooser, chooser.OkButton);
  });
  THeightMapLayer* rock = Form->TexturePresets()[0]->GetLayer(0);
  ASSERT_EQ(rock->TextureLayers.Count(), 2);
  bool moss = false;
  for (int32_t i = 0; i < 2; ++i) moss = moss || rock->TextureLayers.GetLayer(i)->Name == TSimpleString("Moss");
  EXPECT_TRUE(moss);
}

// The preset editor's tree shows each layer's state picture from its own switch and its ancestors';
// "Add Child" is there but neither shown nor usable.
TEST_F(TexturePresetWindows, PresetEditorTreeShowsLayerStates) {
  THeightMapLayer* rock = Form->TexturePresets()[0]->GetLayer(0);
  auto layer = [](const char* name, bool enabled, float min) {
    auto* l = new TTextureLayer;
    l->Name = name;
    l->Enabled = enabled;
    l->AltitudeMin = min;
    l->AltitudeMax = min + 0.1f;
    return l;
  };
  TTextureLayer* grey = rock->TextureLayers.GetLayer(0);
  TTextureLayer* moss = layer("Moss", false, 0.3f);
  grey->AddChild(moss);
  moss->AddChild(layer("Dust", true, 0.3f));
  TTextureLayer* off = layer("Off", false, 0.8f);
  rock->TextureLayers.AddSorted(off);
  off->AddChild(layer("Under", true, 0.8f));
  off->AddChild(layer("Gone", false, 0.85f));
  Show();
  std::map<std::string, int> states;
  bool addChildHidden = false;
  OpenChooser([&](TPresetTextureSettingsForm& chooser) {
    SelectRow(chooser.SettingsListView, 0);
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureLayerForm>([&](TPresetTextureLayerForm& editor) {
      addChildHidden = editor.AddChildButton->isHidden() && !editor.AddChildButton->isEnabled();
      std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        const QString text = item->text(0);
        states[text.left(text.indexOf(QLatin1String(" ("))).toStdString()] = TPresetTextureLayerForm::NodeState(item);
        EXPECT_FALSE(item->icon(0).isNull());
        for (int i = 0; i < item->childCount(); ++i) visit(item->child(i));
      };
      for (int i = 0; i < editor.TexLayerView->topLevelItemCount(); ++i) visit(editor.TexLayerView->topLevelItem(i));
      return Click(editor, editor.CancelButton);
    }));
    QTest::mouseClick(chooser.ChangeButton, Qt::LeftButton);
    return Click(chooser, chooser.CancelButton);
  });
  EXPECT_TRUE(addChildHidden);
  const std::map<std::string, int> expected = {{"Grey", 2}, {"Moss", 1}, {"Dust", 4},
                                               {"Off", 1},  {"Under", 4}, {"Gone", 3}};
  EXPECT_EQ(states, expected);
}

// The bottom row: in edit mode "Ok" centred with "Create" 8 pixels left and "Cancel" 8 right of it;
// choose-only, "Create" ends 4 pixels left of the centre and "Cancel" starts 4 right of it.
TEST_F(TexturePresetWindows, BottomRowButtonsSitAroundTheCentre) {
  Show();
  for (bool chooseOnly : {false, true}) {
    Dialogs.ModalAnswers.push_back(Window<TPresetTextureSettingsForm>([chooseOnly](TPresetTextureSettingsForm& c) {
      c.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&c, kMustComeMs));
      c.resize(c.width() + 41, c.height());
      QTest::qWait(20);
      const int centre = c.Panel1->width() / 2;
      if (chooseOnly) {
        EXPECT_EQ(c.Create->geometry().right() + 1, centre - 4);
        EXPECT_EQ(c.CancelButton->x(), centre + 4);
      } else {
        EXPECT_EQ(c.OkButton->x(), centre - c.OkButton->width() / 2);
        EXPECT_EQ(c.Create->geometry().right() + 1, c.OkButton->x() - 8);
        EXPECT_EQ(c.CancelButton->x(), c.OkButton->geometry().right() + 1 + 8);
      }
      return Click(c, c.CancelButton);
    }));
    EXPECT_FALSE(Form->ChoosePresetTexture(chooseOnly));
  }
}

}  // namespace
