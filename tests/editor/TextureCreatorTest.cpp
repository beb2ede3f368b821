// "Create Bitmap" on the real main window: the "Texture Creator" window driven by clicks and typing,
// its export read back by ImageMagick, and its presets file read back by the independent reader.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "EditorFixture.h"
#include "TextInput.h"
#include "foundation/Paths.h"
#include "texture/ui/SavePresetNameForm.h"
#include "texture/ui/TextureGeneratorForm.h"
#include "viewers/BitmapViewer.h"
#include "tools/paint/PaintItemForms.h"
#include "tools/paint/PaintBrushes.h"

namespace {

using namespace editor_text;

class TextureCreator : public EditorFixture {
protected:
  void SetUp() override {
    // The presets file lives beside the program: every test starts and ends without one.
    std::filesystem::remove(TTextureGeneratorForm::PresetsPath());
    EditorFixture::SetUp();
  }
  void TearDown() override {
    EditorFixture::TearDown();
    std::filesystem::remove(TTextureGeneratorForm::PresetsPath());
  }
  // "Create Bitmap" with the window handed to `act`, whose answer is the window's.
  void CreateBitmap(const std::function<TModalResult(TTextureGeneratorForm&)>& act) {
    Dialogs.ModalAnswers.push_back([act](QObject& window) {
      auto* form = qobject_cast<TTextureGeneratorForm*>(&window);
      return form ? act(*form) : TModalResult::Cancel;
    });
    Form->Action("CreaterBitmapAction")->trigger();
  }
  // Black and white stops through "Add" and the colour dialog.
  void BlackAndWhite(TTextureGeneratorForm& window) {
    Dialogs.ColourAnswers.push_back(0x000000u);
    Dialogs.ColourAnswers.push_back(0xFFFFFFu);
    QTest::mouseClick(window.AddColourButton, Qt::LeftButton);
    QTest::mouseClick(window.AddColourButton, Qt::LeftButton);
  }
};

// 300 x 100, black and white, lighting off, E&xport: a 24-bit BMP of the result's pixels, a grey
// ramp from the field's minimum (black) to its maximum (white).
TEST_F(TextureCreator, ExportWritesTheResultAsA24BitBmp) {
  Show();
  ASSERT_TRUE(Form->Action("CreaterBitmapAction")->isEnabled());
  const std::string bmp = Dir.File("noise.bmp");
  TDibBitmap result;
  float lo = 0, hi = 0;
  std::vector<float> field;
  CreateBitmap([&](TTextureGeneratorForm& window) {
    EXPECT_EQ(window.windowTitle(), "Texture Creator");
    EXPECT_TRUE(window.OkButton->parentWidget()->isVisibleTo(&window));
    TypeInto(window.BitmapWidth, "300");
    TypeInto(window.BitmapHeight, "100");
    BlackAndWhite(window);
    EXPECT_FALSE(window.LightCheck->isChecked());
    QTest::mouseClick(window.GenerateButton, Qt::LeftButton);
    result = window.ResultImage();
    lo = window.FieldMin();
    hi = window.FieldMax();
    field = window.NoiseField();
    Dialogs.FileAnswers.push_back(bmp);
    QTest::mouseClick(window.ExportButton, Qt::LeftButton);
    // A path that cannot be written is reported, not passed over, and the dialog asked again
    // holding it (cancelled here).
    Dialogs.FileAnswers.push_back(Dir.File("missing/folder/x.bmp"));
    QTest::mouseClick(window.ExportButton, Qt::LeftButton);
    QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    return TModalResult(window.result());
  });
  ASSERT_EQ(Dialogs.ModalWindows.size(), 1u);
  EXPECT_EQ(Dialogs.ModalWindows[0], "TTextureGeneratorForm");
  EXPECT_EQ(LastMessage(), "The picture could not be saved to " + Dir.File("missing/folder/x.bmp") + ": the folder " +
                               Dir.File("missing/folder") + " does not exist.");
  ASSERT_EQ(Dialogs.FileRequests.size(), 3u);
  EXPECT_EQ(Dialogs.FileRequests[2].FileName, Dir.File("missing/folder/x.bmp"));
  EXPECT_EQ(Dialogs.FileRequests[0].Caption, "Save Texture");
  EXPECT_EQ(Dialogs.FileRequests[0].DefaultExtension, "bmp");

  ASSERT_EQ(result.Width(), 300);
  ASSERT_EQ(result.Height(), 100);
  ASSERT_LT(lo, hi);
  // The ramp: each pixel the stops' blend at (value - min) / (max - min).
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) {
      const float t = (field[size_t(x) * 100 + y] - lo) / (hi - lo);
      const int expected = int(std::trunc(255.0f * std::clamp(t, 0.0f, 1.0f)));
      const uint8_t* p = result.ScanLine(y) + x * 4;
      ASSERT_EQ(p[0], expected) << x << "," << y;
      ASSERT_EQ(p[1], expected);
      ASSERT_EQ(p[2], expected);
    }

