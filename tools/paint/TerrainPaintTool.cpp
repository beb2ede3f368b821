#include "tools/paint/TerrainPaintTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "services/EditorServices.h"
#include "texture/HeightMapLayer.h"
#include "viewers/BitmapViewer.h"
#include "viewers/GUICursor.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "tools/paint/PaintToolSettings.h"
#include "tools/paint/PaintToolSettingsForm.h"
#include "tools/undo/HeightMapUndo.h"
#include "tools/undo/PaintUndo.h"

namespace {
constexpr uint32_t PreviewBackground = 0xFF808080u;

}  // namespace

void GrowAreaRect(TAreaRect& r, const TAreaRect& by) {
  if (!by.Set) return;
  if (!r.Set) {
    r = by;
    return;
  }
  r.Left = std::min(r.Left, by.Left);
  r.Top = std::min(r.Top, by.Top);
  r.Right = std::max(r.Right, by.Right);
  r.Bottom = std::max(r.Bottom, by.Bottom);
}

TTerrainPaintTool::TTerrainPaintTool(TEditorServices* editor) : TTerrainTool(tiPaint, editor) {
  if (TPaintToolSettings* settings = Settings()) settings->UpdateLayerTextures(FEditor->GetCurrentHeightMapLayer());
  UpdateTexelsPerCell();
  TBitmapViewer* view = View();
  FCursor = std::make_unique<TCircleCursor>(view ? view->GetCanvas() : nullptr);
  FCursor->SetRadius(FTexelsPerCellX > 0 ? FBrushWidth / (2.0 * FTexelsPerCellX) : 0.0);
  if (view) view->SetGUICursor(FCursor.get());
  ApplySelection();
  FRepeatTimer.setInterval(FirstRepeat);
  QObject::connect(&FRepeatTimer, &QTimer::timeout, [this] { RepeatTick(); });
  CreateOptionBar();
}

TTerrainPaintTool::~TTerrainPaintTool() {
  FRepeatTimer.stop();
  EndStroke();
  // The bar stores the settings while every field is valid.
  FOptionBar.reset();
  if (TBitmapViewer* view = View(); view && view->GetGUICursor() == FCursor.get()) view->SetGUICursor(nullptr);
}

TPaintToolSettings* TTerrainPaintTool::Settings() const { return FEditor ? FEditor->GetPaintToolSettings() : nullptr; }

void TTerrainPaintTool::UpdateTexelsPerCell() {
  FTexelsPerCellX = FTexelsPerCellY = 0;
  if (!FEditor) return;
  const TBitmap32* texture = FEditor->GetWorkingTexture();
  int32_t w = 0, h = 0;
  const THeightMapLayer* layer = FEditor->GetCurrentHeightMapLayer();
  if (FEditor->IsWindowed() && layer && layer->Mask) {
    w = layer->Mask->GetWidth();
    h = layer->Mask->GetHeight();
  } else if (const TTerrainHeightMap* map = FEditor->GetHeightMap()) {
    w = map->GetWidth();
    h = map->GetHeight();
  }
  // A map without cells gives no ratio rather than a division by zero.
  if (texture && w > 0) FTexelsPerCellX = float(texture->Width()) / float(w);
  if (texture && h > 0) FTexelsPerCellY = float(texture->Height()) / float(h);
}

TVector2d TTerrainPaintTool::TexturePoint(const TVector2d& p) const {
  const TVector2d whole = p - FEditor->GetEditWindowOffset();
  return TVector2d(whole.x * FTexelsPerCellX, whole.y * FTexelsPerCellY);
}

int32_t TTerrainPaintTool::Reach() const {
  if (FTexelsPerCellX <= 0 || FTexelsPerCellY <= 0) return 1 << 23;
  const float cells = FBrushWidth / (2.0f * std::min(FTexelsPerCellX, FTexelsPerCellY));
  return int32_t(std::min(cells, float(1 << 22))) + 2;
}

// ---- settings -------------------------------------------------------------------------------

