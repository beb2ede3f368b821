// The texture commands on the real main window: Ctrl+E and the texture generator window, the
// hand-back of texture, scales and layers, the heightmap layer dialog, Make Seamless Bitmap and the
// texture presets file.
#include <QCheckBox>
#include <QCloseEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>
#include <functional>

#include "EditorFixture.h"
#include "TextInput.h"
#include "TestScenes.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TexturePresets.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/HeightMapLayerEditForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/undo/LayerUndo.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

using namespace test_scenes;

using namespace editor_text;

class TextureCommands : public EditorFixture {
protected:
  // A 65 x 65 ramp rising eastwards as the live map, with a red texture layer low and a blue one
  // high on the main layer; the output 64 x 64.
  void UseRamp() { UseTextureRamp(*Form); }
  // Ctrl+E with the window handed to `act`, whose answer is the window's.
  void EditTextureSettings(const std::function<TModalResult(TTerrainTextureGeneratorForm&)>& act) {
    Dialogs.ModalAnswers.push_back([act](QObject& window) {
      auto* form = qobject_cast<TTerrainTextureGeneratorForm*>(&window);
      return form ? act(*form) : TModalResult::Cancel;
    });
    QTest::keyClick(Form.get(), Qt::Key_E, Qt::ControlModifier);
  }
  static TModalResult Press(TTerrainTextureGeneratorForm& window, QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    return TModalResult(window.result());
  }
};

// Ctrl+E, Generate, Ok: the window's texture is the model's build, becomes the project texture, and
// the 3D view from above shows both colours.
TEST_F(TextureCommands, GenerateAndOkMakeTheProjectTexture) {
  Show();
  UseRamp();
  ASSERT_TRUE(Form->Action("EditTextureSettingsAction")->isEnabled());

  TDibBitmap generated;
  const int undoBefore = Form->GetUndoList().UndoCount();
  EditTextureSettings([&](TTerrainTextureGeneratorForm& window) {
    QTest::mouseClick(window.GenerateButton, Qt::LeftButton);
    generated = window.OverallImage->Picture();
    return Press(window, window.OkButton);
  });
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows[0], "TTerrainTextureGeneratorForm");
  // The model's own build of the same layers.
  THeightMapLayerList copy;
  copy.Assign(Form->GetProjectSettings().Layers);
  TBitmap32 layerTexture;
  layerTexture.SetSize(64, 64);
  ASSERT_TRUE(copy.GetLayer(0)->GenerateTexture(layerTexture));
  TDibBitmap expected(64, 64);
  ASSERT_TRUE(copy.CombineTextures(expected, nullptr, nullptr));
  ASSERT_EQ(generated.Width(), 64);
  for (int y = 0; y < 64; ++y) ASSERT_EQ(std::memcmp(generated.ScanLine(y), expected.ScanLine(y), 64 * 3), 0) << y;

  TBitmap32 project;
  project.AssignFromBitmap(generated);
  ASSERT_EQ(Form->ProjectTexture()->Width(), 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; x += 9) ASSERT_EQ(Form->ProjectTexture()->PixelWord(x, y), project.PixelWord(x, y));
  EXPECT_FALSE(Form->TerrainSaved());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), undoBefore);  // no list change, no undo step
  EXPECT_EQ(Form->GetProjectSettings().PointGroups, nullptr);

  // The 3D view from above shows red and blue.
  Form->Action("TexturedAction")->trigger();
  Form->Action("AboveAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr; }, kMustComeMs));
  const QImage frame = Form->Canvas3d()->grabFramebuffer();
  int reds = 0, blues = 0;
  for (int y = 0; y < frame.height(); y += 2)
    for (int x = 0; x < frame.width(); x += 2) {
      const QColor c = frame.pixelColor(x, y);
      if (c.red() > 80 && c.red() > 3 * c.blue() && c.red() > 3 * c.green()) ++reds;
      if (c.blue() > 80 && c.blue() > 3 * c.red() && c.blue() > 3 * c.green()) ++blues;
    }
  EXPECT_GT(reds, 50);
  EXPECT_GT(blues, 50);
}