  const std::string info = Dir.File("info.txt"), raw = Dir.File("pixels.rgb");
  ASSERT_EQ(RunCommand("identify -format '%w %h %z %m' " + bmp + " > " + info), 0);
  EXPECT_EQ(ReadText(info).substr(0, 13), "300 100 8 BMP");
  const std::vector<unsigned char> file = ReadFileBytes(bmp);
  ASSERT_GT(file.size(), 30u);
  EXPECT_EQ(file[28] | file[29] << 8, 24);  // bits per pixel
  ASSERT_EQ(RunCommand("convert " + bmp + " -depth 8 rgb:" + raw), 0);
  const std::vector<unsigned char> pixels = ReadFileBytes(raw);
  ASSERT_EQ(pixels.size(), 300u * 100u * 3u);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) {
      const uint8_t* p = result.ScanLine(y) + x * 4;
      const unsigned char* q = pixels.data() + (size_t(y) * 300 + x) * 3;
      ASSERT_EQ(q[0], p[2]) << x << "," << y;
      ASSERT_EQ(q[1], p[1]);
      ASSERT_EQ(q[2], p[0]);
    }
  EXPECT_EQ(*std::min_element(pixels.begin(), pixels.end()), 0);
  EXPECT_EQ(*std::max_element(pixels.begin(), pixels.end()), 255);
}

// Typed sizes are held to 2..1280.
TEST_F(TextureCreator, TypedSizesAreHeldToTheirRange) {
  Show();
  struct Case {
    const char* width;
    const char* height;
    int w, h;
  } cases[] = {{"5000", "1", 1280, 2}, {"0", "2", 2, 2}, {"1280", "7", 1280, 7}};
  for (const Case& c : cases) {
    CreateBitmap([&](TTextureGeneratorForm& window) {
      TypeInto(window.BitmapWidth, c.width);
      TypeInto(window.BitmapHeight, c.height);
      QTest::mouseClick(window.GenerateButton, Qt::LeftButton);
      EXPECT_GE(window.ResultImage().Width(), 2) << c.width;
      EXPECT_LE(window.ResultImage().Width(), 1280) << c.width;
      EXPECT_GE(window.ResultImage().Height(), 2) << c.height;
      EXPECT_LE(window.ResultImage().Height(), 1280) << c.height;
      if (c.w == 1280 && c.h == 7) {
        EXPECT_EQ(window.ResultImage().Width(), 1280);
        EXPECT_EQ(window.ResultImage().Height(), 7);
      }
      return TModalResult::Cancel;
    });
  }
}