void TTerrainPaintTool::SetBrushWidth(int32_t width) {
  UpdateTexelsPerCell();
  width = std::clamp(width, 1, 10000);
  if (width != FBrushWidth) {
    FBrushWidth = width;
    if (FTexelsPerCellX > 0) FCursor->SetRadius(width / (2.0 * FTexelsPerCellX));
    FCoverageReady = false;
  }
  if (FEditor && FTexelsPerCellX > 0) FEditor->SetBrushWidth(FBrushWidth / FTexelsPerCellX);
}

void TTerrainPaintTool::SetBlendAlpha(float alpha) {
  if (!(alpha >= 0)) alpha = 0;
  if (alpha > 1) alpha = 1;
  FBlendAlpha = alpha;
}

namespace {

// The item the held key names in the list, else one of the held name, else the first; the held
// key and name then become the item's.
template <class TList>
auto Resolve(const TList* list, uint64_t& key, TSimpleString& name) -> decltype(list->First()) {
  if (!list) return nullptr;
  auto* item = list->FindByKey(key);
  if (!item) item = list->Find(name);
  if (!item) item = list->First();
  if (item) {
    key = item->Key;
    name = item->Name;
  }
  return item;
}

// The name of the item the key holds, as it stands now; the name last found when it is gone.
template <class TList>
TSimpleString CurrentName(const TList* list, uint64_t key, const TSimpleString& name) {
  const auto* item = list ? list->FindByKey(key) : nullptr;
  return item ? item->Name : name;
}

}  // namespace

TPaintBrushBitmapList* TTerrainPaintTool::HeldBrushGroup() {
  TPaintToolSettings* settings = Settings();
  return settings ? Resolve(&settings->BrushGroups, FBrushGroup.Key, FBrushGroup.Name) : nullptr;
}

TPaintBrushBitmap* TTerrainPaintTool::HeldBrush() { return Resolve(HeldBrushGroup(), FBrush.Key, FBrush.Name); }

TPaintTextureList* TTerrainPaintTool::HeldTextureGroup() {
  TPaintToolSettings* settings = Settings();
  return settings ? Resolve(&settings->TextureGroups, FTextureGroup.Key, FTextureGroup.Name) : nullptr;
}

TPaintTexture* TTerrainPaintTool::HeldTexture() {
  return Resolve(HeldTextureGroup(), FTexture.Key, FTexture.Name);
}

TSimpleString TTerrainPaintTool::GetBrushGroupName() const {
  const TPaintToolSettings* settings = Settings();
  return CurrentName(settings ? &settings->BrushGroups : nullptr, FBrushGroup.Key, FBrushGroup.Name);
}

TSimpleString TTerrainPaintTool::GetBrushName() const {
  const TPaintToolSettings* settings = Settings();
  const TPaintBrushBitmapList* group = settings ? settings->BrushGroups.FindByKey(FBrushGroup.Key) : nullptr;
  return CurrentName(group, FBrush.Key, FBrush.Name);
}

TSimpleString TTerrainPaintTool::GetTextureGroupName() const {
  const TPaintToolSettings* settings = Settings();
  return CurrentName(settings ? &settings->TextureGroups : nullptr, FTextureGroup.Key, FTextureGroup.Name);
}

TSimpleString TTerrainPaintTool::GetTextureName() const {
  const TPaintToolSettings* settings = Settings();
  const TPaintTextureList* group = settings ? settings->TextureGroups.FindByKey(FTextureGroup.Key) : nullptr;
  return CurrentName(group, FTexture.Key, FTexture.Name);
}

void TTerrainPaintTool::SetBrushGroup(const TSimpleString& name) {
  FBrushGroup.Choose(name);
  LoadBrush();
}

void TTerrainPaintTool::SetBrush(const TSimpleString& name) {
  FBrush.Choose(name);
  LoadBrush();
}

void TTerrainPaintTool::LoadBrush() {
  FCoverageReady = false;
  TPaintBrushBitmap* brush = HeldBrush();
  if (!brush) return;
  if (brush->Image)
    FBrushSource.Assign(*brush->Image);
  else
    FBrushSource.SetSize(0, 0);
}

