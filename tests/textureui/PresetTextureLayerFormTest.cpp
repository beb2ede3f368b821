// The preset editor on its own: which lighting controls a user can reach, the sun picture, and a
// deletion that takes a parent layer and its child in one selection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "components/NumberEdit.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "support/TestSupport.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "textureui/SaveDialogCases.h"

namespace {

class PresetTextureLayerForm : public ::testing::Test {
protected:
  TScopedScriptedDialogs Dialogs;
  THeightMapLayer Preset;
  TTerrainHeightMap Map{33, 33};
};

TEST_F(PresetTextureLayerForm, ShadowControlsFollowTheirSwitches) {
  TPresetTextureLayerForm form(nullptr, nullptr, &Preset, &Map);
  struct Case {
    bool lighting, shadows, soft;
    bool darkness, softBox, softLevel;
  } cases[] = {{false, true, true, false, false, false},
               {true, false, true, false, false, false},
               {true, true, false, true, true, false},
               {true, true, true, true, true, true}};
  for (const Case& c : cases) {
    form.LightCheck->setChecked(c.lighting);
    form.LightShadows->setChecked(c.shadows);
    form.LightShadowsSoft->setChecked(c.soft);
    SCOPED_TRACE(testing::Message() << c.lighting << c.shadows << c.soft);
    EXPECT_EQ(form.LightShadowHardness->isEnabled(), c.darkness);
    EXPECT_EQ(form.LightShadowsSoft->isEnabled(), c.softBox);
    EXPECT_EQ(form.LightShadowsSoftTB->isEnabled(), c.softLevel);
    EXPECT_EQ(Preset.Lighting, c.lighting);
    EXPECT_EQ(Preset.Shadows, c.shadows);
    EXPECT_EQ(Preset.SoftShadows, c.soft);
  }
  form.LightShadowHardness->setValue(30);
  EXPECT_FLOAT_EQ(Preset.ShadowDarkness, 0.7f);
  form.LightShadowsSoftTB->setValue(4);
  EXPECT_EQ(Preset.SoftLevel, 4);
}

// A click at the picture's top-left corner points the light at x = z = -1, at its centre at 0.
TEST_F(PresetTextureLayerForm, SunPictureClicksSetTheDirection) {
  TPresetTextureLayerForm form(nullptr, nullptr, &Preset, &Map);
  form.LightCheck->setChecked(true);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
  QWidget* sun = form.LightPosImage;
  // (A null point would mean the centre to QTest: the first pixel in from the corner.)
  QTest::mouseClick(sun, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_NEAR(Preset.LightDirection.x, -1, 2.5 / sun->width());
  EXPECT_NEAR(Preset.LightDirection.z, -1, 2.5 / sun->height());
  QTest::mouseClick(sun, Qt::LeftButton, {}, QPoint(sun->width() / 2, sun->height() / 2));
  EXPECT_NEAR(Preset.LightDirection.x, 0, 1e-6);
  EXPECT_NEAR(Preset.LightDirection.z, 0, 1e-6);
  // The height bar writes y; y writes the bar back.
  form.LightHeight->setValue(25);
  EXPECT_FLOAT_EQ(float(Preset.LightDirection.y), 0.75f);
}

// A parent and its child selected together are each deleted once; "No" deletes nothing.
TEST_F(PresetTextureLayerForm, DeletingAParentWithItsChildDeletesEachOnce) {
  auto* parent = new TTextureLayer;
  parent->Name = "Parent";
  auto* child = new TTextureLayer;
  child->Name = "Child";
  parent->AddChild(child);
  Preset.TextureLayers.AddSorted(parent);
  auto* other = new TTextureLayer;
  other->Name = "Other";
  other->AltitudeMin = 0.5f;
  Preset.TextureLayers.AddSorted(other);
  TPresetTextureLayerForm form(nullptr, nullptr, &Preset, &Map);
  ASSERT_EQ(form.TexLayerView->topLevelItemCount(), 2);
  QTreeWidgetItem* p = form.TexLayerView->topLevelItem(0);
  ASSERT_EQ(p->childCount(), 1);
  EXPECT_EQ(p->text(0), "Parent (0, 1)");
  form.TexLayerView->clearSelection();
  p->setSelected(true);
  p->child(0)->setSelected(true);
  Dialogs.MessageAnswers.push_back(TModalResult::No);
  QTest::mouseClick(form.DeleteLayerButton, Qt::LeftButton);
  EXPECT_EQ(Preset.TextureLayers.Count(), 2);
  form.TexLayerView->clearSelection();
  p = form.TexLayerView->topLevelItem(0);
  p->setSelected(true);
  p->child(0)->setSelected(true);
  Dialogs.MessageAnswers.push_back(TModalResult::Yes);
  QTest::mouseClick(form.DeleteLayerButton, Qt::LeftButton);
  ASSERT_EQ(Preset.TextureLayers.Count(), 1);
  EXPECT_EQ(Preset.TextureLayers.GetLayer(0)->Name, TSimpleString("Other"));
  EXPECT_EQ(form.TexLayerView->topLevelItemCount(), 1);
  EXPECT_EQ(Dialogs.Messages.back().Text, "Are you sure you want to delete these texture layers?");
}

// Closing the window while "Generate" runs stops the build and closes once it returned; "Stop"
// alone stops it and leaves the window open.
// Export writes the preset's layers where the save dialog says; a refused name or a failed write
// is said and the dialog asked again holding it.
TEST_F(PresetTextureLayerForm, ExportWritesWhereTheDialogSaysOrAsksAgain) {
  auto* layer = new TTextureLayer;
  layer->Name = "Grass";
  Preset.TextureLayers.AddSorted(layer);
  TPresetTextureLayerForm form(nullptr, nullptr, &Preset, &Map);
  savecases::ExpectWrittenWhereTheDialogSaysOrAskedAgain(
      Dialogs, ".kts", [&] { QTest::mouseClick(form.ExportButton, Qt::LeftButton); },
      [](const std::string& file) {
        TTextureLayerList read;
        ASSERT_TRUE(read.LoadFromFile(TSimpleString(file.c_str())));
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(std::string(read.GetLayer(0)->Name.c_str()), "Grass");
      });
  EXPECT_EQ(Dialogs.FileRequests.front().Caption, "Export Texture Settings");
}

TEST_F(PresetTextureLayerForm, ClosingDuringGenerateStopsFirst) {
  auto* layer = new TTextureLayer;
  layer->Name = "Solid";
  TBitmap32 picture;
  picture.SetSize(4, 4);
  picture.Fill(0xFF3060C0u);
  layer->SetTexture(picture);
  Preset.TextureLayers.AddSorted(layer);
  TPresetTextureLayerForm form(nullptr, nullptr, &Preset, &Map);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
  bool sawGenerating = false;
  QTimer::singleShot(0, &form, [&] {
    sawGenerating = form.Generating();
    EXPECT_TRUE(form.StopButton->isEnabled());
    EXPECT_FALSE(form.OkButton->isEnabled());
    QTest::mouseClick(form.StopButton, Qt::LeftButton);
  });
  QTest::mouseClick(form.GenerateOutputButton, Qt::LeftButton);
  EXPECT_TRUE(sawGenerating);
  EXPECT_FALSE(form.Generating());
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.GenerateOutputButton->isEnabled());
  // Stopped early: the last row was never built.
  auto lastRowEmpty = [&] {
    const TDibBitmap& out = form.OutputImage->Picture();
    const uint8_t* row = out.ScanLine(out.Height() - 1);
    return std::all_of(row, row + out.Width() * 3, [](uint8_t b) { return b == 0; });
  };
  EXPECT_TRUE(lastRowEmpty());

  form.setResult(0);
  QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
  QTest::mouseClick(form.GenerateOutputButton, Qt::LeftButton);
  EXPECT_FALSE(form.Generating());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(lastRowEmpty());
}

}  // namespace
