#pragma once
// The texture paint tool (tool 10): while the left button is held over the 2D view, or over the
// terrain in the 3D view, it stamps a brush onto the working texture and, at the same pixels,
// onto the edited layer's hand-paint bitmap, which keeps the painting when the texture is built
// again from the layers. It paints a paint texture tiled over the terrain texture, or a solid
// colour, with a blend strength that the brush picture's grey level scales pixel by pixel.
// Holding the mouse still repeats the stamp; every stroke that painted something is one undo step.
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "foundation/AreaRect.h"
#include "foundation/SimpleString.h"
#include "foundation/UniqueNames.h"
#include "foundation/image/Bitmap32.h"
#include "tools/TerrainTool.h"
#include "tools/paint/PaintStamp.h"

class TCircleCursor;
class TPaintBrushBitmap;
class TPaintBrushBitmapList;
class TPaintTexture;
class TPaintTextureList;
class TPaintToolSettings;
class TSelectionMask;

class TTerrainPaintTool : public TTerrainTool {
public:
  static constexpr int FirstRepeat = 400;  // ms before the first repeat of a still press
  static constexpr int NextRepeat = 100;   // ms between further repeats

  explicit TTerrainPaintTool(TEditorServices* editor);
  ~TTerrainPaintTool() override;

  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  void Playback(const THMPointGroupList* list) override;
  void DocumentChanged() override;
  void EndStroke() override;

  // Settings, as the option bar sets them. Names are resolved against the paint settings: a
  // group or item that does not exist falls back to the first one, whose name is then kept.
  // From then on the tool holds the group and item chosen, not their names: one renamed since
  // stays the tool's (the names answered follow it); one deleted since gives way as above.
  void SetBrushWidth(int32_t width);  // working-texture pixels
  void SetBlendAlpha(float alpha);
  void SetBrushGroup(const TSimpleString& name);
  void SetBrush(const TSimpleString& name);
  void SetTextureGroup(const TSimpleString& name);
  void SetTexture(const TSimpleString& name);
  void SetUseSolidColour(bool on);
  void SetSolidColour(float red, float green, float blue);

  int32_t GetBrushWidth() const { return FBrushWidth; }
  float GetBlendAlpha() const { return FBlendAlpha; }
  TSimpleString GetBrushGroupName() const;
  TSimpleString GetBrushName() const;
  TSimpleString GetTextureGroupName() const;
  TSimpleString GetTextureName() const;
  bool GetUseSolidColour() const { return FUseSolidColour; }
  const float* GetSolidColour() const { return FSolidColour; }
  float GetTextureScale() const { return FTextureScale; }
  float TexelsPerCellX() const { return FTexelsPerCellX; }
  float TexelsPerCellY() const { return FTexelsPerCellY; }
  const TBitmap32* GetPaintSource() const { return FPaintSource.get(); }
  const TBitmap32& GetBrushSource() const { return FBrushSource; }
  // The brush's coverage at the current width, as the stamps use it.
  const TBrushCoverage& GetCoverage() const { return FCoverage; }
  const TCircleCursor* GetCursor() const { return FCursor.get(); }
  QTimer& RepeatTimer() { return FRepeatTimer; }

  // The 64 x 32 preview: the paint source in the left half, the brush in the right, each on grey
  // when it is missing.
  void DrawPreview(TBitmap32& picture) const;
  // The paint settings dialog, choosing the brush and the texture or colour; applied on OK.
  void OpenSettingsDialog();
  // What keeps a stroke from painting, said as what to do about it; empty when a stroke paints.
  std::string MissingPaintHint() const;
  // The option bar redraws its preview through it after every document change.
  std::function<void()> OnPreviewChanged;

  // What the repeat timer runs: one more stamp at the last position, then every 100 ms.
  void RepeatTick();

protected:
  int32_t Reach() const override;

private:
  TPaintToolSettings* Settings() const;
  void UpdateTexelsPerCell();
  void PrepareBrush();
  // A heightmap position (cells of the live map) in working-texture pixels.
  TVector2d TexturePoint(const TVector2d& p) const;
  // One imprint at a heightmap position; the painted rectangle (texture pixels, clipped to the
  // texture) grows the stroke's rectangle and r.
  void Stamp(const TVector2d& p, TAreaRect& r);
  void FinishStroke();
  void ApplySelection();

  TBitmap32 FBrushSource;
  // The brush at its width; made anew when the brush or the width changes (FCoverageReady clear).
  TBrushCoverage FCoverage;
  bool FCoverageReady = false;
  std::unique_ptr<TBitmap32> FPaintSource;
  float FBlendAlpha = 0.5f;
  float FTextureScale = 1.0f;
  int32_t FBrushWidth = 50;
  // The group or item held: its key (0 while none was found yet) and its name when last found.
  struct THeld {
    uint64_t Key = 0;
    TSimpleString Name;
    // Chooses by name: the item of that name is held at the next resolution. The name is taken
    // as list names are read, so a name remembered with spaces around it still finds its item.
    void Choose(const TSimpleString& name) {
      Key = 0;
      Name = WithoutOuterSpaces(name);
    }
  };
  // The groups and items held, found again in the settings as they stand now (and the names
  // brought up to date): by key, else (the key gone) by name, else the first one.
  TPaintBrushBitmapList* HeldBrushGroup();
  TPaintBrushBitmap* HeldBrush();
  TPaintTextureList* HeldTextureGroup();
  TPaintTexture* HeldTexture();
  // Takes the held brush's picture.
  void LoadBrush();
  // Takes the held texture's picture and scale.
  void LoadTexture();
  THeld FBrushGroup, FBrush, FTextureGroup, FTexture;
  float FSolidColour[3] = {0.9f, 0.1f, 0.1f};
  bool FUseSolidColour = false;
  std::unique_ptr<TSelectionMask> FSelectionCopy;
  // What the copy was made from: the window's selection and the edit window.
  std::unique_ptr<TSelectionMask> FSelectionSource;
  TAreaRect FSelectionWindow;
  float FTexelsPerCellX = 0;
  float FTexelsPerCellY = 0;
  std::unique_ptr<TCircleCursor> FCursor;
  QTimer FRepeatTimer;
  TAreaRect FDirty;  // the stroke's painted rectangle, texture pixels
  bool FMadePaint = false;  // the stroke made the layer's hand-paint bitmap
};

// Grows a rectangle by another (each set one); an unset one becomes the other.
void GrowAreaRect(TAreaRect& r, const TAreaRect& by);
