#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "platform/Settings.h"
#include "shell/FileNewForm.h"
#include "ui/Product.h"
#include "project/HeightMapEditorSettings.h"
#include "support/TestSupport.h"

namespace {

const char* const kStoredNames[] = {"clearObjects", "CustomSizeX", "CustomSizeY", "LockAspect", "AutoGeneration"};

std::string FormKey() { return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\FileNewForm"; }

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey());
}

std::optional<int32_t> StoredInt(const char* name) {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadInteger(name, v)) return v;
  return std::nullopt;
}

void Store(const std::map<std::string, int32_t>& values) {
  if (values.empty()) return;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(), true));
  for (const auto& [name, value] : values) reg.WriteInteger(name, value);
}

TFileNewSettings Record(int32_t width, int32_t height) {
  TFileNewSettings s;
  s.Width = width;
  s.Height = height;
  return s;
}

// Replaces the text of a number field as a user would: select it, delete it, type.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}
void Type(TConvertEdit* edit, const QString& text) { Type(edit->Editor()->Edit(), text); }
void Type(TNumberEdit* edit, const QString& text) { Type(edit->Edit(), text); }

// Radio buttons and check boxes react to a click on their indicator, at their left edge.
void ClickChoice(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

// Picks an entry of a list with the keyboard, as a user would.
void PickEntry(QComboBox* combo, int index) {
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

std::vector<std::string> DetailLines(const TFileNewForm& form) {
  std::vector<std::string> lines;
  for (const QString& line : form.HeightDetails->toPlainText().split('\n')) lines.push_back(line.toStdString());
  return lines;
}

// The dialog shown on the screen, so that it takes the keyboard and the mouse.
struct TShownForm {
  explicit TShownForm(TFileNewSettings& s) : Form(nullptr, s) {
    Form.show();
    Shown = QTest::qWaitForWindowExposed(&Form, kMustComeMs);
  }
  TFileNewForm Form;
  bool Shown = false;
};

class FileNewForm : public ::testing::Test {
protected:
  void SetUp() override { ClearStore(); }
  void TearDown() override { ClearStore(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record

TEST(FileNewSettings, DefaultsAndTheFourValuesSharedWithTheProject) {
  TFileNewSettings s;
  EXPECT_EQ(s.Width, 512);
  EXPECT_EQ(s.Height, 512);
  EXPECT_EQ(s.TextureSizeIndex, 4);
  EXPECT_FLOAT_EQ(s.HeightScale, 0.4f);
  EXPECT_FLOAT_EQ(s.TileSize, 4000.0f);
  EXPECT_FLOAT_EQ(s.WaterHeight, 10.0f);
  EXPECT_TRUE(s.ClearObjects);
  EXPECT_EQ(s.AutoGeneration, 0);

  THeightMapEditorSettings project;
  project.TileSize = 2500;
  project.WaterHeight = 7.5f;
  project.HeightScale = 0.25f;
  project.TextureSizeIndex = 6;
  project.GridSize = 300;
  s.ClearObjects = false;
  s.AutoGeneration = 1;
  s.LoadFromProject(project);
  EXPECT_EQ(s.TileSize, 2500);
  EXPECT_EQ(s.WaterHeight, 7.5f);
  EXPECT_EQ(s.HeightScale, 0.25f);
  EXPECT_EQ(s.TextureSizeIndex, 6);
  // The rest is the caller's: the size comes from the live map, the choices from the dialog.
  EXPECT_EQ(s.Width, 512);
  EXPECT_FALSE(s.ClearObjects);
  EXPECT_EQ(s.AutoGeneration, 1);

  s.TileSize = 8000;
  s.WaterHeight = 1;
  s.HeightScale = 2;
  s.TextureSizeIndex = 7;
  s.Width = 64;
  s.StoreInProject(project);
  EXPECT_EQ(project.TileSize, 8000);
  EXPECT_EQ(project.WaterHeight, 1);
  EXPECT_EQ(project.HeightScale, 2);
  EXPECT_EQ(project.TextureSizeIndex, 7);
  EXPECT_EQ(project.GridSize, 300) << "the map's size is not the record's to set";
}

TEST(FileNewSettings, PredefinedSizes) {
  struct TCase {
    int32_t W, H;
    int Entry;
  };
  const TCase cases[] = {{32, 32, 0},   {256, 256, 3},  {1024, 1024, 5}, {2048, 2048, -1},
                         {16, 16, -1},  {256, 512, -1}, {300, 200, -1},  {0, 0, -1}};
  for (const TCase& c : cases) EXPECT_EQ(TFileNewForm::FindPredefinedSize(c.W, c.H), c.Entry) << c.W << "x" << c.H;
  for (int i = 0; i < 6; ++i) {
    int32_t w = 1, h = 2;
    TFileNewForm::GetPredefinedSize(i, w, h);
    EXPECT_EQ(w, TFileNewForm::kPredefinedSizes[i]);
    EXPECT_EQ(h, w);
  }
  for (int i : {-1, 6, 99}) {
    int32_t w = 300, h = 200;
    TFileNewForm::GetPredefinedSize(i, w, h);
    EXPECT_EQ(w, 300) << i;
    EXPECT_EQ(h, 200) << i;
  }
}

// ---------------------------------------------------------------------------------------------
// The dialog

TEST_F(FileNewForm, ControlsCaptionsAndRanges) {
  TFileNewSettings s;
  TFileNewForm form(nullptr, s);
  EXPECT_EQ(form.objectName(), "FileNewForm");
  EXPECT_EQ(form.windowTitle(), "New File");
  EXPECT_EQ(form.RegistryFormSaver.GetFormRegistryKey(), FormKey());
  EXPECT_EQ(form.UsePredefined->text(), "Predefined size");
  EXPECT_EQ(form.UseCustomSize->text(), "Custom size");
  EXPECT_EQ(form.Label11->text(), "Height map size:");
  EXPECT_EQ(form.xPrompt->text(), "X:");
  EXPECT_EQ(form.yPrompt->text(), "Y:");
  ASSERT_EQ(form.HeightMapSize->count(), 6);
  const char* sizes[] = {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(form.HeightMapSize->itemText(i), sizes[i]);
  ASSERT_EQ(form.TexSizeCombo->count(), 8);
  const char* textures[] = {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024", "2048x2048", "4069x4096"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(form.TexSizeCombo->itemText(i), textures[i]);
  for (TConvertEdit* e : {form.CustomX, form.CustomY}) {
    EXPECT_EQ(e->GetMin(), 8);
    EXPECT_EQ(e->GetMax(), 100000);
    EXPECT_EQ(e->GetIncrement(), 1);
    EXPECT_FALSE(e->GetIntegerMode()) << "fractions may be typed; OK truncates them";
  }
  struct TRange {
    TFloatEdit* Edit;
    float Min, Max, Step;
  };
  for (const TRange& r : {TRange{form.HeightScale1, 0, 100, 1}, TRange{form.TileSize1, 1, 1000000, 100},
                          TRange{form.WaterHeight1, 0, 100, 1}}) {
    EXPECT_EQ(r.Edit->GetMin(), r.Min) << r.Edit->objectName().toStdString();
    EXPECT_EQ(r.Edit->GetMax(), r.Max) << r.Edit->objectName().toStdString();
    EXPECT_EQ(r.Edit->GetIncrement(), r.Step) << r.Edit->objectName().toStdString();
  }
  EXPECT_EQ(form.CurrentValuesBtn->text(), "Current");
  EXPECT_EQ(form.CurrentValuesBtn->toolTip(), "Place current heightmap size into edit fields");
  EXPECT_EQ(form.AspectBtn->text(), "Lock Aspect Ratio");
  EXPECT_TRUE(form.AspectBtn->isCheckable()) << "a button that stays down";
  EXPECT_EQ(form.ClearObjectsCB->text(), "Clear Current Objects");
  EXPECT_EQ(form.AutoGenerationGroup->title(), "Auto Generation");
  EXPECT_EQ(form.AutoTerrainCB->text(), "Auto Terrain and Texture");
  EXPECT_EQ(form.AutoTextureCB->text(), "Auto Texture");
  EXPECT_EQ(form.NoAutoCB->text(), "None");
  EXPECT_TRUE(form.HeightDetails->isReadOnly());
  EXPECT_EQ(form.OkButton->text(), "Ok");
  EXPECT_TRUE(form.OkButton->isDefault());
  EXPECT_EQ(form.CancelButton->text(), "Cancel");
  for (const char* label : {"heightmap unit -> meters", "metres", "Output texture size:"}) {
    bool found = false;
    for (QLabel* l : form.findChildren<QLabel*>()) found = found || l->text() == label;
    EXPECT_TRUE(found) << label;
  }
}

TEST_F(FileNewForm, OpensOnTheMapsSizeUnlessTypedSizesAreStored) {
  struct TCase {
    int32_t W, H;
    std::map<std::string, int32_t> Stored;
    bool Predefined;
    int Entry;
    double X, Y;
    const char* PixelWidth;  // as the details print it
  };
  const TCase cases[] = {
      {256, 256, {}, true, 3, 256, 256, "15.625"},
      {32, 32, {}, true, 0, 32, 32, "125"},
      {1024, 1024, {}, true, 5, 1024, 1024, "3.90625"},
      {300, 200, {}, false, 0, 300, 200, "13.3333"},
      {512, 256, {}, false, 0, 512, 256, "7.8125"},
      {2048, 2048, {}, false, 0, 2048, 2048, "1.95312"},
      {300, 200, {{"CustomSizeX", 640}, {"CustomSizeY", 480}}, false, 0, 640, 480, "6.25"},
      {300, 200, {{"CustomSizeY", 90}}, false, 0, 300, 90, "13.3333"},
      // The stored sizes fill the edits even while the list's size is chosen; the details tell
      // of the size shown, the list's.
      {256, 256, {{"CustomSizeX", 640}, {"CustomSizeY", 480}}, true, 3, 640, 480, "15.625"},
      {1024, 1024, {{"CustomSizeX", 256}}, true, 5, 256, 1024, "3.90625"},
      // A size outside the edits' range is held inside it.
      {300, 200, {{"CustomSizeX", 3}, {"CustomSizeY", 500000}}, false, 0, 8, 100000, "500"},
      {4, 2, {}, false, 0, 8, 8, "500"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " with " + std::to_string(c.Stored.size()) +
                 " stored");
    ClearStore();
    Store(c.Stored);
    TFileNewSettings s = Record(c.W, c.H);
    TFileNewForm form(nullptr, s);
    EXPECT_EQ(form.UsePredefined->isChecked(), c.Predefined);
    EXPECT_EQ(form.UseCustomSize->isChecked(), !c.Predefined);
    EXPECT_EQ(form.HeightMapSize->currentIndex(), c.Entry);
    EXPECT_EQ(form.CustomX->GetValue(), c.X);
    EXPECT_EQ(form.CustomY->GetValue(), c.Y);
    // Only the controls of the chosen way are enabled.
    EXPECT_EQ(form.Label11->isEnabled(), c.Predefined);
    EXPECT_EQ(form.HeightMapSize->isEnabled(), c.Predefined);
    for (QWidget* w : {static_cast<QWidget*>(form.xPrompt), static_cast<QWidget*>(form.yPrompt),
                       static_cast<QWidget*>(form.CustomX->Editor()), static_cast<QWidget*>(form.CustomY->Editor()),
                       static_cast<QWidget*>(form.CurrentValuesBtn), static_cast<QWidget*>(form.AspectBtn)})
      EXPECT_EQ(w->isEnabled(), !c.Predefined) << w->objectName().toStdString();
    EXPECT_FALSE(form.AspectBtn->Down());
    EXPECT_EQ(DetailLines(form).at(1), std::string("Pixel width : ") + c.PixelWidth + " metres");
  }
}

TEST_F(FileNewForm, StoredChoicesWinOverTheRecordsAndMissingOnesKeepThem) {
  struct TCase {
    const char* Name;
    bool ClearObjects;
    uint8_t AutoGeneration;
    std::map<std::string, int32_t> Stored;
    bool ExpectClear;
    QRadioButton* TFileNewForm::*ExpectAuto;
    bool ExpectLock;
  };
  const TCase cases[] = {
      {"nothing stored", true, 1, {}, true, &TFileNewForm::AutoTextureCB, false},
      {"nothing stored, other record", false, 2, {}, false, &TFileNewForm::NoAutoCB, false},
      {"all stored",
       true,
       0,
       {{"clearObjects", 0}, {"LockAspect", 1}, {"AutoGeneration", 2}},
       false,
       &TFileNewForm::NoAutoCB,
       true},
      {"stored terrain and texture", false, 2, {{"AutoGeneration", 0}}, false, &TFileNewForm::AutoTerrainCB, false},
      {"stored value outside the choices", true, 0, {{"AutoGeneration", 7}}, true, &TFileNewForm::NoAutoCB, false},
      {"record value outside the choices", true, 9, {}, true, &TFileNewForm::NoAutoCB, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearStore();
    Store(c.Stored);
    TFileNewSettings s = Record(300, 200);
    s.ClearObjects = c.ClearObjects;
    s.AutoGeneration = c.AutoGeneration;
    TFileNewForm form(nullptr, s);
    EXPECT_EQ(form.ClearObjectsCB->isChecked(), c.ExpectClear);
    EXPECT_TRUE((form.*c.ExpectAuto)->isChecked());
    EXPECT_EQ(form.AspectBtn->Down(), c.ExpectLock);
  }
}

TEST_F(FileNewForm, SizeChoiceByMouseAndKeyboard) {
  TFileNewSettings s = Record(300, 200);
  TShownForm shown(s);
  ASSERT_TRUE(shown.Shown);
  TFileNewForm& form = shown.Form;
  ClickChoice(form.UsePredefined);
  ASSERT_TRUE(form.UsePredefined->isChecked());
  EXPECT_TRUE(form.HeightMapSize->isEnabled());
  EXPECT_FALSE(form.CustomX->Editor()->isEnabled());
  EXPECT_EQ(form.CustomX->GetValue(), 32) << "the list's entry goes into the edits";
  EXPECT_EQ(form.CustomY->GetValue(), 32);
  PickEntry(form.HeightMapSize, 4);
  EXPECT_EQ(form.HeightMapSize->currentIndex(), 4);
  EXPECT_EQ(form.CustomX->GetValue(), 512);
  EXPECT_EQ(form.CustomY->GetValue(), 512);
  EXPECT_EQ(DetailLines(form).at(1), "Pixel width : 7.8125 metres");
  ClickChoice(form.UseCustomSize);
  ASSERT_TRUE(form.UseCustomSize->isChecked());
  EXPECT_FALSE(form.HeightMapSize->isEnabled());
  EXPECT_TRUE(form.CustomX->Editor()->isEnabled());
  EXPECT_EQ(form.CustomX->GetValue(), 512) << "the edits keep what the list put there";
  QTest::mouseClick(form.CurrentValuesBtn, Qt::LeftButton);
  EXPECT_EQ(form.CustomX->GetValue(), 300);
  EXPECT_EQ(form.CustomY->GetValue(), 200);

  // A click on the chosen option keeps it chosen, in each of the two choices; one choice never
  // takes the other's option away.
  for (QRadioButton* option : {form.UseCustomSize, form.UsePredefined, form.UseCustomSize, form.NoAutoCB,
                               form.AutoTextureCB, form.AutoTerrainCB}) {
    SCOPED_TRACE(option->objectName().toStdString());
    ClickChoice(option);
    ClickChoice(option);
    EXPECT_TRUE(option->isChecked());
    EXPECT_NE(form.UsePredefined->isChecked(), form.UseCustomSize->isChecked());
    EXPECT_EQ(int(form.NoAutoCB->isChecked()) + form.AutoTextureCB->isChecked() + form.AutoTerrainCB->isChecked(), 1);
  }
  EXPECT_TRUE(form.UseCustomSize->isChecked());
  EXPECT_TRUE(form.CustomX->Editor()->isEnabled());
}

TEST_F(FileNewForm, DetailsFollowTheSizeChoice) {
  // A stored typed size stands in the edits while the list's size is chosen: the pixel width
  // follows whichever size the chosen way shows.
  ClearStore();
  Store({{"CustomSizeX", 1024}, {"CustomSizeY", 1024}});
  TFileNewSettings s = Record(256, 256);
  TShownForm shown(s);
  ASSERT_TRUE(shown.Shown);
  TFileNewForm& form = shown.Form;
  EXPECT_EQ(DetailLines(form).at(1), "Pixel width : 15.625 metres");
  ClickChoice(form.UseCustomSize);
  EXPECT_EQ(DetailLines(form).at(1), "Pixel width : 3.90625 metres");
  ClickChoice(form.UsePredefined);
  EXPECT_EQ(DetailLines(form).at(1), "Pixel width : 15.625 metres");
}

TEST_F(FileNewForm, AspectLockKeepsTheOpeningRatio) {
  struct TCase {
    bool Lock;
    TConvertEdit* TFileNewForm::*Typed;
    const char* Text;
    double X, Y;
  };
  const TCase cases[] = {
      {true, &TFileNewForm::CustomX, "1024", 1024, 512}, {true, &TFileNewForm::CustomY, "128", 256, 128},
      {true, &TFileNewForm::CustomX, "100", 100, 50},    {true, &TFileNewForm::CustomX, "10", 10, 8},
      {false, &TFileNewForm::CustomX, "1024", 1024, 256}, {false, &TFileNewForm::CustomY, "64", 512, 64},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Lock ? "locked, " : "unlocked, ") + c.Text);
    TFileNewSettings s = Record(512, 256);
    TShownForm shown(s);
    ASSERT_TRUE(shown.Shown);
    TFileNewForm& form = shown.Form;
    if (c.Lock) QTest::mouseClick(form.AspectBtn, Qt::LeftButton);
    EXPECT_EQ(form.AspectBtn->Down(), c.Lock);
    Type(form.*c.Typed, c.Text);
    EXPECT_EQ(form.CustomX->GetValue(), c.X);
    EXPECT_EQ(form.CustomY->GetValue(), c.Y);
    EXPECT_EQ(form.CustomX->Editor()->Edit()->text().toDouble(), c.X) << "the edit shows the value it holds";
    EXPECT_EQ(form.CustomY->Editor()->Edit()->text().toDouble(), c.Y);
  }
}

TEST_F(FileNewForm, DetailsFollowTheTypedValues) {
  struct TCase {
    const char* Scale;  // typed into the field, or null to keep the record's
    const char* Tile;
    const char* Water;
    const char* X;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {nullptr,
       nullptr,
       nullptr,
       nullptr,
       {"Region covered : 4000 metres", "Pixel width : 13.3333 metres", "Altitude unit : 0.4 metres",
        "Water height (heightmap units) : 25"}},
      {"0",
       nullptr,
       nullptr,
       nullptr,
       {"Region covered : 4000 metres", "Pixel width : 13.3333 metres", "Altitude unit : 0 metres",
        "Water height (heightmap units) : Invalid height unit"}},
      {"2",
       "1000",
       "5",
       "400",
       {"Region covered : 1000 metres", "Pixel width : 2.5 metres", "Altitude unit : 2 metres",
        "Water height (heightmap units) : 2.5"}},
      {"0.25",
       "2500000",
       "150",
       nullptr,
       {"Region covered : 1e+06 metres", "Pixel width : 3333.33 metres", "Altitude unit : 0.25 metres",
        "Water height (heightmap units) : 400"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Scale ? c.Scale : "-") + " " + (c.Tile ? c.Tile : "-"));
    TFileNewSettings s = Record(300, 200);
    TShownForm shown(s);
    ASSERT_TRUE(shown.Shown);
    TFileNewForm& form = shown.Form;
    if (c.Scale) Type(form.HeightScale1, c.Scale);
    if (c.Tile) Type(form.TileSize1, c.Tile);
    if (c.Water) Type(form.WaterHeight1, c.Water);
    if (c.X) Type(form.CustomX, c.X);
    EXPECT_EQ(DetailLines(form), c.Lines);
  }
}

TEST_F(FileNewForm, OkFillsTheRecordAndStoresTheChoices) {
  struct TCase {
    const char* Name;
    int32_t W, H;
    std::map<std::string, int32_t> Stored;
    std::function<void(TFileNewForm&)> Act;
    int32_t ExpectW, ExpectH, StoredX, StoredY;
  };
  const TCase cases[] = {
      {"fractions typed", 300, 200, {},
       [](TFileNewForm& f) {
         Type(f.CustomX, "100.7");
         Type(f.CustomY, "8.2");
       },
       100, 8, 100, 8},
      {"a list entry picked", 300, 200, {},
       [](TFileNewForm& f) {
         ClickChoice(f.UsePredefined);
         PickEntry(f.HeightMapSize, 1);
       },
       64, 64, 64, 64},
      {"the list's size with stored typed sizes", 256, 256, {{"CustomSizeX", 640}, {"CustomSizeY", 480}},
       [](TFileNewForm&) {}, 256, 256, 640, 480},
      {"custom with the lock", 512, 256, {{"LockAspect", 1}},
       [](TFileNewForm& f) { Type(f.CustomX, "1024"); }, 1024, 512, 1024, 512},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearStore();
    Store(c.Stored);
    TFileNewSettings s = Record(c.W, c.H);
    s.TextureSizeIndex = 2;
    {
      TShownForm shown(s);
      ASSERT_TRUE(shown.Shown);
      TFileNewForm& form = shown.Form;
      c.Act(form);
      Type(form.HeightScale1, "0.5");
      Type(form.TileSize1, "8000");
      Type(form.WaterHeight1, "12");
      PickEntry(form.TexSizeCombo, 7);
      ClickChoice(form.ClearObjectsCB);
      ClickChoice(form.AutoTextureCB);
      QTest::mouseClick(form.OkButton, Qt::LeftButton);
      EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(s.Width, c.ExpectW);
    EXPECT_EQ(s.Height, c.ExpectH);
    EXPECT_EQ(s.HeightScale, 0.5f);
    EXPECT_EQ(s.TileSize, 8000);
    EXPECT_EQ(s.WaterHeight, 12);
    EXPECT_EQ(s.TextureSizeIndex, 7);
    EXPECT_FALSE(s.ClearObjects);
    EXPECT_EQ(s.AutoGeneration, TFileNewSettings::AutoTexture);
    EXPECT_EQ(StoredInt("CustomSizeX"), c.StoredX);
    EXPECT_EQ(StoredInt("CustomSizeY"), c.StoredY);
    EXPECT_EQ(StoredInt("clearObjects"), 0);
    EXPECT_EQ(StoredInt("LockAspect"), c.Stored.count("LockAspect") ? 1 : 0);
    EXPECT_EQ(StoredInt("AutoGeneration"), 1);
  }
}

TEST_F(FileNewForm, AChoiceStoredOnOkIsOfferedNextTime) {
  TFileNewSettings s = Record(512, 256);
  {
    TShownForm shown(s);
    ASSERT_TRUE(shown.Shown);
    QTest::mouseClick(shown.Form.AspectBtn, Qt::LeftButton);
    ClickChoice(shown.Form.NoAutoCB);
    Type(shown.Form.CustomY, "100");
    QTest::mouseClick(shown.Form.OkButton, Qt::LeftButton);
  }
  TFileNewSettings next = Record(512, 256);
  TFileNewForm form(nullptr, next);
  EXPECT_TRUE(form.AspectBtn->Down());
  EXPECT_TRUE(form.NoAutoCB->isChecked());
  EXPECT_EQ(form.CustomX->GetValue(), 200);
  EXPECT_EQ(form.CustomY->GetValue(), 100);
}

TEST_F(FileNewForm, ATextureIndexOutsideTheListIsKept) {
  TFileNewSettings s = Record(256, 256);
  s.TextureSizeIndex = 9;
  TShownForm shown(s);
  ASSERT_TRUE(shown.Shown);
  EXPECT_EQ(shown.Form.TexSizeCombo->currentIndex(), -1);
  QTest::mouseClick(shown.Form.OkButton, Qt::LeftButton);
  EXPECT_EQ(s.TextureSizeIndex, 9);
  EXPECT_EQ(s.Width, 256);
}

TEST_F(FileNewForm, CancelChangesNothingAndStoresNothing) {
  TFileNewSettings s = Record(300, 200);
  s.AutoGeneration = 1;
  {
    TShownForm shown(s);
    ASSERT_TRUE(shown.Shown);
    TFileNewForm& form = shown.Form;
    Type(form.CustomX, "999");
    Type(form.HeightScale1, "3");
    PickEntry(form.TexSizeCombo, 0);
    ClickChoice(form.ClearObjectsCB);
    ClickChoice(form.AutoTerrainCB);
    QTest::mouseClick(form.AspectBtn, Qt::LeftButton);
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
  }
  EXPECT_EQ(s.Width, 300);
  EXPECT_EQ(s.Height, 200);
  EXPECT_FLOAT_EQ(s.HeightScale, 0.4f);
  EXPECT_EQ(s.TextureSizeIndex, 4);
  EXPECT_TRUE(s.ClearObjects);
  EXPECT_EQ(s.AutoGeneration, 1);
  for (const char* name : kStoredNames) EXPECT_FALSE(StoredInt(name)) << name;
}
