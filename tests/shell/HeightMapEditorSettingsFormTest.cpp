#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/WidgetDialogs.h"
#include "shell/HeightMapEditorSettingsForm.h"
#include "ui/Product.h"
#include "support/TestSupport.h"
#include "texture/HeightMapLayer.h"

namespace {

using TForm = THeightMapEditorSettingsForm;
using TRecord = THeightMapEditorSettings;

std::string FormKey() {
  return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\HeightMapEditorSettingsForm";
}

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey());
}

void StorePage(int32_t index) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(), true));
  reg.WriteInteger("PageIndex", index);
}

std::optional<int32_t> StoredPage() {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadInteger("PageIndex", v)) return v;
  return std::nullopt;
}

// Replaces the text as a user does: select all, delete, type key by key.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// Every field the dialog shows, as text, so that two records compare in one line.
std::string DialogFields(const TRecord& r) {
  std::ostringstream s;
  auto colour = [&s](const TSettingsColour& c) { s << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << " "; };
  s << r.RepositoryName.str() << " " << r.ObjectRepositoryName.str() << " " << int(r.TextureSizeIndex) << " "
    << r.HeightScale << " " << r.TileSize << " " << r.WaterHeight << " " << r.DetailTextureName.str() << " "
    << r.WaterTextureName.str() << " " << r.DetailTextureScale << " " << r.WaterTextureScale << " " << r.UndoLevels
    << " " << r.MarkerSize3D << " ";
  colour(r.MarkerColour3D);
  colour(r.BackgroundColour);
  colour(r.SelectAreaMarkerColour);
  colour(r.TextColour);
  s << int(r.XSampleStep) << " " << int(r.YSampleStep) << " " << r.SelectAreaMarkerHeight << " "
    << r.Show3dBrushWidth << " " << int(r.CameraHeightMode) << " " << r.FixedCameraHeight << " " << r.FieldOfView
    << " " << r.FillInbetweenPixels << " " << r.RotateSensitivity << " " << r.ZoomSensitivity << " "
    << r.PanSensitivity << " " << r.MouseInvert << " " << r.MouseWheelInvert << " " << r.LeftMouseCamera << " "
    << r.LimitViewDistance << " " << r.ViewDistance << " " << r.ViewDistanceFogging;
  return s.str();
}

QStringList DetailLines(const TForm& form) { return form.HeightDetails->toPlainText().split('\n'); }

QRgb BoxColour(QWidget* box) { return box->grab().toImage().pixel(box->width() / 2, box->height() / 2); }

class SettingsForm : public ::testing::Test {
protected:
  void SetUp() override { ClearStore(); }
  void TearDown() override { ClearStore(); }
  TScopedScriptedDialogs Dialogs;
};

}  // namespace

