// The select tools' option bar: "Drag Rotate:" with the angle a dragged selection is turned by,
// handed to the tool as it is typed, stored as the float "DragRotate" when the tool goes and
// restored with the next select tool; a stored angle edited out of range is held to 0..360.
#include <QLabel>

#include "BarFixture.h"
#include "tools/SelectTools.h"

namespace {

const std::string SelectKey = BarKey("ToolSelectForm");

struct SelectBar : TBarFixture {
  SelectBar() { Forget(); }
  ~SelectBar() override {
    Tool.reset();
    Forget();
  }
  static void Forget() {
    TRegistry reg;
    reg.DeleteKey(SelectKey);
    reg.Flush();
  }
  TTerrainSelectTool& Select(TToolId id) {
    Tool.reset();
    Tool = std::make_unique<TTerrainSelectTool>(&Editor, id);
    return static_cast<TTerrainSelectTool&>(*Tool);
  }
};

TEST_F(SelectBar, TheAngleReachesTheToolAndComesBackWithTheNextSelectTool) {
  TTerrainSelectTool& rect = Select(tiSelectRect);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(Editor.DockedPanel, Bar()->ToolBarPanel);
  QLabel* label = Bar()->ToolBarPanel->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Drag Rotate:");
  ASSERT_NE(Edit("DragRotate"), nullptr);
  EXPECT_EQ(Edit("DragRotate")->GetMax(), 360);
  EXPECT_EQ(Shown("DragRotate"), 0) << "nothing stored: the tool's angle";
  EXPECT_EQ(rect.GetDragAngle(), 0);

  Type("DragRotate", "90");
  EXPECT_FLOAT_EQ(rect.GetDragAngle(), 90);

  // The freehand tool has the same bar, and the angle the rectangle tool stored.
  TTerrainSelectTool& lasso = Select(tiSelectFreehand);
  EXPECT_FLOAT_EQ(lasso.GetDragAngle(), 90);
  EXPECT_EQ(Shown("DragRotate"), 90);
  Tool.reset();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(SelectKey, false));
  double stored = 0;
  EXPECT_TRUE(reg.ReadFloat("DragRotate", stored));
  EXPECT_EQ(stored, 90);

  // A value edited by hand beyond the range is held to it.
  reg.WriteFloat("DragRotate", 500);
  reg.CloseKey();
  reg.Flush();
  EXPECT_FLOAT_EQ(Select(tiSelectRect).GetDragAngle(), 360);
  EXPECT_EQ(Shown("DragRotate"), 360);
}

}  // namespace
