#pragma once
// Drawings in the mask editor, driven with synthesized mouse events on its view at 4 client pixels
// a cell, and the mask each must make: stamps along the longer axis of each segment, later groups
// over earlier ones, a shape filled through its corners, the result smoothed when asked.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/geometry/Vector.h"
#include "foundation/heightmap/PolygonScan.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "viewers/BitmapViewer.h"
#include "tools/MaskGeneratorForm.h"
#include "tools/MaskGeneratorTools.h"
#include "tools/bars/ToolMGForms.h"

namespace MaskDrawings {

struct TGesture {
  std::vector<TVector2d> Points;  // a stroke (freehand, shape) or the clicks of one chain (lines)
  int Value;                      // the height in "Absolute height", the adjustment in "Copy height"
};

struct TDrawing {
  const char* Name;
  int Tool;  // 1 freehand, 2 lines, 3 closed shape
  int Mode;
  int Width;
  bool Smooth;
  std::vector<TGesture> Gestures;
};

// --- The expected mask, from the walk: stamps along the longer axis, later groups over earlier
// ones, a shape filled through its corners.

inline void StampAt(TTileHeightMap& target, const TTileHeightMap& source, int cx, int cy, int width, int mode, int value) {
  TBrushBitmap disc(width);
  const int r = disc.Radius();
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < width; ++j) {
      const int x = cx + j - r, y = cy + i - r;
      if (!disc.IsInside(j, i) || x < 0 || y < 0 || x >= target.GetWidth() || y >= target.GetHeight()) continue;
      target.SetValue(x, y, mode == 0 ? value : std::clamp(source.GetValue(x, y) + value, -32767, 32767));
    }
}

inline void ExpectedLine(TTileHeightMap& target, const TTileHeightMap& source, const std::vector<TVector2d>& points, int width,
                  int mode, int value) {
  for (size_t s = 0; s + 1 < points.size(); ++s) {
    int x0 = int(points[s].x), y0 = int(points[s].y), x1 = int(points[s + 1].x), y1 = int(points[s + 1].y);
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    if ((xMajor && x1 < x0) || (!xMajor && y1 < y0)) std::swap(x0, x1), std::swap(y0, y1);
    const int n = xMajor ? x1 - x0 : y1 - y0;
    const int shorter = xMajor ? y1 - y0 : x1 - x0;
    for (int k = 0; k <= n; ++k) {
      const double minor = (xMajor ? y0 : x0) + (n == 0 ? 0.0 : double(k * shorter) / n);
      const int cell = int(minor + 0.5);
      if (xMajor)
        StampAt(target, source, x0 + k, cell, width, mode, value);
      else
        StampAt(target, source, cell, y0 + k, width, mode, value);
    }
  }
}

// The groups the tools make of the gestures.
inline std::vector<TVector2d> GroupOf(int tool, const std::vector<TVector2d>& gesture) {
  std::vector<TVector2d> out;
  if (tool == 1) {
    out.push_back(gesture.front());
    out.insert(out.end(), gesture.begin(), gesture.end());
  } else {
    for (const TVector2d& p : gesture)
      if (out.empty() || !(out.back() == p)) out.push_back(p);
  }
  return out;
}

inline void ExpectedMask(const TDrawing& d, const TTileHeightMap& source, TTerrainHeightMap& out) {
  out.SetSize(source.GetWidth(), source.GetHeight());
  for (const TGesture& g : d.Gestures) {
    const std::vector<TVector2d> points = GroupOf(d.Tool, g.Points);
    if (d.Tool != 3) {
      ExpectedLine(out, source, points, d.Width, d.Mode, g.Value);
      continue;
    }
    // The polygon's scan-line walk; each span covers every cell from its first to its last.
    std::vector<TScanPoint> corners;
    for (const TVector2d& p : points) corners.push_back({p.x, p.y, 0});
    ScanPolygon(corners.data(), int(corners.size()), [&](int y, float xa, float, float xb, float) {
      if (int(xa) > int(xb)) std::swap(xa, xb);
      const int last = int(xa - xb) == 0 ? int(xa) : int(xb);
      for (int x = std::max(int(xa), 0); x <= std::min(last, out.GetWidth() - 1); ++x)
        if (y >= 0 && y < out.GetHeight()) out.SetValue(x, y, d.Mode == 0 ? g.Value : source.GetValue(x, y));
    });
  }
  if (d.Smooth) out.ApplyFilter(TBoxFilter(1, 1.0f), nullptr);
}

inline QAction* ToolAction(TMaskGeneratorForm& f, int tool) {
  return tool == 1 ? f.PointToolAction : tool == 2 ? f.LinesToolAction : f.ClosedShapeAction;
}