void TTerrainPaintTool::SetTextureGroup(const TSimpleString& name) {
  FTextureGroup.Choose(name);
  LoadTexture();
}

void TTerrainPaintTool::SetTexture(const TSimpleString& name) {
  FTexture.Choose(name);
  LoadTexture();
}

void TTerrainPaintTool::LoadTexture() {
  FTextureScale = 1.0f;
  if (!Settings()) return;
  TPaintTexture* texture = HeldTexture();
  FPaintSource.reset();
  if (texture && texture->Image) {
    FPaintSource = std::make_unique<TBitmap32>();
    FPaintSource->Assign(*texture->Image);
    texture->UpdateEffectiveScale();
    FTextureScale = texture->EffectiveScale;
  }
}

void TTerrainPaintTool::SetUseSolidColour(bool on) {
  if (on == FUseSolidColour) return;
  FUseSolidColour = on;
  if (on)
    SetSolidColour(FSolidColour[0], FSolidColour[1], FSolidColour[2]);
  else
    LoadTexture();
}

void TTerrainPaintTool::SetSolidColour(float red, float green, float blue) {
  auto unit = [](float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; };
  FSolidColour[0] = unit(red);
  FSolidColour[1] = unit(green);
  FSolidColour[2] = unit(blue);
  if (!FUseSolidColour) return;
  FPaintSource = std::make_unique<TBitmap32>();
  FPaintSource->SetSize(64, 64);
  const uint32_t r = uint32_t(FSolidColour[0] * 255), g = uint32_t(FSolidColour[1] * 255),
                 b = uint32_t(FSolidColour[2] * 255);
  FPaintSource->Fill(r | g << 8 | b << 16);
  FTextureScale = 1.0f;
}

// ---- stamping -------------------------------------------------------------------------------

void TTerrainPaintTool::PrepareBrush() {
  if (FCoverageReady) return;
  FCoverage.SetPicture(FBrushSource);
  FCoverage.SetWidth(FBrushWidth);
  FCoverageReady = true;
}

void TTerrainPaintTool::Stamp(const TVector2d& p, TAreaRect& r) {
  if (!FEditor || !FPaintSource || FPaintSource->IsEmpty() || !FCoverageReady) return;
  // A brush without a picture has no coverage anywhere, and a strength of 0 changes no colour:
  // nothing to paint, and no pixel is marked as hand-painted.
  if (FCoverage.Empty() || !(FBlendAlpha > 0)) return;
  TBitmap32* texture = FEditor->GetWorkingTexture();
  THeightMapLayer* layer = FEditor->GetCurrentHeightMapLayer();
  if (!texture || texture->IsEmpty() || !layer) return;

  const TVector2d t = TexturePoint(p);
  const int32_t w = FCoverage.Width(), half = w / 2;
  const int32_t cx = CellOf(t.x), cy = CellOf(t.y);
  TAreaRect stamp(cx - half, cy - half, cx + w - half, cy + w - half);
  if (!ClipAreaRect(stamp, texture->Width(), texture->Height())) return;

  // The hand-paint bitmap is addressed with texture pixels: one of another size (the texture size
  // changed since it was made) is first resampled to the texture's.
  TBitmap32* paint = layer->GetPaintBitmap();
  if (paint && (paint->Width() != texture->Width() || paint->Height() != texture->Height())) {
    layer->FitPaintBitmapTo(texture->Width(), texture->Height());
    FEditor->RefreshLayerPaintBitmap();
  } else if (!paint) {
    layer->GetOrCreatePaintBitmap(texture->Width(), texture->Height());
    FEditor->RefreshLayerPaintBitmap();
    FMadePaint = true;
  }
  paint = layer->GetPaintBitmap();
  // The paint display is the before-state of the stroke's undo step: one left at another size (the
  // bitmap was fitted to a new texture since) is brought up to date before anything is painted.
  if (const TBitmap32* display = FEditor->GetPaintDisplay();
      !display || display->Width() != paint->Width() || display->Height() != paint->Height())
    FEditor->RefreshLayerPaintBitmap();

  // The hand-paint pixel keeps the paint and the share of the pixel it covers, so that a later
  // build of the texture from the layers shows it over whatever the layer is built with, as it
  // shows now. Only the brush's part on the texture is worked on.
  StampPaint(*texture, paint, FSelectionCopy.get(), *FPaintSource, FTextureScale, float(t.x - half), float(t.y - half), FCoverage, cx - half, cy - half, FBlendAlpha);
  GrowAreaRect(FDirty, stamp);
  GrowAreaRect(r, stamp);
}

