#include "tools/BrushTools.h"

#include <QTimer>
#include <algorithm>

#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "services/EditorServices.h"
#include "viewers/BitmapViewer.h"
#include "viewers/GUICursor.h"
#include "tools/paint/PaintToolSettings.h"
#include "tools/undo/HeightMapUndo.h"

namespace {
constexpr int FirstRepeat = 400;  // ms of stillness before the first repeat
constexpr int NextRepeat = 100;   // ms between further repeats

int32_t SaturateHeight(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32767, 32767)); }
}  // namespace

// --- TTerrainBrushTool -------------------------------------------------------------------------

TTerrainBrushTool::TTerrainBrushTool(TToolId id, TEditorServices* editor, bool repeats, bool recordsUpPoint)
    : TTerrainTool(id, editor), FRecordsUpPoint(recordsUpPoint) {
  TBitmapViewer* view = View();
  FCursor = std::make_unique<TCircleCursor>(view ? view->GetCanvas() : nullptr);
  FCursor->SetRadius(FWidth * 0.5);
  // Drawn at the view's zoom from the start, not only after the first mouse move.
  if (view) FCursor->SetScale(view->GetScale());
  if (view) view->SetGUICursor(FCursor.get());
  if (repeats) {
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(FirstRepeat);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { RepeatTimerFired(); });
  }
}

TTerrainBrushTool::~TTerrainBrushTool() {
  if (FTimer) FTimer->stop();
  EndStroke();
  if (TBitmapViewer* view = View(); view && view->GetGUICursor() == FCursor.get()) view->SetGUICursor(nullptr);
}

void TTerrainBrushTool::SetWidth(int32_t width) {
  if (width != FWidth) {
    FWidth = width;
    FCursor->SetRadius(width * 0.5);
    DropBrush();
  }
  if (FEditor) FEditor->SetBrushWidth(float(width));
}

void TTerrainBrushTool::DropBrush() { FBrush.reset(); }

void TTerrainBrushTool::PrepareBrush() {
  if (FBrush) return;
  FBrush = std::make_unique<TBrushBitmap>(std::max(FWidth, 0));
  ShapeBrush(*FBrush);
}

void TTerrainBrushTool::ApplyBrushAt(const TVector2d& p, TStrokeRect& changed) {
  if (!FEditor || !FBrush) return;
  const int32_t x = CellOf(p.x), y = CellOf(p.y);
  if (TTerrainHeightMap* map = FEditor->GetHeightMap())
    ApplyOperation(*map, *FBrush, FEditor->GetSelectionMask(), x, y);
  const TCellRect r = FBrush->GetRect(x, y);
  FStrokeRect.Grow(float(r.Left), float(r.Bottom));
  FStrokeRect.Grow(float(r.Right), float(r.Top));
  changed.Grow(float(r.Left), float(r.Bottom));
  changed.Grow(float(r.Right), float(r.Top));
  FEditor->UpdateObjectsInRegion(changed.ToCellRect());
}

void TTerrainBrushTool::StampAtView(int32_t x, int32_t y) {
  PrepareBrush();
  FAnchorX = FLastX = x;
  FAnchorY = FLastY = y;
  const TVector2d p = ViewToBitmap(x, y);
  FEditor->UpdateCursorPosition(p, false);
  TStrokeRect changed;
  ApplyBrushAt(p, changed);
  if (changed.Set) FEditor->UpdateTerrainRegion(changed.ToCellRect());
}

void TTerrainBrushTool::Restart(int interval) {
  if (!FTimer) return;
  FTimer->stop();
  FTimer->setInterval(interval);
  FTimer->start();
  FWaitingForStill = interval == FirstRepeat;
  FStillSince = std::chrono::steady_clock::now();
}

void TTerrainBrushTool::RepeatTimerFired() {
  if (FWaitingForStill && FMouseDown) {
    const auto still = std::chrono::steady_clock::now() - FStillSince;
    const int64_t left = FirstRepeat - std::chrono::duration_cast<std::chrono::milliseconds>(still).count();
    // A coarse timer may fire up to 5 % early: a wait that short of its end is over, as it was
    // when every move restarted the timer.
    if (left > FirstRepeat / 20) {
      // Moved since the wait began: the first repeat comes the full wait after the last move.
      FTimer->stop();
      FTimer->setInterval(int(left));
      FTimer->start();
      return;
    }
  }
  RepeatTimerTick();
}