// Save adds a preset under a new name; saving under an existing name asks for the name: an empty
// one is refused, the same one overwrites in place, another adds a preset. Cancel still writes
// them to "textureSettings.tsf".
TEST_F(TextureCreator, SavedPresetsReachTheFileAfterCancel) {
  Show();
  CreateBitmap([&](TTextureGeneratorForm& window) {
    window.PageControl->setCurrentIndex(1);
    TypeInto(window.SettingsName, "Alpha");
    TypeInto(window.Seed, "11");
    BlackAndWhite(window);
    QTest::mouseClick(window.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(window.Presets().Count(), 1);
    EXPECT_TRUE(Dialogs.ModalWindows.size() == 1u);  // no prompt for a new name

    // Same name: the prompt refuses an empty name, then keeps "Alpha": overwritten in place.
    TypeInto(window.Seed, "22");
    bool refused = false;
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      auto& prompt = dynamic_cast<TSavePresetNameForm&>(w);
      EXPECT_EQ(prompt.windowTitle(), "Save Preset Name");
      EXPECT_EQ(prompt.GetName(), "Alpha");
      TypeInto(prompt.SettingsName, "");
      prompt.setResult(0);
      QTest::mouseClick(prompt.OkButton, Qt::LeftButton);
      refused = prompt.result() == 0;
      QTest::mouseClick(prompt.CancelButton, Qt::LeftButton);
      refused = refused && prompt.result() == 0;
      QTest::keyClicks(prompt.SettingsName, "Alpha");
      QTest::mouseClick(prompt.OkButton, Qt::LeftButton);
      return TModalResult(prompt.result());
    });
    QTest::mouseClick(window.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_TRUE(refused);
    EXPECT_EQ(window.Presets().Count(), 1);
    EXPECT_EQ(window.Presets()[0]->Seed, 22.0f);

    // Same name again, a new name typed into the prompt: a second preset, the first unchanged.
    TypeInto(window.Seed, "33");
    Dialogs.ModalAnswers.push_back([](QObject& w) {
      auto& prompt = dynamic_cast<TSavePresetNameForm&>(w);
      TypeInto(prompt.SettingsName, "Beta");
      QTest::mouseClick(prompt.OkButton, Qt::LeftButton);
      return TModalResult(prompt.result());
    });
    QTest::mouseClick(window.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(window.Presets().Count(), 2);
    EXPECT_EQ(window.SettingsName->text(), "Beta");
    EXPECT_EQ(window.PresetsList->topLevelItemCount(), 2);
    QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    return TModalResult::Cancel;
  });

  const std::string dump = Dir.File("presets.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/texture/presets_check.py " + TTextureGeneratorForm::PresetsPath() +
                       " > " + dump),
            0);
  std::vector<std::string> lines;
  std::istringstream in(ReadText(dump));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);  // Alpha, Beta, the current settings
  auto field = [](const std::string& line, int index) {
    std::vector<std::string> parts;
    std::istringstream s(line);
    for (std::string p; std::getline(s, p, '|');) parts.push_back(p);
    return index < int(parts.size()) ? parts[index] : std::string();
  };
  EXPECT_EQ(field(lines[0], 0), "Alpha");
  EXPECT_EQ(field(lines[1], 0), "Beta");
  EXPECT_EQ(field(lines[2], 0), "Beta");
  EXPECT_EQ(field(lines[0], 3), "20000,1,1,0,0,22,0");
  EXPECT_EQ(field(lines[1], 3), "20000,1,1,0,0,33,0");
  EXPECT_EQ(field(lines[0], 6), "000000 ffffff");

  // The window reopens with them: Load of "Alpha" shows its seed.
  CreateBitmap([&](TTextureGeneratorForm& window) {
    EXPECT_EQ(window.Presets().Count(), 2);
    EXPECT_EQ(window.SettingsName->text(), "Beta");
    window.PresetsList->setCurrentItem(window.PresetsList->topLevelItem(0));
    QTest::mouseClick(window.LoadBtn, Qt::LeftButton);
    EXPECT_EQ(window.Seed->text(), "22");
    EXPECT_EQ(window.SelectedPresetName(), "Alpha");
    return TModalResult::Cancel;
  });
}

