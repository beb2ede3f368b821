// Windowed editing: the live heightmap holds a square window of a large layer, the 3D view shows
// the window magnified over the whole terrain region and the overview shows the layer with the
// window on it. Entering, moving, resizing and leaving the window are undo steps.
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QSplitter>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "engine/KorTerrain.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "viewers/HeightMapOverview.h"
#include "tools/HeightMapViewer.h"
#include "tools/TerrainTool.h"
#include "tools/undo/WindowUndo.h"

namespace {
constexpr int32_t kWindowSizes[] = {32, 64, 128, 256, 512};
}

void THeightMapEditorForm::BuildOverviewBar() {
  Panel3 = new QWidget(OverviewPanel);
  Panel3->setObjectName("Panel3");
  auto* bar = new QHBoxLayout(Panel3);
  bar->setContentsMargins(2, 1, 2, 1);
  WindowMode = new QToolButton(Panel3);
  WindowMode->setObjectName("WindowMode");
  WindowMode->setText("Windowed");
  WindowMode->setToolTip("Toggle Windowed Mode");
  WindowMode->setCheckable(true);
  WindowSize = new QComboBox(Panel3);
  WindowSize->setObjectName("WindowSize");
  WindowSize->setToolTip("Specify the size of the subwindow");
  for (int32_t size : kWindowSizes) WindowSize->addItem(QString("%1x%1").arg(size));
  Snap = new QToolButton(Panel3);
  Snap->setObjectName("Snap");
  Snap->setText("Snap");
  Snap->setToolTip("Make sub window snap to grid");
  Snap->setCheckable(true);
  // The hint reads in the status bar too, as every command's does.
  for (QWidget* control : {static_cast<QWidget*>(WindowMode), static_cast<QWidget*>(WindowSize), static_cast<QWidget*>(Snap)})
    control->setStatusTip(control->toolTip());
  bar->addWidget(WindowMode);
  bar->addWidget(WindowSize);
  bar->addWidget(Snap);
  bar->addStretch(1);
  // The caption row keeps its own height; the overview below it takes the rest of the panel.
  Panel3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  static_cast<QVBoxLayout*>(OverviewPanel->layout())->insertWidget(0, Panel3);
  connect(WindowMode, &QToolButton::clicked, this, [this] { WindowModeClick(); });
  connect(WindowSize, &QComboBox::activated, this, [this] { WindowSizeChange(); });
  connect(Snap, &QToolButton::clicked, this, [this] { SnapClick(); });
}

void THeightMapEditorForm::UpdateWindowSizeBox() {
  if (!WindowSize) return;
  int item = 0;
  for (int i = 0; i < 5; ++i)
    if (kWindowSizes[i] == FWindowSize) item = i;
  WindowSize->setCurrentIndex(item);
}

void THeightMapEditorForm::UpdateOverviewPanel() {
  if (!FOverview || !BottomSplitter) return;
  const int header = Panel3 ? Panel3->sizeHint().height() : 0;
  const int room = BottomSplitter->height() - BottomSplitter->handleWidth();
  if (FWindowed) {
    RedrawOverview();
    // Too low a height to work in is given a usable one.
    if (FOverviewKeptHeight <= 23) FOverviewKeptHeight = 50;
    OverviewPanel->setMaximumHeight(QWIDGETSIZE_MAX);
    FOverview->show();
    FOverviewShown = true;
    const int shown = std::min(FOverviewKeptHeight, std::max(room - 40, header));
    BottomSplitter->setSizes({shown, std::max(room - shown, 0)});
  } else {
    // Its height while shown is kept for the next time; collapsed, it is its caption bar.
    if (FOverviewShown) FOverviewKeptHeight = OverviewPanel->height();
    FOverviewShown = false;
    FOverview->hide();
    OverviewPanel->setMaximumHeight(header);
    BottomSplitter->setSizes({header, std::max(room - header, 0)});
  }
}