void TTerrainBrushTool::MouseDown(int32_t x, int32_t y) {
  // A press of the other button during a stroke belongs to that stroke.
  if (FMouseDown || !FEditor) return;
  FMouseDown = true;
  FStrokeRect.Clear();
  TTerrainTool::MouseDown(x, y);
  StrokeStarting(ViewToBitmap(x, y));
  StampAtView(x, y);
  Restart(FirstRepeat);
}

void TTerrainBrushTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) {
  if (!FEditor) return;
  const TVector2d p = ViewToBitmap(x, y);
  if (FMouseDown) {
    TTerrainTool::MouseMove(x, y, shift);
    FEditor->UpdateCursorPosition(p, false);
    TStrokeRect changed;
    ApplyAlongStroke(p, changed, [this](const TVector2d& q, TStrokeRect& c) { ApplyBrushAt(q, c); });
    if (changed.Set) FEditor->UpdateTerrainRegion(changed.ToCellRect());
    FLastX = x;
    FLastY = y;
    // The first repeat waits for the mouse to stay still; a timer already waiting counts the wait
    // from this move when it fires.
    if (FTimer && FWaitingForStill && FTimer->isActive())
      FStillSince = std::chrono::steady_clock::now();
    else
      Restart(FirstRepeat);
  } else {
    FEditor->UpdateCursorPosition(p, true);
  }
  if (TBitmapViewer* view = View()) FCursor->SetScale(view->GetScale());
}

void TTerrainBrushTool::MouseUp(int32_t x, int32_t y) {
  if (FMouseDown) {
    FMouseDown = false;
    if (FRecordsUpPoint) TTerrainTool::MouseUp(x, y);
    FinishStroke();
  }
  if (FTimer) FTimer->stop();
}

void TTerrainBrushTool::EndStroke() {
  if (FTimer) FTimer->stop();
  if (!FMouseDown) return;
  FMouseDown = false;
  FinishStroke();
}

void TTerrainBrushTool::RepeatTimerTick() {
  // Level and noise have no timer and never repeat.
  if (!FTimer) return;
  FTimer->stop();
  if (!FMouseDown || !FEditor) return;
  // The repeat joins the group of the stroke; a group starts only when recording began during
  // the stroke.
  if (FRecordedGroup)
    RecordPoint(FLastX, FLastY);
  else
    RecordDown(FLastX, FLastY);
  StampAtView(FLastX, FLastY);
  Restart(NextRepeat);
}

void TTerrainBrushTool::FinishStroke() {
  if (!FEditor) return;
  if (!FStrokeRect.Set) {
    FRecordedGroup.reset();
    return;
  }
  const TCellRect rect = FStrokeRect.ToCellRect();
  FStrokeRect.Clear();
  auto undo = std::make_unique<THeightMapUndo>(FEditor, rect, TakeRecordedGroup(), true);
  // A stroke that changed no cell (off the map, or on cells its operation leaves as they are)
  // is no step of the history and leaves the document as it was; its recorded points stay in
  // the recording.
  if (!undo->ChangesCells()) return;
  FEditor->UpdateObjectsInRegion(rect);
  FEditor->Repaint3DView();
  FEditor->PushUndo(undo.release());
  FEditor->SetModified();
  // The 2D picture already shows every stamp; only the shadow copy learns the stroke.
  FEditor->CommitHeightMapRect(rect);
}

void TTerrainBrushTool::Playback(const THMPointGroupList* list) {
  if (!list || !FEditor) return;
  PrepareBrush();
  PlaybackFrame(list, [this](TPointGroupIterator& points, int32_t count, THeightMapCompUndo& composite) {
    TVector2d previous = points.GetPoint(0);
    GroupStarting(previous);
    PrepareBrush();
    TStrokeRect changed;
    ApplyBrushAt(previous, changed);
    BitmapToView(previous, FLastX, FLastY);
    for (int32_t j = 1; j < count; ++j) {
      const TVector2d p = points.GetPoint(j);
      TStrokeRect stepChanged;
      // From the previous point itself, not from its view pixel, so that the replay does not
      // depend on the view's zoom and pan.
      ApplyAlongStroke(previous, p, stepChanged, [this](const TVector2d& q, TStrokeRect& c) { ApplyBrushAt(q, c); });
      BitmapToView(p, FLastX, FLastY);
      previous = p;
    }
    const TStrokeRect stroke = FStrokeRect;
    CloseStrokeInto(composite);
    GroupDone(stroke);
  });
}

