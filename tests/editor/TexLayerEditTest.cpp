// The texture layer dialog opened by Add of the texture generator window's Layers page (Ctrl+E):
// typed values reach the new layer exactly, its errors keep it open, Cancel adds nothing, and its
// preview is the owning layer's preview of the stored layer.
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <set>
#include <cstring>

#include "EditorFixture.h"
#include "components/AngleEdit.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "foundation/WrapAngle.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "shell/editor/ProjectTreeMenus.h"
#include "shell/editor/ProjectTreeView.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/BitmapRotation.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/HeightMapLayerEditForm.h"
#include "texture/ui/TexLayerEditForm.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

void TypeInto(QLineEdit* edit, const char* text) {
  edit->selectAll();
  if (*text)
    QTest::keyClicks(edit, QString::fromLatin1(text));
  else
    QTest::keyClick(edit, Qt::Key_Backspace);
}

std::vector<uint8_t> Bytes(const TDibBitmap& picture) {
  std::vector<uint8_t> out;
  for (int y = 0; y < picture.Height(); ++y)
    out.insert(out.end(), picture.ScanLine(y), picture.ScanLine(y) + picture.Width() * picture.BitsPerPixel() / 8);
  return out;
}

TTextureLayer* FindLayer(THeightMapLayer& owner, const char* name) {
  for (int i = 0; i < owner.TextureLayers.Count(); ++i)
    if (std::strcmp(owner.TextureLayers.GetLayer(i)->Name.c_str(), name) == 0) return owner.TextureLayers.GetLayer(i);
  return nullptr;
}

class TexLayerEdit : public EditorFixture {
protected:
  // A ramp as the live map and one textured layer "Low": weight 0.29, scale 2.5, a 6 x 4 picture of
  // distinct pixels.
  void UseRamp() {
    auto map = std::make_unique<TTerrainHeightMap>(65, 65);
    for (int y = 0; y < 65; ++y)
      for (int x = 0; x < 65; ++x) map->SetValue(x, y, int16_t(x * 100));
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
    auto* low = new TTextureLayer;
    low->Name = "Low";
    low->Weight = 0.29f;
    low->Scale = 2.5f;
    low->AutoScaleOn = false;
    TBitmap32 picture;
    picture.SetSize(6, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) picture.SetPixelWord(x, y, 0xFF000000u | uint32_t(x * 40 + y * 9000 + 7));
    low->SetTexture(picture);
    Form->GetCurrentHeightMapLayer()->TextureLayers.AddSorted(low);
    Form->GetProjectSettings().TextureSizeIndex = 1;
  }
  // Ctrl+E; in the generator window `pick` selects, then Add opens the layer dialog handed to
  // `edit`; the generator window closes with Ok.
  void AddThroughGenerator(const std::function<void(TTerrainTextureGeneratorForm&)>& pick,
                           const std::function<TModalResult(TTexLayerEditForm&, TTerrainTextureGeneratorForm&)>& edit) {
    Dialogs.ModalAnswers.push_back([this, pick, edit](QObject& window) {
      auto* generator = qobject_cast<TTerrainTextureGeneratorForm*>(&window);
      if (!generator) return TModalResult::Cancel;
      pick(*generator);
      Dialogs.ModalAnswers.push_front([generator, edit](QObject& dialog) {
        auto* form = qobject_cast<TTexLayerEditForm*>(&dialog);
        return form ? edit(*form, *generator) : TModalResult::Cancel;
      });
      EXPECT_TRUE(generator->AddLayerButton->isEnabled());
      QTest::mouseClick(generator->AddLayerButton, Qt::LeftButton);
      QTest::mouseClick(generator->OkButton, Qt::LeftButton);
      return TModalResult(generator->result());
    });
    QTest::keyClick(Form.get(), Qt::Key_E, Qt::ControlModifier);
  }
  static void SelectFirst(TTerrainTextureGeneratorForm& generator) {
    QTreeWidgetItem* node = generator.TexLayerView->topLevelItem(0);
    ASSERT_NE(node, nullptr);
    generator.TexLayerView->setCurrentItem(node);
    node->setSelected(true);
  }
  static TModalResult Press(TTexLayerEditForm& form, QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    return TModalResult(form.result());
  }
};

