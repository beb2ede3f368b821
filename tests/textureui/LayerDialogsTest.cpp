#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Dialogs.h"
#include "support/TestSupport.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/HeightMapLayerEditForm.h"
#include "texture/ui/LayerPreviewForm.h"

namespace {

std::unique_ptr<THeightMapLayer> MaskLayer(int32_t w, int32_t h) {
  auto layer = std::make_unique<THeightMapLayer>();
  layer->Name = "Hills";
  TTileHeightMap mask(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) mask.SetValue(x, y, int16_t(x * 10 - 50));
  mask.FillBorder();
  mask.RecalcMinMax();
  layer->SetMask(mask);
  return layer;
}

std::string Shell(const std::string& command) {
  TTempDir out;
  const std::string file = out.File("out.txt");
  if (RunCommand(command + " > " + file + " 2>&1") != 0) return "failed";
  const std::vector<unsigned char> text = ReadFileBytes(file);
  return std::string(text.begin(), text.end());
}

}  // namespace

// Nothing reaches the layer before Ok; Ok writes the name, "Ignore" as 3, the picked colour and the
// transparency; a mask file named "none" becomes an empty name.
TEST(HeightMapLayerEditForm, OkWritesTheDialogsValuesIntoTheLayer) {
  TScopedScriptedDialogs dialogs;
  auto layer = MaskLayer(20, 12);
  layer->MaskFile = "none";
  layer->MaskFileRaw = true;
  layer->CombineMode = cmBlend;
  layer->TransparentColour[0] = 1.0f;
  layer->TransparentColour[1] = 0.5f;
  THeightMapLayerEditForm dialog(nullptr, true, "repo/");
  EXPECT_EQ(dialog.windowTitle(), "Edit Height Map Layer");
  dialog.SetLayer(layer.get());
  EXPECT_EQ(dialog.NameEdit->text(), "Hills");
  EXPECT_EQ(dialog.CombineCombo->currentText(), "Blend");
  EXPECT_FALSE(dialog.ColourButton->isEnabled());  // no colour without "Transparency"
  dialog.ChangeColourClick();
  EXPECT_TRUE(dialogs.ColourStarts.empty());

  dialog.NameEdit->setText("Ridge");
  dialog.CombineCombo->setCurrentIndex(3);
  dialog.TransparencyCheck->setChecked(true);
  ASSERT_TRUE(dialog.ColourButton->isEnabled());
  dialogs.ColourAnswers.push_back(0x204060u);
  QTest::mouseClick(dialog.ColourButton, Qt::LeftButton);
  ASSERT_EQ(dialogs.ColourStarts.size(), 1u);
  EXPECT_EQ(dialogs.ColourStarts[0], 0x007FFFu);  // 255 | 127 << 8
  EXPECT_EQ(layer->Name, TSimpleString("Hills"));  // nothing before Ok
  EXPECT_EQ(layer->CombineMode, cmBlend);

  QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), int(TModalResult::OK));
  EXPECT_EQ(layer->Name, TSimpleString("Ridge"));
  EXPECT_EQ(layer->CombineMode, 3);
  EXPECT_TRUE(layer->Transparent);
  EXPECT_FLOAT_EQ(layer->TransparentColour[0], 0x60 / 255.0f);
  EXPECT_FLOAT_EQ(layer->TransparentColour[1], 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(layer->TransparentColour[2], 0x20 / 255.0f);
  EXPECT_EQ(layer->MaskFile, TSimpleString(""));
  EXPECT_FALSE(layer->MaskFileRaw);

  // The colour round-trips: the next dialog offers what the first stored.
  THeightMapLayerEditForm again(nullptr, true, "repo/");
  again.SetLayer(layer.get());
  dialogs.ColourAnswers.push_back(std::nullopt);
  QTest::mouseClick(again.ColourButton, Qt::LeftButton);
  EXPECT_EQ(dialogs.ColourStarts.back(), 0x204060u);
}

// The mask's picture keeps the map's proportions: a long mask is drawn long.
TEST(HeightMapLayerEditForm, TheMaskPictureKeepsTheMapsProportions) {
  TScopedScriptedDialogs dialogs;
  auto layer = MaskLayer(300, 129);
  THeightMapLayerEditForm dialog(nullptr, true, "repo/");
  dialog.SetLayer(layer.get());
  dialog.resize(400, 600);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kMustComeMs));
  const QRect shown = dialog.MaskImage->PictureRect();
  ASSERT_GT(shown.height(), 0);
  EXPECT_NEAR(double(shown.width()) / shown.height(), 300.0 / 129.0, 0.05);
}

