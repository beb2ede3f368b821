#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "support/Records.h"

namespace {

// A w x h buffer whose pixel (x, y) is (x, y, x + y, 200 + x).
void Pattern(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixelWord(x, y, uint32_t(x) | y << 8 | (x + y) << 16 | (200u + x) << 24);
}

void PutInt(std::vector<uint8_t>& v, size_t at, int32_t value) { std::memcpy(v.data() + at, &value, 4); }

}  // namespace

TEST(Bitmap32, WidthRoundsUpOnlyWithPadWidth) {
  struct Case {
    bool pad;
    int32_t width, expected;
  } cases[] = {{true, 30, 32}, {true, 32, 32}, {true, 1, 4}, {false, 30, 30}, {false, -5, 0}, {true, -5, 0}};
  for (const Case& c : cases) {
    TBitmap32 b(c.pad);
    b.SetWidth(c.width);
    b.SetHeight(2);
    EXPECT_EQ(b.Width(), c.expected) << c.width;
    EXPECT_EQ(b.Size(), c.expected * 2 * 4);
    EXPECT_EQ(b.IsEmpty(), c.expected == 0);
  }
}

TEST(Bitmap32, SizesBeyondThe32BitByteCountAreRefused) {
  TBitmap32 b;
  EXPECT_TRUE(b.CanHold(16384, 32767));
  EXPECT_FALSE(b.CanHold(65536, 65536));  // 2^34 bytes
  EXPECT_FALSE(b.CanHold(-1, 10));
  EXPECT_FALSE(b.CanHold(INT32_MAX, 1));
  TBitmap32 padded(true);
  EXPECT_FALSE(padded.CanHold(INT32_MAX - 1, 1));
  b.SetSize(2, 2);
  EXPECT_THROW(b.SetWidth(1 << 30), std::bad_alloc);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Size(), 16);
}

TEST(Bitmap32, AlphaOperations) {
  TBitmap32 b;
  const uint8_t* curve = b.GetAlphaCurve();
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[64], 127);
  EXPECT_EQ(curve[255], 255);

  // Pixels: black, grey 90 with alpha 0x0F, white with alpha 0x80, (3, 0, 0) opaque.
  const uint32_t pixels[] = {0xFF000000u, 0x0F5A5A5Au, 0x80FFFFFFu, 0xFF000003u};
  auto load = [&](TBitmap32& t) {
    t.SetSize(4, 1);
    for (int x = 0; x < 4; ++x) t.SetPixelWord(x, 0, pixels[x]);
  };
  auto alphas = [](const TBitmap32& t) {
    std::vector<int> a;
    for (int x = 0; x < 4; ++x) a.push_back(t.GetPixel(x, 0)[3]);
    return a;
  };
  load(b);
  b.AlphaFromGrey();  // g 0 -> 0, else alpha AND g
  EXPECT_EQ(alphas(b), (std::vector<int>{0, 0x0F & 90, 0x80, 1}));
  load(b);
  b.SetColourKey(0);
  EXPECT_EQ(alphas(b), (std::vector<int>{0, 255, 255, 255}));
  load(b);
  b.SetConstantAlpha(0x30);
  EXPECT_EQ(alphas(b), (std::vector<int>{0xFF, 0x3F, 0xB0, 0xFF}));
  load(b);
  b.AlphaFromGreyCurve();  // curve[90] = 151
  EXPECT_EQ(alphas(b), (std::vector<int>{0xFF, 0x0F | 151, 0xFF, 0xFF}));

  TBitmap32 other, small;
  load(other);
  other.Fill(0x00102030);
  b.SetColourKey(0);
  b.CopyAlphaTo(other);
  EXPECT_EQ(other.PixelWord(0, 0), 0x00102030u);
  EXPECT_EQ(other.PixelWord(1, 0), 0xFF102030u);
  small.SetSize(1, 1);
  small.Fill(7);
  b.CopyAlphaTo(small);  // other size: nothing
  EXPECT_EQ(small.PixelWord(0, 0), 7u);
}

TEST(Bitmap32, BottomUpReversesRowsOnlyWhenTheFlagChanges) {
  TBitmap32 b;
  Pattern(b, 3, 2);
  uint32_t top = b.PixelWord(1, 0), bottom = b.PixelWord(1, 1);
  b.SetBottomUp(true);
  EXPECT_EQ(b.PixelWord(1, 0), bottom);
  EXPECT_EQ(b.PixelWord(1, 1), top);
  b.SetBottomUp(true);
  EXPECT_EQ(b.PixelWord(1, 0), bottom);
  b.SetBottomUp(false);
  EXPECT_EQ(b.PixelWord(1, 0), top);
}

