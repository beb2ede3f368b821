#pragma once
// The mask editor shown on a small terrain (a 32 x 32 ramp, water level 10), driven with
// synthesized mouse events on its view at a zoom of 4 client pixels per cell, so that the client
// point (4 x, 4 y) is exactly cell (x, y).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "foundation/UndoList.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Settings.h"
#include "viewers/BitmapViewer.h"
#include "tools/MaskGeneratorForm.h"
#include "tools/MaskGeneratorTools.h"
#include "tools/bars/ToolMGForms.h"
#include "support/TestSupport.h"

constexpr int kMaskSide = 32;
constexpr int kZoom = 4;
constexpr float kWaterLevel = 10;

// Each cell its own height, no two neighbours alike: 2 x + 3 y.
inline int RampHeight(int x, int y) { return 2 * x + 3 * y; }

inline void FillRamp(TTileHeightMap& map) {
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, RampHeight(x, y));
  map.RecalcMinMax();
}

// A picture pixel as 0x00RRGGBB.
inline uint32_t PixelAt(const TDibBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.ScanLine(y) + x * 4;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The settings of every bar and of the window start empty, as on a first start.
inline void ClearMaskEditorStore() {
  TRegistry reg;
  for (const char* form : {"ToolMGFreeHandForm", "ToolMGLinesForm", "ToolMGFilledShapeForm", "MaskGeneratorForm"})
    reg.DeleteKey(std::string("Software\\Amberlode Works\\Korvalen3d\\Forms\\") + form);
  reg.Flush();
}

struct TMaskEditor {
  explicit TMaskEditor(const TNamedSavedPoints* recorded = nullptr, int maskSide = kMaskSide)
      : Source(kMaskSide, kMaskSide), Mask(maskSide, maskSide) {
    FillRamp(Source);
    Open(recorded);
  }

  void Open(const TNamedSavedPoints* recorded = nullptr) {
    Form = std::make_unique<TMaskGeneratorForm>(nullptr, kWaterLevel, recorded, &Mask, &Source);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get(), kMustComeMs));
    Form->Viewer->SetScale(kZoom, false);
    Form->Viewer->SetOffset(0, 0);
  }
  // The window goes as the program's modal loop would let it go.
  void Close() { Form.reset(); }

  static QPoint Px(float x, float y) { return QPoint(int(x * kZoom), int(y * kZoom)); }
  void Press(float x, float y) { QTest::mousePress(Form->Viewer, Qt::LeftButton, Qt::NoModifier, Px(x, y)); }
  void Release(float x, float y) { QTest::mouseRelease(Form->Viewer, Qt::LeftButton, Qt::NoModifier, Px(x, y)); }
  void Move(float x, float y, Qt::KeyboardModifiers shift = Qt::NoModifier) {
    const QPoint p = Px(x, y);
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(Form->Viewer->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                  shift);
    QApplication::sendEvent(Form->Viewer, &e);
  }
  void Click(float x, float y) {
    Press(x, y);
    Release(x, y);
  }
  // A press, moves through the points, a release at the last.
  void Stroke(const std::vector<TVector2d>& points) {
    Press(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) Move(points[i].x, points[i].y);
    Release(points.back().x, points.back().y);
  }

  TToolMGBarForm* Bar() const {
    auto* tool = dynamic_cast<TMaskGeneratorDrawingTool*>(Form->CurrentTool());
    return tool ? dynamic_cast<TToolMGBarForm*>(tool->GetOptionBar()) : nullptr;
  }
  // The user replaces an edit's text by typing.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  int Groups() const { return Form->PointGroupList().Count(); }
  int UndoSteps() const { return Form->GetUndoList().UndoCount(); }
  const TMaskPointGroup& Group(int i) const { return *Form->PointGroupList().MaskGroups(i); }

  TTileHeightMap Source;
  TTileHeightMap Mask;
  std::unique_ptr<TMaskGeneratorForm> Form;
};

// The points of a group as cells.
inline std::vector<std::pair<int, int>> CellsOf(const TPointGroup& g) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < g.Count(); ++i) out.push_back({int(g.Points(i)->x), int(g.Points(i)->y)});
  return out;
}