// Add with a layer selected starts from a copy of it, its name included: the dialog judges the name
// against the list the new layer joins, so Ok on the copied name is refused with the message (the
// dialog staying open) rather than the layer added as "Low_1" unasked.
TEST_F(TexLayerEdit, AddRefusesTheCopiedNameOfTheListItJoins) {
  Show();
  UseRamp();
  Dialogs.Messages.clear();
  AddThroughGenerator(SelectFirst, [&](TTexLayerEditForm& form, TTerrainTextureGeneratorForm&) {
    EXPECT_EQ(form.NameEdit->text().toStdString(), "Low");
    TypeInto(form.NameEdit, " Low ");
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    EXPECT_NE(form.result(), int(TModalResult::OK)) << "the dialog stays open on a refused name";
    TypeInto(form.NameEdit, " Low copy ");
    return Press(form, form.OkButton);
  });
  // The generator window's own question at its Ok (no texture generated) is none of this dialog's.
  std::vector<std::string> said, names;
  for (const TMessageRequest& m : Dialogs.Messages)
    if (m.Text.rfind("Another", 0) == 0) said.push_back(m.Text);
  EXPECT_EQ(said, std::vector<std::string>{"Another texture layer is already named \"Low\". Choose a name of its own."});
  const TTextureLayerList& layers = Form->GetCurrentHeightMapLayer()->TextureLayers;
  for (int i = 0; i < layers.Count(); ++i) names.push_back(layers.GetLayer(i)->Name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Low", "Low copy"}));
}

// Typed values reach the layer exactly: weight shown truncated and stored as shown, aspect by
// direction and range, 30 degrees applied twice rotate once, a scale that is no number keeps the old.
TEST_F(TexLayerEdit, TypedValuesReachTheNewLayer) {
  Show();
  UseRamp();
  TDibBitmap original;
  Form->GetCurrentHeightMapLayer()->TextureLayers.GetLayer(0)->Texture->AssignToBitmap(original);
  AddThroughGenerator(SelectFirst, [&](TTexLayerEditForm& form, TTerrainTextureGeneratorForm&) {
    EXPECT_EQ(form.OverallWeight->value(), 28);
    EXPECT_EQ(form.NameEdit->text().toStdString(), "Low");
    TypeInto(form.NameEdit, "Added");
    QTest::mouseClick(form.UseAspect, Qt::LeftButton);
    TypeInto(form.AspectDir->Edit(), "10");
    TypeInto(form.AspectRange->Editor()->Edit(), "40");
    EXPECT_FLOAT_EQ(form.AspectDirAng->GetDegrees(), 80.0f);  // the compass shows 450 - direction
    TypeInto(form.TextureScale, "abc");
    TypeInto(form.RotateAngle, "30");
    QTest::mouseClick(form.DoRotate, Qt::LeftButton);
    QTest::mouseClick(form.DoRotate, Qt::LeftButton);
    return Press(form, form.OkButton);
  });
  THeightMapLayer& owner = *Form->GetCurrentHeightMapLayer();
  TTextureLayer* added = FindLayer(owner, "Added");
  ASSERT_NE(added, nullptr);
  ASSERT_NE(FindLayer(owner, "Low"), nullptr);
  EXPECT_FLOAT_EQ(added->Weight, 0.28f);
  EXPECT_TRUE(added->AspectOn);
  EXPECT_FLOAT_EQ(added->AspectMin, -10.0f);
  EXPECT_FLOAT_EQ(added->AspectMax, 30.0f);
  EXPECT_FLOAT_EQ(added->Scale, 2.5f);
  EXPECT_NEAR(added->Angle, 30.0f * 3.14159265f / 180.0f, 1e-6);
  std::unique_ptr<TDibBitmap> once = RotateBitmap(original, 30.0f * 3.14159265358979f / 180.0f);
  ASSERT_TRUE(once && added->Texture && added->Unrotated);
  TDibBitmap stored, unrotated;
  added->Texture->AssignToBitmap(stored);
  added->Unrotated->AssignToBitmap(unrotated);
  EXPECT_EQ(stored.Width(), once->Width());
  EXPECT_EQ(Bytes(stored), Bytes(*once));
  EXPECT_EQ(Bytes(unrotated), Bytes(original));
}

// A new layer without texture, bad bounds and a file outside the repository keep the dialog open
// with their messages; Solid... gives a texture; the preview is the owning layer's preview of the
// stored layer; Cancel adds nothing.
TEST_F(TexLayerEdit, ErrorsKeepTheDialogOpenAndCancelAddsNothing) {
  Show();
  UseRamp();
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  const std::string outside = (Dir.Path() / "outside.bmp").string();
  ASSERT_TRUE(image.save(QString::fromStdString(outside)));
  Dialogs.FileAnswers.push_back(outside);
  Dialogs.ColourAnswers.push_back(0x00FF00u);
  const int before = Form->GetCurrentHeightMapLayer()->TextureLayers.Count();
  AddThroughGenerator([](TTerrainTextureGeneratorForm& generator) {
                        generator.EmbedCheck->setChecked(false);
                        generator.TexLayerView->clearSelection();  // a fresh layer, not a copy
                      },
                      [&](TTexLayerEditForm& form, TTerrainTextureGeneratorForm& generator) {
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    EXPECT_EQ(LastMessage(), "Invalid texture!");
    EXPECT_EQ(form.result(), 0);
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
    EXPECT_EQ(LastMessage(), "The bitmap file is not contained in, or under the repository directory; copy it into "
                             "the repository and re-load it");
    EXPECT_FALSE(form.TextureShown());
    QTest::mouseClick(form.SolidColour, Qt::LeftButton);
    EXPECT_TRUE(form.TextureShown());
    EXPECT_EQ(form.NameEdit->text().toStdString(), "Solid Colour");
    EXPECT_EQ(form.Texture().Width(), 16);
    form.UseAltitude->setChecked(true);
    form.UseSlope->setChecked(true);
    TypeInto(form.AltitudeMin->Editor()->Edit(), "0.3");
    TypeInto(form.AltitudeMax->Editor()->Edit(), "-");
    TypeInto(form.SlopeMin->Editor()->Edit(), "10");
    TypeInto(form.SlopeMax->Editor()->Edit(), "");
    const size_t shown = Dialogs.Messages.size();
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(Dialogs.Messages.size(), shown + 2);
    if (Dialogs.Messages.size() == shown + 2) {
      EXPECT_EQ(Dialogs.Messages[shown].Text, "Bad altitude values (min is bigger than max!)");
      EXPECT_EQ(Dialogs.Messages[shown + 1].Text, "Bad slope values (min is bigger than max!)");
    }
    TypeInto(form.AltitudeMax->Editor()->Edit(), "0.9");
    TypeInto(form.SlopeMax->Editor()->Edit(), "45");

    THeightMapLayer* owner = generator.CurrentLayer();
    EXPECT_TRUE(form.UpdatePreview->isEnabled());
    QTest::mouseClick(form.UpdatePreview, Qt::LeftButton);
    TTextureLayer stored;
    form.StoreLayer(stored);
    TDibBitmap expected(256, 256);
    TTextureLayer* const list[] = {&stored};
    EXPECT_TRUE(owner->GeneratePreview(expected, list, 1));
    EXPECT_EQ(Bytes(form.PreviewPicture()), Bytes(expected));
    return Press(form, form.CancelButton);
  });
  EXPECT_EQ(Form->GetCurrentHeightMapLayer()->TextureLayers.Count(), before);
  EXPECT_EQ(FindLayer(*Form->GetCurrentHeightMapLayer(), "Solid Colour"), nullptr);
}

TEST(TexLayerEditTitles, FileTitles) {
  const std::pair<const char*, const char*> table[] = {
      {"C:\\tex\\grass.bmp", "grass"}, {"C:\\tex.d\\grass", "grass"}, {"grass.tga", "grass"}, {"/a/b.c/d.e.bmp", "d.e"}};
  for (auto [path, title] : table) EXPECT_EQ(TTexLayerEditForm::ExtractFileTitle(path), title) << path;
}

// An altitude typed in metres is kept in grid units by the document's cell size; dragging the
// compass picker turns the aspect direction the other way round (450 - picker angle).
TEST_F(TexLayerEdit, MetresAndCompassReachTheLayer) {
  Show();
  UseRamp();
  const double metresPerUnit = Form->GetCellSizeFactor();
  ASSERT_GT(metresPerUnit, 0.0);
  float pickerDegrees = 0, shownDirection = -1;
  // The roughness values have no visible page; they still travel from the copied layer.
  TTextureLayer* low = FindLayer(*Form->GetCurrentHeightMapLayer(), "Low");
  ASSERT_NE(low, nullptr);
  low->RoughnessOn = true;
  low->RoughFractal = 37.5f;
  low->RoughSeed = 77;
  low->FractalCoverage = 0.3f;
  low->FractalConstraintOnly = false;
  AddThroughGenerator(SelectFirst, [&](TTexLayerEditForm& form, TTerrainTextureGeneratorForm&) {
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
    TypeInto(form.NameEdit, "Metres");
    QTest::mouseClick(form.Pages->tabBar(), Qt::LeftButton, {}, form.Pages->tabBar()->tabRect(1).center());
    EXPECT_EQ(form.Pages->currentIndex(), 1);
    EXPECT_TRUE(form.UseAltitude->isChecked());
    TypeInto(form.AltitudeMax->Editor()->Edit(), "0.5");
    QTest::mouseClick(form.AltitudeMin->SecondUnitButton(), Qt::LeftButton);
    EXPECT_FALSE(form.AltitudeMin->ShowingFirstUnit());
    TypeInto(form.AltitudeMin->Editor()->Edit(), "-6");
    QTest::mouseClick(form.UseAspect, Qt::LeftButton, {}, QPoint(6, form.UseAspect->height() / 2));
    TypeInto(form.AspectDir->Edit(), "10");
    TypeInto(form.AspectRange->Editor()->Edit(), "40");
    TAngleEdit* picker = form.AspectDirAng;
    const QPoint centre(picker->Centre(), picker->Centre());
    QTest::mousePress(picker, Qt::LeftButton, {}, centre);
    QTest::mouseMove(picker, centre - QPoint(0, 15));
    QTest::mouseRelease(picker, Qt::LeftButton, {}, centre - QPoint(0, 15));
    pickerDegrees = picker->GetDegrees();
    shownDirection = form.AspectDir->GetValue();
    return Press(form, form.OkButton);
  });
  TTextureLayer* added = FindLayer(*Form->GetCurrentHeightMapLayer(), "Metres");
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->AltitudeOn);
  EXPECT_NEAR(added->AltitudeMin, -6.0 / metresPerUnit, 1e-5);
  EXPECT_FLOAT_EQ(added->AltitudeMax, 0.5f);
  EXPECT_TRUE(added->RoughnessOn);
  EXPECT_FLOAT_EQ(added->RoughFractal, 37.5f);
  EXPECT_EQ(added->RoughSeed, 77);
  EXPECT_FLOAT_EQ(added->FractalCoverage, 0.3f);
  EXPECT_FALSE(added->FractalConstraintOnly);
  EXPECT_NE(pickerDegrees, 80.0f);
  const float direction = WrapAngle360(450.0f - pickerDegrees);
  EXPECT_FLOAT_EQ(shownDirection, direction);
  EXPECT_NEAR(added->AspectMin, direction - 20.0f, 1e-4);
  EXPECT_NEAR(added->AspectMax, direction + 20.0f, 1e-4);
}

}  // namespace