TEST(Bitmap32, SetPixelsTakesThreeBytesAndPadsRows) {
  // Source bytes per pixel: 10 20 30 99 and 40 50 60 99.
  const uint8_t bytes[] = {10, 20, 30, 99, 40, 50, 60, 99};
  uint32_t words[2];
  std::memcpy(words, bytes, 8);
  TBitmap32 b(true);
  b.SetPixels(1, 2, words, false);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.PixelWord(0, 0), 0xFF1E140Au);
  EXPECT_EQ(b.PixelWord(0, 1), 0xFF3C3228u);
  EXPECT_EQ(b.PixelWord(3, 1), 0xFF000000u);
  b.SetBottomUp(false);
  TBitmap32 s;
  s.SetBottomUp(true);
  s.SetPixels(1, 2, words, true);
  EXPECT_EQ(s.PixelWord(0, 1), 0xFF0A141Eu);  // first source row lands last, red and blue swapped
  EXPECT_EQ(s.PixelWord(0, 0), 0xFF28323Cu);
}

TEST(Bitmap32, RectangleCopies) {
  TBitmap32 b;
  Pattern(b, 5, 4);
  EXPECT_EQ(b.CopyRect(3, 0, 3, 1), nullptr);  // one pixel beyond the right edge
  EXPECT_EQ(b.CopyRect(0, 2, 1, 3), nullptr);
  EXPECT_EQ(b.CopyRect(-1, 0, 1, 1), nullptr);
  auto part = b.CopyRect(TAreaRect(2, 1, 5, 4));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Width(), 3);
  EXPECT_EQ(part->Height(), 3);
  EXPECT_FALSE(part->PadWidth());
  EXPECT_EQ(part->PixelWord(0, 0), b.PixelWord(2, 1));
  EXPECT_EQ(part->PixelWord(2, 2), b.PixelWord(4, 3));

  TBitmap32 target;
  target.SetSize(5, 4);
  target.Clear();
  target.PasteBitmap(3, 2, *part);  // only 2 x 2 fit
  EXPECT_EQ(target.PixelWord(3, 2), b.PixelWord(2, 1));
  EXPECT_EQ(target.PixelWord(4, 3), b.PixelWord(3, 2));
  EXPECT_EQ(target.PixelWord(2, 2), 0u);
  target.PasteBitmap(-2, -2, *part);
  EXPECT_EQ(target.PixelWord(0, 0), b.PixelWord(4, 3));

  target.Clear();
  b.CopyRectTo(target, TAreaRect(-3, 3, 2, 9));  // clipped to (0, 3)-(2, 4)
  EXPECT_EQ(target.PixelWord(0, 3), b.PixelWord(0, 3));
  EXPECT_EQ(target.PixelWord(1, 3), b.PixelWord(1, 3));
  EXPECT_EQ(target.PixelWord(2, 3), 0u);
  EXPECT_EQ(target.PixelWord(0, 2), 0u);
  TBitmap32 other;
  other.SetSize(4, 4);
  other.Clear();
  b.CopyRectTo(other, TAreaRect(0, 0, 2, 2));
  EXPECT_EQ(other.PixelWord(1, 1), 0u);
}

TEST(Bitmap32, AssignKeepsFlagsAndEmptyFrees) {
  TBitmap32 a, b(true);
  Pattern(a, 3, 2);
  b.SetBottomUp(true);
  b.Assign(a);
  EXPECT_EQ(b.Width(), 3);  // copied as it is, not rounded
  EXPECT_TRUE(b.BottomUp());
  EXPECT_EQ(std::memcmp(a.Pixels(), b.Pixels(), a.Size()), 0);
  uint8_t* copy = a.CopyPixels();
  EXPECT_EQ(std::memcmp(copy, a.Pixels(), a.Size()), 0);
  std::free(copy);
  TBitmap32 empty;
  EXPECT_EQ(empty.CopyPixels(), nullptr);
  b.Assign(empty);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Size(), 0);
}

