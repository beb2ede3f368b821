// The "Texture Creator" window on its own, driven by clicks and typing: colour stops, lighting
// blend, the noise parameters that reach the picture, a flat field and the reuse of the field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "components/NumberEdit.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "support/TestSupport.h"
#include "texture/ui/TextureGeneratorForm.h"
#include "textureui/SaveDialogCases.h"

namespace {

// Selects the field's text as a user would (the number fields take no Ctrl+A) and types over it.
void TypeInto(QWidget* edit, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    line->setFocus();
    line->selectAll();
  } else {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  }
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

std::vector<uint8_t> Pixels(const TDibBitmap& b) {
  std::vector<uint8_t> out;
  for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + b.Width() * 4);
  return out;
}

class TextureGeneratorForm : public ::testing::Test {
protected:
  void SetUp() override {
    TTextureGeneratorForm::PresetsPathOverride = Dir.File("textureSettings.tsf");
    Form = std::make_unique<TTextureGeneratorForm>(nullptr);
    Size(64, 48);
  }
  void TearDown() override {
    Form.reset();
    TTextureGeneratorForm::PresetsPathOverride.clear();
  }
  void Size(int w, int h) {
    TypeInto(Form->BitmapWidth, QString::number(w));
    TypeInto(Form->BitmapHeight, QString::number(h));
  }
  void AddStop(unsigned colour) {
    Dialogs.ColourAnswers.push_back(colour);
    QTest::mouseClick(Form->AddColourButton, Qt::LeftButton);
  }
  const TDibBitmap& Generate() {
    QTest::mouseClick(Form->GenerateButton, Qt::LeftButton);
    return Form->ResultImage();
  }
  // Every pixel the colour (red in the low byte) in the picture's blue, green, red order.
  static bool AllOf(const TDibBitmap& b, unsigned colour) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const uint8_t* p = b.ScanLine(y) + x * 4;
        if (p[2] != (colour & 0xFF) || p[1] != ((colour >> 8) & 0xFF) || p[0] != ((colour >> 16) & 0xFF)) return false;
      }
    return true;
  }

  TTempDir Dir;
  TScopedScriptedDialogs Dialogs;
  std::unique_ptr<TTextureGeneratorForm> Form;
};

// No stop gives black, one stop that colour everywhere; a flat field (a 2 x 2 Perlin grid on
// lattice points) takes the first of several stops.
TEST_F(TextureGeneratorForm, FewStopsAndAFlatFieldGiveOneColour) {
  EXPECT_TRUE(AllOf(Generate(), 0x000000));
  AddStop(0x3366CC);
  EXPECT_TRUE(AllOf(Generate(), 0x3366CC));

  AddStop(0x00FF00);
  Size(2, 2);
  Form->PageControl->setCurrentIndex(1);
  Form->NoiseType->setCurrentIndex(0);
  TypeInto(Form->ScaleX->Edit(), "2");
  TypeInto(Form->ScaleY->Edit(), "2");
  const TDibBitmap& flat = Generate();
  ASSERT_EQ(flat.Width(), 2);
  EXPECT_EQ(Form->FieldMin(), Form->FieldMax());
  EXPECT_TRUE(AllOf(flat, 0x3366CC));
}

// Influence 0 keeps the colour picture; 100 shows only the lit relief of the field.
TEST_F(TextureGeneratorForm, LightInfluenceBlendsTheLitRelief) {
  AddStop(0x000000);
  AddStop(0xFFFFFF);
  const std::vector<uint8_t> plain = Pixels(Generate());
  QTest::mouseClick(Form->LightCheck, Qt::LeftButton);
  ASSERT_TRUE(Form->LightCheck->isChecked());
  Form->LightInfluence->setValue(0);
  EXPECT_EQ(Pixels(Generate()), plain);

  Form->LightInfluence->setValue(100);
  const TDibBitmap& lit = Generate();
  TTerrainHeightMap relief(64, 48);
  const std::vector<float>& field = Form->NoiseField();
  struct Columns {
    const float* d;
    const float* operator[](int x) const { return d + x * 48; }
  };
  relief.LoadFromFloatGrid(Columns{field.data()}, Form->FieldMin(), Form->FieldMax());
  TDibBitmap expected;
  const TTexCreateSettings& s = Form->Presets().Current;
  relief.RenderLighting(expected, TVector3d(s.LightVector[0], s.LightVector[1], s.LightVector[2]), 0xFFFFFF);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(lit.ScanLine(y)[x * 4 + k], expected.ScanLine(y)[x * 3 + k]) << x << "," << y;
}

