#include "tools/MaskGeneratorTools.h"

#include <algorithm>

#include "foundation/UndoList.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/image/DibBitmap.h"
#include "viewers/BitmapViewer.h"
#include "tools/MaskBuild.h"
#include "tools/MaskGeneratorServices.h"
#include "tools/MaskGeneratorUndo.h"
#include "tools/MaskPicture.h"
#include "tools/bars/ToolMGForms.h"

namespace {

// The picture the tools draw on: the view's, while it is a 32-bit one.
TDibBitmap* Picture(TMaskGeneratorServices* window) {
  TBitmapViewer* view = window ? window->GetViewer() : nullptr;
  TDibBitmap* picture = view ? view->GetBitmap() : nullptr;
  return picture && !picture->IsEmpty() && picture->PixelFormat() == TPixelFormat::pf32Bit ? picture : nullptr;
}

void Invalidate(TMaskGeneratorServices* window) {
  if (TBitmapViewer* view = window ? window->GetViewer() : nullptr) view->Invalidate();
}

void DrawYellowLine(TMaskGeneratorServices* window, const TVector2d& a, const TVector2d& b, int32_t width) {
  if (TDibBitmap* picture = Picture(window))
    DrawPenLine(*picture, MaskCellOf(a.x), MaskCellOf(a.y), MaskCellOf(b.x), MaskCellOf(b.y), width, clYellow,
                TPenMode::pmCopy);
}

void DrawYellowCell(TMaskGeneratorServices* window, const TVector2d& p) {
  if (TDibBitmap* picture = Picture(window)) FillPicturePixel(*picture, MaskCellOf(p.x), MaskCellOf(p.y), clYellow);
}

// Applies the step and hands it to the window's history.
void Push(TMaskGeneratorServices* window, TUndoOp* step) {
  step->Redo();
  window->PushUndo(step);
}

}  // namespace

// --- TMaskGeneratorTool ------------------------------------------------------------------------

TVector2d TMaskGeneratorTool::ToBitmap(int32_t x, int32_t y) const {
  TBitmapViewer* view = FWindow ? FWindow->GetViewer() : nullptr;
  return view ? view->ScreenToBitmap(double(x), double(y)) : TVector2d(float(x), float(y));
}

// --- TMaskGeneratorPanTool ---------------------------------------------------------------------

void TMaskGeneratorPanTool::MouseDown(int32_t x, int32_t y) {
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  FMouseDown = true;
}

void TMaskGeneratorPanTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) {
  if (FMouseDown) {
    const int32_t dx = x - FLastX, dy = y - FLastY;
    if (TBitmapViewer* view = FWindow ? FWindow->GetViewer() : nullptr) {
      if (shift & Qt::ShiftModifier) {
        view->ZoomAt(double(FAnchorX), double(FAnchorY), 1.0 + 0.01 * dy);
      } else {
        double ox, oy;
        view->GetOffset(ox, oy);
        view->SetOffset(ox - dx, oy - dy);
      }
    }
  }
  FLastX = x;
  FLastY = y;
}

void TMaskGeneratorPanTool::MouseUp(int32_t, int32_t) { FMouseDown = false; }

// --- TMaskGeneratorDrawingTool -----------------------------------------------------------------

TMaskGeneratorDrawingTool::~TMaskGeneratorDrawingTool() {
  // The bar stores the attributes as it goes, so it goes while they are all still here.
  FOptionBar.reset();
}

void TMaskGeneratorDrawingTool::SetLineWidth(int32_t width) {
  FLineWidth = std::clamp(width, kMinLineWidth, kMaxLineWidth);
}

std::unique_ptr<TMaskPointGroup> TMaskGeneratorDrawingTool::NewGroup(bool filled) const {
  auto group = std::make_unique<TMaskPointGroup>(filled);
  group->LineThickness = filled ? int16_t(1) : int16_t(std::clamp(FLineWidth, kMinLineWidth, kMaxLineWidth));
  group->Mode = FMode;
  group->AbsoluteHeight = FAbsoluteHeight;
  group->HeightAdjustment = FHeightAdjustment;
  return group;
}

void TMaskGeneratorDrawingTool::AttachOptionBar(std::unique_ptr<TToolBarForm> bar) {
  FOptionBar = std::move(bar);
  if (FWindow && FOptionBar) FWindow->AttachToolBar(FOptionBar->ToolBarPanel);
}