TEST(Bitmap32, WindowSystemBitmaps) {
  TDibBitmap dib(3, 2, TPixelFormat::pf24Bit);
  EXPECT_EQ(dib.BytesPerLine(), 12);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = dib.ScanLine(y) + x * 3;
      p[0] = uint8_t(10 * x);   // blue
      p[1] = uint8_t(y);        // green
      p[2] = uint8_t(100 + x);  // red
    }
  TBitmap32 b(true);
  b.AssignFromBitmap(dib);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.PixelWord(2, 1), 0xFF140166u);
  b.SetBottomUp(false);
  TBitmap32 up;
  up.SetBottomUp(true);
  up.AssignFromBitmap(dib);
  EXPECT_EQ(up.PixelWord(2, 0), 0xFF140166u);

  TBitmap32 rect;
  rect.AssignFromBitmapRect(dib, TAreaRect(1, -4, 9, 1));
  EXPECT_EQ(rect.Width(), 2);
  EXPECT_EQ(rect.Height(), 1);
  EXPECT_EQ(rect.PixelWord(0, 0), 0xFF0A0065u);
  rect.AssignFromBitmapRect(dib, TAreaRect());  // not set: unchanged
  EXPECT_EQ(rect.Width(), 2);
  rect.AssignFromBitmapRect(dib, TAreaRect(5, 0, 9, 2));
  EXPECT_TRUE(rect.IsEmpty());

  TDibBitmap back;
  back.SetPixelFormat(TPixelFormat::pf32Bit);
  b.AssignToBitmap(back);
  EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf24Bit);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(std::memcmp(back.ScanLine(1), dib.ScanLine(1), 9), 0);

  // A 32-bit picture is copied byte for byte: its blue byte lands in the red slot.
  TDibBitmap deep(1, 1, TPixelFormat::pf32Bit);
  const uint8_t bgrx[] = {1, 2, 3, 4};
  std::memcpy(deep.ScanLine(0), bgrx, 4);
  TBitmap32 d;
  d.AssignFromBitmap(deep);
  EXPECT_EQ(d.PixelWord(0, 0), 0x04030201u);
  deep.SetPixelFormat(TPixelFormat::pf24Bit);
  EXPECT_EQ(deep.ScanLine(0)[2], 3);
}

TEST(Bitmap32, DirtyRectangleIsClippedAndCopied) {
  TBitmap32 b;
  Pattern(b, 8, 6);
  b.SetDirtyRect(TAreaRect(-10, 0, -1, 4));
  EXPECT_FALSE(b.PendingUpload());
  EXPECT_EQ(b.PendingImage(), nullptr);
  b.SetDirtyRect(TAreaRect(-10, 2, 10, 4));
  ASSERT_TRUE(b.PendingUpload());
  EXPECT_EQ(b.PendingRect(), TAreaRect(0, 2, 8, 4));
  b.SetDirtyRect(TAreaRect(6, 5, 7, 6));  // a second change before the upload widens the first
  EXPECT_EQ(b.PendingRect(), TAreaRect(0, 2, 8, 6));
  b.Fill(0);  // the copy was taken when the rectangle was set
  uint32_t word;
  std::memcpy(&word, b.PendingImage() + (3 * 8 + 6) * 4, 4);
  EXPECT_EQ(word, 6u | 5u << 8 | 11u << 16 | 206u << 24);
  b.ClearPendingUpload();
  EXPECT_FALSE(b.PendingUpload());
  b.SetDirtyRect(TAreaRect(8, 0, 12, 6));  // touches the edge only
  EXPECT_FALSE(b.PendingUpload());
}

TEST(Bitmap32, RecordRoundTripsAndRefusesBadSizes) {
  TBitmap32 a(true);
  Pattern(a, 6, 3);  // width 8
  a.SetBottomUp(true);
  std::vector<uint8_t> rec = Record(a);
  ASSERT_EQ(rec.size(), 20u + 8 * 3 * 4);
  EXPECT_EQ(rec[4], 1);

  TBitmap32 b(true);
  TIMemStream in(rec.data(), rec.size());
  b.Read(in);
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_TRUE(b.BottomUp());
  EXPECT_EQ(Record(b), rec);

  TBitmap32 keep;
  Pattern(keep, 2, 2);
  std::vector<uint8_t> before = Record(keep);
  auto expectRefused = [&](std::vector<uint8_t> bytes, const char* what) {
    TIMemStream s(bytes.data(), bytes.size());
    EXPECT_THROW(keep.Read(s), EStreamError) << what;
    EXPECT_EQ(Record(keep), before) << what;
  };
  for (size_t n = 0; n < rec.size(); ++n) expectRefused(std::vector<uint8_t>(rec.begin(), rec.begin() + n), "prefix");
  struct Bad {
    size_t at;
    int32_t value;
    const char* what;
  } bad[] = {{0, 1, "version"},     {8, -1, "negative width"},        {12, -3, "negative height"},
             {16, 9999, "size"},    {8, 65536, "huge width"},         {16, -96, "negative size"},
             {12, 1 << 30, "huge"}, {8, 0x40000000, "product overflow"}};
  for (const Bad& c : bad) {
    std::vector<uint8_t> r = rec;
    PutInt(r, c.at, c.value);
    if (c.at == 8 && c.value == 0x40000000) PutInt(r, 12, 0x40000000);
    expectRefused(r, c.what);
  }
  // A record written without padding does not fit a padded buffer.
  TBitmap32 plain;
  Pattern(plain, 6, 1);
  std::vector<uint8_t> p = Record(plain);
  TIMemStream ps(p.data(), p.size());
  TBitmap32 padded(true);
  EXPECT_THROW(padded.Read(ps), EStreamFormatError);
}