TEST(HeightMapLayerEditForm, WithoutAMaskOkDoesNothingAndCancelNeverWrites) {
  TScopedScriptedDialogs dialogs;
  THeightMapLayer layer;
  THeightMapLayerEditForm dialog(nullptr, true, "");
  dialog.SetLayer(&layer);
  dialog.NameEdit->setText("Changed");
  QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
  EXPECT_NE(dialog.result(), int(TModalResult::OK));
  EXPECT_EQ(layer.Name, TSimpleString("HeightMap Layer1"));
  QTest::mouseClick(dialog.SaveAsRawButton, Qt::LeftButton);
  EXPECT_TRUE(dialogs.FileRequests.empty());  // nothing to save
  QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), int(TModalResult::Cancel));
  EXPECT_EQ(layer.Name, TSimpleString("HeightMap Layer1"));
}

// "Save as Raw" writes W x H 16-bit heights; "Save as Bitmap" a grey picture from 0 to 255.
TEST(HeightMapLayerEditForm, MaskSavesAsRawAndAsGreyBitmap) {
  TScopedScriptedDialogs dialogs;
  TTempDir dir;
  auto layer = MaskLayer(20, 12);
  THeightMapLayerEditForm dialog(nullptr, true, "");
  dialog.SetLayer(layer.get());
  dialogs.FileAnswers.push_back(dir.File("mask.raw"));
  QTest::mouseClick(dialog.SaveAsRawButton, Qt::LeftButton);
  EXPECT_EQ(dialogs.FileRequests.back().Filter, "raw files ( *.raw )|*.raw|all files (*.*)|*.*");
  EXPECT_EQ(std::filesystem::file_size(dir.File("mask.raw")), 20u * 12u * 2u);
  dialogs.FileAnswers.push_back(dir.File("mask.bmp"));
  QTest::mouseClick(dialog.SaveAsBitmapButton, Qt::LeftButton);
  EXPECT_EQ(dialogs.FileRequests.back().Filter, "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*");
  EXPECT_EQ(Shell("identify -format '%m %w %h %[fx:minima.r*255] %[fx:maxima.r*255] %[fx:maxima.r-maxima.b]' " +
                  dir.File("mask.bmp")),
            "BMP3 20 12 0 255 0");
  // A folder that is not there is said, and the dialog comes back holding the name for another.
  for (const auto& [button, extension] : {std::pair{dialog.SaveAsRawButton, ".raw"}, {dialog.SaveAsBitmapButton, ".bmp"}}) {
    const std::string missing = dir.File(std::string("missing/mask") + extension);
    dialogs.FileAnswers.push_back(missing);
    dialogs.FileAnswers.push_back(dir.File(std::string("again") + extension));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs.FileRequests.back().FileName, missing);
    EXPECT_TRUE(std::filesystem::exists(dir.File(std::string("again") + extension))) << extension;
  }
}

namespace {

struct TPreviewSetup {
  TPreviewSetup() {
    layer = MaskLayer(65, 65);
    auto* t = new TTextureLayer;
    TBitmap32 picture;
    picture.SetSize(8, 8);
    picture.Fill(0xFF00FF00u);
    t->SetTexture(picture);
    layer->TextureLayers.AddSorted(t);
    layers.push_back(t);
  }
  std::unique_ptr<THeightMapLayer> layer;
  std::vector<TTextureLayer*> layers;
  TTerrainHeightMap map{65, 65};
};

}  // namespace

// "Close" during the build stops it after the row it is on and closes the window; after the build
// it closes at once; "3d View..." waits for the build.
TEST(LayerPreviewForm, CloseStopsTheBuild) {
  TScopedScriptedDialogs dialogs;
  TPreviewSetup s;
  {
    TLayerPreviewForm preview(nullptr, nullptr, nullptr, s.layer.get(), &s.map, s.layers);
    EXPECT_EQ(preview.windowTitle(), "Preview");
    EXPECT_FALSE(preview.View3DButton->isEnabled());
    QPushButton* close = preview.CloseButton;
    QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    preview.Timer1Timer();
    EXPECT_TRUE(preview.Done());
    EXPECT_TRUE(preview.CloseRequested());
    EXPECT_EQ(preview.result(), int(TModalResult::Cancel));
    const TDibBitmap& picture = preview.PreviewImage->Picture();
    ASSERT_EQ(picture.Width(), 256);
    ASSERT_EQ(picture.Height(), 256);
    EXPECT_EQ(picture.ScanLine(0)[128 * 3 + 1], 255);    // the first row was built
    EXPECT_EQ(picture.ScanLine(200)[128 * 3 + 1], 0);    // a later one was not
  }
  {
    TLayerPreviewForm preview(nullptr, nullptr, nullptr, s.layer.get(), &s.map, s.layers);
    preview.Timer1Timer();
    EXPECT_TRUE(preview.Done());
    EXPECT_FALSE(preview.CloseRequested());
    EXPECT_TRUE(preview.View3DButton->isEnabled());
    EXPECT_EQ(preview.PreviewImage->Picture().ScanLine(200)[128 * 3 + 1], 255);
    preview.setResult(0);
    QTest::mouseClick(preview.CloseButton, Qt::LeftButton);
    EXPECT_EQ(preview.result(), int(TModalResult::Cancel));
  }
}
