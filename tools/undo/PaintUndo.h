#pragma once
// The undo step of a texture paint stroke: the pixels of the stroke's area in the working texture
// and in the painted layer's hand-paint bitmap, after the stroke, and in their displayed copies,
// which the window refreshes only after the stroke and so still show the pixels before it.
#include <cstdint>
#include <memory>

#include "foundation/AreaRect.h"
#include "foundation/UndoList.h"
#include "tools/undo/RecordedGroup.h"

class TBitmap32;
class TEditorServices;
class THeightMapLayer;
class TPointGroup;

class TTerrainPaintUndo : public TUndoOp {
 public:
  // Built after the stroke, before the displayed copies are refreshed. The area (texture pixels)
  // is clipped to the working texture; one wholly outside records nothing. The group is handled
  // as a heightmap stroke's.
  TTerrainPaintUndo(TEditorServices* window, const TAreaRect& area, std::unique_ptr<TPointGroup> group, bool refresh);
  ~TTerrainPaintUndo() override;
  TTerrainPaintUndo(const TTerrainPaintUndo&) = delete;
  TTerrainPaintUndo& operator=(const TTerrainPaintUndo&) = delete;

  void Undo() override;
  void Redo() override;

  // The stroke made the layer's hand-paint bitmap: undone, the layer has none again, as before it.
  void MadePaintBitmap() { FMadePaint = FRecorded; }

  bool IsRecorded() const { return FRecorded; }
  const TAreaRect& Area() const { return FArea; }
  bool OwnsGroup() const { return FGroup.Owns(); }

 private:
  void RepaintSince();
  // The area's pixels and the size of the picture they came from: they go back only into a
  // picture of that size, so that nothing is written outside it or at the wrong place.
  struct TSnapshot {
    std::unique_ptr<TBitmap32> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    void Take(const TBitmap32* source, const TAreaRect& area);
    void PasteInto(TBitmap32* target, const TAreaRect& area) const;
  };
  bool Applicable() const;
  void Apply(const TSnapshot& texture, const TSnapshot& paint);

  TEditorServices* FWindow;
  TAreaRect FArea;
  int32_t FTextureWidth;
  int32_t FTextureHeight;
  uint32_t FTextureSerial = 0;  // the project's texture painted on
  // The layer painted: its hand-paint bitmap is restored even when another layer shows.
  THeightMapLayer* FLayer = nullptr;
  TSnapshot FTextureAfter;   // working texture
  TSnapshot FTextureBefore;  // displayed texture
  TSnapshot FPaintAfter;     // the layer's hand-paint bitmap
  TSnapshot FPaintBefore;    // paint display
  bool FRecorded = false;
  bool FRefresh;
  bool FMadePaint = false;
  std::unique_ptr<TBitmap32> FTakenPaint;  // the bitmap the stroke made, while undone
  TRecordedGroup FGroup;
};

// The undo step of clearing a layer's hand painting (the hand-paint view's Clear and OK): the
// layer's hand-paint bitmap goes, and where it had painted pixels the working texture shows what
// lies under the painting. Built when the clear is made; its construction applies it.
class TClearHandPaintUndo : public TUndoOp {
 public:
  // unpainted: the layer's texture (the working one for the current layer, the project's for the
  // main layer) as it would be without its painting, at that texture's size; or null when the
  // texture is to stay as it is (it is built again elsewhere).
  TClearHandPaintUndo(TEditorServices* window, THeightMapLayer* layer, const TBitmap32* unpainted);
  ~TClearHandPaintUndo() override;
  TClearHandPaintUndo(const TClearHandPaintUndo&) = delete;
  TClearHandPaintUndo& operator=(const TClearHandPaintUndo&) = delete;

  void Undo() override;
  void Redo() override;

  // The texture pixels the step changes (not set when it leaves the texture alone).
  const TAreaRect& Area() const { return FArea; }

 private:
  void PasteTexture(const TBitmap32* pixels);
  TBitmap32* Target() const;

  TEditorServices* FWindow;
  THeightMapLayer* FLayer;
  std::unique_ptr<TBitmap32> FPaint;  // the bitmap while it is out of the layer
  TAreaRect FArea;
  int32_t FTextureWidth = 0;
  int32_t FTextureHeight = 0;
  uint32_t FTextureSerial = 0;  // the project's texture cleared on
  std::unique_ptr<TBitmap32> FTextureBefore, FTextureAfter;
};