namespace {

// The project tree's "Edit..." of a texture layer: OK writes the layer (no undo step, terrain
// modified, the tree shows the new name); Cancel leaves it untouched.
class TexLayerEditFromTree : public TexLayerEdit {
protected:
  THeightMapTreeView* View() { return Form->ProjectTree()->View(); }
  QTreeWidgetItem* Find(QTreeWidgetItem* at, const char* text) {
    for (int i = 0; i < at->childCount(); ++i)
      if (at->child(i)->text(0) == QLatin1String(text)) return at->child(i);
    return nullptr;
  }
  // Right-clicks the texture layer's node and chooses "Edit...".
  void EditFromTree(const char* name) {
    Form->RebuildProjectTree();
    QTreeWidgetItem* project = View()->topLevelItem(0);
    QTreeWidgetItem* maps = project ? Find(project, "Height maps") : nullptr;
    QTreeWidgetItem* main = maps ? Find(maps, "Main Heightmap") : nullptr;
    ASSERT_NE(main, nullptr);
    main->setExpanded(true);
    QTreeWidgetItem* node = Find(main, name);
    ASSERT_NE(node, nullptr);
    View()->scrollToItem(node);
    const QPoint at = View()->visualItemRect(node).center();
    QWidget* viewport = View()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, kMustComeMs));
    QAction* edit = THMPopupMenuForm::Item(menu, "Edit1");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(edit).center());
    if (menu->isVisible()) menu->close();
  }
};

