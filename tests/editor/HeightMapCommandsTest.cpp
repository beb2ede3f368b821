// Whole-map commands through the main window: resizing the map and importing a raw heightmap, each
// one undo step.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <vector>

#include "EditorFixture.h"
#include "components/ConvertEdit.h"
#include "foundation/image/DibBitmap.h"
#include "shell/HeightmapResizeForm.h"
#include "ui/ProgressForm.h"
#include "tools/HeightMapViewer.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/ui/RawImporterForm.h"

namespace {

using HeightMapCommands = EditorFixture;

TEST_F(HeightMapCommands, ResizeReplacesTheMapAsOneUndoStep) {
  PaintHeights(2);
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapResizeForm&>(window);
    form.UsePredefined->click();
    form.HeightMapSize->setCurrentIndex(1);
    emit form.HeightMapSize->activated(1);
    form.OkButton->click();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("ResizeAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 64);
  EXPECT_EQ(Form->GetShadowHeightMap()->GetWidth(), 64);
  EXPECT_EQ(Form->StatusText(1), "64x64");
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  EXPECT_FALSE(Form->TerrainSaved());
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(10, 20), (10 * 7 + 20 * 13 + 2) % 2000);

  // Cancel changes nothing.
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::Cancel; });
  Form->Action("ResizeAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);
  EXPECT_EQ(Form->GetUndoList().RedoCount(), 1);
}

// What the progress window shows while a command runs, with the state of the window at each
// change of its bar.
struct TProgressWatch {
  struct TSeen {
    int Value;
    int32_t MapWidth;
    bool ViewHeld;
  };
  std::vector<TSeen> Seen;
  int Windows = 0;

  // Hooks into the progress window when the command first lets events through.
  void Arm(THeightMapEditorForm& form) {
    QTimer::singleShot(0, &form, [this, &form] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TProgressForm*>(w); progress && progress->isVisible()) {
          ++Windows;
          QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, [this, &form](int value) {
            Seen.push_back({value, form.GetHeightMap()->GetWidth(), !form.HeightMapView()->updatesEnabled()});
          });
        }
    });
  }
};

bool ProgressWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TProgressForm*>(w) && w->isVisible()) return true;
  return false;
}

TEST_F(HeightMapCommands, ResizeShowsProgressUntilTheNewMapIsInstalledAndShown) {
  Show();
  PaintHeights(3);
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapResizeForm&>(window);
    form.UseCustomSize->click();
    form.CustomX->SetValue(1200);
    form.CustomY->SetValue(1100);
    form.Method->setCurrentIndex(1);
    form.OkButtonClick();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  TProgressWatch watch;
  watch.Arm(*Form);
  Form->Action("ResizeAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 1200);

  // One window for the whole command; its bar only moves forward, keeps moving once the new map
  // is in place (the layer's copy, the picture, the shadow copy), and ends full.
  EXPECT_EQ(watch.Windows, 1);
  ASSERT_FALSE(watch.Seen.empty());
  bool installing = false;
  for (size_t i = 0; i < watch.Seen.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(watch.Seen[i].Value, watch.Seen[i - 1].Value);
    }
    if (watch.Seen[i].MapWidth == 1200 && watch.Seen[i].Value < 96) installing = true;
    EXPECT_TRUE(watch.Seen[i].ViewHeld || watch.Seen[i].Value == 100) << "at " << watch.Seen[i].Value << " %";
  }
  EXPECT_TRUE(installing) << "the install after the resample reports progress";
  EXPECT_EQ(watch.Seen.back().Value, 100);
  EXPECT_FALSE(ProgressWindowShown());
  EXPECT_TRUE(Form->HeightMapView()->updatesEnabled());

  // The picture drawn in bands is the picture drawn whole.
  TDibBitmap whole(0, 0, TPixelFormat::pf32Bit);
  if (Form->Action("LightAction")->isChecked())
    Form->GetHeightMap()->RenderShaded(whole);
  else
    Form->GetHeightMap()->SaveToBitmap(whole);
  const TDibBitmap& shown = *Form->HeightMapBitmap();
  ASSERT_EQ(shown.Width(), 1200);
  ASSERT_EQ(shown.Height(), 1100);
  int differing = 0;
  for (int y = 0; y < 1100; ++y)
    differing += std::memcmp(shown.ScanLine(y), whole.ScanLine(y), 1200 * 4) != 0;
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(std::memcmp(Form->GetShadowHeightMap()->Data(), Form->GetHeightMap()->Data(),
                        size_t(Form->GetHeightMap()->ByteCount())),
            0);
}

// Undo of a resize on a large map runs as a long command of its own: the views' first frame of the
// map it brings back is drawn while the bar still stands short of its end.
TEST_F(HeightMapCommands, UndoOfALargeResizeDrawsItsFrameBeforeTheBarEnds) {
  Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->FramesPainted() > 1; }, kMustComeMs));
  AnswerNewWithCustomSize(2100, 2100, true);
  Form->Action("NewAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 2100);
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapResizeForm&>(window);
    form.UseCustomSize->click();
    form.CustomX->SetValue(300);
    form.CustomY->SetValue(300);
    form.OkButtonClick();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("ResizeAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 300);
  QTest::qWait(50);
  const int32_t frames = Form->FramesPainted();
  int32_t framesAtEnd = -1;
  QTimer::singleShot(0, Form.get(), [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<TProgressForm*>(w); progress && progress->isVisible())
        QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
          if (value == 100 && framesAtEnd < 0) framesAtEnd = Form->FramesPainted();
        });
  });
  Form->Action("UndoAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 2100);
  EXPECT_GT(framesAtEnd, frames) << "the frame was drawn before the bar read finished";
}

TEST_F(HeightMapCommands, ImportReadsARawFileFromTheRepository) {
  const std::string folder = Dir.Path().string() + "/";
  Form->GetProjectSettings().RepositoryName = TSimpleString(folder.c_str());
  // 16 x 16 signed 16-bit samples, each its own height.
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 16 * 16; ++i) {
    const int16_t v = int16_t(i * 3 - 100);
    bytes.push_back(uint8_t(v & 0xFF));
    bytes.push_back(uint8_t((v >> 8) & 0xFF));
  }
  WriteFileBytes(folder + "hills.raw", bytes);
  Dialogs.FileAnswers.push_back(folder + "hills.raw");
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& f = static_cast<TRawImporterForm&>(w);
    f.RawChageFilename->click();
    f.RawWidth->setCurrentText("16");
    f.RawTypes->setCurrentIndex(2);
    f.OkButtonClick();
    return f.result() == 1 ? TModalResult::OK : TModalResult::Cancel;
  });
  const float worldWidth = Form->GetHeightMap()->WorldWidth;
  Form->Action("ImportAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 16);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(5, 2), (2 * 16 + 5) * 3 - 100);
  EXPECT_FLOAT_EQ(Form->GetHeightMap()->WorldWidth, worldWidth) << "the map keeps the world it covers";
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);
}

}  // namespace