void THeightMapEditorForm::ApplyPanelSizes(int rightWidth, int bottomHeight) {
  // The splitters take their sizes from the window's layout; with it done, sizes that add up to
  // the room between the handles are kept exactly.
  if (layout()) layout()->activate();
  if (rightWidth > 0) {
    const int room = Splitter1->width() - Splitter1->handleWidth();
    const int right = std::clamp(rightWidth, 100, std::max(room - 100, 100));
    Splitter1->setSizes({room - right, right});
  }
  if (auto* column = qobject_cast<QSplitter*>(Panel2); column && bottomHeight > 0) {
    const int room = column->height() - column->handleWidth();
    const int bottom = std::clamp(bottomHeight, 50, std::max(room - 50, 50));
    column->setSizes({room - bottom, bottom});
  }
  if (BottomPanel->layout()) BottomPanel->layout()->activate();
  UpdateOverviewPanel();
}

void THeightMapEditorForm::SnapClick() {
  if (FOverview) FOverview->SetSnap(Snap->isChecked());
}

void THeightMapEditorForm::WindowModeClick() {
  const THeightMapLayer* layer = GetCurrentHeightMapLayer();
  if (!layer || !layer->Mask) return;
  if (WindowMode->isChecked()) {
    const int32_t W = layer->Mask->GetWidth(), H = layer->Mask->GetHeight();
    // No window fits a layer narrower or lower than the smallest size: the button springs back.
    if (W < kWindowSizes[0] || H < kWindowSizes[0]) {
      WindowMode->setChecked(false);
      return;
    }
    TAreaRect r = layer->EditWindow.Rect;
    if (!r.Set) {
      r = TAreaRect(0, 0, FWindowSize, FWindowSize);
    } else {
      const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2, h = FWindowSize / 2;
      r = TAreaRect(cx - h, cy - h, cx - h + FWindowSize, cy - h + FWindowSize);
    }
    // A layer smaller than the window gets the largest of 256, 128, 64 and 32 that fits it, at the
    // origin.
    if (W < r.Width() || H < r.Height()) {
      int32_t side = kWindowSizes[0];
      for (int32_t size : {256, 128, 64, 32})
        if (size <= W && size <= H) {
          side = size;
          break;
        }
      r = TAreaRect(0, 0, side, side);
    }
    FOverviewBitmap->SetSize(W, H);
    FOverview->SetViewRect(r);
    r = FOverview->GetViewRect();
    // The overview keeps a rectangle inside the map; should it not, the window goes to the origin.
    if (!EditWindowFits(r, *layer->Mask)) r = TAreaRect(0, 0, r.Width(), r.Height());
    if (!EditWindowFits(r, *layer->Mask)) {
      WindowMode->setChecked(false);
      return;
    }
    auto step = std::make_unique<TChangeWindowUndo>(this, FEditWindowRect, FWindowed, r, true);
    step->Redo();
    PushUndo(step.release());
  } else {
    auto step = std::make_unique<TChangeWindowUndo>(this, FEditWindowRect, FWindowed, TAreaRect(), false);
    step->Redo();
    PushUndo(step.release());
  }
}

void THeightMapEditorForm::WindowSizeChange() {
  const int item = WindowSize->currentIndex();
  const int32_t size = item >= 0 && item < 5 ? kWindowSizes[item] : 32;
  const THeightMapLayer* layer = GetCurrentHeightMapLayer();
  if (!layer || !layer->Mask || layer->Mask->GetWidth() < size || layer->Mask->GetHeight() < size) {
    UpdateWindowSizeBox();
    return;
  }
  FWindowSize = size;
  if (!FWindowed) return;
  FOverview->SetViewRectSize(size);
  auto step = std::make_unique<TChangeWindowUndo>(this, FEditWindowRect, FWindowed, FOverview->GetViewRect(), FWindowed);
  step->Redo();
  PushUndo(step.release());
}