// --- TTMaskGeneratorLineBaseTool ---------------------------------------------------------------

void TTMaskGeneratorLineBaseTool::Playback(const THMPointGroupList* groups) {
  if (!groups || !FWindow) return;
  auto composite = std::make_unique<TCompUndoOp>();
  TPointGroupIterator points(groups, FWindow->GetMaskHeightMap(), TVector2d(0, 0));
  for (int32_t i = 0; i < groups->Count(); ++i) {
    points.SelectGroup(i);
    const int32_t count = points.PointCount();
    if (count == 0) continue;
    std::unique_ptr<TMaskPointGroup> group = NewGroup(false);
    group->Add(new TVector2d(points.GetPoint(0)));
    for (int32_t j = 0; j < count; ++j) group->Add(new TVector2d(points.GetPoint(j)));
    auto* step = new TMGAddPointGroupUndo(FWindow, std::move(group));
    step->Redo();
    composite->Add(step);
  }
  FWindow->PushUndo(composite.release());
}

// --- TTMaskGeneratorFreeHandTool ---------------------------------------------------------------

TTMaskGeneratorFreeHandTool::TTMaskGeneratorFreeHandTool(TMaskGeneratorServices* window)
    : TTMaskGeneratorLineBaseTool(mtFreeHand, window) {
  AttachOptionBar(std::make_unique<TToolMGFreeHandForm>(nullptr, window, this));
}

TTMaskGeneratorFreeHandTool::~TTMaskGeneratorFreeHandTool() = default;

void TTMaskGeneratorFreeHandTool::MouseDown(int32_t x, int32_t y) {
  if (!FWindow || FWindow->ResultShown()) return;
  FMouseDown = true;
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  const TVector2d p = ToBitmap(x, y);
  // A group left by a press whose release never came goes now.
  FGroup = NewGroup(false);
  FGroup->Add(new TVector2d(p));
  FGroup->Add(new TVector2d(p));
  DrawYellowCell(FWindow, p);
  Invalidate(FWindow);
}

void TTMaskGeneratorFreeHandTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) {
  if (FMouseDown && FGroup && FWindow && !FWindow->ResultShown()) {
    const TVector2d q = ToBitmap(x, y);
    const TVector2d previous = *FGroup->Last();
    FGroup->Add(new TVector2d(q));
    if (!(q == previous))
      DrawYellowLine(FWindow, previous, q, FLineWidth);
    else
      DrawYellowCell(FWindow, previous);
    Invalidate(FWindow);
  }
  FLastX = x;
  FLastY = y;
}

void TTMaskGeneratorFreeHandTool::MouseUp(int32_t, int32_t) {
  if (!FMouseDown || !FWindow || FWindow->ResultShown()) return;
  FMouseDown = false;
  if (FGroup) Push(FWindow, new TMGAddPointGroupUndo(FWindow, std::move(FGroup)));
}

// --- TTMaskGeneratorLineTool -------------------------------------------------------------------

TTMaskGeneratorLineTool::TTMaskGeneratorLineTool(TMaskGeneratorServices* window)
    : TTMaskGeneratorLineBaseTool(mtLines, window) {
  AttachOptionBar(std::make_unique<TToolMGLinesForm>(nullptr, window, this));
}

TTMaskGeneratorLineTool::~TTMaskGeneratorLineTool() {
  EraseRubberLine();
  Invalidate(FWindow);
}

void TTMaskGeneratorLineTool::DrawRubberLine(const TVector2d& from, const TVector2d& to) {
  TDibBitmap* picture = Picture(FWindow);
  if (!picture) return;
  FRubberFrom[0] = MaskCellOf(from.x);
  FRubberFrom[1] = MaskCellOf(from.y);
  FRubberTo[0] = MaskCellOf(to.x);
  FRubberTo[1] = MaskCellOf(to.y);
  DrawPenLine(*picture, FRubberFrom[0], FRubberFrom[1], FRubberTo[0], FRubberTo[1], FLineWidth, clWhite,
              TPenMode::pmXor);
  FRubber = true;
  FRubberPicture = FWindow->PictureSerial();
}