// "Octaves" 4 -> 4.5 changes a Multi Fractal picture and not a Perlin one; a second generation at
// the same size reuses the field.
TEST_F(TextureGeneratorForm, ParametersReachThePictureAsTheNoiseTypeReadsThem) {
  AddStop(0x000000);
  AddStop(0xFFFFFF);
  struct Case {
    int type;
    bool changes;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    Form->NoiseType->setCurrentIndex(c.type);
    Form->Octaves->SetValue(4);
    const std::vector<uint8_t> before = Pixels(Generate());
    const int allocations = Form->FieldAllocations();
    TypeInto(Form->Octaves->Edit(), "4.5");
    EXPECT_EQ(Form->Octaves->GetValue(), 4.5f);
    EXPECT_EQ(Pixels(Generate()) != before, c.changes) << c.type;
    EXPECT_EQ(Form->FieldAllocations(), allocations);
    EXPECT_EQ(Form->OctavesTB->value(), 4);
  }
}

// The stop list: "up" on the first stop does nothing, "down" moves it and keeps it selected;
// "Change" starts at the selected colour; "Delete" selects the first row.
TEST_F(TextureGeneratorForm, ColourStopsMoveChangeAndDelete) {
  AddStop(0x0000FF);
  AddStop(0x00FF00);
  TColourMapList& stops = Form->Presets().Current.ColourMap;
  Form->ColourMapList->setCurrentRow(0);
  QTest::mouseClick(Form->MoveColourUp, Qt::LeftButton);
  EXPECT_EQ(stops.Colour(0), 0x0000FFu);
  QTest::mouseClick(Form->MoveColourDown, Qt::LeftButton);
  EXPECT_EQ(stops.Colour(0), 0x00FF00u);
  EXPECT_EQ(Form->ColourMapList->currentRow(), 1);
  Dialogs.ColourAnswers.push_back(0x123456u);
  QTest::mouseClick(Form->ChangeColourButton, Qt::LeftButton);
  ASSERT_FALSE(Dialogs.ColourStarts.empty());
  EXPECT_EQ(Dialogs.ColourStarts.back(), 0x0000FFu);
  EXPECT_EQ(stops.Colour(1), 0x123456u);
  QTest::mouseClick(Form->DeleteColourButton, Qt::LeftButton);
  ASSERT_EQ(stops.Count(), 1);
  EXPECT_EQ(Form->ColourMapList->currentRow(), 0);
}

// Each stop is drawn as a swatch inset 8 pixels at the sides and 3 at top and bottom, outlined in
// black, on its row: a near-white stop shows on a white row, and the selected row's own colour (the
// selection) shows around its swatch, unlike an unselected row's.
TEST_F(TextureGeneratorForm, ColourStopsAreInsetOutlinedSwatchesWithTheSelectionAround) {
  AddStop(0xFEFEFE);  // "Snow"
  AddStop(0x2040A0);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), kMustComeMs));
  Form->PageControl->setCurrentWidget(Form->ColourMapList->parentWidget());
  Form->ColourMapList->setCurrentRow(1);
  QTest::qWait(10);
  const QImage shot = Form->ColourMapList->viewport()->grab().toImage();
  const auto at = [&](QPoint p) { return QColor(shot.pixel(p)).rgb() & 0xFFFFFF; };
  QRgb margin[2] = {};
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    const QRect r = Form->ColourMapList->visualItemRect(Form->ColourMapList->item(row));
    const QRect swatch(r.left() + 8, r.top() + 3, r.width() - 16, r.height() - 6);
    const QRgb fill = row == 0 ? 0xFEFEFEu : 0xA04020u;  // the stored colours are red in the low byte
    EXPECT_EQ(at(swatch.center()), fill);
    for (QPoint corner : {swatch.topLeft(), swatch.topRight(), swatch.bottomLeft(), swatch.bottomRight()})
      EXPECT_EQ(at(corner), 0x000000u) << corner.x() << "," << corner.y();
    EXPECT_EQ(at(swatch.topLeft() + QPoint(1, 1)), fill);
    margin[row] = at(QPoint(r.left() + 3, r.center().y()));
    EXPECT_NE(margin[row], 0x000000u);
    EXPECT_NE(margin[row], fill);
  }
  EXPECT_NE(margin[0], margin[1]) << "the selected row is not marked";
  EXPECT_EQ(margin[1], Form->ColourMapList->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
}