TEST_F(SettingsForm, ControlsCaptionsAndRanges) {
  TRecord record;
  TForm form(nullptr, record);
  EXPECT_EQ(form.objectName(), "HeightMapEditorSettingsForm");
  EXPECT_EQ(form.windowTitle(), "Korvalen3d Settings");
  const char* pages[] = {"Textures/Units", "Detail / Water Textures", "User Interface", "Mouse", "Objects"};
  ASSERT_EQ(form.PageControl1->count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form.PageControl1->tabText(i), pages[i]);

  const char* sizes[] = {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024", "2048x2048", "4069x4096"};
  ASSERT_EQ(form.TexSizeCombo->count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(form.TexSizeCombo->itemText(i), sizes[i]);
  for (QComboBox* c : {form.XSampleStep, form.YSampleStep}) {
    EXPECT_EQ(c->count(), 4);
    EXPECT_EQ(c->itemText(3), "8");
    EXPECT_EQ(c->toolTip(), "Sets the X grid size on the wireframe view");
  }

  struct TFloatCase {
    TFloatEdit* Edit;
    float Min, Max, Increment;
    bool RangeCheck;
  } floats[] = {{form.HeightScale1, 1e-6f, 100, 0.05f, true}, {form.TileSize1, 1, 1000000, 100, true},
                {form.WaterHeight1, 0, 100, 1, false},        {form.DetailScale, 0, 100, 1, true},
                {form.WaterScale, 0, 100, 1, true}};
  for (const TFloatCase& c : floats) {
    SCOPED_TRACE(c.Edit->objectName().toStdString());
    EXPECT_EQ(c.Edit->GetMin(), c.Min);
    EXPECT_EQ(c.Edit->GetMax(), c.Max);
    EXPECT_EQ(c.Edit->GetIncrement(), c.Increment);
    EXPECT_EQ(c.Edit->GetRangeCheck(), c.RangeCheck);
    EXPECT_TRUE(c.Edit->GetShowButtons());
  }
  struct TConvertCase {
    TConvertEdit* Edit;
    double Min, Max;
    float NominalMin, NominalMax;
    bool Buttons;
  } converts[] = {{form.SelectionMarkerHeight, 1, 1000, 1, 100, false},
                  {form.CameraFieldOfView, 1, 170, 1, 170, true},
                  {form.ViewDistance, 10, 100000, 10, 10000, false}};
  for (const TConvertCase& c : converts) {
    SCOPED_TRACE(c.Edit->objectName().toStdString());
    EXPECT_EQ(c.Edit->GetMin(), c.Min);
    EXPECT_EQ(c.Edit->GetMax(), c.Max);
    EXPECT_EQ(c.Edit->GetNominalMin(), c.NominalMin);
    EXPECT_EQ(c.Edit->GetNominalMax(), c.NominalMax);
    EXPECT_EQ(c.Edit->GetIncrement(), 1);
    EXPECT_EQ(c.Edit->GetShowButtons(), c.Buttons);
    EXPECT_FALSE(c.Edit->GetShowConvertButtons());
    EXPECT_TRUE(c.Edit->GetShowValuePanel());
    EXPECT_EQ(c.Edit->GetFirstUnitName(), "grid units");
    EXPECT_EQ(c.Edit->GetSecondUnitAbbr(), "m");
  }
  struct TSliderCase {
    QSlider* Slider;
    int Max;
  } sliders[] = {{form.RotateSensitivity, 100}, {form.ZoomSensitivity, 100}, {form.PanSensitivity, 99}};
  for (const TSliderCase& c : sliders) {
    EXPECT_EQ(c.Slider->minimum(), 1);
    EXPECT_EQ(c.Slider->maximum(), c.Max);
    EXPECT_EQ(c.Slider->tickInterval(), 10);
  }
  EXPECT_EQ(form.ChangeDetail->toolTip(), "Specify detail texture from file on disk");
  EXPECT_EQ(form.ChangeWater->toolTip(), "Specify water texture from file on disk");
  EXPECT_TRUE(form.TexturePath->isReadOnly());
  EXPECT_TRUE(form.ObjectPath->isReadOnly());
  EXPECT_TRUE(form.HeightDetails->isReadOnly());
  EXPECT_EQ(form.OkButton->text(), "Ok");
  EXPECT_EQ(form.CancelButton->text(), "Cancel");

  // The buttons stay centred as a pair, 8 pixels apart, whatever the width.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
  for (int width : {480, 613}) {
    form.resize(width, form.height());
    QCoreApplication::processEvents();
    const int centre = form.Panel2->width() / 2;
    EXPECT_GT(centre, 200);
    EXPECT_EQ(form.OkButton->x(), centre - form.OkButton->width() - 4);
    EXPECT_EQ(form.CancelButton->x(), centre + 4);
  }
  form.reject();
}

TEST_F(SettingsForm, OpensOnTheRecordsValues) {
  TRecord record;
  record.RepositoryName = "/data/repo/";
  record.ObjectRepositoryName = "/data/objects/";
  record.TextureSizeIndex = 5;
  record.UndoLevels = 7;
  record.MarkerSize3D = 2.5f;
  record.CameraHeightMode = 2;
  record.FixedCameraHeight = 12.25f;
  record.RotateSensitivity = 30.7f;
  record.ZoomSensitivity = 20;
  record.PanSensitivity = 99;
  record.LeftMouseCamera = false;
  record.LimitViewDistance = false;
  record.TileSize = 4000;
  record.GridSize = 512;
  record.HeightScale = 0.04f;
  record.WaterHeight = 10;
  TForm form(nullptr, record);
  EXPECT_EQ(form.TexturePath->text(), "/data/repo/");
  EXPECT_EQ(form.ObjectPath->text(), "/data/objects/");
  EXPECT_EQ(form.TexSizeCombo->currentIndex(), 5);
  EXPECT_EQ(form.UndoLevels->text(), "7");
  EXPECT_EQ(form.MarkerHeight3D->text(), "2.5");
  EXPECT_EQ(form.CameraFixedHeight->text(), "12.25");
  EXPECT_TRUE(form.CameraFixedHeightAboveGround->isChecked());
  EXPECT_TRUE(form.CameraFixedHeight->isEnabled());
  EXPECT_EQ(form.RotateSensitivity->value(), 69) << "100 - 30.7, truncated";
  EXPECT_EQ(form.ZoomSensitivity->value(), 20);
  EXPECT_EQ(form.PanSensitivity->value(), 99);
  EXPECT_TRUE(form.LeftMouseTool->isChecked());
  EXPECT_FALSE(form.LeftMouseCamera->isChecked());
  EXPECT_FALSE(form.ViewDistance->Editor()->isEnabled());
  EXPECT_FALSE(form.ViewDistanceFogging->isEnabled());
  EXPECT_EQ(DetailLines(form), QStringList({"Region covered : 4000 metres", "Pixel width : 7.8125 metres",
                                            "Altitude unit : 0.04 metres", "Water height (heightmap units) : 250"}));
}

TEST_F(SettingsForm, StoredValuesOutsideTheControlsRangesAreShownAndWrittenAtTheLimit) {
  TRecord record;
  record.XSampleStep = 7;
  record.YSampleStep = 200;
  record.TextureSizeIndex = 9;
  record.UndoLevels = -4;
  record.FieldOfView = 200;
  record.ViewDistance = 5;
  TForm form(nullptr, record);
  EXPECT_EQ(form.XSampleStep->currentIndex(), 3);
  EXPECT_EQ(form.YSampleStep->currentIndex(), 3);
  EXPECT_EQ(form.TexSizeCombo->currentIndex(), 7);
  EXPECT_EQ(form.UndoLevels->text(), "1");
  EXPECT_EQ(form.CameraFieldOfView->GetValue(), 170);
  form.OkButton->click();
  EXPECT_EQ(record.XSampleStep, 3);
  EXPECT_EQ(record.YSampleStep, 3);
  EXPECT_EQ(record.TextureSizeIndex, 7);
  EXPECT_EQ(record.UndoLevels, 1);
  EXPECT_EQ(record.FieldOfView, 170);
  EXPECT_EQ(record.ViewDistance, 10);
}

TEST_F(SettingsForm, TypedValuesAreStoredAsTheEditsRulesSay) {
  struct TCase {
    QLineEdit* TForm::*Edit;
    const char* Typed;
    std::function<float(const TRecord&)> Field;
    float Stored;
  };
  const auto undo = [](const TRecord& r) { return float(r.UndoLevels); };
  const auto marker = [](const TRecord& r) { return r.MarkerSize3D; };
  const auto fixed = [](const TRecord& r) { return r.FixedCameraHeight; };
  const TCase cases[] = {
      {&TForm::UndoLevels, "0", undo, 1},          {&TForm::UndoLevels, "-3", undo, 1},
      {&TForm::UndoLevels, "many", undo, 1},       {&TForm::UndoLevels, "12.5", undo, 1},
      {&TForm::UndoLevels, "12", undo, 12},        {&TForm::MarkerHeight3D, "0.001", marker, 0.01f},
      {&TForm::MarkerHeight3D, "big", marker, 1},  {&TForm::MarkerHeight3D, "2.75", marker, 2.75f},
      {&TForm::MarkerHeight3D, "", marker, 1},     {&TForm::CameraFixedHeight, "0.005", fixed, 0},
      {&TForm::CameraFixedHeight, "high", fixed, 0}, {&TForm::CameraFixedHeight, "25", fixed, 25},
  };
  for (const TCase& c : cases) {
    TRecord record;
    record.CameraHeightMode = 2;  // the fixed height is typed only in this mode
    record.UndoLevels = 9;
    record.MarkerSize3D = 4;
    record.FixedCameraHeight = 6;
    TForm form(nullptr, record);
    QLineEdit* edit = form.*c.Edit;
    SCOPED_TRACE(edit->objectName().toStdString() + " <- \"" + c.Typed + "\"");
    Type(edit, c.Typed);
    EXPECT_EQ(edit->text(), c.Typed) << "the text stays as typed";
    form.OkButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(c.Field(record), c.Stored);
  }
}

TEST_F(SettingsForm, HeightDetailsFollowTheTypedScales) {
  struct TCase {
    float RecordScale;
    int32_t GridSize;
    const char* Scale;  // typed into the height scale, or null
    const char* Tile;
    const char* Water;
    QStringList Lines;
  };
  const TCase cases[] = {
      {1, 512, "0.04", nullptr, "10", {"Altitude unit : 0.04 metres", "Water height (heightmap units) : 250"}},
      {0, 512, nullptr, nullptr, nullptr,
       {"Altitude unit : 0 metres", "Water height (heightmap units) : Invalid height unit"}},
      {1, 512, nullptr, "1024", nullptr, {"Region covered : 1024 metres", "Pixel width : 2 metres"}},
      {1, 0, nullptr, "1024", nullptr, {"Pixel width : 0 metres"}},
      {0.5f, 512, nullptr, nullptr, "-3", {"Water height (heightmap units) : -6"}},
  };
  for (const TCase& c : cases) {
    TRecord record;
    record.HeightScale = c.RecordScale;
    record.GridSize = c.GridSize;
    TForm form(nullptr, record);
    if (c.Scale) Type(form.HeightScale1->Edit(), c.Scale);
    if (c.Tile) Type(form.TileSize1->Edit(), c.Tile);
    if (c.Water) Type(form.WaterHeight1->Edit(), c.Water);
    const QStringList lines = DetailLines(form);
    EXPECT_EQ(lines.size(), 4);
    for (const QString& line : c.Lines) EXPECT_TRUE(lines.contains(line)) << line.toStdString();
  }
}

TEST_F(SettingsForm, SensitivityBarsAndMouseButtons) {
  TRecord record;
  record.RotateSensitivity = 30;
  TForm form(nullptr, record);
  EXPECT_EQ(form.RotateSensitivity->value(), 70);
  form.RotateSensitivity->setValue(90);
  form.ZoomSensitivity->setValue(15);
  QTest::keyClick(form.PanSensitivity, Qt::Key_End);
  form.LeftMouseTool->click();
  form.OkButton->click();
  EXPECT_EQ(record.RotateSensitivity, 10);
  EXPECT_EQ(record.ZoomSensitivity, 15);
  EXPECT_EQ(record.PanSensitivity, 99) << "the pan bar stops short of 100";
  EXPECT_FALSE(record.LeftMouseCamera);
}

TEST_F(SettingsForm, ControlsEnableWhatTheirChoiceUses) {
  TRecord record;
  TForm form(nullptr, record);
  EXPECT_FALSE(form.CameraFixedHeight->isEnabled());
  form.CameraFixedHeightAboveGround->click();
  EXPECT_TRUE(form.CameraFixedHeight->isEnabled());
  form.CameraKeepAbove->click();
  EXPECT_FALSE(form.CameraFixedHeight->isEnabled());
  form.LimitViewDistance->click();
  EXPECT_TRUE(form.ViewDistance->Editor()->isEnabled());
  EXPECT_TRUE(form.ViewDistanceFogging->isEnabled());
  form.OkButton->click();
  EXPECT_EQ(record.CameraHeightMode, 1);
  EXPECT_TRUE(record.LimitViewDistance);
}

TEST_F(SettingsForm, ColoursArePickedFromTheColourDialog) {
  struct TCase {
    QPushButton* TForm::*Button;  // null: double click on the box
    QWidget* TForm::*Box;
    TSettingsColour TRecord::*Field;
  };
  const TCase cases[] = {
      {&TForm::ChangeColour, &TForm::PaintBox1, &TRecord::MarkerColour3D},
      {nullptr, &TForm::BackgroundColourPaintBox, &TRecord::BackgroundColour},
      {&TForm::ChangeSelectColour, &TForm::SelectionMarkerColour, &TRecord::SelectAreaMarkerColour},
      {nullptr, &TForm::PaintBox2, &TRecord::TextColour},
  };
  for (const TCase& c : cases) {
    TRecord record;
    record.*c.Field = {0.5f, 0.25f, 1.0f, 0.3f};
    TForm form(nullptr, record);
    QWidget* box = form.*c.Box;
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_EQ(BoxColour(box), qRgb(127, 63, 255)) << "each component x 255, truncated";
    Dialogs.ModalAnswers.push_back([](QObject& window) {
      auto& dialog = static_cast<QColorDialog&>(window);
      EXPECT_EQ(dialog.currentColor(), QColor(127, 63, 255)) << "preset to the box's colour";
      dialog.setCurrentColor(QColor(255, 128, 0));
      return TModalResult::OK;
    });
    auto open = [&] {
      if (c.Button)
        (form.*c.Button)->click();
      else
        QTest::mouseDClick(box, Qt::LeftButton);
    };
    open();
    EXPECT_EQ(BoxColour(box), qRgb(255, 128, 0));
    // A cancelled colour dialog changes nothing.
    Dialogs.ModalAnswers.push_back([](QObject& window) {
      static_cast<QColorDialog&>(window).setCurrentColor(Qt::blue);
      return TModalResult::Cancel;
    });
    open();
    form.OkButton->click();
    const TSettingsColour expected{1.0f, 128 / 255.0f, 0.0f, 1.0f};
    EXPECT_EQ(record.*c.Field, expected);
  }
  EXPECT_EQ(Dialogs.ModalWindows.size(), 8u);
}

TEST_F(SettingsForm, FolderButtonsStartAtTheirOwnFolder) {
  TRecord record;
  record.RepositoryName = "/data/repo/";
  record.ObjectRepositoryName = "/data/objects/";
  TForm form(nullptr, record);
  Dialogs.FolderAnswers = {std::string("/home/ann/textures"), std::string("/home/ann/models/"), std::nullopt};
  form.ChangeTexturePath->click();
  form.Button2->click();
  form.Button2->click();  // cancelled: nothing changes
  ASSERT_EQ(Dialogs.FolderStarts.size(), 3u);
  EXPECT_EQ(Dialogs.FolderStarts[0], "/data/repo/");
  EXPECT_EQ(Dialogs.FolderStarts[1], "/data/objects/");
  EXPECT_EQ(Dialogs.FolderRequests[0], "Please select the folder that will be the default path for textures");
  EXPECT_EQ(form.TexturePath->text(), "/home/ann/textures/") << "the folder is shown with its separator";
  EXPECT_EQ(form.ObjectPath->text(), "/home/ann/models/") << "never two separators";
  form.OkButton->click();
  EXPECT_EQ(record.RepositoryName, "/home/ann/textures/");
  EXPECT_EQ(record.ObjectRepositoryName, "/home/ann/models/");
}

TEST_F(SettingsForm, TexturesMustLieUnderTheRepository) {
  TTempDir repo, elsewhere;
  std::filesystem::create_directory(repo.Path() / "textures");
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(repo.File("textures/detail1.bmp"))));
  ASSERT_TRUE(picture.scaled(8, 8).save(QString::fromStdString(repo.File("textures/Rock.bmp"))));
  ASSERT_TRUE(picture.save(QString::fromStdString(elsewhere.File("outside.bmp"))));

  TRecord record;
  // The folder typed in other letters than the file system's.
  record.RepositoryName = TSimpleString(Upper(repo.Path().string()));
  record.DetailTextureName = "textures\\Detail1.bmp";
  record.WaterTextureName = "textures\\missing.bmp";
  TForm form(nullptr, record);
  EXPECT_EQ(form.DetailPreview->pixmap().size(), QSize(6, 4)) << "opens on repository + name, matched in any case";
  EXPECT_TRUE(form.WaterPreview->pixmap().isNull()) << "an unreadable picture shows nothing";

  Dialogs.FileAnswers = {repo.File("textures/Rock.bmp"), elsewhere.File("outside.bmp")};
  form.ChangeDetail->click();
  ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
  EXPECT_EQ(Dialogs.FileRequests[0].Caption, "Load Texture");
  EXPECT_EQ(Dialogs.FileRequests[0].Filter,
            "All Formats (*.jpg;*.jpeg;*.bmp;*.tga)|*.jpg;*.jpeg;*.bmp;*.tga|JPEG Picture (*.jpg; *.jpeg)|*.jpg;*.jpeg|"
            "Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*");
  EXPECT_EQ(form.DetailPreview->pixmap().size(), QSize(8, 8));
  EXPECT_TRUE(Dialogs.Messages.empty());

  const qint64 shownBefore = form.WaterPreview->pixmap().cacheKey();
  form.ChangeWater->click();
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "The bitmap file is not contained in, or under the repository directory; copy it into the repository "
            "and re-load it");
  EXPECT_EQ(Dialogs.Messages[0].Buttons, unsigned{mbOK});
  EXPECT_EQ(form.WaterPreview->pixmap().cacheKey(), shownBefore);

  form.OkButton->click();
  EXPECT_EQ(record.DetailTextureName, "textures\\Rock.bmp");
  EXPECT_EQ(record.WaterTextureName, "textures\\missing.bmp") << "the refused choice changed nothing";
}