// A preset name is taken trimmed: one that differs from a preset's only by spaces around it is that
// preset's (the prompt announces the overwrite), and a blank one is no name, refused in the prompt
// with the message every name gives.
TEST_F(TextureCreator, PresetNamesAreTakenTrimmed) {
  Show();
  CreateBitmap([&](TTextureGeneratorForm& window) {
    window.PageControl->setCurrentIndex(1);
    TypeInto(window.SettingsName, "Alpha");
    QTest::mouseClick(window.SaveCurrentSettings, Qt::LeftButton);
    struct TCase {
      const char* Typed;
      const char* Prompted;  // the name the prompt opens with; none when no prompt comes
      const char* Answer;    // typed into the prompt; none keeps its name
      std::vector<std::string> Names;
    };
    const TCase cases[] = {
        {" Alpha ", "Alpha", nullptr, {"Alpha"}},
        {"   ", "", " Beta ", {"Alpha", "Beta"}},
        {" Gamma ", nullptr, nullptr, {"Alpha", "Beta", "Gamma"}},
    };
    int seed = 40;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string("\"") + c.Typed + "\"");
      TypeInto(window.SettingsName, c.Typed);
      TypeInto(window.Seed, std::to_string(++seed).c_str());
      std::string prompted = "(none)";
      std::string refusal;
      Dialogs.ModalAnswers.push_back([&](QObject& w) {
        auto& prompt = dynamic_cast<TSavePresetNameForm&>(w);
        prompted = prompt.GetName().toStdString();
        const std::string kept = prompt.SettingsName->text().toStdString();
        TypeInto(prompt.SettingsName, "  ");
        QTest::mouseClick(prompt.OkButton, Qt::LeftButton);
        if (prompt.result() == 0 && !Dialogs.Messages.empty()) refusal = Dialogs.Messages.back().Text;
        TypeInto(prompt.SettingsName, c.Answer ? c.Answer : kept.c_str());
        QTest::mouseClick(prompt.OkButton, Qt::LeftButton);
        return TModalResult(prompt.result());
      });
      QTest::mouseClick(window.SaveCurrentSettings, Qt::LeftButton);
      if (c.Prompted) {
        EXPECT_EQ(prompted, c.Prompted);
        EXPECT_EQ(refusal, "The name cannot be empty. Type a name for it.");
      } else {
        EXPECT_EQ(prompted, "(none)");
        Dialogs.ModalAnswers.clear();
      }
      std::vector<std::string> names;
      for (int32_t i = 0; i < window.Presets().Count(); ++i) names.push_back(window.Presets()[i]->Name.c_str());
      EXPECT_EQ(names, c.Names);
      const std::string& shown = c.Names.back();  // the preset just saved, shown as kept
      EXPECT_EQ(window.SettingsName->text().toStdString(), shown);
      const TTexCreateSettings* saved = window.Presets().FindByName(TSimpleString(shown));
      EXPECT_TRUE(saved && saved->Seed == float(seed));
    }
    QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    return TModalResult::Cancel;
  });
}

// A presets file whose preset and current settings' names have spaces around them opens on that
// preset, shown and selected under its trimmed name; Load of another shows that one's name.
TEST_F(TextureCreator, SpacedNamesInThePresetsFileOpenOnTheCurrentPreset) {
  Show();
  {
    TTexCreateSettingsList file;
    for (const char* name : {"Alpha", "  Beta "}) {
      auto* preset = new TTexCreateSettings;
      preset->Name = name;
      file.AddSorted(preset);
    }
    file.Current.Name = " Beta\t";
    ASSERT_TRUE(file.SaveToFile(TSimpleString(TTextureGeneratorForm::PresetsPath().c_str())));
  }
  CreateBitmap([&](TTextureGeneratorForm& window) {
    EXPECT_EQ(window.SettingsName->text(), "Beta");
    EXPECT_EQ(window.SelectedPresetName(), "Beta");
    EXPECT_NE(window.Presets().FindByName(window.Presets().Current.Name), nullptr);
    for (int i = 0; i < window.PresetsList->topLevelItemCount(); ++i)
      if (window.PresetsList->topLevelItem(i)->text(0) == "Alpha")
        window.PresetsList->setCurrentItem(window.PresetsList->topLevelItem(i));
    QTest::mouseClick(window.LoadBtn, Qt::LeftButton);
    EXPECT_EQ(window.SettingsName->text(), "Alpha");
    EXPECT_EQ(window.Presets().Current.Name, "Alpha");
    return TModalResult::Cancel;
  });
}

// The paint texture window's "&Create...": the picture made in the window replaces its own on OK;
// Cancel keeps it.
TEST_F(TextureCreator, PaintTextureCreateTakesTheNewPicture) {
  Show();
  TPaintTexture texture;
  TPaintTextureForm paint(Form.get(), texture);
  ASSERT_TRUE(paint.CreateButton->isEnabled());
  for (bool ok : {false, true}) {
    Dialogs.ModalAnswers.push_back([this, ok](QObject& w) {
      auto& window = dynamic_cast<TTextureGeneratorForm&>(w);
      EXPECT_TRUE(window.OkButton->parentWidget()->isVisibleTo(&window));
      TypeInto(window.BitmapWidth, "32");
      TypeInto(window.BitmapHeight, "16");
      Dialogs.ColourAnswers.push_back(0x2040C0u);
      QTest::mouseClick(window.AddColourButton, Qt::LeftButton);
      QTest::mouseClick(window.GenerateButton, Qt::LeftButton);
      return ok ? TModalResult::OK : TModalResult::Cancel;
    });
    QTest::mouseClick(paint.CreateButton, Qt::LeftButton);
    EXPECT_EQ(paint.Picture().Width(), ok ? 32 : 0);
  }
  ASSERT_EQ(paint.Picture().Height(), 16);
  // One stop: every pixel is its colour (red 0xC0, green 0x40, blue 0x20).
  const uint8_t* p = paint.Picture().GetPixel(5, 5);
  EXPECT_EQ(p[1], 0x40);
  EXPECT_EQ(std::min(p[0], p[2]), 0x20);
  EXPECT_EQ(std::max(p[0], p[2]), 0xC0);
  EXPECT_TRUE(paint.MakeSeamless->isEnabled());
}