// A seed of seven or more digits comes back as itself when its preset is shown again, not in
// exponent form (which the seed field would read as 0).
TEST_F(TextureGeneratorForm, ALongSeedReadsBackAsItself) {
  Form->PageControl->setCurrentIndex(1);
  for (const char* name : {"b", "a"}) {
    TypeInto(Form->SettingsName, name);
    TypeInto(Form->Seed, name[0] == 'b' ? "16777215" : "6");
    QTest::mouseClick(Form->SaveCurrentSettings, Qt::LeftButton);
  }
  QTest::mouseClick(Form->DeleteCurrentSettings, Qt::LeftButton);  // shows "b" again
  EXPECT_EQ(Form->SettingsName->text(), "b");
  EXPECT_EQ(Form->Seed->text(), "16777215");
}

// Delete takes the selected preset out and shows the first remaining one with its stops; a
// double-click on a preset loads it; with none left the current settings stay.
TEST_F(TextureGeneratorForm, DeleteShowsTheFirstRemainingPreset) {
  Form->PageControl->setCurrentIndex(1);
  for (const char* name : {"b", "a"}) {
    TypeInto(Form->SettingsName, name);
    TypeInto(Form->Seed, name[0] == 'a' ? "5" : "6");
    AddStop(name[0] == 'a' ? 0x0000FFu : 0x00FF00u);
    QTest::mouseClick(Form->SaveCurrentSettings, Qt::LeftButton);
  }
  ASSERT_EQ(Form->PresetsList->topLevelItemCount(), 2);
  EXPECT_EQ(Form->PresetsList->currentItem()->text(0), "a");
  QTest::mouseClick(Form->DeleteCurrentSettings, Qt::LeftButton);
  ASSERT_EQ(Form->Presets().Count(), 1);
  EXPECT_EQ(Form->SettingsName->text(), "b");
  EXPECT_EQ(Form->Seed->text(), "6");
  EXPECT_EQ(Form->ColourMapList->count(), 1);

  TypeInto(Form->Seed, "9");
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), kMustComeMs));
  Form->PageControl->setCurrentIndex(0);
  QTest::qWait(10);
  const QRect r = Form->PresetsList->visualItemRect(Form->PresetsList->topLevelItem(0));
  // A view sees a double-click only after the click that starts it.
  QTest::mouseClick(Form->PresetsList->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(Form->PresetsList->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(Form->Seed->text(), "6");

  QTest::mouseClick(Form->DeleteCurrentSettings, Qt::LeftButton);
  EXPECT_EQ(Form->Presets().Count(), 0);
  EXPECT_EQ(Form->SettingsName->text(), "b");
  EXPECT_FALSE(Form->LoadBtn->isEnabled());
}

}  // namespace

namespace {

// Export saves the picture as a BMP where the save dialog says; a refused name or a failed write
// is said and the dialog asked again holding it.
TEST_F(TextureGeneratorForm, ExportWritesWhereTheDialogSaysOrAsksAgain) {
  AddStop(0x3366CC);
  Generate();
  savecases::ExpectWrittenWhereTheDialogSaysOrAskedAgain(
      Dialogs, ".bmp", [&] { QTest::mouseClick(Form->ExportButton, Qt::LeftButton); },
      [](const std::string& file) {
        TBitmap32 read;
        ASSERT_TRUE(read.LoadBMP(file));
        EXPECT_EQ(read.Width(), 64);
        EXPECT_EQ(read.Height(), 48);
      });
  EXPECT_EQ(Dialogs.FileRequests.front().Caption, "Save Texture");
}

}  // namespace