// --- TTerrainBuildTool -------------------------------------------------------------------------

TTerrainBuildTool::TTerrainBuildTool(TEditorServices* editor, TToolId id)
    : TTerrainBrushTool(id, editor, true, false) {
  // The option bar (one class for build and dig, its values chosen by the tool's identifier) is
  // created here: it restores width, strength, shape, fixed height and custom brush through the
  // setters and is docked with ShowToolOptionBar.
  CreateOptionBar();
}

TTerrainBuildTool::~TTerrainBuildTool() {
  // The option bar goes first: it stores the settings from the fields.
  FOptionBar.reset();
}

void TTerrainBuildTool::SetStrength(int32_t strength) {
  if (strength == FStrength) return;
  FStrength = strength;
  DropBrush();
}

void TTerrainBuildTool::SetShape(uint8_t shape) {
  if (shape == FShape) return;
  FShape = shape;
  DropBrush();
}

void TTerrainBuildTool::SetUseFixedHeight(bool use) {
  if (use == FUseFixedHeight) return;
  FUseFixedHeight = use;
  DropBrush();
}

void TTerrainBuildTool::SetFixedHeight(int32_t height) {
  if (height == FFixedHeight) return;
  FFixedHeight = height;
  DropBrush();
}

void TTerrainBuildTool::SetBrushGroup(const TSimpleString& group) {
  FBrushGroup = group;
  SetBrushName(FBrushName);
}

void TTerrainBuildTool::SetBrushName(const TSimpleString& name) {
  FBrushName = name;
  // The custom image is the named paint brush's: a group or brush that no longer exists falls
  // back to the first one, whose name is kept; without any the image stays as it was.
  if (TPaintToolSettings* paint = FEditor ? FEditor->GetPaintToolSettings() : nullptr) {
    TPaintBrushBitmapList* brushes = paint->FindBrushGroup(FBrushGroup);
    if (!brushes && (brushes = paint->FirstBrushGroup())) FBrushGroup = brushes->Name;
    TPaintBrushBitmap* brush = brushes ? brushes->Find(name) : nullptr;
    if (brushes && !brush && (brush = brushes->First())) FBrushName = brush->Name;
    if (brush) SetCustomImage(brush->Image.get());
  }
  FSizedCustomImage.reset();
  DropBrush();
}

void TTerrainBuildTool::SetCustomImage(const TBitmap32* image) {
  if (image) {
    FCustomImage = std::make_unique<TBitmap32>();
    FCustomImage->Assign(*image);
  } else {
    FCustomImage.reset();
  }
  FSizedCustomImage.reset();
  DropBrush();
}

void TTerrainBuildTool::DrawCustomBrushGlyph(TBitmap32& glyph) const {
  glyph.SetSize(20, 20);
  glyph.Fill(0);
  if (FCustomImage && !FCustomImage->IsEmpty()) glyph.StretchDraw(*FCustomImage, 0.1f, 0.1f, 0.9f, 0.9f);
}

void TTerrainBuildTool::ShapeBrush(TBrushBitmap& brush) {
  const int32_t strength = BrushStrength();
  switch (FShape) {
    case BuildShapePoint: brush.MakePointBrush(strength); break;
    case BuildShapeFlat: brush.MakeFlatBrush(strength); break;
    case BuildShapeCustom: {
      FSizedCustomImage = std::make_unique<TBitmap32>();
      FSizedCustomImage->SetSize(FWidth, FWidth);
      FSizedCustomImage->Fill(0);
      if (FCustomImage && !FCustomImage->IsEmpty()) FCustomImage->ResampleToWithGreyAlpha(*FSizedCustomImage);
      brush.MakeCustomBrush(*FSizedCustomImage, strength);
      break;
    }
    default: brush.MakeRoundBrush(strength); break;
  }
}

void TTerrainBuildTool::ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask,
                                       int32_t x, int32_t y) {
  if (FUseFixedHeight)
    map.BuildToHeight(brush, mask, float(FFixedHeight), x, y);
  else
    map.AddBrush(brush, mask, x, y);
}

int32_t TTerrainDigTool::BrushStrength() const { return SaturateHeight(-int64_t(FStrength)); }