// The preview: the wheel zooms about the view's centre, a drag pans, a Shift-drag zooms about
// where it began (one percent per pixel downwards), "&Zoom Reset" fits again.
TEST_F(TextureCreator, PreviewZoomsAndPans) {
  Show();
  CreateBitmap([](TTextureGeneratorForm& form) {
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
    TBitmapViewer* v = form.Viewer;
    auto move = [v](QPoint to, Qt::KeyboardModifiers modifiers) {
      QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(v->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                        modifiers);
      QApplication::sendEvent(v, &event);
    };
    QTest::mouseClick(form.ZoomResetButton, Qt::LeftButton);
    const double fit = v->GetScale();
    QWheelEvent wheel(QPointF(10, 10), QPointF(v->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &wheel);
    EXPECT_NEAR(v->GetScale(), fit * 1.24, 1e-9);

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    v->GetOffset(x0, y0);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(50, 50));
    move(QPoint(70, 60), Qt::NoModifier);
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(70, 60));
    v->GetOffset(x1, y1);
    EXPECT_DOUBLE_EQ(x1, x0 - 20);
    EXPECT_DOUBLE_EQ(y1, y0 - 10);

    // Two Shift moves of 10 pixels each zoom twice about the start; the point under it stays put.
    const double before = v->GetScale();
    const TVector2d anchor = v->ScreenToBitmap(50, 50);
    QTest::mousePress(v, Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 50));
    move(QPoint(80, 60), Qt::ShiftModifier);
    move(QPoint(80, 70), Qt::ShiftModifier);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::ShiftModifier, QPoint(80, 70));
    EXPECT_NEAR(v->GetScale(), before * 1.1 * 1.1, 1e-9);
    const TVector2d still = v->ScreenToBitmap(50, 50);
    EXPECT_NEAR(still.x, anchor.x, 1e-6);
    EXPECT_NEAR(still.y, anchor.y, 1e-6);

    QTest::mouseClick(form.ZoomResetButton, Qt::LeftButton);
    EXPECT_NEAR(v->GetScale(), fit, 1e-9);
    return TModalResult::Cancel;
  });
}

// A presets file the window cannot read (damaged, or from a newer program) is set aside whole and
// named in a message when the window opens; what the user saves then is written at close.
TEST_F(TextureCreator, AnUnreadablePresetsFileIsSetAsideAndTheNewOneWritten) {
  Show();
  const std::string path = TTextureGeneratorForm::PresetsPath();
  std::vector<unsigned char> damaged(80, 0x5A);
  std::memcpy(damaged.data(), "KVTextures", 10);
  WriteFileBytes(path, damaged);
  Dialogs.Messages.clear();
  CreateBitmap([&](TTextureGeneratorForm& window) {
    EXPECT_EQ(window.Presets().Count(), 0);
    window.PageControl->setCurrentIndex(1);
    TypeInto(window.SettingsName, "Kept");
    QTest::mouseClick(window.SaveCurrentSettings, Qt::LeftButton);
    EXPECT_EQ(window.Presets().Count(), 1);
    return TModalResult::Cancel;
  });
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_NE(Dialogs.Messages[0].Text.find(path), std::string::npos) << Dialogs.Messages[0].Text;
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path)))
    if (entry.path().filename().string().rfind("textureSettings.tsf.damaged-", 0) == 0) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFileBytes(aside[0]), damaged);
  TTexCreateSettingsList written;
  ASSERT_TRUE(written.LoadFromFile(TSimpleString(path.c_str())));
  EXPECT_NE(written.FindByName(TSimpleString("Kept")), nullptr);
  for (const std::string& a : aside) std::filesystem::remove(a);
}

}  // namespace