void TTerrainPaintTool::MouseDown(int32_t x, int32_t y) {
  // A press of the other button during a stroke belongs to that stroke.
  if (FMouseDown || !FEditor) return;
  FMouseDown = true;
  FDirty = TAreaRect();
  FMadePaint = false;
  TTerrainTool::MouseDown(x, y);
  PrepareBrush();
  FLastX = FAnchorX = x;
  FLastY = FAnchorY = y;
  const TVector2d p = ViewToBitmap(x, y);
  FEditor->UpdateCursorPosition(p, false);
  // A press with nothing to paint with says what to do instead of doing nothing in silence.
  if (const std::string hint = MissingPaintHint(); !hint.empty()) FEditor->ShowStatusHint(hint);
  TAreaRect r;
  Stamp(p, r);
  if (r.Set) FEditor->UpdateTextureRegion(r);
  FRepeatTimer.start();
}

void TTerrainPaintTool::RepeatTick() {
  FRepeatTimer.stop();
  if (FMouseDown && FEditor) {
    // A repeat belongs to the stroke under way: it stamps without starting a recorded group.
    PrepareBrush();
    const TVector2d p = ViewToBitmap(FLastX, FLastY);
    TAreaRect r;
    Stamp(p, r);
    if (r.Set) FEditor->UpdateTextureRegion(r);
  }
  FRepeatTimer.setInterval(NextRepeat);
  if (FMouseDown) FRepeatTimer.start();
}

void TTerrainPaintTool::MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) {
  if (!FEditor) return;
  const TVector2d p = ViewToBitmap(x, y);
  if (FMouseDown) {
    TTerrainTool::MouseMove(x, y, shift);
    FEditor->UpdateCursorPosition(p, false);
    TAreaRect r;
    TStrokeRect unused;
    ApplyAlongStroke(p, unused, [this, &r](const TVector2d& q, TStrokeRect&) { Stamp(q, r); });
    if (r.Set) FEditor->UpdateTextureRegion(r);
    FLastX = x;
    FLastY = y;
    FRepeatTimer.stop();
    FRepeatTimer.setInterval(FirstRepeat);
    FRepeatTimer.start();
  } else {
    FEditor->UpdateCursorPosition(p, true);
  }
  if (TBitmapViewer* view = View()) FCursor->SetScale(view->GetScale());
}

void TTerrainPaintTool::MouseUp(int32_t x, int32_t y) {
  (void)x;
  (void)y;
  if (FMouseDown) {
    FMouseDown = false;
    // The release paints nothing, so it is not recorded either: a playback would stamp there once
    // more than the stroke did.
    FinishStroke();
  }
  FRepeatTimer.stop();
}

void TTerrainPaintTool::EndStroke() {
  FRepeatTimer.stop();
  if (!FMouseDown) return;
  FMouseDown = false;
  FinishStroke();
}

