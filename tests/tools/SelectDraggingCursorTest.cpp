#include <gtest/gtest.h>

#include "foundation/heightmap/SelectionMask.h"
#include "viewers/GUICursor.h"
#include "viewers/PixelCanvas.h"
#include "ViewerFixture.h"

namespace {

TPixelSet Union(TPixelSet a, const TPixelSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// A ring of cells (1, 1)..(3, 3) around the unselected cell (2, 2) on the fixture's 17 x 11 map.
TSelectionMask Ring() {
  TSelectionMask mask(17, 11);
  mask.SelectRect(1, 1, 4, 4, true);
  mask.DeselectCell(2, 2);
  return mask;
}

TEST(SelectDraggingCursor, DrawsTheOutlineMovedByTheDragOffset) {
  TViewerFixture f;
  f.Viewer->SetScale(2, true);
  const QImage plain = Shown(*f.Viewer);
  const TSelectionMask mask = Ring();
  TSelectDraggingCursor cursor(f.Viewer.get(), mask, TVector2d(2.5f, 2.5f), 0);
  ASSERT_EQ(cursor.GetOutline().Count(), 2);
  EXPECT_EQ(cursor.GetLastX(), 5);
  EXPECT_EQ(cursor.GetLastY(), 5);
  EXPECT_EQ(cursor.GetDragOffset(5, 5), TVector2d(0, 0));
  EXPECT_EQ(cursor.GetDragOffset(13, 9), TVector2d(4, 2));
  EXPECT_EQ(cursor.GetDragOffset(0, 0), TVector2d(-2.5f, -2.5f));

  f.Viewer->SetGUICursor(&cursor);
  (void)Shown(*f.Viewer);
  // In place: the outer square on the corners 1..4 and the hole's on 2..3, in client pixels.
  QImage shown = Shown(*f.Viewer);
  EXPECT_EQ(Differences(shown, plain), Union(RectangleOutline(2, 2, 8, 8), RectangleOutline(4, 4, 6, 6)));

  // Dragged by (4, 2) cells: corners 5..8 and 3..6, the hole 6..7 and 4..5.
  cursor.MoveTo(13, 9);
  shown = Shown(*f.Viewer);
  const TPixelSet moved = Union(RectangleOutline(10, 6, 16, 12), RectangleOutline(12, 8, 14, 10));
  EXPECT_EQ(Differences(shown, plain), moved);
  ExpectInverted(shown, plain, moved);

  // The offset is not rounded to cells: half a cell is one client pixel at this zoom.
  cursor.MoveTo(14, 9);
  EXPECT_EQ(Differences(Shown(*f.Viewer), plain),
            Union(RectangleOutline(11, 6, 17, 12), RectangleOutline(13, 8, 15, 10)));

  // A repaint puts it back once; erasing leaves the picture as it was, the pen as it was.
  f.Viewer->Invalidate();
  EXPECT_EQ(Differences(Shown(*f.Viewer), plain),
            Union(RectangleOutline(11, 6, 17, 12), RectangleOutline(13, 8, 15, 10)));
  cursor.Erase();
  EXPECT_TRUE(Differences(Shown(*f.Viewer), plain).empty());
  EXPECT_EQ(f.Viewer->GetCanvas()->GetPenMode(), TPenMode::pmCopy);
  f.Viewer->SetGUICursor(nullptr);
}

TEST(SelectDraggingCursor, TurnsTheOutlineAboutTheCentreOfItsBounds) {
  TViewerFixture f;
  f.Viewer->SetScale(2, true);
  const QImage plain = Shown(*f.Viewer);
  TSelectionMask bar(17, 11);
  bar.SelectRect(2, 3, 5, 4, true);  // cells x 2..4 of row 3; bounds 2..5, 3..4, centre (3, 3)
  TSelectDraggingCursor cursor(f.Viewer.get(), bar, TVector2d(3, 3), 90);
  EXPECT_EQ(cursor.GetOutline().GetBounds(), TAreaRect(2, 2, 3, 5));  // upright: cells (2, 2..4)
  f.Viewer->SetGUICursor(&cursor);
  cursor.MoveTo(6, 6);
  EXPECT_EQ(Differences(Shown(*f.Viewer), plain), RectangleOutline(4, 4, 6, 10));
  cursor.MoveTo(10, 2);  // (2, -2) cells
  EXPECT_EQ(Differences(Shown(*f.Viewer), plain), RectangleOutline(8, 0, 10, 6));
  f.Viewer->SetGUICursor(nullptr);

  // An empty selection has no outline and draws nothing.
  const TSelectionMask none(17, 11);
  TSelectDraggingCursor empty(f.Viewer.get(), none, TVector2d(3, 3), 45);
  EXPECT_EQ(empty.GetOutline().Count(), 0);
  f.Viewer->SetGUICursor(&empty);
  empty.MoveTo(20, 20);
  EXPECT_TRUE(Differences(Shown(*f.Viewer), plain).empty());
  f.Viewer->SetGUICursor(nullptr);
}

}  // namespace