// Cancel changes nothing; Ok without a generation keeps the texture buffers but applies the scales.
TEST_F(TextureCommands, CancelChangesNothingAndOkWithoutATextureKeepsTheBuffers) {
  Show();
  UseRamp();
  Form->ProjectTexture()->SetSize(4, 4);
  Form->ProjectTexture()->Fill(0xFF123456u);
  // The main layer shows the project texture, and the window is handed it as shown.
  Form->GetWorkingTexture()->Assign(*Form->ProjectTexture());
  THeightMapLayer* base = Form->GetCurrentHeightMapLayer();
  const float tile = Form->GetProjectSettings().TileSize;
  const int undoBefore = Form->GetUndoList().UndoCount();
  EditTextureSettings([&](TTerrainTextureGeneratorForm& window) {
    QTest::mouseClick(window.GenerateButton, Qt::LeftButton);
    window.TileSizeEdit->setText("777");
    window.LightingCheck->setChecked(true);
    return Press(window, window.CancelButton);
  });
  EXPECT_EQ(Form->ProjectTexture()->Width(), 4);
  EXPECT_EQ(Form->GetProjectSettings().TileSize, tile);
  EXPECT_FALSE(base->Lighting);
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), base);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), undoBefore);
  EXPECT_EQ(Form->GetProjectSettings().PointGroups, nullptr);

  // Ok answered No: the window's layers and scales are taken, the texture buffers are not.
  EditTextureSettings([&](TTerrainTextureGeneratorForm& window) {
    window.TileSizeEdit->setText("777");
    window.LightingCheck->setChecked(true);
    Dialogs.MessageAnswers.push_back(TModalResult::No);
    return Press(window, window.OkButton);
  });
  EXPECT_EQ(Form->ProjectTexture()->Width(), 4);
  EXPECT_EQ(Form->ProjectTexture()->PixelWord(1, 1), 0xFF123456u);
  EXPECT_EQ(Form->GetProjectSettings().TileSize, 777);
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), base);  // the same layer, updated
  EXPECT_TRUE(base->Lighting);
  EXPECT_FALSE(Form->TerrainSaved());
}

// The layers come back by identity: a layer deleted in the window leaves the project, a new one is
// appended, the kept ones are the same objects; all of it one undo step.
TEST_F(TextureCommands, LayersGoBackByIdentityAsOneUndoStep) {
  Show();
  UseRamp();
  THeightMapLayer* base = Form->GetCurrentHeightMapLayer();
  auto extra = std::make_unique<THeightMapLayer>();
  extra->Name = "Doomed";
  extra->SetMask(*base->Mask);
  auto add = std::make_unique<TAddNewHeightMapUndo>(Form.get(), std::move(extra), false);
  add->Redo();
  Form->PushUndo(add.release());
  ASSERT_EQ(Form->GetProjectSettings().Layers.Count(), 2);
  const int undoBefore = Form->GetUndoList().UndoCount();
  const auto keepMaskEditor = RestoreAtEnd(TTerrainTextureGeneratorForm::MaskEditor);
  TTerrainTextureGeneratorForm::MaskEditor = [](QWidget*, float, TNamedSavedPoints*, TTileHeightMap& mask,
                                                const TTileHeightMap&) {
    mask.SetValue(5, 5, 900);
    mask.RecalcMinMax();
    return true;
  };
  EditTextureSettings([&](TTerrainTextureGeneratorForm& window) {
    window.HeightMapsTreeView->setCurrentItem(window.HeightMapsTreeView->topLevelItem(1));
    Dialogs.MessageAnswers.push_back(TModalResult::Yes);
    QTest::keyClick(window.HeightMapsTreeView, Qt::Key_Delete);
    QTest::mouseClick(window.CreateMaskButton, Qt::LeftButton);
    window.HeightMapsTreeView->setCurrentItem(window.HeightMapsTreeView->topLevelItem(0));
    window.WaterHeightEdit->setText("42");
    Dialogs.MessageAnswers.push_back(TModalResult::No);
    return Press(window, window.OkButton);
  });
  const THeightMapLayerList& layers = Form->GetProjectSettings().Layers;
  ASSERT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.GetLayer(0), base);
  EXPECT_EQ(base->WaterHeight, 42);
  EXPECT_EQ(layers.GetLayer(1)->Name, TSimpleString("Mask"));
  EXPECT_EQ(layers.GetLayer(1)->Mask->GetValue(5, 5), 900);
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), base);
  ASSERT_EQ(Form->GetUndoList().UndoCount(), undoBefore + 1);
  Form->Action("UndoAction")->trigger();
  ASSERT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.GetLayer(1)->Name, TSimpleString("Doomed"));
}