TEST_F(TexLayerEditFromTree, OkWritesTheLayerAndCancelLeavesIt) {
  Show();
  UseRamp();
  TTextureLayer* low = Form->GetCurrentHeightMapLayer()->TextureLayers.GetLayer(0);
  const int steps = Form->GetUndoList().UndoCount();
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto* form = qobject_cast<TTexLayerEditForm*>(&window);
    if (!form) return TModalResult::Cancel;
    TypeInto(form->NameEdit, "Changed");
    form->OverallWeight->setValue(40);
    QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    return TModalResult(form->result());
  });
  EditFromTree("Low");
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(std::string(low->Name.c_str()), "Low");
  EXPECT_FLOAT_EQ(low->Weight, 0.29f);

  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto* form = qobject_cast<TTexLayerEditForm*>(&window);
    if (!form) return TModalResult::Cancel;
    TypeInto(form->NameEdit, "Edited");
    form->OverallWeight->setValue(50);
    QTest::mouseClick(form->OkButton, Qt::LeftButton);
    return TModalResult(form->result());
  });
  EditFromTree("Low");
  EXPECT_EQ(std::string(low->Name.c_str()), "Edited");
  EXPECT_FLOAT_EQ(low->Weight, 0.5f);
  EXPECT_FALSE(Form->TerrainSaved());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps);
}

