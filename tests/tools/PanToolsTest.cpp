// The pan tool's drag and Shift-zoom of the 2D view, and the overview tool's drag of the edit
// window.
#include <gtest/gtest.h>

#include <memory>

#include "ToolFixture.h"
#include "viewers/HeightMapOverview.h"
#include "tools/PanTools.h"

namespace {

TEST(PanTool, DragMovesThePictureWithTheMouse) {
  TToolFixture f;
  f.Viewer->SetOffset(5, 7);
  TTerrainPanTool pan(&f.Editor);
  EXPECT_FALSE(pan.UsableIn3DView());
  EXPECT_FALSE(pan.TakesScreenCoordinates());
  pan.MouseMove(50, 50, Qt::NoModifier);  // not dragging: nothing
  pan.MouseDown(10, 10);
  pan.MouseMove(25, 14, Qt::NoModifier);
  pan.MouseMove(40, 20, Qt::NoModifier);
  pan.MouseUp(40, 20);
  pan.MouseMove(90, 90, Qt::NoModifier);
  double x, y;
  f.Viewer->GetOffset(x, y);
  EXPECT_DOUBLE_EQ(x, 5 - 30);
  EXPECT_DOUBLE_EQ(y, 7 - 10);
  EXPECT_EQ(f.Editor.Calls.size(), 0u);
}

// With Shift, 1 % per pixel moved down since the previous event, about the press point.
TEST(PanTool, ShiftDragZoomsAboutThePressPoint) {
  struct {
    int32_t Dy;
    double Scale;
  } rows[] = {{10, 1.1}, {-10, 0.9}, {-100, 1.0}, {-150, 1.0}};
  for (auto r : rows) {
    TToolFixture f;
    TTerrainPanTool pan(&f.Editor);
    const TVector2d under = f.Viewer->ScreenToBitmap(12, 30);
    pan.MouseDown(12, 30);
    pan.MouseMove(15, 30 + r.Dy, Qt::ShiftModifier);
    EXPECT_NEAR(f.Viewer->GetScale(), r.Scale, 1e-9) << r.Dy;
    const TVector2d still = f.Viewer->ScreenToBitmap(12, 30);
    EXPECT_NEAR(still.x, under.x, 1e-4);
    EXPECT_NEAR(still.y, under.y, 1e-4);
  }
}

struct TOverviewFixture : TToolFixture {
  TOverviewFixture() : TToolFixture(64, 64), OverviewPicture(64, 64, TPixelFormat::pf32Bit) {
    // Never shown, so it keeps one pixel per map cell.
    Overview = std::make_unique<THeightMapOverview>(nullptr, &OverviewPicture);
    Editor.OverviewView = Overview.get();
    Editor.Windowed = true;
    Editor.WindowRect = TAreaRect(0, 0, 16, 16);
    Overview->SetViewRect(Editor.WindowRect);
  }
  TDibBitmap OverviewPicture;
  std::unique_ptr<THeightMapOverview> Overview;
};

TEST(OverviewTool, ClickCentresTheWindowAsOneUndoStep) {
  TOverviewFixture f;
  TOverviewTool tool(&f.Editor);
  EXPECT_EQ(tool.GetToolId(), tiOverview);
  EXPECT_FALSE(tool.UsableIn3DView());
  tool.MouseDown(40, 30);
  tool.MouseUp(40, 30);
  EXPECT_EQ(f.Editor.WindowRect, TAreaRect(32, 22, 48, 38));
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 1);
  f.Editor.Undo.Undo();
  EXPECT_EQ(f.Editor.WindowRect, TAreaRect(0, 0, 16, 16));
  EXPECT_TRUE(f.Editor.Windowed);
}

TEST(OverviewTool, DragShowsTheRectangleAndMovesTheWindowOnlyAtRelease) {
  TOverviewFixture f;
  TOverviewTool tool(&f.Editor);
  tool.MouseDown(10, 10);
  tool.MouseMove(30, 30, Qt::NoModifier);
  EXPECT_EQ(f.Overview->GetViewRect(), TAreaRect(22, 22, 38, 38));
  tool.MouseMove(200, 30, Qt::NoModifier);  // past the edge: the rectangle stops at it
  EXPECT_EQ(f.Overview->GetViewRect(), TAreaRect(48, 22, 64, 38));
  EXPECT_EQ(f.Editor.Count("ShowWindowRectInOverview"), 3);
  EXPECT_FALSE(f.Editor.Called("SetEditWindow"));
  EXPECT_EQ(f.Editor.WindowRect, TAreaRect(0, 0, 16, 16));
  tool.MouseUp(200, 30);
  EXPECT_EQ(f.Editor.Count("SetEditWindow"), 1);
  EXPECT_EQ(f.Editor.WindowRect, TAreaRect(48, 22, 64, 38));
}

// A release that leaves the window where it was adds no step; a drag ended from outside puts the
// rectangle back and moves nothing.
TEST(OverviewTool, NoStepWithoutAMove) {
  TOverviewFixture f;
  TOverviewTool tool(&f.Editor);
  tool.MouseDown(8, 8);
  tool.MouseUp(8, 8);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 0);
  tool.MouseDown(40, 40);
  tool.EndStroke();
  EXPECT_EQ(f.Overview->GetViewRect(), TAreaRect(0, 0, 16, 16));
  tool.MouseUp(40, 40);
  EXPECT_EQ(f.Editor.Undo.UndoCount(), 0);
  EXPECT_FALSE(f.Editor.Called("SetEditWindow"));
}

}  // namespace