// An edited mask of the current layer reaches the live map, as one undo step that gives it back.
TEST_F(TextureCommands, AnEditedMaskOfTheCurrentLayerReachesTheLiveMap) {
  Show();
  UseRamp();
  THeightMapLayer* base = Form->GetCurrentHeightMapLayer();
  auto extra = std::make_unique<THeightMapLayer>();
  extra->Name = "Snow";
  extra->SetMask(*base->Mask);
  THeightMapLayer* snow = extra.get();
  auto add = std::make_unique<TAddNewHeightMapUndo>(Form.get(), std::move(extra), true);
  add->Redo();
  Form->PushUndo(add.release());
  ASSERT_EQ(Form->GetCurrentHeightMapLayer(), snow);
  const int16_t before = int16_t(Form->GetHeightMap()->GetValue(5, 5));
  ASSERT_NE(before, 4321);
  const int undoBefore = Form->GetUndoList().UndoCount();
  const auto keepMaskEditor = RestoreAtEnd(TTerrainTextureGeneratorForm::MaskEditor);
  TTerrainTextureGeneratorForm::MaskEditor = [](QWidget*, float, TNamedSavedPoints*, TTileHeightMap& mask,
                                                const TTileHeightMap&) {
    mask.SetValue(5, 5, 4321);
    mask.RecalcMinMax();
    return true;
  };
  EditTextureSettings([&](TTerrainTextureGeneratorForm& window) {
    window.HeightMapsTreeView->setCurrentItem(window.HeightMapsTreeView->topLevelItem(1));
    QTest::mouseClick(window.EditMaskButton, Qt::LeftButton);
    Dialogs.MessageAnswers.push_back(TModalResult::No);
    return Press(window, window.OkButton);
  });
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), snow);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(5, 5), 4321);
  EXPECT_EQ(snow->Mask->GetValue(5, 5), 4321);
  EXPECT_EQ(Form->GetProjectSettings().HeightMap, nullptr);
  ASSERT_EQ(Form->GetUndoList().UndoCount(), undoBefore + 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetValue(5, 5), before);
}

// Ok with a mask layer current hands each layer back with its own water height and height scale:
// the project's values are the current layer's, and nothing of them reaches the main layer.
TEST_F(TextureCommands, OkKeepsEachLayersOwnWaterHeightAndScale) {
  Show();
  UseRamp();
  THeightMapLayer* base = Form->GetCurrentHeightMapLayer();
  Form->GetProjectSettings().WaterHeight = 10;
  Form->GetProjectSettings().HeightScale = 0.04f;
  auto extra = std::make_unique<THeightMapLayer>();
  extra->Name = "Snow";
  extra->SetMask(*base->Mask);
  extra->SetWaterHeight(100);
  extra->SetHeightScale(0.5f);
  THeightMapLayer* snow = extra.get();
  auto add = std::make_unique<TAddNewHeightMapUndo>(Form.get(), std::move(extra), true);
  add->Redo();
  Form->PushUndo(add.release());
  ASSERT_EQ(Form->GetCurrentHeightMapLayer(), snow);
  ASSERT_EQ(Form->GetProjectSettings().WaterHeight, 100);
  EditTextureSettings([&](TTerrainTextureGeneratorForm& window) {
    Dialogs.MessageAnswers.push_back(TModalResult::No);
    return Press(window, window.OkButton);
  });
  EXPECT_EQ(base->WaterHeight, 10);
  EXPECT_FLOAT_EQ(base->HeightScale, 0.04f);
  EXPECT_EQ(snow->WaterHeight, 100);
  EXPECT_FLOAT_EQ(snow->HeightScale, 0.5f);
  EXPECT_EQ(Form->GetProjectSettings().WaterHeight, 100);
  EXPECT_FLOAT_EQ(Form->GetProjectSettings().HeightScale, 0.5f);
}