// A table of drawings on a 32 x 32 map: the three tools, both modes, widths 1 and 5, with and
// without Smooth Result.
inline const std::vector<TDrawing>& Table() {
  static const std::vector<TDrawing> drawings = {
      {"freehand, absolute, width 1, the later stroke over the earlier", 1, 0, 1, false,
       {{{{3, 3}, {10, 5}, {12, 12}, {20, 14}}, 100}, {{{4, 12}, {16, 3}, {16, 3}, {22, 9}}, 250}}},
      {"freehand, copy, width 5, smoothed; a click draws one stamp", 1, 1, 5, true,
       {{{{2, 20}, {9, 25}, {9, 25}, {25, 28}}, 7}, {{{28, 2}, {28, 2}}, -20}}},
      {"lines, absolute, width 5; a click on the last point adds nothing", 2, 0, 5, false,
       {{{{4, 28}, {15, 20}, {15, 20}, {27, 6}}, 200}, {{{1, 1}, {30, 1}}, 60}}},
      {"lines, copy, width 1, smoothed", 2, 1, 1, true, {{{{1, 1}, {30, 17}, {6, 30}}, -3}}},
      {"closed shape, absolute", 3, 0, 1, false,
       {{{{5, 5}, {20, 6}, {22, 18}, {8, 16}}, 300}, {{{15, 10}, {28, 12}, {18, 28}}, 40}}},
      {"closed shape, copy (no adjustment), smoothed", 3, 1, 1, true,
       {{{{10, 2}, {30, 10}, {18, 30}, {2, 14}}, 9}}},
      {"closed shape, copy, not smoothed: the terrain exactly", 3, 1, 1, false,
       {{{{10, 2}, {30, 10}, {18, 30}, {2, 14}}, 9}}},
  };
  return drawings;
}

// The view at 4 client pixels a cell, its origin at cell (0, 0).
inline QPoint Pixel(float x, float y) { return QPoint(int(x * 4), int(y * 4)); }

inline void Stroke(TMaskGeneratorForm& f, const std::vector<TVector2d>& points) {
  QTest::mousePress(f.Viewer, Qt::LeftButton, Qt::NoModifier, Pixel(points.front().x, points.front().y));
  for (size_t i = 1; i < points.size(); ++i) {
    const QPoint p = Pixel(points[i].x, points[i].y);
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(f.Viewer->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(f.Viewer, &e);
  }
  QTest::mouseRelease(f.Viewer, Qt::LeftButton, Qt::NoModifier, Pixel(points.back().x, points.back().y));
}

// The user replaces an edit's text by typing.
inline void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// Draws the gestures (each with its tool chosen afresh: a new line chain, the bar's values
// restored, then set as the drawing says) and presses Smooth Result when asked; the window is
// shown at 4 client pixels a cell.
inline void Draw(TMaskGeneratorForm& f, const TDrawing& d) {
  for (const TGesture& g : d.Gestures) {
    ToolAction(f, d.Tool)->trigger();
    auto* tool = dynamic_cast<TMaskGeneratorDrawingTool*>(f.CurrentTool());
    auto* bar = tool ? dynamic_cast<TToolMGBarForm*>(tool->GetOptionBar()) : nullptr;
    ASSERT_TRUE(bar);
    bar->LineMode->setCurrentIndex(d.Mode);
    if (bar->LineWidth) Type(bar->LineWidth, QString::number(d.Width));
    Type(d.Mode == 0 ? bar->AbsoluteHeight : bar->HeightAdjustment, QString::number(g.Value));
    if (d.Tool == 2)
      for (const TVector2d& p : g.Points) {
        QTest::mousePress(f.Viewer, Qt::LeftButton, Qt::NoModifier, Pixel(p.x, p.y));
        QTest::mouseRelease(f.Viewer, Qt::LeftButton, Qt::NoModifier, Pixel(p.x, p.y));
      }
    else
      Stroke(f, g.Points);
  }
  if (d.Smooth) f.SmoothResultButton->click();
}

// The cells of two maps that differ (the first few reported).
inline int CountDifferences(const TTileHeightMap& actual, const TTileHeightMap& expected) {
  int wrong = 0;
  for (int y = 0; y < expected.GetHeight(); ++y)
    for (int x = 0; x < expected.GetWidth(); ++x)
      if (actual.GetValue(x, y) != expected.GetValue(x, y) && ++wrong < 5)
        ADD_FAILURE() << "cell " << x << "," << y << ": " << actual.GetValue(x, y) << " expected "
                      << expected.GetValue(x, y);
  return wrong;
}

}  // namespace MaskDrawings