// The texture layer dialog follows the naming rule of the layer dialogs: another texture layer's
// name in the same list, or an empty one, is refused with the object windows' messages; outer
// spaces are dropped.
TEST_F(TexLayerEditFromTree, ANameTakenInTheListOrEmptyIsRefusedAndSpacesAreTrimmed) {
  Show();
  UseRamp();
  auto* high = new TTextureLayer;
  high->Name = "High";
  high->SetTexture(*Form->GetCurrentHeightMapLayer()->TextureLayers.GetLayer(0)->Texture);
  Form->GetCurrentHeightMapLayer()->TextureLayers.AddSorted(high);
  Form->RebuildProjectTree();
  TTextureLayer* low = Form->GetCurrentHeightMapLayer()->TextureLayers.FindByName(TSimpleString("Low"));
  ASSERT_NE(low, nullptr);
  const struct {
    const char* Typed;
    const char* Name;
    const char* Message;
  } cases[] = {
      {"High", "Low", "Another texture layer is already named \"High\". Choose a name of its own."},
      {"   ", "Low", "The name cannot be empty. Type a name for it."},
      {"", "Low", "The name cannot be empty. Type a name for it."},
      {"  Rock  ", "Rock", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Dialogs.Messages.clear();
    Dialogs.ModalAnswers.push_back([&c](QObject& window) {
      auto* form = qobject_cast<TTexLayerEditForm*>(&window);
      if (!form) return TModalResult::Cancel;
      form->NameEdit->setText(c.Typed);
      QTest::mouseClick(form->OkButton, Qt::LeftButton);
      return form->result() == int(TModalResult::OK) ? TModalResult::OK : TModalResult::Cancel;
    });
    EditFromTree(low->Name.c_str());
    EXPECT_EQ(std::string(low->Name.c_str()), c.Name);
    // The fixture's own test module is reported once, whenever the start-up's report comes.
    std::vector<std::string> said;
    for (const TMessageRequest& m : Dialogs.Messages)
      if (m.Text.rfind("This plug-in was not loaded", 0) != 0) said.push_back(m.Text);
    EXPECT_EQ(said, c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
  }
}

// Dialogs opened on the current layer read it as edited: strokes made since it last took the live
// map are in the mask the texture layer's preview reads and the mask the layer dialog saves.
TEST_F(TexLayerEditFromTree, DialogsReadTheCurrentLayerAsEdited) {
  Show();
  UseRamp();
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  Form->GetHeightMap()->SetValue(5, 5, 1234);  // a stroke: in the live map only
  int32_t previewed = 0;
  Dialogs.ModalAnswers.push_back([&](QObject&) {
    previewed = layer->Mask->GetValue(5, 5);
    return TModalResult::Cancel;
  });
  EditFromTree("Low");
  EXPECT_EQ(previewed, 1234);

  Form->GetHeightMap()->SetValue(6, 5, 777);
  const std::string raw = (std::filesystem::current_path() / "mask.raw").string();
  Dialogs.FileAnswers.push_back(raw);
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    if (auto* dialog = qobject_cast<THeightMapLayerEditForm*>(&window)) dialog->SaveAsRawButton->click();
    return TModalResult::Cancel;
  });
  Form->EditHeightMapLayer(layer);
  TTileHeightMap saved;
  ASSERT_TRUE(saved.LoadRaw(raw, 65, etInt16));
  EXPECT_EQ(saved.GetValue(6, 5), 777);
  EXPECT_EQ(saved.GetValue(5, 5), 1234);
}

}  // namespace