// "Create Mask" of the window draws in the mask editor; closed without Ok it adds no layer.
TEST_F(TextureCommands, CreateMaskOpensTheMaskEditor) {
  Show();
  UseRamp();
  EditTextureSettings([&](TTerrainTextureGeneratorForm& window) {
    EXPECT_TRUE(window.CreateMaskButton->isEnabled());
    QTest::mouseClick(window.CreateMaskButton, Qt::LeftButton);
    EXPECT_EQ(window.Layers().Count(), 1);
    return Press(window, window.CancelButton);
  });
  ASSERT_EQ(Dialogs.ModalWindows.size(), 2u);
  EXPECT_EQ(Dialogs.ModalWindows[1], "TMaskGeneratorForm");
  EXPECT_EQ(Form->GetProjectSettings().Layers.Count(), 1);
}

// Create texture's hand-over: the finished picture becomes the project texture and the working one.
TEST_F(TextureCommands, ACreatedTextureBecomesTheProjectTexture) {
  TDibBitmap picture(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = picture.ScanLine(y) + x * 3;
      p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 16), p[2] = 77;
    }
  Form->TakeCreatedTexture(picture);
  ASSERT_EQ(Form->ProjectTexture()->Width(), 32);
  ASSERT_EQ(Form->GetWorkingTexture()->Width(), 32);
  EXPECT_EQ(Form->ProjectTexture()->PixelWord(3, 5), Form->GetWorkingTexture()->PixelWord(3, 5));
  EXPECT_EQ(Form->ProjectTexture()->PixelWord(3, 5) & 0xFFFFFFu, uint32_t(77 | (5 * 16) << 8 | (3 * 8) << 16));
  EXPECT_FALSE(Form->TerrainSaved());
}

// The project tree's "Options...": the layer dialog writes into the layer on Ok only.
TEST_F(TextureCommands, EditHeightMapLayerWritesOnOkOnly) {
  THeightMapLayer* base = Form->GetCurrentHeightMapLayer();
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& dialog = dynamic_cast<THeightMapLayerEditForm&>(window);
    dialog.NameEdit->setText("Renamed");
    return TModalResult::Cancel;
  });
  Form->EditHeightMapLayer(base);
  EXPECT_EQ(base->Name, TSimpleString("Main Heightmap"));
  EXPECT_TRUE(Form->TerrainSaved());
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& dialog = dynamic_cast<THeightMapLayerEditForm&>(window);
    dialog.NameEdit->setText("Renamed");
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    return TModalResult(dialog.result());
  });
  Form->EditHeightMapLayer(base);
  EXPECT_EQ(base->Name, TSimpleString("Renamed"));
  EXPECT_FALSE(Form->TerrainSaved());
}