void TTerrainPaintTool::FinishStroke() {
  // The brush's rows are made again at the next press; between strokes the tool holds no more
  // than the brush picture.
  FCoverage.Release();
  // A stroke that painted nothing leaves no undo step (which would only clear the redo list).
  THeightMapLayer* layer = FEditor ? FEditor->GetCurrentHeightMapLayer() : nullptr;
  if (!FDirty.Set || !layer || !layer->GetPaintBitmap()) {
    FDirty = TAreaRect();
    FMadePaint = false;
    FRecordedGroup.reset();
    return;
  }
  auto undo = std::make_unique<TTerrainPaintUndo>(FEditor, FDirty, TakeRecordedGroup(), true);
  if (FMadePaint) undo->MadePaintBitmap();
  FMadePaint = false;
  const TAreaRect rect = undo->Area();
  FDirty = TAreaRect();
  FEditor->PushUndo(undo.release());
  FEditor->SetModified();
  FEditor->RefreshTextureRect(rect);
}

void TTerrainPaintTool::Playback(const THMPointGroupList* list) {
  if (!list || !FEditor) return;
  PrepareBrush();
  TAreaRect total;
  auto composite = std::make_unique<THeightMapCompUndo>(FEditor);
  const THeightMapLayer* layer = FEditor->GetCurrentHeightMapLayer();
  const TTileHeightMap* target = layer && layer->Mask ? layer->Mask.get() : FEditor->GetHeightMap();
  TPointGroupIterator points(list, target, FEditor->GetEditWindowOffset());
  FDirty = TAreaRect();
  for (int32_t g = 0; g < list->Count(); ++g) {
    points.SelectGroup(g);
    const int32_t count = points.PointCount();
    if (count == 0) continue;
    TAreaRect scratch;
    TVector2d previous = points.GetPoint(0);
    Stamp(previous, scratch);
    TStrokeRect unused;
    for (int32_t j = 1; j < count; ++j) {
      const TVector2d q = points.GetPoint(j);
      ApplyAlongStroke(previous, q, unused, [this, &scratch](const TVector2d& s, TStrokeRect&) { Stamp(s, scratch); });
      previous = q;
    }
    BitmapToView(previous, FLastX, FLastY);
    if (!FDirty.Set) continue;
    GrowAreaRect(total, FDirty);
    auto step = std::make_unique<TTerrainPaintUndo>(FEditor, FDirty, nullptr, true);
    if (FMadePaint) step->MadePaintBitmap();
    FMadePaint = false;
    composite->Add(step.release());
    FEditor->UpdateTextureRegion(FDirty);
    FDirty = TAreaRect();
  }
  // Nothing painted: no undo step. The composite's region stays empty: its paint steps update
  // the texture themselves and no terrain cell changed.
  if (!total.Set) return;
  FEditor->PushUndo(composite.release());
  FEditor->SetModified();
  FEditor->RefreshTextureRect(total);
}

void TTerrainPaintTool::DocumentChanged() {
  TPaintToolSettings* settings = Settings();
  if (settings) {
    settings->UpdateLayerTextures(FEditor->GetCurrentHeightMapLayer());
    HeldBrush();
    HeldTexture();
  }
  UpdateTexelsPerCell();
  if (FTexelsPerCellX > 0) {
    FCursor->SetRadius(FBrushWidth / (2.0 * FTexelsPerCellX));
    FEditor->SetBrushWidth(FBrushWidth / FTexelsPerCellX);
  }
  if (!FUseSolidColour) LoadTexture();
  if (OnPreviewChanged) OnPreviewChanged();
  ApplySelection();
}