namespace {

// Aspect bands shown as direction and range: a band stored wrapped round north shows its real
// middle; a whole compass shows 360; the stored band comes back as it was typed.
TEST(TexLayerEditAspect, BandsShowTheirMiddleAndRange) {
  struct TCase {
    float Min, Max, Direction, Range;
  } table[] = {{-10, 30, 10, 40}, {350, 30, 10, 40}, {0, 360, 180, 360}, {135, 225, 180, 90}, {20, 20, 200, 360}};
  for (const TCase& c : table) {
    TTexLayerEditForm form(nullptr, true, "", nullptr, nullptr);
    TTextureLayer layer;
    layer.AspectMin = c.Min;
    layer.AspectMax = c.Max;
    form.SetLayer(&layer);
    EXPECT_FLOAT_EQ(form.AspectDir->GetValue(), c.Direction) << c.Min << " " << c.Max;
    EXPECT_FLOAT_EQ(form.AspectRange->GetValue(), c.Range) << c.Min << " " << c.Max;
  }
}

// Each curve list shows every curve with its own picture.
TEST(TexLayerEditCurves, ListsShowEachCurvesPicture) {
  TTexLayerEditForm form(nullptr, true, "", nullptr, nullptr);
  for (QComboBox* list : {form.AltitudeBlendFn, form.SlopeBlendFn, form.AspectBlendFn}) {
    ASSERT_EQ(list->count(), 10);
    std::set<qint64> pictures;
    for (int i = 0; i < 9; ++i) {  // the last, "Random Edge", is drawn from chance
      const QIcon icon = list->itemIcon(i);
      ASSERT_FALSE(icon.isNull()) << i;
      const QImage image = icon.pixmap(32, 16).toImage();
      pictures.insert(qint64(qHashBits(image.constBits(), size_t(image.sizeInBytes()))));
    }
    EXPECT_GE(pictures.size(), 7u);  // curves equal at parameter 0.5 may share a picture
  }
}

// The roughness pictures: grey while switched off; on, a noise that spans black to white and
// follows its seed.
TEST(TexLayerEditRoughness, PicturesFollowSwitchAndSeed) {
  auto levels = [](const TDibBitmap& picture) {
    std::set<uint8_t> seen;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const int step = picture.BitsPerPixel() / 8;
        seen.insert(picture.ScanLine(y)[x * step + std::min(1, step - 1)]);
      }
    return seen;
  };
  TTexLayerEditForm form(nullptr, true, "", nullptr, nullptr);
  TTextureLayer layer;
  layer.RoughnessOn = false;
  layer.FractalOn = true;
  layer.FractalSeed = 3;
  form.SetLayer(&layer);
  EXPECT_EQ(levels(form.RoughImage->Picture()), std::set<uint8_t>{0x80});
  const std::set<uint8_t> fractal = levels(form.FractalImage->Picture());
  ASSERT_GT(fractal.size(), 10u);
  EXPECT_EQ(*fractal.begin(), 0);
  EXPECT_EQ(*fractal.rbegin(), 255);
  const std::vector<uint8_t> seed3 = Bytes(form.FractalImage->Picture());
  form.FractalSeed->SetIntValue(4);
  EXPECT_NE(Bytes(form.FractalImage->Picture()), seed3);
  TTextureLayer stored;
  form.StoreLayer(stored);
  EXPECT_EQ(stored.FractalSeed, 4);
}

}  // namespace