bool THeightMapEditorForm::MoveEditWindowToCell(float cellX, float cellY) {
  const THeightMapLayer* layer = GetCurrentHeightMapLayer();
  if (!FWindowed || !layer || !layer->Mask || !FOverview) return false;
  const int32_t x = int32_t(std::floor(cellX)), y = int32_t(std::floor(cellY));
  // The window's map has a sample for each of its columns, so its drawn ground ends a cell short of
  // its last column: a cell there is not over the window's ground.
  if (x >= FEditWindowRect.Left && x < FEditWindowRect.Right - 1 && y >= FEditWindowRect.Top &&
      y < FEditWindowRect.Bottom - 1)
    return true;
  // Centred on the cell and kept inside the layer, on the overview's grid when it snaps there.
  const int32_t side = FEditWindowRect.Width(), depth = FEditWindowRect.Height();
  const int32_t W = layer->Mask->GetWidth(), H = layer->Mask->GetHeight();
  const int32_t left = std::clamp(x - side / 2, 0, std::max(W - side, 0));
  const int32_t top = std::clamp(y - depth / 2, 0, std::max(H - depth, 0));
  TAreaRect r(left, top, left + side, top + depth);
  TAreaRect snapped = r;
  FOverview->ClampViewRect(snapped);
  if (x >= snapped.Left && x < snapped.Right && y >= snapped.Top && y < snapped.Bottom) r = snapped;
  if (!EditWindowFits(r, *layer->Mask)) return false;
  auto step = std::make_unique<TChangeWindowUndo>(this, FEditWindowRect, FWindowed, r, true);
  step->Redo();
  PushUndo(step.release());
  return true;
}

bool THeightMapEditorForm::WindowInForce() {
  const THeightMapLayer* layer = GetCurrentHeightMapLayer();
  return FWindowed && layer && layer->Mask && EditWindowFits(FEditWindowRect, *layer->Mask);
}

// The live map's world extents and the terrain's size, display transform and window box, for the
// window state in force: the whole tile, or in windowed editing the window's share of it shown
// magnified over the terrain region.
void THeightMapEditorForm::ApplyLiveExtents() {
  const float tile = FRecord->TileSize;
  if (!WindowInForce()) {
    FHeightMap->SetExtents(tile, tile, FRecord->HeightScale);
    if (FTerrain) {
      FTerrain->SetSize(tile);
      FTerrain->DisplayTransformed = false;
      FTerrain->DisplayScale = 1.0f;
      FTerrain->DisplayOffset = TVector3d(0, 0, 0);
      FTerrain->InsertClipArea = TTerrainArea();
    }
    return;
  }
  const int32_t W = GetCurrentHeightMapLayer()->Mask->GetWidth();
  const TAreaRect& r = FEditWindowRect;
  const float c = tile / float(W);
  const float extent = tile * float(r.Width()) / float(W);
  FHeightMap->SetExtents(extent, extent, FRecord->HeightScale);
  if (!FTerrain) return;
  FTerrain->SetSize(extent);
  FTerrain->DisplayTransformed = true;
  FTerrain->DisplayScale = float(W) / float(r.Width());
  FTerrain->DisplayOffset = TVector3d(-float(r.Left) * c, 0, -float(r.Top) * c);
  FTerrain->InsertClipArea.MinX = float(r.Left) * c;
  FTerrain->InsertClipArea.MinZ = float(r.Top) * c;
  FTerrain->InsertClipArea.MaxX = float(r.Left) * c + extent;
  FTerrain->InsertClipArea.MaxZ = float(r.Top) * c + extent;
  FTerrain->InsertClipArea.Set = true;
}