TEST_F(TextureCommands, MakeSeamlessBitmapOpensThePictureInTheSeamlessWindow) {
  ASSERT_TRUE(Form->Action("SeamlessAction")->isEnabled());
  TBitmap32 picture;
  picture.SetSize(32, 32);
  picture.Fill(0xFF336699u);
  ASSERT_TRUE(picture.SaveBMP(Dir.File("tile.bmp")));
  Dialogs.FileAnswers.push_back(Dir.File("tile.bmp"));
  Form->Action("SeamlessAction")->trigger();
  ASSERT_FALSE(Dialogs.FileRequests.empty());
  EXPECT_EQ(Dialogs.FileRequests.back().Caption, "Make Seamless Bitmap");
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows[0], "TSeamlessBitmapForm");
  // Cancelled: no window.
  Form->Action("SeamlessAction")->trigger();
  EXPECT_EQ(Dialogs.ModalWindows.size(), 1u);
}

// A presets file written by another program: categories named alike load with "_1", which is
// written back at close, the other program's bytes kept as ".old"; unchanged after that it is
// left alone at close; changed, it is rewritten whole and the bytes before kept as ".old". An
// applied preset brings texture layers and lighting only.
TEST_F(TextureCommands, PresetsFileIsReadAtSetUpAndRewrittenOnlyWhenChanged) {
  const std::string folder = Dir.Path().string() + "/";
  Form->GetProjectSettings().RepositoryName = TSimpleString(folder.c_str());
  const std::string file = folder + "presetTextures.kpt", backup = folder + "presetTextures.old";
  const std::string script = "python3 " + TestSourceDir() + "/texture/texture_presets_check.py ";
  ASSERT_EQ(::RunCommand(script + "write " + file), 0);
  const std::vector<unsigned char> written = ReadFileBytes(file);
  Form->TexturePresets().DeleteAll();
  Form->LoadTexturePresets();
  TTexturePresetsList& presets = Form->TexturePresets();
  ASSERT_EQ(presets.Count(), 2);
  EXPECT_EQ(presets[0]->Name, TSimpleString("Rocky"));
  EXPECT_EQ(presets[1]->Name, TSimpleString("Rocky_1"));
  EXPECT_TRUE(presets.Modified) << "the new names are to be written";

  auto close = [&] {
    QCloseEvent event;
    QApplication::sendEvent(Form.get(), &event);
    return event.isAccepted();
  };
  ASSERT_TRUE(close());
  EXPECT_EQ(ReadFileBytes(backup), written);
  EXPECT_FALSE(presets.Modified);
  const std::vector<unsigned char> renamed = ReadFileBytes(file);
  std::filesystem::remove(backup);
  ASSERT_TRUE(close());
  EXPECT_EQ(ReadFileBytes(file), renamed);
  EXPECT_FALSE(std::filesystem::exists(backup));

  presets[1]->Description = "changed";
  presets.Modified = true;
  ASSERT_TRUE(close());
  EXPECT_EQ(ReadFileBytes(backup), renamed);
  EXPECT_FALSE(presets.Modified);
  const std::string dump = Dir.File("dump.txt");
  ASSERT_EQ(::RunCommand(script + "check " + file + " > " + dump), 0);
  EXPECT_EQ(ReadText(dump),
            "category Rocky desc first layers 1\n"
            "layer Main Heightmap tile 1000 scale 0.5 water 3 mask - textures 0 paint - desc Main Heightmap layer\n"
            "category Rocky_1 desc changed layers 1\n"
            "layer Snow tile 2000 scale 0.25 water 7 mask - textures 0 paint - desc Snow layer\n");

  // Applying a preset.
  THeightMapLayer preset;
  preset.TextureLayers.AddSorted(SolidLayer("Rock", 0, 1, Red));
  preset.Lighting = true;
  preset.TileSize = 99;
  THeightMapLayer* base = Form->GetCurrentHeightMapLayer();
  const float tile = base->TileSize;
  ASSERT_TRUE(Form->ApplyPresetTexture(preset));
  EXPECT_TRUE(base->Lighting);
  ASSERT_EQ(base->TextureLayers.Count(), 1);
  EXPECT_EQ(base->TextureLayers.GetLayer(0)->Name, TSimpleString("Rock"));
  EXPECT_EQ(base->TileSize, tile);
  EXPECT_EQ(base->Name, TSimpleString("Main Heightmap"));
}

}  // namespace
