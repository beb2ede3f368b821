// Windowed editing through the main window: a square window of a larger layer is the live map,
// strokes land in the layer at the window's place, and every window change is an undo step.
#include <QComboBox>
#include <QToolButton>

#include "EditorFixture.h"
#include "engine/KorTerrain.h"
#include "shell/project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/BrushTools.h"
#include "tools/HeightMapOverview.h"
#include "tools/HeightMapViewer.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

class WindowedEditing : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    // A 512 x 512 map with recognisable heights.
    auto big = std::make_unique<TTerrainHeightMap>(512, 512);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) big->SetValue(x, y, (x + 3 * y) % 1000);
    big->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(big));
    step->Redo();
    Form->PushUndo(step.release());
    Form->GetUndoList().Clear();
  }
  QToolButton* WindowMode() { return Form->findChild<QToolButton*>("WindowMode"); }
  QComboBox* WindowSize() { return Form->findChild<QComboBox*>("WindowSize"); }
};

TEST_F(WindowedEditing, TheWindowIsTheLiveMapAndStrokesLandInTheLayer) {
  WindowSize()->setCurrentIndex(2);  // 128x128
  emit WindowSize()->activated(2);
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 128);
  EXPECT_EQ(Form->GetEditWindowRect().Left, 0);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(10, 5), (10 + 15) % 1000);
  EXPECT_TRUE(Form->GetTerrain()->DisplayTransformed);
  EXPECT_FLOAT_EQ(Form->GetTerrain()->DisplayScale, 4.0f);
  EXPECT_FALSE(Form->Action("ResizeAction")->isEnabled());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);

  // A change to the window reaches the layer at the window's place when windowed editing ends.
  Form->GetHeightMap()->SetValue(20, 30, 4321);
  Form->CommitHeightMap();
  WindowMode()->click();
  EXPECT_FALSE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 512);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(20, 30), 4321);
  EXPECT_FALSE(Form->GetTerrain()->DisplayTransformed);
  EXPECT_TRUE(Form->Action("ResizeAction")->isEnabled());

  // Undo goes back into the window.
  Form->Action("UndoAction")->trigger();
  EXPECT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 128);
  Form->Action("UndoAction")->trigger();
  EXPECT_FALSE(Form->IsWindowed());
}

TEST_F(WindowedEditing, SavingLeavesWindowedEditingAsAnUndoStep) {
  WindowSize()->setCurrentIndex(1);  // 64x64
  emit WindowSize()->activated(1);
  WindowMode()->click();
  ASSERT_TRUE(Form->IsWindowed());
  Dialogs.FileAnswers = {Dir.File("windowed.kpj")};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  EXPECT_FALSE(Form->IsWindowed());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 2);
  ASSERT_TRUE(Form->LoadProject(Dir.File("windowed.kpj")));
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 512) << "the whole map was saved";
}

}  // namespace