TEST_F(SettingsForm, PreviewsReadEveryTextureFormat) {
  TTempDir repo;
  TBitmap32 bitmap;
  bitmap.SetSize(5, 3);
  bitmap.Fill(0xFF2080C0);
  ASSERT_TRUE(bitmap.SaveTGA(repo.File("a.tga"), 24));
  ASSERT_TRUE(bitmap.SaveTGA(repo.File("b.TGA"), 32));
  ASSERT_TRUE(bitmap.SaveJPEG(repo.File("c.JPG")));
  ASSERT_TRUE(bitmap.SaveBMP(repo.File("d.bmp")));
  WriteFileBytes(repo.File("e.ppm"), {'P', '6', '\n', '5', ' ', '3', '\n', '2', '5', '5', '\n'});
  {
    std::vector<unsigned char> ppm = ReadFileBytes(repo.File("e.ppm"));
    ppm.resize(ppm.size() + 5 * 3 * 3, 200);
    WriteFileBytes(repo.File("e.ppm"), ppm);
  }
  WriteFileBytes(repo.File("broken.jpg"), {1, 2, 3, 4});
  QImage start(2, 2, QImage::Format_RGB32);
  start.fill(Qt::white);
  ASSERT_TRUE(start.save(QString::fromStdString(repo.File("start.bmp"))));
  for (const char* name : {"a.tga", "b.TGA", "c.JPG", "d.bmp", "e.ppm", "broken.jpg"}) {
    SCOPED_TRACE(name);
    TRecord record;
    record.RepositoryName = TSimpleString(repo.Path().string() + "/");
    record.DetailTextureName = "start.bmp";
    TForm form(nullptr, record);
    ASSERT_EQ(form.DetailPreview->pixmap().size(), QSize(2, 2));
    const qint64 before = form.DetailPreview->pixmap().cacheKey();
    Dialogs.FileAnswers = {repo.File(name)};
    form.ChangeDetail->click();
    if (std::string(name) == "broken.jpg") {
      EXPECT_EQ(form.DetailPreview->pixmap().cacheKey(), before) << "an unreadable file leaves the preview";
    } else {
      EXPECT_EQ(form.DetailPreview->pixmap().size(), QSize(5, 3));
    }
  }
}