void TTerrainPaintTool::ApplySelection() {
  const TSelectionMask* selection = FEditor ? FEditor->GetSelectionMask() : nullptr;
  const TBitmap32* texture = FEditor ? FEditor->GetWorkingTexture() : nullptr;
  if (!selection || !texture) {
    FSelectionCopy.reset();
    FSelectionSource.reset();
    return;
  }
  const TAreaRect window = FEditor->IsWindowed() ? FEditor->GetEditWindowRect() : TAreaRect();
  // Every document change asks again; the texture-sized copy is made anew only when the
  // selection, the window or the texture size changed, since it costs a pass over the texture.
  const size_t cells = size_t(selection->CellCount());
  if (FSelectionCopy && FSelectionSource && FSelectionWindow == window &&
      FSelectionCopy->GetWidth() == texture->Width() && FSelectionCopy->GetHeight() == texture->Height() &&
      FSelectionSource->GetWidth() == selection->GetWidth() && FSelectionSource->GetHeight() == selection->GetHeight() &&
      (cells == 0 || std::memcmp(FSelectionSource->Cells(), selection->Cells(), cells) == 0))
    return;
  FSelectionSource = std::make_unique<TSelectionMask>(*selection);
  FSelectionWindow = window;
  auto copy = std::make_unique<TSelectionMask>(*selection);
  if (!window.Set) {
    copy->Resample(texture->Width(), texture->Height());
  } else {
    // In windowed editing the selection covers the window's cells: it goes to their texels, and
    // the rest of the texture is outside it.
    copy->Resample(int32_t(std::lround(selection->GetWidth() * FTexelsPerCellX)),
                   int32_t(std::lround(selection->GetHeight() * FTexelsPerCellY)));
    auto full = std::make_unique<TSelectionMask>(texture->Width(), texture->Height());
    const int32_t left = int32_t(std::lround(window.Left * FTexelsPerCellX));
    const int32_t top = int32_t(std::lround(window.Top * FTexelsPerCellY));
    for (int32_t y = 0; y < copy->GetHeight(); ++y)
      for (int32_t x = 0; x < copy->GetWidth(); ++x)
        if (copy->IsSelected(x, y)) full->SelectCell(left + x, top + y);
    copy = std::move(full);
  }
  FSelectionCopy = std::move(copy);
}

void TTerrainPaintTool::DrawPreview(TBitmap32& picture) const {
  picture.SetSize(64, 32);
  picture.Fill(PreviewBackground);
  if (FPaintSource && !FPaintSource->IsEmpty()) picture.StretchDraw(*FPaintSource, 0, 0, 0.5f, 1.0f);
  if (!FBrushSource.IsEmpty()) picture.StretchDraw(FBrushSource, 0.5f, 0, 0.5f, 1.0f);
}

std::string TTerrainPaintTool::MissingPaintHint() const {
  if (FBrushSource.IsEmpty())
    return "Nothing to paint with: no brush is chosen. Press \"...\" on the paint bar to choose a brush or add one.";
  if (!FPaintSource || FPaintSource->IsEmpty())
    return "Nothing to paint with: no paint texture is chosen. Press \"...\" on the paint bar to choose a texture or "
           "add one, or tick \"Solid Colour\".";
  return {};
}

void TTerrainPaintTool::OpenSettingsDialog() {
  TPaintToolSettings* settings = Settings();
  if (!settings) return;
  // The dialog opens on what the tool holds, under the names it has now.
  HeldBrush();
  HeldTexture();
  TPaintToolSettingsForm dialog(nullptr, *settings);
  if (FUseSolidColour)
    dialog.SelectForColour(FBrushGroup.Name, FBrush.Name, FSolidColour);
  else
    dialog.SelectForTexture(FBrushGroup.Name, FBrush.Name, FTexture.Name, FTextureGroup.Name);
  if (ExecModal(dialog) != TModalResult::OK) {
    // Brushes or textures kept without a choice: the names are resolved again, so that a tool
    // that had nothing takes the first of what is there now.
    if (dialog.KeptWithoutChoice()) {
      LoadBrush();
      if (!FUseSolidColour) LoadTexture();
    }
    return;
  }
  TSimpleString group = FBrushGroup.Name, brush = FBrush.Name;
  if (FUseSolidColour) {
    float colour[3] = {FSolidColour[0], FSolidColour[1], FSolidColour[2]};
    dialog.GetColourSelection(group, brush, colour);
    SetBrushGroup(group);
    SetBrush(brush);
    SetSolidColour(colour[0], colour[1], colour[2]);
  } else {
    TSimpleString texture = FTexture.Name, textureGroup = FTextureGroup.Name;
    dialog.GetTextureSelection(group, brush, texture, textureGroup);
    SetBrushGroup(group);
    SetBrush(brush);
    SetTextureGroup(textureGroup);
    SetTexture(texture);
  }
}
