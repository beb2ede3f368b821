// Paint steps on a 16 x 16 texture and hand-paint bitmap whose pixels all differ: the area is
// clipped to the texture, the four pictures come back exactly, and nothing is written into a
// picture that no longer has the size the stroke saw.
#include <gtest/gtest.h>

#include "UndoFake.h"
#include "tools/undo/PaintUndo.h"

namespace {

void FillPixels(TBitmap32& b, uint32_t base) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) b.SetPixelWord(x, y, base + uint32_t(x + 16 * y));
}

void FillArea(TBitmap32* b, const TAreaRect& area, uint32_t colour) {
  if (!b) return;
  for (int32_t y = std::max(area.Top, 0); y < std::min(area.Bottom, b->Height()); ++y)
    for (int32_t x = std::max(area.Left, 0); x < std::min(area.Right, b->Width()); ++x) b->SetPixelWord(x, y, colour);
}

// The document with a hand-paint bitmap of the given size on the main layer (none for 0).
void Prepare(TUndoFake& w, int32_t paintSize = 16) {
  FillPixels(w.Working, 0xFF000000u);
  w.Displayed.Assign(w.Working);
  if (paintSize > 0) {
    TBitmap32* paint = w.MainLayer()->GetOrCreatePaintBitmap(paintSize, paintSize);
    FillPixels(*paint, 0x80000000u);
    w.PaintView.Assign(*paint);
  }
}

// A stroke as the paint tool finishes it: both working pictures painted, the step built, then the
// displayed copies refreshed.
std::unique_ptr<TTerrainPaintUndo> PaintStroke(TUndoFake& w, const TAreaRect& area,
                                               std::unique_ptr<TPointGroup> group = nullptr) {
  FillArea(&w.Working, area, 0xFF0000FFu);
  TBitmap32* paint = w.MainLayer()->GetPaintBitmap();
  FillArea(paint, area, 0xFF00FF00u);
  auto op = std::make_unique<TTerrainPaintUndo>(&w, area, std::move(group), true);
  w.Displayed.Assign(w.Working);
  if (paint) w.PaintView.Assign(*paint);
  return op;
}

struct TPaintClipCase {
  const char* Name;
  TAreaRect Given;
  bool Recorded;
  TAreaRect Clipped;
};

TAreaRect NotSet(int32_t l, int32_t t, int32_t r, int32_t b) {
  TAreaRect a(l, t, r, b);
  a.Set = false;
  return a;
}

const TPaintClipCase PaintClipCases[] = {
    {"Inside", TAreaRect(2, 3, 6, 9), true, TAreaRect(2, 3, 6, 9)},
    {"PastTopLeft", TAreaRect(-3, -2, 4, 5), true, TAreaRect(0, 0, 4, 5)},
    {"PastBottomRight", TAreaRect(12, 13, 20, 30), true, TAreaRect(12, 13, 16, 16)},
    {"WhollyLeft", TAreaRect(-6, 2, -1, 6), false, {}},
    {"WhollyRight", TAreaRect(17, 2, 20, 6), false, {}},
    {"WhollyAbove", TAreaRect(2, -6, 6, -1), false, {}},
    {"WhollyBelow", TAreaRect(2, 17, 6, 20), false, {}},
    {"OnTheRightEdge", TAreaRect(16, 2, 20, 6), false, {}},
    {"NotSet", NotSet(2, 3, 6, 9), false, {}},
};

class PaintClip : public testing::TestWithParam<TPaintClipCase> {};