namespace {

// Escape during the preview stops it, and the dialog closes as cancelled once the preview returned.
TEST_F(TexLayerEdit, ClosingDuringThePreviewStopsItAndCancels) {
  Show();
  UseRamp();
  Dialogs.ColourAnswers.push_back(0x0000FFu);
  const int before = Form->GetCurrentHeightMapLayer()->TextureLayers.Count();
  bool stoppedEarly = false;
  AddThroughGenerator([](TTerrainTextureGeneratorForm& generator) { generator.TexLayerView->clearSelection(); },
                      [&](TTexLayerEditForm& form, TTerrainTextureGeneratorForm&) {
    QTest::mouseClick(form.SolidColour, Qt::LeftButton);
    QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
    QTest::mouseClick(form.UpdatePreview, Qt::LeftButton);
    EXPECT_EQ(form.result(), int(TModalResult::Cancel));
    // The stopped preview left most of its rows undrawn (black).
    const TDibBitmap& p = form.PreviewPicture();
    stoppedEarly = p.Height() == 256 && p.ScanLine(200)[0] == 0 && p.ScanLine(200)[1] == 0;
    return TModalResult(form.result());
  });
  EXPECT_TRUE(stoppedEarly);
  EXPECT_EQ(Form->GetCurrentHeightMapLayer()->TextureLayers.Count(), before);
}

}  // namespace

namespace {

// Load... by where the file lies and whether bitmaps are embedded; Seamless... and Save... without
// a picture say so and change nothing.
TEST_F(TexLayerEdit, LoadFollowsTheRepositoryRule) {
  const std::string repository = (Dir.Path() / "repo").string() + "/";
  std::filesystem::create_directories(repository + "textures");
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 30));
  const std::string inside = repository + "textures/Rock.Face.bmp", outside = (Dir.Path() / "grass.bmp").string();
  ASSERT_TRUE(image.save(QString::fromStdString(inside)));
  ASSERT_TRUE(image.save(QString::fromStdString(outside)));
  struct TCase {
    bool Embed;
    std::string File;
    bool Taken;
    const char* Title;
  } table[] = {{false, outside, false, ""}, {true, outside, true, "grass"}, {false, inside, true, "Rock.Face"}};
  for (const TCase& c : table) {
    SCOPED_TRACE(c.File + (c.Embed ? " embedded" : ""));
    TTexLayerEditForm form(nullptr, c.Embed, repository, nullptr, nullptr);
    TTextureLayer layer;
    form.SetLayer(&layer);
    const size_t shown = Dialogs.Messages.size();
    QTest::mouseClick(form.MakeSeamless, Qt::LeftButton);
    QTest::mouseClick(form.SaveButton, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), shown + 2);
    EXPECT_EQ(Dialogs.Messages[shown].Text, "Please load an image first.");
    EXPECT_EQ(Dialogs.Messages[shown + 1].Text, "Please load a valid texture first.");
    Dialogs.FileAnswers.push_back(c.File);
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
    EXPECT_EQ(form.TextureShown(), c.Taken);
    EXPECT_EQ(Dialogs.Messages.size(), shown + (c.Taken ? 2 : 3));
    if (!c.Taken) continue;
    EXPECT_EQ(form.NameEdit->text().toStdString(), c.Title);
    EXPECT_EQ(form.Texture().Width(), 5);
    QTest::mouseClick(form.OkButton, Qt::LeftButton);
    EXPECT_EQ(std::string(layer.TextureFile.c_str()), c.File);
    ASSERT_TRUE(layer.Texture);
    EXPECT_EQ(layer.Texture->PixelWord(2, 1) & 0xFFFFFFu, 0x1E140Au);
  }
}

}  // namespace