void TTMaskGeneratorLineTool::EraseRubberLine() {
  if (!FRubber) return;
  FRubber = false;
  // A picture drawn afresh since holds no rubber line: flipping it again would leave a ghost.
  TDibBitmap* picture = Picture(FWindow);
  if (!picture || FWindow->PictureSerial() != FRubberPicture) return;
  DrawPenLine(*picture, FRubberFrom[0], FRubberFrom[1], FRubberTo[0], FRubberTo[1], FLineWidth, clWhite,
              TPenMode::pmXor);
}

void TTMaskGeneratorLineTool::EndChainUnlessLast() {
  if (FGroup && FWindow && FWindow->LastPointGroup() != FGroup) FGroup = nullptr;
}

void TTMaskGeneratorLineTool::MouseDown(int32_t x, int32_t y) {
  if (!FWindow || FWindow->ResultShown()) return;
  EndChainUnlessLast();
  EraseRubberLine();
  FMouseDown = true;
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  const TVector2d p = ToBitmap(x, y);
  if (FGroup && FGroup->Last()) {
    DrawRubberLine(*FGroup->Last(), p);
    Invalidate(FWindow);
    return;
  }
  std::unique_ptr<TMaskPointGroup> group = NewGroup(false);
  group->Add(new TVector2d(p));
  FGroup = group.get();
  Push(FWindow, new TMGAddPointGroupUndo(FWindow, std::move(group)));
}

void TTMaskGeneratorLineTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) {
  if (FMouseDown && FGroup && FGroup->Last() && FWindow && !FWindow->ResultShown()) {
    EraseRubberLine();
    DrawRubberLine(*FGroup->Last(), ToBitmap(x, y));
    Invalidate(FWindow);
  }
  FLastX = x;
  FLastY = y;
}

void TTMaskGeneratorLineTool::MouseUp(int32_t x, int32_t y) {
  if (!FMouseDown || !FWindow || FWindow->ResultShown()) return;
  FMouseDown = false;
  EraseRubberLine();
  Invalidate(FWindow);
  EndChainUnlessLast();
  if (!FGroup || !FGroup->Last()) return;
  const TVector2d r = ToBitmap(x, y);
  if (r == *FGroup->Last()) return;
  Push(FWindow, new TMGAddNewPointUndo(FWindow, FGroup, std::make_unique<TVector2d>(r)));
}

void TTMaskGeneratorLineTool::Playback(const THMPointGroupList* groups) {
  TTMaskGeneratorLineBaseTool::Playback(groups);
  EndChainUnlessLast();
}

void TTMaskGeneratorLineTool::RedoDone() { EndChainUnlessLast(); }

void TTMaskGeneratorLineTool::UndoDone() { EndChainUnlessLast(); }

// --- TTMaskGeneratorFilledShapeTool ------------------------------------------------------------

TTMaskGeneratorFilledShapeTool::TTMaskGeneratorFilledShapeTool(TMaskGeneratorServices* window)
    : TMaskGeneratorDrawingTool(mtClosedShape, window) {
  AttachOptionBar(std::make_unique<TToolMGFilledShapeForm>(nullptr, window, this));
}

TTMaskGeneratorFilledShapeTool::~TTMaskGeneratorFilledShapeTool() = default;

void TTMaskGeneratorFilledShapeTool::MouseDown(int32_t x, int32_t y) {
  if (!FWindow || FWindow->ResultShown()) return;
  FMouseDown = true;
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  FGroup = NewGroup(true);
  FGroup->Add(new TVector2d(ToBitmap(x, y)));
}

void TTMaskGeneratorFilledShapeTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers) {
  if (FMouseDown && FGroup && FGroup->Last() && FWindow && !FWindow->ResultShown()) {
    const TVector2d q = ToBitmap(x, y);
    const TVector2d last = *FGroup->Last();
    if (!(q == last)) {
      FGroup->Add(new TVector2d(q));
      DrawYellowLine(FWindow, last, q, 1);
      Invalidate(FWindow);
    }
  }
  FLastX = x;
  FLastY = y;
}

void TTMaskGeneratorFilledShapeTool::MouseUp(int32_t, int32_t) {
  if (!FMouseDown || !FWindow || FWindow->ResultShown()) return;
  FMouseDown = false;
  if (!FGroup) return;
  const TVector2d before = *FGroup->Last();
  FGroup->Close();
  DrawYellowLine(FWindow, before, *FGroup->Last(), 1);
  Push(FWindow, new TMGAddPointGroupUndo(FWindow, std::move(FGroup)));
  Invalidate(FWindow);
}