TEST_F(SettingsForm, OkWritesTheEditedFieldsAndNothingElse) {
  TRecord record;
  auto* layer = new THeightMapLayer();
  record.Layers.Add(layer);
  record.GridSize = 1024;
  record.Text = "notes";
  record.Compass = false;
  record.DrawTextLabels = false;
  record.EditedLayerIndex = 3;
  record.Viewports.Items(2)->Valid = true;
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<TForm&>(window);
    form.TexSizeCombo->setCurrentIndex(6);
    Type(form.TileSize1->Edit(), "2500");
    Type(form.WaterScale->Edit(), "12");
    Type(form.UndoLevels, "20");
    form.XSampleStep->setCurrentIndex(2);
    form.Show3dBrushWidth->click();
    form.FillInbetweenPixels->click();
    form.MouseInvert->click();
    form.InvertMouseWheel->click();
    Type(form.CameraFieldOfView->Editor()->Edit(), "60");
    Type(form.SelectionMarkerHeight->Editor()->Edit(), "250");
    form.LimitViewDistance->click();
    Type(form.ViewDistance->Editor()->Edit(), "5000");
    form.ViewDistanceFogging->click();
    form.OkButton->click();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::None;
  });
  {
    TForm form(nullptr, record);
    ASSERT_EQ(ExecModal(form), TModalResult::OK);
  }
  EXPECT_EQ(record.TextureSizeIndex, 6);
  EXPECT_EQ(record.TileSize, 2500);
  EXPECT_EQ(record.WaterTextureScale, 12);
  EXPECT_EQ(record.UndoLevels, 20);
  EXPECT_EQ(record.XSampleStep, 2);
  EXPECT_FALSE(record.Show3dBrushWidth);
  EXPECT_TRUE(record.FillInbetweenPixels);
  EXPECT_FALSE(record.MouseInvert);
  EXPECT_TRUE(record.MouseWheelInvert);
  EXPECT_EQ(record.FieldOfView, 60);
  EXPECT_EQ(record.SelectAreaMarkerHeight, 250);
  EXPECT_TRUE(record.LimitViewDistance);
  EXPECT_EQ(record.ViewDistance, 5000);
  EXPECT_TRUE(record.ViewDistanceFogging);
  // What the dialog never shows is the record's own, untouched.
  ASSERT_EQ(record.Layers.Count(), 1);
  EXPECT_EQ(record.Layers.GetLayer(0), layer);
  EXPECT_EQ(record.GridSize, 1024);
  EXPECT_EQ(record.Text, "notes");
  EXPECT_FALSE(record.Compass);
  EXPECT_FALSE(record.DrawTextLabels);
  EXPECT_EQ(record.EditedLayerIndex, 3);
  EXPECT_TRUE(record.Viewports.Items(2)->Valid);
}