// --- TTerrainLevelTool -------------------------------------------------------------------------

TTerrainLevelTool::TTerrainLevelTool(TEditorServices* editor) : TTerrainBrushTool(tiLevel, editor, false, true) {
  // The option bar is created here: it restores width, level height and the absolute flag
  // through the setters and is docked with ShowToolOptionBar.
  CreateOptionBar();
}

TTerrainLevelTool::~TTerrainLevelTool() { FOptionBar.reset(); }

void TTerrainLevelTool::SetLevelHeight(int32_t height) {
  if (height == FLevelHeight) return;
  FLevelHeight = height;
  DropBrush();
}

void TTerrainLevelTool::SetAbsoluteHeight(bool absolute) {
  if (absolute == FAbsolute) return;
  FAbsolute = absolute;
  DropBrush();
}

int32_t TTerrainLevelTool::TargetHeight() const {
  return FAbsolute ? SaturateHeight(FLevelHeight) : SaturateHeight(int64_t(FPickedHeight) + FLevelHeight);
}

void TTerrainLevelTool::Pick(const TVector2d& p) {
  if (FAbsolute) return;
  const TTerrainHeightMap* map = FEditor ? FEditor->GetHeightMap() : nullptr;
  FPickedHeight = 0;
  if (map && p.x >= 0 && p.y >= 0 && p.x < float(map->GetWidth()) && p.y < float(map->GetHeight()))
    FPickedHeight = map->GetValue(int32_t(p.x), int32_t(p.y));
  DropBrush();
}

void TTerrainLevelTool::StrokeStarting(const TVector2d& p) { Pick(p); }

void TTerrainLevelTool::GroupStarting(const TVector2d& p) { Pick(p); }

void TTerrainLevelTool::GroupDone(const TStrokeRect& stroke) {
  // The 3D view follows group by group.
  if (stroke.Set && FEditor) FEditor->UpdateTerrainRegion(stroke.ToCellRect());
}

void TTerrainLevelTool::ShapeBrush(TBrushBitmap& brush) { brush.MakeDisc(TargetHeight()); }

void TTerrainLevelTool::ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask,
                                       int32_t x, int32_t y) {
  map.SetToBrush(brush, mask, x, y);
}

// --- Smooth and sharpen ------------------------------------------------------------------------

TTerrainFilterTool::TTerrainFilterTool(TToolId id, TEditorServices* editor)
    : TTerrainBrushTool(id, editor, true, true), FFilter(std::make_unique<TBoxFilter>(1, FStrength)) {
  // The option bar is created here: it restores width and strength through the setters and is
  // docked with ShowToolOptionBar.
  CreateOptionBar();
}

TTerrainFilterTool::~TTerrainFilterTool() { FOptionBar.reset(); }

void TTerrainFilterTool::SetStrength(float strength) {
  if (strength > 1.0f) strength = 1.0f;
  if (!(strength > 0.0f)) strength = 0.0f;
  if (strength == FStrength) return;
  FStrength = strength;
  FFilter->SetStrength(strength);
}

void TTerrainFilterTool::ShapeBrush(TBrushBitmap& brush) { brush.MakeDisc(1); }

void TTerrainSmoothTool::ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask,
                                        int32_t x, int32_t y) {
  map.SmoothBrush(brush, *FFilter, mask, x, y);
}

void TTerrainSharpenTool::ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask,
                                         int32_t x, int32_t y) {
  map.SharpenBrush(brush, *FFilter, mask, x, y);
}

// --- TTerrainNoiseTool -------------------------------------------------------------------------

TTerrainNoiseTool::TTerrainNoiseTool(TEditorServices* editor) : TTerrainBrushTool(tiNoise, editor, false, true) {
  // The option bar is created here: it restores width and noise level through the setters and is
  // docked with ShowToolOptionBar.
  CreateOptionBar();
}

TTerrainNoiseTool::~TTerrainNoiseTool() { FOptionBar.reset(); }

void TTerrainNoiseTool::SetNoiseLevel(int32_t level) {
  if (level == FNoiseLevel) return;
  FNoiseLevel = level;
  DropBrush();
}

void TTerrainNoiseTool::ShapeBrush(TBrushBitmap& brush) { brush.MakeDisc(FNoiseLevel); }

void TTerrainNoiseTool::ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask,
                                       int32_t x, int32_t y) {
  map.AddNoise(brush, mask, x, y);
}