TEST_P(PaintClip, RestoresTheFourPicturesOverTheClippedArea) {
  const TPaintClipCase& c = GetParam();
  TUndoFake w;
  Prepare(w);
  const TDocState before = Capture(w);
  auto op = PaintStroke(w, c.Given);
  const TDocState after = Capture(w);
  EXPECT_EQ(op->IsRecorded(), c.Recorded);
  op->Undo();
  EXPECT_EQ(Capture(w), c.Recorded ? before : after);
  op->Redo();
  EXPECT_EQ(Capture(w), after);
  if (c.Recorded) {
    EXPECT_EQ(op->Area(), c.Clipped);
    EXPECT_EQ(w.Count("UpdateTextureRegion"), 2);
  } else {
    EXPECT_EQ(w.Count("UpdateTextureRegion"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Areas, PaintClip, testing::ValuesIn(PaintClipCases),
                         [](const testing::TestParamInfo<TPaintClipCase>& i) { return std::string(i.param.Name); });

// A later change has moved the document away from what the stroke saw: undo and redo restore the
// texture while it keeps its size and leave the hand-paint bitmap as the change left it.
struct TChangedCase {
  const char* Name;
  int32_t PaintSize;             // of the hand-paint bitmap at the stroke (0: none)
  void (*Change)(TUndoFake& w);  // after the stroke, before undo
  bool TextureRestored;          // working and displayed textures
};

const TChangedCase ChangedCases[] = {
    {"TextureRebuiltAtAnotherSize", 16,
     [](TUndoFake& w) {
       w.Working.SetSize(32, 32);
       w.Working.Fill(0);
     },
     false},
    {"LayerWithoutPaintBitmap", 0, [](TUndoFake&) {}, true},
    {"PaintBitmapSmallerThanTheArea", 8, [](TUndoFake&) {}, true},
    {"PaintBitmapResizedSince", 16,
     [](TUndoFake& w) {
       w.MainLayer()->GetPaintBitmap()->SetSize(8, 8);
       w.MainLayer()->GetPaintBitmap()->Fill(0);
     },
     true},
    {"PaintBitmapDroppedSince", 16, [](TUndoFake& w) { w.MainLayer()->Paint.reset(); }, true},
};

class PaintAfterChange : public testing::TestWithParam<TChangedCase> {};

TEST_P(PaintAfterChange, WritesOnlyWhereTheSizeStillMatches) {
  const TChangedCase& c = GetParam();
  TUndoFake w;
  Prepare(w, c.PaintSize);
  const TPixels texture = PixelsOf(&w.Working);
  auto op = PaintStroke(w, TAreaRect(4, 4, 12, 12));
  c.Change(w);
  const TPixels changedTexture = PixelsOf(&w.Working);
  const TPixels changedPaint = PixelsOf(w.MainLayer()->GetPaintBitmap());

  op->Undo();
  EXPECT_EQ(PixelsOf(&w.Working), c.TextureRestored ? texture : changedTexture);
  EXPECT_EQ(PixelsOf(w.MainLayer()->GetPaintBitmap()), changedPaint);
  op->Redo();  // nor beyond a smaller picture on the way back (the sanitizer build watches)
  EXPECT_EQ(PixelsOf(w.MainLayer()->GetPaintBitmap()), changedPaint);
}

INSTANTIATE_TEST_SUITE_P(Changes, PaintAfterChange, testing::ValuesIn(ChangedCases),
                         [](const testing::TestParamInfo<TChangedCase>& i) { return std::string(i.param.Name); });

TEST(TerrainPaintUndo, ATextureOfAnotherSizeKeepsTheRecordingAsItIs) {
  TUndoFake w;
  Prepare(w);
  w.StartRecording();
  auto op = PaintStroke(w, TAreaRect(4, 4, 12, 12), MakeGroup(5, 5));
  w.Working.SetSize(32, 32);
  op->Undo();
  EXPECT_EQ(w.RecordingList.Count(), 1);
  EXPECT_FALSE(op->OwnsGroup());
}

// A texture made since the stroke at the same size (a rebuild, new texture settings): its pixels
// are left alone, while the stroke's painting comes off the layer and goes back, and the recorded
// group follows, so the next build is made without the painting.
TEST(TerrainPaintUndo, ANewTextureOfTheSameSizeKeepsItsPixelsWhileThePaintingFollows) {
  TUndoFake w;
  Prepare(w);
  const TPixels paint = PixelsOf(w.MainLayer()->GetPaintBitmap());
  w.StartRecording();
  auto op = PaintStroke(w, TAreaRect(4, 4, 12, 12), MakeGroup(5, 5));
  const TPixels painted = PixelsOf(w.MainLayer()->GetPaintBitmap());
  w.Record.MarkTextureMade();
  FillPixels(w.Working, 0xFF800000u);
  w.Displayed.Assign(w.Working);
  const TPixels made = PixelsOf(&w.Working);

  op->Undo();
  EXPECT_EQ(PixelsOf(&w.Working), made);
  EXPECT_EQ(PixelsOf(&w.Displayed), made);
  EXPECT_EQ(PixelsOf(w.MainLayer()->GetPaintBitmap()), paint);
  EXPECT_EQ(PixelsOf(&w.PaintView), paint);
  EXPECT_EQ(w.RecordingList.Count(), 0);
  op->Redo();
  EXPECT_EQ(PixelsOf(&w.Working), made);
  EXPECT_EQ(PixelsOf(w.MainLayer()->GetPaintBitmap()), painted);
  EXPECT_EQ(PixelsOf(&w.PaintView), painted);
  EXPECT_EQ(w.RecordingList.Count(), 1);
}

TEST(TerrainPaintUndo, GroupFollowsUndoAndRedo) {
  TUndoFake w;
  Prepare(w);
  w.StartRecording();
  auto op = PaintStroke(w, TAreaRect(4, 4, 12, 12), MakeGroup(5, 5));
  EXPECT_EQ(w.RecordingList.Count(), 1);
  op->Undo();
  EXPECT_EQ(w.RecordingList.Count(), 0);
  op->Redo();
  EXPECT_EQ(w.RecordingList.Count(), 1);
}

// The painted layer's bitmap is restored while another layer is current (say, after a switch the
// history does not know of); the paint display, which shows the other layer, is left alone.
TEST(TerrainPaintUndo, RestoresThePaintedLayerNotTheCurrentOne) {
  TUndoFake w;
  Prepare(w);
  THeightMapLayer* other = w.AddLayer("Mask", 8, 6, 0);
  FillPixels(*other->GetOrCreatePaintBitmap(16, 16), 0x40000000u);
  const TPixels paint = PixelsOf(w.MainLayer()->GetPaintBitmap());
  const TPixels otherPaint = PixelsOf(other->GetPaintBitmap());
  auto op = PaintStroke(w, TAreaRect(4, 4, 12, 12));
  w.LayerIndex = 1;
  w.PaintView.Assign(*other->GetPaintBitmap());

  op->Undo();
  EXPECT_EQ(PixelsOf(w.MainLayer()->GetPaintBitmap()), paint);
  EXPECT_EQ(PixelsOf(other->GetPaintBitmap()), otherPaint);
  EXPECT_EQ(PixelsOf(&w.PaintView), otherPaint);
}

}  // namespace
