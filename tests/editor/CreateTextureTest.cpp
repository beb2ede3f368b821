// "Create texture" (F12) on the real main window: the build progress window's texture is the
// model's build, a cancelled build leaves the document as it was, the bar stays within 100 and the
// preview switch and height come back in the next window.
#include <QPushButton>

#include <cstring>

#include "EditorFixture.h"
#include "TestScenes.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/CreateTextureProgressForm.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

using namespace test_scenes;

std::vector<uint32_t> Pixels(const TBitmap32* bitmap) {
  std::vector<uint32_t> out;
  if (!bitmap) return out;
  for (int y = 0; y < bitmap->Height(); ++y)
    for (int x = 0; x < bitmap->Width(); ++x) out.push_back(bitmap->PixelWord(x, y));
  return out;
}

class CreateTexture : public EditorFixture {
protected:
  // A 65 x 65 ramp rising eastwards with a red texture layer low and a blue one high; 64 x 64 output.
  void UseRamp() { UseTextureRamp(*Form); }
  // F12 with the window handed to `act` before its build; the answer waits for the build.
  void PressF12(const std::function<void(TCreateTextureProgressForm&)>& act) {
    Dialogs.ModalAnswers.push_back([this, act](QObject& window) {
      auto* form = qobject_cast<TCreateTextureProgressForm*>(&window);
      if (!form) return TModalResult::Cancel;
      act(*form);
      EXPECT_TRUE(QTest::qWaitFor([form] { return form->Finished(); }, kMustComeMs));
      Bars.push_back(form->HighestBar());
      return TModalResult(form->result());
    });
    QTest::keyClick(Form.get(), Qt::Key_F12);
  }
  std::vector<int> Bars;
};

TEST_F(CreateTexture, F12BuildsTheModelsTextureAndCancelLeavesTheDocument) {
  Show();
  UseRamp();
  ASSERT_TRUE(Form->Action("CreateTextureAction")->isEnabled());
  PressF12([](TCreateTextureProgressForm&) {});
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows[0], "TCreateTextureProgressForm");
  ASSERT_EQ(Bars.size(), 1u);
  EXPECT_LE(Bars[0], 100);
  EXPECT_GE(Bars[0], 99);

  // The model's own build of the same layers.
  THeightMapLayerList copy;
  copy.Assign(Form->GetProjectSettings().Layers);
  TBitmap32 layerTexture;
  layerTexture.SetSize(64, 64);
  ASSERT_TRUE(copy.GetLayer(0)->GenerateTexture(layerTexture));
  TDibBitmap expected(64, 64);
  ASSERT_TRUE(copy.CombineTextures(expected, nullptr, nullptr));
  TBitmap32 project;
  project.AssignFromBitmap(expected);
  EXPECT_EQ(Pixels(Form->ProjectTexture()), Pixels(&project));
  EXPECT_FALSE(Form->TerrainSaved());

  // Cancel queued before the first tick: every layer texture, flag and the project texture stay.
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  layer->TextureUpToDate = true;
  const std::vector<uint32_t> layerBefore = Pixels(layer->Texture.get()), projectBefore = Pixels(Form->ProjectTexture());
  ASSERT_FALSE(layerBefore.empty());
  PressF12([](TCreateTextureProgressForm& window) { QTest::mouseClick(window.StopButton, Qt::LeftButton); });
  EXPECT_EQ(Pixels(layer->Texture.get()), layerBefore);
  EXPECT_TRUE(layer->TextureUpToDate);
  EXPECT_EQ(Pixels(Form->ProjectTexture()), projectBefore);

  // A layer with no texture before: a cancelled build leaves it without one, out of date.
  layer->Texture.reset();
  layer->TextureUpToDate = false;
  PressF12([](TCreateTextureProgressForm& window) { QTest::mouseClick(window.StopButton, Qt::LeftButton); });
  EXPECT_EQ(layer->Texture, nullptr);
  EXPECT_FALSE(layer->TextureUpToDate);
  EXPECT_EQ(Pixels(Form->ProjectTexture()), projectBefore);
}

// The preview switch released in one window (the build goes on without it) is released in the
// next, which takes the height the first had when it was released.
TEST_F(CreateTexture, PreviewSwitchAndHeightComeBack) {
  Show();
  UseRamp();
  int heightAtRelease = 0;
  PressF12([&](TCreateTextureProgressForm& window) {
    window.resize(window.width(), 400);
    heightAtRelease = window.height();
    QTest::mouseClick(window.Preview, Qt::LeftButton);
    EXPECT_FALSE(window.PreviewImage->isVisible());
    EXPECT_EQ(window.height(), 120);
  });
  EXPECT_NE(Form->ProjectTexture()->Width(), 0);
  PressF12([&](TCreateTextureProgressForm& window) {
    EXPECT_FALSE(window.Preview->isChecked());
    QTest::mouseClick(window.Preview, Qt::LeftButton);
    EXPECT_EQ(window.height(), heightAtRelease);
  });
  EXPECT_EQ(Dialogs.ModalWindows.size(), 2u);
}

// Without texture layers on the current layer F12 offers the preset chooser, whatever the other
// layers hold; cancelled, nothing is built.
TEST_F(CreateTexture, WithoutTextureLayersTheChooserIsOffered) {
  Show();
  const std::vector<uint32_t> before = Pixels(Form->ProjectTexture());
  QTest::keyClick(Form.get(), Qt::Key_F12);
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows[0], "TPresetTextureSettingsForm");
  EXPECT_EQ(Pixels(Form->ProjectTexture()), before);
  EXPECT_TRUE(Form->TerrainSaved());

  // The main layer has texture layers; the mask made current has none.
  UseRamp();
  Form->AddEmptyMaskLayer();
  ASSERT_EQ(Form->GetCurrentHeightMapLayer()->TextureLayers.Count(), 0);
  const std::vector<uint32_t> ramp = Pixels(Form->ProjectTexture());
  QTest::keyClick(Form.get(), Qt::Key_F12);
  ASSERT_EQ(Dialogs.ModalWindows.size(), 2u);
  EXPECT_EQ(Dialogs.ModalWindows[1], "TPresetTextureSettingsForm");
  EXPECT_EQ(Pixels(Form->ProjectTexture()), ramp);
}

TEST(CreateTextureSizes, IndexesGiveTheirEdges) {
  const std::pair<int, int> table[] = {{0, 32}, {1, 64}, {5, 1024}, {7, 4096}, {8, 256}, {-1, 256}};
  for (auto [index, edge] : table) EXPECT_EQ(TCreateTextureProgressForm::EdgeForSizeIndex(index), edge) << index;
}

}  // namespace