#include <QSpinBox>
#include "texture/ui/TextureGeneratorForm.h"

namespace {

// Create... makes the texture in the noise texture window: after its OK the dialog shows the
// window's result; its Cancel changes nothing.
TEST_F(TexLayerEditFromTree, CreateTakesTheNoiseTexture) {
  std::filesystem::remove(TTextureGeneratorForm::PresetsPath());
  Show();
  UseRamp();
  TDibBitmap made, shown, cancelled;
  Dialogs.ModalAnswers.push_back([&](QObject& window) {
    auto* form = qobject_cast<TTexLayerEditForm*>(&window);
    if (!form) return TModalResult::Cancel;
    const TDibBitmap before = form->Texture();
    Dialogs.ModalAnswers.push_front([](QObject& w) {
      auto* creator = qobject_cast<TTextureGeneratorForm*>(&w);
      if (creator) QTest::mouseClick(creator->CancelButton, Qt::LeftButton);
      return creator ? TModalResult(creator->result()) : TModalResult::Cancel;
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    cancelled = form->Texture();
    EXPECT_EQ(Bytes(cancelled), Bytes(before));
    Dialogs.ModalAnswers.push_front([&](QObject& w) {
      auto* creator = qobject_cast<TTextureGeneratorForm*>(&w);
      if (!creator) return TModalResult::Cancel;
      creator->BitmapWidth->setValue(40);
      creator->BitmapHeight->setValue(30);
      Dialogs.ColourAnswers.push_back(0x000000u);
      Dialogs.ColourAnswers.push_back(0xFFFFFFu);
      QTest::mouseClick(creator->AddColourButton, Qt::LeftButton);
      QTest::mouseClick(creator->AddColourButton, Qt::LeftButton);
      QTest::mouseClick(creator->GenerateButton, Qt::LeftButton);
      made = creator->ResultImage();
      QTest::mouseClick(creator->OkButton, Qt::LeftButton);
      return TModalResult(creator->result());
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    shown = form->Texture();
    EXPECT_TRUE(form->TextureShown());
    EXPECT_EQ(form->NameEdit->text().toStdString(), "");
    QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    return TModalResult(form->result());
  });
  EditFromTree("Low");
  std::filesystem::remove(TTextureGeneratorForm::PresetsPath());
  ASSERT_EQ(Dialogs.ModalWindows.size(), 3u);
  EXPECT_EQ(Dialogs.ModalWindows[1], "TTextureGeneratorForm");
  ASSERT_EQ(made.Width(), 40);
  ASSERT_EQ(shown.Width(), 40);
  ASSERT_EQ(shown.Height(), 30);
  TBitmap32 a, b;
  a.AssignFromBitmap(made);
  b.AssignFromBitmap(shown);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(a.PixelWord(x, y) & 0xFFFFFFu, b.PixelWord(x, y) & 0xFFFFFFu) << x << "," << y;
  // Cancel of the layer dialog: the layer keeps its own picture.
  EXPECT_EQ(Form->GetCurrentHeightMapLayer()->TextureLayers.GetLayer(0)->Texture->Width(), 6);
}

}  // namespace
