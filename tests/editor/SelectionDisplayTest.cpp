// The selection as the 3D view shows it, read back from the view's pixels: with a red marker
// colour a selected rectangle on the flat white terrain, seen from above at a slant, shows opaque
// red outline pixels and the half-blended pixels of its translucent wall; Select None gives the
// picture without a selection back. The select tools take their rectangle from the 3D view too.
#include <QMouseEvent>

#include <cmath>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "engine/Camera.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/heightmap/SelectionMask.h"
#include "objects/KorvalenWorld.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/HeightMapViewer.h"

namespace {

class SelectionDisplay : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Form->GetProjectSettings().SelectAreaMarkerColour = {1, 0, 0, 1};
    Form->GetProjectSettings().SelectAreaMarkerHeight = 40;
    Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() && Form->FramesPainted() > 0; }, kMustComeMs));
    Form->Action("TexturedAction")->trigger();
    // Above the middle of the map, tilted down steeply, so that the walls show as bands.
    TCamera& camera = *Form->GetWorld()->GetCamera();
    camera.SetRotation(TVector3d(0, 1.1f, 0));
    camera.SetPosition(TVector3d(2000, 0, 2000));
    camera.SetPosition(TVector3d(2000, 0, 2000) + camera.GetViewDirection() * 3000.0f);
  }
  QImage Render() {
    Form->Repaint3DView();
    return Form->Canvas3d()->grabFramebuffer();
  }
  static bool Red(QColor c) { return c.red() > 170 && c.green() < 70 && c.blue() < 70; }
  // Half red over the light terrain: red well above green and blue, which are alike and halfway.
  static bool Blended(QColor c) {
    return c.red() > c.green() + 50 && c.green() > 60 && c.green() < 200 && std::abs(c.green() - c.blue()) < 25;
  }
  static int Count(const QImage& image, bool (*test)(QColor)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y));
    return n;
  }
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
        n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 12;
      }
    return n;
  }
};

TEST_F(SelectionDisplay, TheSelectedRectangleShowsRedLinesAndAHalfBlendedWall) {
  // The select tool's bar takes its room from both views first: the pictures compared are of one size.
  Form->Action("SelectRectangleAction")->trigger();
  WaitForSteadyViews();
  const QImage plain = Render();
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(Count(plain, Red), 0);
  // A rectangle in the middle of the map, drawn with the select tool in the 2D view.
  THeightMapViewer& view = *Form->HeightMapView();
  const QPoint from = view.BitmapToScreen(TVector2d(96.5f, 96.5f)), to = view.BitmapToScreen(TVector2d(160.5f, 160.5f));
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  ASSERT_NE(Form->Renderer()->GetSelectionMask3d(), nullptr);

  const QImage selected = Render();
  EXPECT_GT(Count(selected, Red), 50) << "the outline";
  EXPECT_GT(Count(selected, Blended), 200) << "the wall";

  Form->Action("SelectClearAction")->trigger();
  EXPECT_EQ(Form->Renderer()->GetSelectionMask3d(), nullptr);
  const QImage cleared = Render();
  EXPECT_EQ(Count(cleared, Red), 0);
  EXPECT_EQ(Differing(cleared, plain), 0);
}

// The rectangle tool in the 3D view: a drag over the terrain selects the cells between the picked
// points, and Shift held on the 3D view's events adds to the selection.
TEST_F(SelectionDisplay, TheRectangleToolWorksInTheThreeDView) {
  Form->Action("SelectRectangleAction")->trigger();
  TWorldCanvasComponent& canvas = *Form->Canvas3d();
  const Qt::MouseButton tool = Form->GetProjectSettings().LeftMouseCamera ? Qt::RightButton : Qt::LeftButton;
  auto drag = [&](QPoint a, QPoint b, Qt::KeyboardModifiers keys) {
    QTest::mousePress(&canvas, tool, keys, a);
    QMouseEvent move(QEvent::MouseMove, b, canvas.mapToGlobal(b), Qt::NoButton, tool, keys);
    QApplication::sendEvent(&canvas, &move);
    QTest::mouseRelease(&canvas, tool, keys, b);
  };
  const int w = canvas.width(), h = canvas.height();
  drag(QPoint(w / 2 - 20, h / 2 - 20), QPoint(w / 2 + 20, h / 2 + 20), Qt::NoModifier);
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  const int32_t first = Form->GetSelectionMask()->CellCount();
  int32_t selected = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) selected += Form->GetSelectionMask()->IsSelected(x, y);
  EXPECT_GT(selected, 4);
  EXPECT_LT(selected, 256 * 256 / 2);
  drag(QPoint(w / 2 + 40, h / 2 - 20), QPoint(w / 2 + 80, h / 2 + 20), Qt::ShiftModifier);
  int32_t after = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) after += Form->GetSelectionMask()->IsSelected(x, y);
  EXPECT_GT(after, selected) << "Shift added the second rectangle";
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 2);
  (void)first;
}

// In the 2D view a drag from cell (10, 10) to cell (20, 15) selects x 10..19, y 10..14; Ctrl held on
// the events of a second drag takes cells away; a click changes nothing.
TEST_F(SelectionDisplay, TheRectangleToolInTheTwoDViewReadsItsKeysFromTheEvents) {
  Form->Action("SelectRectangleAction")->trigger();
  THeightMapViewer& view = *Form->HeightMapView();
  // The view's own mapping truncates, which at a fractional zoom can land on the cell before: step
  // on to the first pixel that reads back as the cell asked for, as a person's pointer would.
  auto pixel = [&](float x, float y) {
    WaitForSteadyViews();
    QPoint p = view.BitmapToScreen(TVector2d(x + 0.5f, y + 0.5f));
    while (std::floor(view.ScreenToBitmap(p.x(), p.y()).x) < x) p.rx()++;
    while (std::floor(view.ScreenToBitmap(p.x(), p.y()).y) < y) p.ry()++;
    return p;
  };
  auto drag = [&](QPoint a, QPoint b, Qt::KeyboardModifiers keys) {
    QTest::mousePress(&view, Qt::LeftButton, keys, a);
    QMouseEvent move(QEvent::MouseMove, b, view.mapToGlobal(b), Qt::NoButton, Qt::LeftButton, keys);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, keys, b);
  };
  auto cells = [&] {
    std::vector<std::pair<int, int>> out;
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x)
        if (Form->GetSelectionMask() && Form->GetSelectionMask()->IsSelected(x, y)) out.push_back({x, y});
    return out;
  };
  drag(pixel(10, 10), pixel(20, 15), Qt::NoModifier);
  std::vector<std::pair<int, int>> expected;
  for (int y = 10; y < 15; ++y)
    for (int x = 10; x < 20; ++x) expected.push_back({x, y});
  EXPECT_EQ(cells(), expected);
  drag(pixel(10, 10), pixel(15, 15), Qt::ControlModifier);
  EXPECT_EQ(cells().size(), 25u) << "Ctrl took x 10..14 away";
  EXPECT_FALSE(Form->GetSelectionMask()->IsSelected(12, 12));
  const size_t steps = Form->GetUndoList().UndoCount();
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, pixel(100, 100));
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps);
  EXPECT_EQ(cells().size(), 25u);
}

}  // namespace
