// File > New through its dialog as a user fills it in: a custom size, a texture size, the scales
// (a height scale of 0 is shown as an invalid height unit before it is corrected), and the fresh
// document it makes, which the independent project-file reader reads back the same; a large one
// made under progress.
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include "EditorFixture.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "engine/HeightMapSubMesh.h"
#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/image/Bitmap32.h"
#include "ui/ProgressForm.h"
#include "shell/FileNewForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/HeightMapViewer.h"

namespace {

using NewTerrain = EditorFixture;

bool AllWhite(const TBitmap32& b) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.PixelWord(x, y) != 0xFFFFFFFFu) return false;
  return true;
}

TEST_F(NewTerrain, ACustomTerrainThroughTheDialog) {
  PaintHeights(2);
  Form->Action("SelectAllAction")->trigger();
  Dialogs.MessageAnswers = {TModalResult::No};  // the edits are not saved
  std::string invalidShown;
  Dialogs.ModalAnswers.push_back([&](QObject& window) {
    auto& form = static_cast<TFileNewForm&>(window);
    form.UseCustomSize->click();
    form.CustomX->SetValue(300);
    form.CustomY->SetValue(200);
    form.TexSizeCombo->setCurrentIndex(form.TexSizeCombo->findText("128x128"));
    form.NoAutoCB->click();
    form.HeightScale1->SetValue(0);
    invalidShown = form.HeightDetails->toPlainText().toStdString();
    form.HeightScale1->SetValue(0.5);
    form.OkButtonClick();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("NewAction")->trigger();
  EXPECT_NE(invalidShown.find("Water height (heightmap units) : Invalid height unit"), std::string::npos)
      << invalidShown;

  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 300);
  EXPECT_EQ(Form->GetHeightMap()->GetHeight(), 200);
  ASSERT_EQ(Form->GetProjectSettings().Layers.Count(), 1);
  EXPECT_STREQ(Form->GetProjectSettings().Layers.GetLayer(0)->Name.c_str(), "Main Heightmap");
  EXPECT_FLOAT_EQ(Form->GetProjectSettings().HeightScale, 0.5f);
  for (const TBitmap32* t : {Form->GetWorkingTexture(), Form->GetDisplayedTexture(), Form->ProjectTexture()}) {
    EXPECT_EQ(t->Width(), 128);
    EXPECT_EQ(t->Height(), 128);
    EXPECT_TRUE(AllWhite(*t));
  }
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
  EXPECT_EQ(Form->GetSelectionMask(), nullptr);
  EXPECT_TRUE(Form->TerrainSaved());

  // The independent reader agrees with what the window holds; the white stand-in is no texture of
  // the project's, so the file holds an empty picture in its place.
  const std::string file = Dir.File("fresh.kpj");
  Dialogs.FileAnswers = {file};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  const std::string listing = Dir.File("listing.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/project/project_check.py check " + file + " > " + listing), 0);
  const std::vector<unsigned char> bytes = ReadFileBytes(listing);
  const std::string text(bytes.begin(), bytes.end());
  for (const char* item : {"layer Main Heightmap ", "heightmap 300x200 ", "texture 0x0 colours 0", "edited 0"})
    EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;
}

}  // namespace

namespace {

// The dialog's "Auto Generation" choice runs after the reset: Auto Terrain opens its dialog (its OK
// is an undo step of its own), Auto Texture the preset chooser, None nothing.
TEST_F(NewTerrain, TheChosenGenerationFollowsTheReset) {
  struct Case {
    const char* Name;
    QRadioButton* TFileNewForm::*Choice;
    const char* Expected;  // the window shown after "New File", or none
  };
  const Case cases[] = {
      {"Auto Terrain and Texture", &TFileNewForm::AutoTerrainCB, "TAutoTerrainForm"},
      {"Auto Texture", &TFileNewForm::AutoTextureCB, "TPresetTextureSettingsForm"},
      {"None", &TFileNewForm::NoAutoCB, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.ModalWindows.clear();
    Dialogs.ModalAnswers.push_back([&](QObject& window) {
      auto& form = static_cast<TFileNewForm&>(window);
      (form.*c.Choice)->click();
      form.OkButtonClick();
      return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    // The generation's own window is closed at once: nothing is generated, no step is taken.
    Form->Action("NewAction")->trigger();
    std::vector<std::string> expected{"TFileNewForm"};
    if (c.Expected) expected.push_back(c.Expected);
    EXPECT_EQ(Dialogs.ModalWindows, expected);
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
    EXPECT_TRUE(AllWhite(*Form->ProjectTexture()));
  }
}

}  // namespace

namespace {

// A side over the limit is refused by naming the limit; the open document stays as it was.
TEST_F(NewTerrain, ASideOverTheLimitNamesTheLimit) {
  const int32_t width = Form->GetHeightMap()->GetWidth();
  AnswerNewWithCustomSize(16385, 64, false);
  Form->Action("NewAction")->trigger();
  EXPECT_EQ(LastMessage(), "The largest terrain is 16384 x 16384.");
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), width);
}

}  // namespace

namespace {

int32_t UncompiledLists(THeightMapEditorForm& form) { return form.GetTerrain()->GetSubMesh()->GetPendingPieceCount(); }

// A large new terrain is made under one progress window that moves over the whole work, the 3D
// view's mesh of the new map included: the box never stands still over work of its own, and the
// views show the old picture until the new one is ready.
TEST_F(NewTerrain, ALargeTerrainIsMadeUnderProgressUpToItsFirstFrame) {
  Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->FramesPainted() > 1; }, kMustComeMs));
  const int32_t side = 2100;  // over the cells from which whole-map work shows progress
  AnswerNewWithCustomSize(side, side, true);
  struct TSeen {
    int Value;
    bool ViewsHeld;
    int32_t Uncompiled;
  };
  std::vector<TSeen> seen;
  int windows = 0;
  QTimer::singleShot(0, Form.get(), [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<TProgressForm*>(w); progress && progress->isVisible()) {
        ++windows;
        QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
          seen.push_back({value, !Form->HeightMapView()->updatesEnabled() && !Form->Canvas3d()->updatesEnabled(),
                          UncompiledLists(*Form)});
        });
      }
  });
  const int32_t frames = Form->FramesPainted();
  Form->Action("NewAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), side);

  EXPECT_EQ(windows, 1);
  ASSERT_GT(seen.size(), 10u);
  int compiling = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(seen[i].Value, seen[i - 1].Value);
    }
    EXPECT_TRUE(seen[i].ViewsHeld || seen[i].Value == 100) << "at " << seen[i].Value << " %";
    if (seen[i].Uncompiled > 0 && i + 1 < seen.size() && seen[i + 1].Uncompiled < seen[i].Uncompiled) ++compiling;
  }
  EXPECT_GT(compiling, 2) << "the mesh is compiled in steps of the bar";
  EXPECT_EQ(seen.back().Value, 100);
  // The mesh was whole before the box went: the first frame only draws it.
  for (const TSeen& s : seen) {
    if (s.Value >= 99) {
      EXPECT_EQ(s.Uncompiled, 0) << "at " << s.Value << " %";
    }
  }
  EXPECT_GT(Form->FramesPainted(), frames) << "the new map was drawn before the box went";
  EXPECT_TRUE(Form->Canvas3d()->updatesEnabled());
  EXPECT_EQ(Form->GetShadowHeightMap()->GetWidth(), side);
  EXPECT_TRUE(Form->TerrainSaved());
}

}  // namespace
