// Saving and opening a large project: one progress window stands over each, its bar moving forward
// in steps over the file's bytes and the install after them, and the project reads back the same.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "EditorFixture.h"
#include "components/NumberEdit.h"
#include "components/ConvertEdit.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "project/HeightMapEditorSettings.h"
#include "shell/FileNewForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "ui/ProgressForm.h"

namespace {

using ProjectProgress = EditorFixture;

// The bar values of every progress window that shows up while the command runs.
struct TBarWatch {
  int Windows = 0;
  std::vector<int> Values;

  explicit TBarWatch(QObject* context) {
    QTimer::singleShot(0, context, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TProgressForm*>(w); progress && progress->isVisible()) {
          ++Windows;
          QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged,
                           [this](int value) { Values.push_back(value); });
        }
    });
  }

  // Steps of the bar below the given percentage.
  int StepsBelow(int percent) const {
    int n = 0;
    for (size_t i = 1; i < Values.size(); ++i) n += Values[i] > Values[i - 1] && Values[i] < percent;
    return n;
  }
};

void ExpectForwardToTheEnd(const TBarWatch& watch) {
  EXPECT_EQ(watch.Windows, 1);
  ASSERT_FALSE(watch.Values.empty());
  for (size_t i = 1; i < watch.Values.size(); ++i) EXPECT_GE(watch.Values[i], watch.Values[i - 1]) << "step " << i;
  EXPECT_EQ(watch.Values.back(), 100);
}

TEST_F(ProjectProgress, ALargeProjectIsSavedAndOpenedUnderProgress) {
  Show();
  const int32_t side = 2100;  // over the cells from which whole-map work shows progress
  AnswerNewWithCustomSize(side, side, true);
  Form->Action("NewAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), side);
  // Cells that hardly compress, so the file is as large as the map.
  TTerrainHeightMap& map = *Form->GetHeightMap();
  uint32_t state = 12345;
  for (int32_t y = 0; y < side; ++y) {
    int16_t* row = map.Int16Row(y);
    for (int32_t x = 0; x < side; ++x) {
      state = state * 1103515245u + 12345u;
      row[x] = int16_t(int32_t(state >> 16) % 30000);
    }
  }
  map.RecalcMinMax();
  Form->SetModified();
  Form->CommitHeightMap();
  const std::vector<int16_t> saved(map.Int16Row(0), map.Int16Row(0) + side);
  const int16_t last = map.Int16Row(side - 1)[side - 1];

  const size_t messages = Dialogs.Messages.size();
  const std::string path = Dir.File("large.kpj");
  {
    TBarWatch watch(Form.get());
    ASSERT_TRUE(Form->SaveProject(path));
    ExpectForwardToTheEnd(watch);
    EXPECT_GE(watch.StepsBelow(90), 10) << "the bar moves while the file is written";
  }

  // Open the file over a different map, so the load has to bring the saved cells back.
  for (int32_t x = 0; x < side; ++x) map.Int16Row(0)[x] = 0;
  Form->CommitHeightMap();
  {
    TBarWatch watch(Form.get());
    ASSERT_TRUE(Form->LoadProject(path));
    ExpectForwardToTheEnd(watch);
    EXPECT_GE(watch.StepsBelow(50), 10) << "the bar moves while the file is read";
    EXPECT_GE(watch.StepsBelow(90) - watch.StepsBelow(55), 3) << "and while the loaded map is installed";
  }
  TTerrainHeightMap& loaded = *Form->GetHeightMap();
  ASSERT_EQ(loaded.GetWidth(), side);
  EXPECT_EQ(std::vector<int16_t>(loaded.Int16Row(0), loaded.Int16Row(0) + side), saved);
  EXPECT_EQ(loaded.Int16Row(side - 1)[side - 1], last);
  EXPECT_TRUE(Form->TerrainSaved());
  EXPECT_TRUE(Form->Canvas3d()->updatesEnabled());

  // Texture Settings (Ctrl+E) takes the project into its window under the progress window on a
  // map this large, and the progress window is gone by the time the window shows.
  {
    TBarWatch watch(Form.get());
    bool shown = false;
    Dialogs.ModalAnswers.push_back([&](QObject& window) {
      shown = true;
      EXPECT_STREQ(window.metaObject()->className(), "TTerrainTextureGeneratorForm");
      for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TProgressForm*>(w) && w->isVisible()) << "a progress window over the texture window";
      return TModalResult::Cancel;
    });
    Form->Action("EditTextureSettingsAction")->trigger();
    EXPECT_TRUE(shown);
    ExpectForwardToTheEnd(watch);
    EXPECT_GE(watch.StepsBelow(90) - watch.StepsBelow(21), 2) << "the bar moves while the layers are copied";
  }

  // Its Abort, pressed while the layers are copied, leaves the window unopened and the project
  // as it was.
  {
    const bool saved = Form->TerrainSaved();
    const size_t windows = Dialogs.ModalWindows.size();
    bool offered = false, pressed = false;
    QTimer::singleShot(0, Form.get(), [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TProgressForm*>(w); progress && progress->isVisible()) {
          offered = progress->AbortButton->isVisible();
          QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, progress, [&, progress](int value) {
            if (value < 25 || pressed) return;
            pressed = true;
            progress->AbortButtonClick();
          });
        }
    });
    Form->Action("EditTextureSettingsAction")->trigger();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Dialogs.ModalWindows.size(), windows) << "the texture window opened after Abort";
    EXPECT_EQ(Form->TerrainSaved(), saved);
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(qobject_cast<TProgressForm*>(w) && w->isVisible()) << "the progress window stays";
    // The next Ctrl+E opens the window on the project's layers.
    Dialogs.ModalAnswers.push_back([&](QObject& window) {
      EXPECT_EQ(static_cast<TTerrainTextureGeneratorForm&>(window).Layers().Count(),
                Form->GetProjectSettings().Layers.Count());
      return TModalResult::Cancel;
    });
    Form->Action("EditTextureSettingsAction")->trigger();
    EXPECT_EQ(Dialogs.ModalWindows.size(), windows + 1);
  }
  EXPECT_EQ(Dialogs.Messages.size(), messages) << LastMessage();
}

}  // namespace