// The live map, the terrain's display transform and texture window for the window state in force.
void THeightMapEditorForm::ApplyEditWindow(TProgress* progress) {
  THeightMapLayer* layer = GetCurrentHeightMapLayer();
  const bool windowed = WindowInForce();
  if (windowed) {
    FHeightMap->SetSize(FEditWindowRect.Width(), FEditWindowRect.Height());
    layer->Mask->GetSubMap(*FHeightMap, FEditWindowRect);
  } else if (layer && layer->Mask) {
    FHeightMap->TTileHeightMap::Assign(*layer->Mask, progress);
  }
  // The mesh takes its extents from the map when it is handed over: they are set first.
  ApplyLiveExtents();
  if (!FTerrain) return;
  TVector2d start(0, 0), end(1, 1);
  if (windowed) {
    const float W = float(layer->Mask->GetWidth()), H = float(layer->Mask->GetHeight());
    const TAreaRect& r = FEditWindowRect;
    start = TVector2d(float(r.Left) / W, float(r.Top) / H);
    end = TVector2d(float(r.Right) / W, float(r.Bottom) / H);
  }
  // Handing the terrain its heightmap rebuilds the mesh, so the texture window the mesh takes its
  // coordinates from is set first, and the mesh is built once rather than twice.
  const bool hadMesh = FTerrain->GetMeshVertexCount() > 0;
  FTerrain->SetTextureWindow(start, end);
  FTerrain->SetHeightMap(FHeightMap.get(), FWorkingTexture.get());
  // The terrain's depth follows the shape of the map it was just handed.
  FTerrain->SetSize(FHeightMap->WorldWidth);
  // A terrain that had no mesh made it just now, after the texture window was given: once more.
  if (!hadMesh) {
    FTerrain->SetTextureWindow(start, end);
    FTerrain->RebuildMesh();
  }
}

// Without an undo step (a load or New): the terrain shows the whole map again, the overview hides.
void THeightMapEditorForm::LeaveWindowDisplay() {
  if (FTerrain) {
    FTerrain->DisplayTransformed = false;
    FTerrain->DisplayScale = 1.0f;
    FTerrain->DisplayOffset = TVector3d(0, 0, 0);
    FTerrain->InsertClipArea = TTerrainArea();
    FTerrain->SetTextureWindow(TVector2d(0, 0), TVector2d(1, 1));
  }
  if (WindowMode) WindowMode->setChecked(false);
  if (QAction* resize = Action("ResizeAction")) resize->setEnabled(true);
  UpdateOverviewPanel();
}

void THeightMapEditorForm::PutWindowIntoLayer(THeightMapLayer& layer) {
  TTileHeightMap& map = *layer.Mask;
  const TAreaRect& r = FEditWindowRect;
  // The extremes of the layer's cells under the window before the write, and of the window's.
  int32_t oldLo = map.GetValue(r.Left, r.Top), oldHi = oldLo;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    if (map.ElementType() == etInt16) {
      const int16_t* row = map.Int16Row(y);
      for (int32_t x = r.Left; x < r.Right; ++x) {
        oldLo = std::min<int32_t>(oldLo, row[x]);
        oldHi = std::max<int32_t>(oldHi, row[x]);
      }
    } else {
      for (int32_t x = r.Left; x < r.Right; ++x) {
        const int32_t v = map.GetValue(x, y);
        oldLo = std::min(oldLo, v);
        oldHi = std::max(oldHi, v);
      }
    }
  }
  map.PutSubMap(*FHeightMap, r);
  FHeightMap->RecalcMinMax();
  const int32_t newLo = FHeightMap->Minimum, newHi = FHeightMap->Maximum;
  // The layer's minimum stays known when it lay outside the window (no window cell held it) or the
  // window now goes at least as low; likewise the maximum. Otherwise the old extreme may have left
  // with the window's old cells, and only a pass over the layer can tell the new one.
  const bool lowKnown = map.Minimum < oldLo || newLo <= map.Minimum;
  const bool highKnown = map.Maximum > oldHi || newHi >= map.Maximum;
  if (lowKnown && highKnown) {
    map.Minimum = std::min(map.Minimum, newLo);
    map.Maximum = std::max(map.Maximum, newHi);
  } else {
    map.RecalcMinMax();
  }
  layer.UpdateMaskPreview();
}