TEST_F(SettingsForm, CancelLeavesTheRecordAsItWas) {
  TRecord record, untouched;
  const std::string before = DialogFields(record);
  ASSERT_EQ(before, DialogFields(untouched));
  TForm form(nullptr, record);
  Type(form.UndoLevels, "40");
  Type(form.MarkerHeight3D, "3");
  Type(form.HeightScale1->Edit(), "1.5");
  form.CameraFixedHeightAboveGround->click();
  Type(form.CameraFixedHeight, "99");
  form.RotateSensitivity->setValue(5);
  form.LeftMouseTool->click();
  form.TexSizeCombo->setCurrentIndex(0);
  Dialogs.FolderAnswers = {std::string("/elsewhere")};
  form.ChangeTexturePath->click();
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    static_cast<QColorDialog&>(window).setCurrentColor(Qt::red);
    return TModalResult::OK;
  });
  form.ChangeBackgroundColour->click();
  form.CancelButton->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(DialogFields(record), before);
}

TEST_F(SettingsForm, ThePageShownIsRememberedBetweenShowings) {
  struct TCase {
    std::optional<int32_t> Stored;
    int Page;
  };
  const TCase cases[] = {{std::nullopt, 0}, {3, 3}, {2, 2}, {4, 4}, {5, 0}, {-1, 0}};
  for (const TCase& c : cases) {
    ClearStore();
    if (c.Stored) StorePage(*c.Stored);
    TRecord record;
    TForm form(nullptr, record);
    SCOPED_TRACE(c.Stored ? *c.Stored : -99);
    EXPECT_EQ(form.PageControl1->currentIndex(), c.Page);
    if (c.Page == 0) {
      EXPECT_EQ(form.focusWidget(), form.TexSizeCombo);
    } else if (c.Page == 2) {
      EXPECT_EQ(form.focusWidget(), form.UndoLevels);
    }
  }
  TRecord record;
  TForm form(nullptr, record);
  form.PageControl1->setCurrentIndex(1);
  form.CancelButton->click();
  EXPECT_EQ(StoredPage(), 1) << "stored on Cancel as on OK";
}
