#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/Random.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "support/Records.h"
#include "support/TestSupport.h"
#include "texture/BitmapRotation.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"

namespace {

std::unique_ptr<TBitmap32> Picture(int32_t w, int32_t h, uint32_t seed = 1) {
  auto p = std::make_unique<TBitmap32>();
  p->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p->SetPixelWord(x, y, 0xFF000000u | (seed * 2654435761u + uint32_t(y * w + x) * 40503u));
  return p;
}

TTextureLayer* Layer(const char* name, float altMin, float altMax) {
  auto* l = new TTextureLayer;
  l->Name = name;
  l->AltitudeMin = altMin;
  l->AltitudeMax = altMax;
  return l;
}

std::string G(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

std::string Range(bool on, float lo, float hi, int8_t curve, float param) {
  return std::to_string(int(on)) + "," + G(lo) + "," + G(hi) + "," + std::to_string(curve) + "," + G(param);
}

// The line the independent reader prints for a layer (plain pictures only).
void Describe(const TTextureLayerList& list, int depth, std::string& out) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TTextureLayer& l = *list.GetLayer(i);
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06x", unsigned(l.SolidColour ? l.Colour : 0));
    out += std::string(size_t(depth) * 2, ' ') + l.Name.str() + "|" + l.TextureFile.str() + "|" +
           std::to_string(l.Enabled) + "," + std::to_string(l.Embedded) + "|" +
           (l.Embedded ? std::to_string(l.Texture ? l.Texture->Width() : 0) + "x" +
                             std::to_string(l.Texture ? l.Texture->Height() : 0)
                       : "-") +
           "|" + Range(l.AltitudeOn, l.AltitudeMin, l.AltitudeMax, l.AltitudeCurve, l.AltitudeParam) + "|" +
           Range(l.SlopeOn, l.SlopeMin, l.SlopeMax, l.SlopeCurve, l.SlopeParam) + "|" +
           std::to_string(l.AutoScaleOn) + "," + G(l.Scale) + "," + G(l.Weight) + "," + G(l.Angle) + "|" +
           (l.Unrotated && l.Embedded
                ? std::to_string(l.Unrotated->Width()) + "x" + std::to_string(l.Unrotated->Height())
                : "-") +
           "|" + Range(l.AspectOn, l.AspectMin, l.AspectMax, l.AspectCurve, l.AspectParam) + "|" +
           std::to_string(l.SolidColour) + "," + colour + "\n";
    if (l.Children) Describe(*l.Children, depth + 1, out);
  }
}

// A list with every kind of field away from its default somewhere, children two levels deep.
void Fill(TTextureLayerList& list) {
  TTextureLayer* grass = list.AddSorted(Layer("Grass \xC3\xA9", 0, 0.5f));
  grass->SetTexture(*Picture(8, 4));
  grass->SlopeCurve = bcHump, grass->SlopeParam = 2, grass->SlopeMax = 30;
  grass->AspectOn = true, grass->AspectMin = 90, grass->AspectMax = 200, grass->AspectCurve = bcLineTrough;
  grass->AutoScaleOn = false, grass->Scale = 3.5f, grass->Weight = 0.75f;
  grass->Angle = 0.5f;
  grass->SetUnrotatedTexture(Picture(6, 6, 2).get());
  grass->SolidColour = true, grass->Colour = 0x123456;
  grass->RoughnessOn = true, grass->RoughSeed = 7, grass->FractalOn = true, grass->FractalSeed = -3;
  grass->FractalSeamless = true, grass->FractalConstraintOnly = false, grass->Expanded = true;
  TTextureLayer* flowers = Layer("Flowers", 0.1f, 0.2f);
  flowers->SetTexture(*Picture(2, 2, 3));
  grass->AddChild(flowers);
  TTextureLayer* seeds = Layer("Seeds", 0.1f, 0.2f);
  seeds->AltitudeCurve = -1;
  flowers->AddChild(seeds);
  TTextureLayer* rock = list.AddSorted(Layer("Rock", -1, 1));
  rock->Embedded = false;
  rock->TextureFile = "textures\\rock.bmp";
  rock->Enabled = false;
  list.AddSorted(Layer("Snow", 0.5f, 1))->NewTexture();
}

}  // namespace

TEST(TextureLayer, NewLayerDefaults) {
  TTextureLayer l;
  EXPECT_TRUE(l.Enabled && l.Embedded && l.AltitudeOn && l.SlopeOn && !l.AspectOn && l.AutoScaleOn);
  EXPECT_EQ(l.Name, "Layer");
  EXPECT_EQ(l.TextureFile, "none");
  EXPECT_EQ(l.AltitudeMin, 0.0f);
  EXPECT_EQ(l.AltitudeMax, 1.0f);
  EXPECT_EQ(l.SlopeMax, 90.0f);
  EXPECT_EQ(l.AspectMin, 135.0f);
  EXPECT_EQ(l.AspectMax, 225.0f);
  EXPECT_EQ(l.AltitudeCurve, bcFlat);
  EXPECT_EQ(l.Weight, 1.0f);
  EXPECT_FALSE(l.Texture || l.Unrotated || l.Children || l.Parent);
  // Weighs 1 everywhere in range.
  for (float a : {0.0f, 0.3f, 1.0f})
    for (float s : {0.0f, 45.0f, 90.0f}) {
      EXPECT_TRUE(l.IsInRange(a, s, 10));
      EXPECT_EQ(l.GetWeight(a, s, 10), 1.0f);
    }
  EXPECT_STREQ(BlendCurveCaptions[bcLineHump], "Line Hump");
  EXPECT_STREQ(BlendCurveCaptions[bcRandomEdge], "Random Edge");
}

TEST(TextureLayer, BlendCurvesAgainstHandValues) {
  const float r2 = std::sqrt(0.5f);
  struct Case {
    int8_t curve;
    float param, value, min, max, expected;
  } cases[] = {
      {bcFlat, 1, 5, 5, 5, 1},  // a one-value range with the flat curve never divides
      {bcGradientUp, 1, 0.25f, 0, 1, 0.25f},
      {bcGradientUp, 1, 30, 20, 60, 0.25f},
      {bcGradientDown, 1, 0.25f, 0, 1, 0.75f},
      {bcHump, 0, 0.5f, 0, 1, 1},
      {bcHump, 0, 0.25f, 0, 1, r2},          // parameter 0: sin(pi t)
      {bcHump, 2, 0.25f, 0, 1, 0.5f},        // parameter 2: sin(pi t) squared
      {bcHump, 1, 0, 0, 1, 0},               // sin not above 1e-8 gives 0
      {bcTrough, 2, 0.25f, 0, 1, 0.5f},
      {bcTrough, 1, 0.5f, 0, 1, 0},
      {bcCurveUp, 1, 0.5f, 0, 1, r2},
      {bcCurveUp, 2, 0.5f, 0, 1, 0.5f},
      {bcCurveUp, -1, 1, 0, 1, 1},
      {bcCurveDown, 2, 0.5f, 0, 1, 0.5f},
      {bcCurveDown, 0, 0, 0, 1, 1},
      {bcLineHump, 0, 0.01f, 0, 1, 1},       // parameter 0: 1 over the whole range
      {bcLineHump, 1, 0, 0, 1, 0},           // parameter 1: 0 at the bounds, 1 in the middle
      {bcLineHump, 1, 0.25f, 0, 1, 0.5f},
      {bcLineHump, 1, 0.5f, 0, 1, 1},
      {bcLineHump, 1, 0.75f, 0, 1, 0.5f},
      {bcLineHump, 0.5f, 0.1f, 0, 1, 0.4f},
      {bcLineHump, 0.5f, 0.5f, 0, 1, 1},
      {bcLineTrough, 1, 0.25f, 0, 1, 0.5f},
      {bcRandomEdge, 0.5f, 0.5f, 0, 1, 1},   // inside the edges: 1
      {10, 1, 0.5f, 0, 1, 0},                // unknown curves weigh 0
      {-1, 1, 0.5f, 0, 1, 0},
      // A one-value range: its only point counts as the middle, never a division by zero.
      {bcGradientUp, 1, 3, 3, 3, 0.5f},
      {bcHump, 1, 3, 3, 3, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TTextureLayer::GetBlendValue(c.value, c.min, c.max, c.curve, c.param), c.expected, 1e-6f)
        << "curve " << int(c.curve) << " p " << c.param << " value " << c.value;
}

TEST(TextureLayer, RandomEdgeDrawsFromTheSharedGenerator) {
  TRandom reference(77);
  SRand(77);
  for (int i = 0; i < 20; ++i) {
    const float w = TTextureLayer::GetBlendValue(0.05f, 0, 1, bcRandomEdge, 0.5f);
    EXPECT_EQ(w, float(reference.Next()) / 32767.0f);
    EXPECT_GE(w, 0.0f);
    EXPECT_LE(w, 1.0f);
  }
}

TEST(TextureLayer, RangesAndWeightsAtChosenPoints) {
  TTextureLayer l;
  l.AltitudeMin = -0.5f, l.AltitudeMax = 0.5f, l.AltitudeCurve = bcGradientUp;
  l.SlopeMin = 10, l.SlopeMax = 50, l.SlopeCurve = bcHump, l.SlopeParam = 2;
  l.AspectOn = true, l.AspectMin = -45, l.AspectMax = 45, l.AspectCurve = bcLineHump, l.AspectParam = 1;
  struct Case {
    float altitude, slope, aspect;
    bool inRange;
    float weight;
  } cases[] = {
      {-0.5f, 10, 0, true, 0},           // bounds belong to the range
      {0.5f, 50, 45, true, 0},
      {0.25f, 20, 22.5f, true, 0.75f * 0.5f * 0.5f},
      {0, 30, -22.5f, true, 0.5f * 1 * 0.5f},
      {0, 30, -1, true, 0.5f},           // a flat point passes and weighs as the middle (0 here)
      {0.6f, 30, 0, false, 0},
      {0, 9.9f, 0, false, 0},
      {0, 30, 350, false, 0},            // no wrap at 0/360 degrees
      {0, 30, 46, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(l.IsInRange(c.altitude, c.slope, c.aspect), c.inRange) << c.altitude << " " << c.slope << " " << c.aspect;
    if (c.inRange) {
      EXPECT_NEAR(l.GetWeight(c.altitude, c.slope, c.aspect), c.weight, 1e-6f);
    }
  }
  // The overall weight is not part of the curve weight; a disabled layer is never in range.
  l.Weight = 0.25f;
  EXPECT_NEAR(l.GetWeight(0.25f, 20, 22.5f), 0.1875f, 1e-6f);
  l.Enabled = false;
  EXPECT_FALSE(l.IsInRange(0, 30, 0));
  // An enabled range with an unknown curve weighs 0.
  TTextureLayer bad;
  bad.SlopeCurve = 12;
  EXPECT_EQ(bad.GetWeight(0.5f, 45, 0), 0.0f);
}

TEST(TextureLayer, AutoScaleAndTiledSampling) {
  TTextureLayer l;
  l.SetTexture(*Picture(256, 2));
  auto* child = new TTextureLayer;
  child->SetTexture(*Picture(64, 2));
  auto* grandchild = new TTextureLayer;
  grandchild->AutoScaleOn = false;
  grandchild->Scale = 7;
  child->AddChild(grandchild);
  l.AddChild(child);
  l.AutoScaleOn = false;  // the children are scaled whatever this layer's own flag
  l.AutoScale(1024);
  EXPECT_EQ(l.Scale, 1.0f);
  EXPECT_EQ(child->Scale, 16.0f);
  EXPECT_EQ(grandchild->Scale, 7.0f);
  l.AutoScaleOn = true;
  l.AutoScale(1024);
  EXPECT_EQ(l.Scale, 4.0f);

  // Tiling: x = fmod(W u Scale, W).
  TTextureLayer t;
  t.SetTexture(*Picture(4, 2));
  const TBitmap32& p = *t.Texture;
  struct Case {
    float scale, u, v;
    int32_t x, y;
  } cases[] = {{1, 0, 0, 0, 0}, {1, 0.5f, 0.5f, 2, 1}, {1, 0.99f, 0.99f, 3, 1},
               {2, 0.75f, 0.25f, 2, 1}, {4, 0.3f, 0.6f, 0, 0}, {0.5f, 0.9f, 0.9f, 1, 0}};
  for (const Case& c : cases) {
    t.Scale = c.scale;
    EXPECT_EQ(t.SampleTexture(c.u, c.v), p.PixelWord(c.x, c.y)) << c.scale << " " << c.u << " " << c.v;
  }
  // Against the library's fmod over many positions and scales, on pictures of awkward sizes.
  TRandom random(11);
  auto next = [&random](float range) { return float(random.Next()) / 32767.0f * range; };
  // A layer scaled by a build has its picture's sizes noted; one never scaled has not.
  for (int32_t size : {7, 256, 1000}) {
    TTextureLayer big, plain;
    big.SetTexture(*Picture(size, size - 2, 5));
    plain.SetTexture(*big.Texture);
    big.AutoScale(512);
    const float fw = float(size), fh = float(size - 2);
    for (int i = 0; i < 20000; ++i) {
      big.Scale = plain.Scale = i % 4 == 0 ? float(random.Next() % 64) : next(40.0f) - (i % 7 == 0 ? 20.0f : 0.0f);
      const float u = next(1.0f), v = i % 11 == 0 ? 0.0f : next(1.0f);
      float x = std::fmod(fw * (u * big.Scale), fw), y = std::fmod(fh * (v * big.Scale), fh);
      if (x < 0) x += fw;
      if (y < 0) y += fh;
      const int32_t ix = std::min(int32_t(x), size - 1), iy = std::min(int32_t(y), size - 3);
      ASSERT_EQ(big.SampleTexture(u, v), big.Texture->PixelWord(ix, iy)) << size << " " << big.Scale << " " << u;
      ASSERT_EQ(plain.SampleTexture(u, v), big.Texture->PixelWord(ix, iy)) << size << " " << big.Scale << " " << u;
    }
  }
  // A picture replaced by one of another size after the scaling is sampled by its own size.
  TTextureLayer changed;
  changed.SetTexture(*Picture(64, 64, 3));
  changed.AutoScale(512);
  changed.SetTexture(*Picture(5, 3, 4));
  changed.Scale = 1;
  EXPECT_EQ(changed.SampleTexture(0.99f, 0.99f), changed.Texture->PixelWord(4, 2));

  // A picture of no pixels (a missing file) samples as 0 and keeps its scale.
  TTextureLayer empty;
  empty.NewTexture();
  empty.Scale = 2;
  empty.AutoScale(512);
  EXPECT_EQ(empty.Scale, 2.0f);
  EXPECT_EQ(empty.SampleTexture(0.5f, 0.5f), 0u);
}

TEST(TextureLayer, AssignCopiesDeeplyAndReparentsChildren) {
  TTextureLayerList list;
  Fill(list);
  TTextureLayer* grass = list.FindByName(TSimpleString("Grass \xC3\xA9"));
  ASSERT_TRUE(grass);
  TTextureLayer copy;
  copy.Assign(*grass);
  EXPECT_EQ(Record(copy), Record(*grass));
  ASSERT_TRUE(copy.Children);
  EXPECT_NE(copy.Texture.get(), grass->Texture.get());
  EXPECT_EQ(copy.Children->GetLayer(0)->Parent, &copy);
  EXPECT_EQ(copy.Children->GetLayer(0)->Children->GetLayer(0)->Parent, copy.Children->GetLayer(0));
  EXPECT_EQ(copy.Parent, nullptr);
}

TEST(TextureLayer, RecordRoundTripsByteForByte) {
  TTextureLayerList list;
  Fill(list);
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TTextureLayer& original = *list.GetLayer(i);
    const std::vector<uint8_t> bytes = Record(original);
    TIMemStream in(bytes.data(), int64_t(bytes.size()));
    TTextureLayer read;
    read.Read(in);
    EXPECT_EQ(in.Remaining(), 0);
    if (original.Embedded) {
      EXPECT_EQ(Record(read), bytes) << original.Name.str();
    }
    if (read.Children) {
      EXPECT_EQ(read.Children->GetLayer(0)->Parent, &read);
    }
  }
  // A layer whose picture lives in a file writes neither the picture nor the unrotated copy.
  TTextureLayer* rock = list.GetLayer(0);
  ASSERT_EQ(rock->Name, "Rock");
  const size_t plain = Record(*rock).size();
  rock->NewTexture();
  rock->Unrotated = Picture(3, 3);
  EXPECT_EQ(Record(*rock).size(), plain);
}

TEST(TextureLayer, NotEmbeddedReloadsItsPictureRotated) {
  TTempDir dir;
  const std::string path = dir.File("rock.bmp");
  TBitmap32 picture;
  picture.SetSize(64, 64);
  picture.Fill(0xFF336699u);
  ASSERT_TRUE(picture.SaveBMP(path));

  TTextureLayer l;
  l.Embedded = false;
  l.TextureFile = path.c_str();
  l.Angle = 3.14159265f / 4;
  const std::vector<uint8_t> bytes = Record(l);
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  TTextureLayer read;
  read.Read(in);
  ASSERT_TRUE(read.Texture && read.Unrotated);
  EXPECT_EQ(read.Unrotated->Width(), 64);
  EXPECT_EQ(read.Texture->Width(), 91);
  EXPECT_EQ(read.Texture->PixelWord(45, 45), 0xFF336699u);
  // Without an angle the picture is kept as loaded and no unrotated copy remains.
  read.Angle = 0;
  read.LoadTextureFile();
  EXPECT_EQ(read.Texture->Width(), 64);
  EXPECT_FALSE(read.Unrotated);
  // A missing file gives an empty picture and nothing else.
  read.TextureFile = dir.File("missing.bmp").c_str();
  read.LoadTextureFile();
  ASSERT_TRUE(read.Texture);
  EXPECT_TRUE(read.Texture->IsEmpty());
}

TEST(TextureLayer, JpegStoredPictureComesBackOpaqueAndFlagCleared) {
  TTextureLayer l;
  auto picture = Picture(16, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) picture->SetPixelWord(x, y, 0x40808080u);  // alpha 64
  l.SetTexture(*picture);
  l.StoreAsJPEG = true;
  const std::vector<uint8_t> bytes = Record(l);
  // The stored picture, read by ImageMagick: a baseline JPEG of 8-bit colour at quality 90.
  const uint8_t soi[] = {0xFF, 0xD8, 0xFF};
  const auto start = std::search(bytes.begin(), bytes.end(), std::begin(soi), std::end(soi));
  ASSERT_NE(start, bytes.end());
  int32_t count = 0;
  std::memcpy(&count, &*(start - 4), 4);
  ASSERT_TRUE(count > 4 && count <= bytes.end() - start);
  EXPECT_EQ(start[count - 2], 0xFF);  // the count ends the picture at its end marker
  EXPECT_EQ(start[count - 1], 0xD9);
  TTempDir dir;
  WriteFileBytes(dir.File("stored.jpg"), std::vector<unsigned char>(start, start + count));
  ASSERT_EQ(RunCommand("identify -format '%m %Q %z %[channels] %[interlace]' " + dir.File("stored.jpg") + " > " +
                       dir.File("identify.txt")),
            0);
  const std::vector<unsigned char> said = ReadFileBytes(dir.File("identify.txt"));
  EXPECT_EQ(std::string(said.begin(), said.end()), "JPEG 90 8 srgb None");

  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  TTextureLayer read;
  read.Read(in);
  EXPECT_FALSE(read.StoreAsJPEG);
  ASSERT_TRUE(read.Texture);
  ASSERT_EQ(read.Texture->Width(), 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t c = read.Texture->PixelWord(x, y);
      EXPECT_EQ(c >> 24, 255u);
      EXPECT_NEAR(int(c & 0xFF), 128, 3);
    }
}

namespace {

// A record as an older version of the program wrote it.
std::vector<uint8_t> OldRecord(int32_t version, bool embedded, float angle) {
  TSimpleByteArray array;
  TOMemStream s(array);
  s << version << TSimpleString("Old") << TSimpleString("none") << true << embedded;
  if (embedded) {
    if (version >= 3) s << false;
    if (version >= 2) {
      Picture(2, 2)->Write(s);
    } else {
      // The older embedded image: 3 bytes per pixel.
      s << int32_t(0) << int32_t(2) << int32_t(1) << int32_t(3);
      const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
      s.WriteData(px, 6);
    }
  }
  s << true << 0.1f << 0.9f << int16_t(0x0102) << 0.5f;  // the curve's low byte counts
  s << true << 5.0f << 60.0f << int16_t(-1) << 0.5f;
  s << false << 2.0f << 0.5f << angle;
  if (version >= 1) s << false;
  if (version >= 4) s << true << 10.0f << 20.0f << int16_t(3) << 2.0f;
  if (version >= 5) s << true << 1.f << 2.f << 3.f << 4.f << int32_t(5) << true << 6.f << 7.f << int32_t(8) << true << false;
  if (version >= 6) s << false << true << true;
  return std::vector<uint8_t>(array.Data, array.Data + array.Size);
}

}  // namespace

TEST(TextureLayer, ReadsOlderVersionsWithDefaults) {
  for (int32_t version = 0; version <= 6; ++version) {
    const std::vector<uint8_t> bytes = OldRecord(version, true, 1.5f);
    TIMemStream in(bytes.data(), int64_t(bytes.size()));
    TTextureLayer l;
    l.Read(in);
    EXPECT_EQ(in.Remaining(), 0) << version;
    EXPECT_EQ(l.AltitudeCurve, 2) << version;
    EXPECT_EQ(l.SlopeCurve, -1) << version;
    EXPECT_EQ(l.Angle, version == 0 ? 0.0f : 1.5f) << version;
    ASSERT_TRUE(l.Texture);
    EXPECT_EQ(l.Texture->Width(), 2);
    if (version < 2) {
      EXPECT_EQ(l.Texture->PixelWord(1, 0), 0x00060504u);
    }
    EXPECT_EQ(l.AspectOn, version >= 4) << version;
    EXPECT_EQ(l.AspectCurve, version >= 4 ? 3 : 0);
    EXPECT_EQ(l.RoughSeed, version >= 5 ? 5 : 0);
    EXPECT_EQ(l.FractalSeamless, version >= 6);
    EXPECT_EQ(l.FractalConstraintOnly, version < 5);
    EXPECT_FALSE(l.SolidColour);
  }
}

TEST(TextureLayer, BadRecordsFailCleanly) {
  // Too new.
  std::vector<uint8_t> bytes = OldRecord(6, true, 0);
  bytes[0] = 8;
  {
    TIMemStream in(bytes.data(), int64_t(bytes.size()));
    TTextureLayer l;
    EXPECT_THROW(l.Read(in), EStreamVersionError);
  }
  // Every truncated prefix of a full record, children and pictures included.
  TTextureLayerList list;
  Fill(list);
  const std::vector<uint8_t> full = Record(*list.GetLayer(1));
  for (size_t n = 0; n < full.size(); ++n) {
    TIMemStream in(full.data(), int64_t(n));
    TTextureLayer l;
    EXPECT_THROW(l.Read(in), EStreamError) << n;
  }
  // A JPEG byte count beyond the record, and one that is negative.
  for (int32_t count : {1000000, -5}) {
    TSimpleByteArray array;
    TOMemStream s(array);
    s << int32_t(7) << TSimpleString("J") << TSimpleString("none") << true << true << true << count;
    TIMemStream in(array.Data, array.Size);
    TTextureLayer l;
    EXPECT_THROW(l.Read(in), EStreamFormatError) << count;
  }
  // Children nested deeper than any file we write.
  TTextureLayer root;
  TTextureLayer* at = &root;
  for (int i = 0; i < TTextureLayer::MaxNesting + 2; ++i) {
    auto* child = new TTextureLayer;
    at->AddChild(child);
    at = child;
  }
  const std::vector<uint8_t> deep = Record(root);
  TIMemStream in(deep.data(), int64_t(deep.size()));
  TTextureLayer l;
  EXPECT_THROW(l.Read(in), EStreamFormatError);
}

TEST(TextureLayerList, SortedAddsUniqueNamesAndResort) {
  TTextureLayerList list;
  list.AddSorted(Layer("Layer", 0, 1));
  list.AddSorted(Layer("Layer", 0, 0.5f));
  list.AddSorted(Layer("Layer", -1, 0));
  list.AddSorted(Layer("Same", 0, 0.5f));  // an equal range goes after the existing layer
  const char* names[] = {"Layer_2", "Layer_1", "Same", "Layer"};
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetLayer(i)->Name, names[i]) << i;

  TTextureLayer* l1 = list.GetLayer(1);
  l1->AltitudeMin = 2, l1->AltitudeMax = 3;
  list.Resort(l1);
  EXPECT_EQ(list.IndexOf(l1), 3);
  EXPECT_EQ(l1->Name, "Layer_1");  // its own name is no clash
  EXPECT_EQ(list.FindByName(TSimpleString("Same")), list.GetLayer(1));
  EXPECT_EQ(list.FindByName(TSimpleString("Nope")), nullptr);

  // Add keeps the given order; Assign copies in order with the same names.
  TTextureLayerList copy;
  copy.Assign(list);
  ASSERT_EQ(copy.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.GetLayer(i)->Name, list.GetLayer(i)->Name);
  copy.Delete(copy.GetLayer(0));
  EXPECT_EQ(copy.Count(), 3);
  copy.SetEmbedBitmaps(false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(copy.GetLayer(i)->Embedded);
}

TEST(TextureLayerList, SettingsFileRoundTripsAndReadsIndependently) {
  TTempDir dir;
  const std::string path = dir.File("layers.kts");
  TTextureLayerList list;
  Fill(list);
  // The rock's picture comes from a file that exists.
  TBitmap32 rockPicture;
  rockPicture.SetSize(4, 4);
  rockPicture.Fill(0xFF0000FFu);
  ASSERT_TRUE(rockPicture.SaveBMP(dir.File("rock.bmp")));
  list.GetLayer(0)->TextureFile = dir.File("rock.bmp").c_str();
  ASSERT_TRUE(list.SaveToFile(TSimpleString(path)));

  std::string expected;
  Describe(list, 0, expected);
  const std::string dump = dir.File("dump.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/texture/texture_layers_check.py " + path + " > " + dump), 0);
  const std::vector<unsigned char> text = ReadFileBytes(dump);
  EXPECT_EQ(std::string(text.begin(), text.end()), expected);

  TTextureLayerList loaded;
  ASSERT_TRUE(loaded.LoadFromFile(TSimpleString(path)));
  std::string again;
  Describe(loaded, 0, again);
  EXPECT_EQ(again, expected);
  EXPECT_EQ(loaded.GetLayer(0)->Texture->PixelWord(1, 1), 0xFF0000FFu);

  // Loading into a list that holds layers appends, the appended layers named apart from those
  // there, the layers there keeping theirs.
  TTextureLayerList::TLoadRenames renamed;
  ASSERT_TRUE(loaded.LoadFromFile(TSimpleString(path), &renamed));
  ASSERT_EQ(loaded.Count(), 6);
  EXPECT_EQ(renamed.InFile, 0);
  EXPECT_EQ(renamed.Taken, 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.GetLayer(i)->Name, list.GetLayer(i)->Name);
    EXPECT_EQ(loaded.GetLayer(i + 3)->Name, list.GetLayer(i)->Name + TSimpleString("_1"));
  }
}

// A settings file from elsewhere may hold equal names, a nameless layer or names with outer
// spaces, in any list of the tree: each opens with a name of its own, and the count says so.
TEST(TextureLayerList, AFileOfEqualNamesOpensWithNamesOfTheirOwn) {
  TTempDir dir;
  const std::string path = dir.File("equal.kts");
  TTextureLayerList list;
  Fill(list);
  // Written as a foreign program could: names set past the list's own checks.
  auto at = [](const TTextureLayerList& l, const char* name) {
    for (int32_t i = 0; i < l.Count(); ++i)
      if (l.GetLayer(i)->Name == TSimpleString(name)) return i;
    return int32_t(-1);
  };
  const int32_t grass = at(list, "Grass \xC3\xA9"), rock = at(list, "Rock"), snow = at(list, "Snow");
  ASSERT_TRUE(grass >= 0 && rock >= 0 && snow >= 0);
  list.GetLayer(snow)->Name = " Rock ";
  list.GetLayer(grass)->Children->GetLayer(0)->AddChild(Layer("", 0, 1));
  ASSERT_TRUE(list.SaveToFile(TSimpleString(path)));

  TTextureLayerList loaded;
  TTextureLayerList::TLoadRenames renamed;
  ASSERT_TRUE(loaded.LoadFromFile(TSimpleString(path), &renamed));
  EXPECT_EQ(renamed.InFile, 2);
  EXPECT_EQ(renamed.Taken, 0);
  EXPECT_EQ(loaded.GetLayer(rock)->Name, TSimpleString("Rock"));
  EXPECT_EQ(loaded.GetLayer(snow)->Name, TSimpleString("Rock_1"));
  const TTextureLayerList& flowers = *loaded.GetLayer(grass)->Children->GetLayer(0)->Children;
  ASSERT_EQ(flowers.Count(), 2);
  EXPECT_EQ(flowers.GetLayer(0)->Name, TSimpleString("Layer"));
  EXPECT_EQ(flowers.GetLayer(1)->Name, TSimpleString("Seeds"));
  // The message names what happened: names the file held twice (or none, or padded), names of
  // layers already in the list, or both.
  const std::string inFile =
      "Some texture layers of this file shared a name, had none or had spaces around it. 2 texture layers were "
      "renamed so that each has a name of its own.";
  EXPECT_EQ(TTextureLayerList::RenamedOnLoadMessage(renamed), inFile);
  EXPECT_EQ(TTextureLayerList::RenamedOnLoadMessage({1, 0}).find(". 1 texture layer was renamed"), 80u);
  EXPECT_EQ(TTextureLayerList::RenamedOnLoadMessage({0, 1}),
            "1 texture layer of this file had the name of a layer already in the list and was renamed so that each "
            "has a name of its own.");

  // Loaded again into that list: the file's own clashes as before, each counted once, and the
  // other top layers' names are now taken by the layers loaded first. Every name given is free in
  // both: the padded " Rock " passes Rock_1 and Rock_2, which the list and the file's Rock hold.
  ASSERT_TRUE(loaded.LoadFromFile(TSimpleString(path), &renamed));
  EXPECT_EQ(renamed.InFile, 2);
  EXPECT_EQ(renamed.Taken, list.Count() - 1);
  EXPECT_EQ(loaded.GetLayer(list.Count() + rock)->Name, TSimpleString("Rock_2"));
  EXPECT_EQ(loaded.GetLayer(list.Count() + snow)->Name, TSimpleString("Rock_3"));
  EXPECT_EQ(TTextureLayerList::RenamedOnLoadMessage(renamed),
            inFile + " " + std::to_string(list.Count() - 1) +
                " texture layers of this file had the names of layers already in the list and were renamed so that "
                "each has a name of its own.");

  // A name the file holds twice, where the list holds it and the name its clash would take: each
  // of the file's layers renamed once, to a name neither holds, each counted under one cause.
  TTextureLayerList twice;
  for (int i = 0; i < 2; ++i) twice.Add(Layer("Fresh1", 0, 1));
  twice.GetLayer(1)->Name = "Fresh1";
  ASSERT_TRUE(twice.SaveToFile(TSimpleString(path)));
  TTextureLayerList target;
  for (const char* name : {"Fresh1", "Fresh1_1"}) target.Add(Layer(name, 0, 1));
  ASSERT_TRUE(target.LoadFromFile(TSimpleString(path), &renamed));
  ASSERT_EQ(target.Count(), 4);
  std::vector<std::string> names;
  for (int32_t i = 0; i < target.Count(); ++i) names.push_back(target.GetLayer(i)->Name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Fresh1", "Fresh1_1", "Fresh1_2", "Fresh1_3"}));
  EXPECT_EQ(renamed.InFile, 1);
  EXPECT_EQ(renamed.Taken, 1);
}

TEST(TextureLayerList, BadFilesAddNothing) {
  TTempDir dir;
  const std::string path = dir.File("layers.kts");
  TTextureLayerList list;
  Fill(list);
  ASSERT_TRUE(list.SaveToFile(TSimpleString(path)));
  const std::vector<unsigned char> good = ReadFileBytes(path);

  TTextureLayerList target;
  target.AddSorted(Layer("Keep", 0, 1));
  auto expectNothingAdded = [&](const std::vector<unsigned char>& bytes, const std::string& what) {
    WriteFileBytes(path, bytes);
    EXPECT_FALSE(target.LoadFromFile(TSimpleString(path))) << what;
    EXPECT_EQ(target.Count(), 1) << what;
  };
  std::vector<unsigned char> bytes = good;
  bytes[57 + (bytes.size() - 57) / 2] ^= 0x55;  // body changed after writing
  expectNothingAdded(bytes, "crc");
  bytes = good;
  bytes[0] = 'X';
  expectNothingAdded(bytes, "name");
  bytes = good;
  bytes[48] = 1;  // the file kind's own header version
  expectNothingAdded(bytes, "header version");
  // Every prefix of the file adds nothing, unless it still holds the whole body (the last bytes
  // are the closing empty flush block, which adds nothing); then it adds every layer.
  for (size_t n = 0; n < good.size(); ++n) {
    WriteFileBytes(path, std::vector<unsigned char>(good.begin(), good.begin() + long(n)));
    TTextureLayerList cut;
    cut.AddSorted(Layer("Keep", 0, 1));
    const bool loaded = cut.LoadFromFile(TSimpleString(path));
    EXPECT_EQ(cut.Count(), loaded ? 1 + list.Count() : 1) << "prefix " << n;
    EXPECT_TRUE(!loaded || n + 6 >= good.size()) << "prefix " << n;
  }

  // A body that inflates and checks out but whose records are inconsistent: a count beyond the
  // body, then a layer record that is too new.
  for (int variant = 0; variant < 2; ++variant) {
    TDataFileHeader header{TSimpleString(TTextureLayerList::FileName)};
    ASSERT_TRUE(SaveCompressedFile(path.c_str(), header, [&](TOStreamBase& s) {
      if (variant == 0)
        s << int32_t(0) << int32_t(1000);
      else {
        const uint8_t zeros[80] = {};
        s << int32_t(0) << int32_t(1) << int32_t(8);
        s.WriteData(zeros, 80);
      }
    }));
    EXPECT_FALSE(target.LoadFromFile(TSimpleString(path))) << variant;
    EXPECT_EQ(target.Count(), 1);
  }
  EXPECT_FALSE(target.LoadFromFile(TSimpleString(dir.File("missing.kts"))));
  EXPECT_FALSE(list.SaveToFile(TSimpleString(dir.File("no/such/folder/x.kts"))));
}

TEST(BitmapRotation, SizesCornersAndDirection) {
  TDibBitmap source(64, 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      uint8_t* p = source.ScanLine(y) + x * 3;
      p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = 200;
    }
  auto same = RotateBitmap(source, 0);
  ASSERT_EQ(same->Width(), 64);
  ASSERT_EQ(same->Height(), 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64 * 3; ++x) ASSERT_EQ(same->ScanLine(y)[x], source.ScanLine(y)[x]);

  auto turned = RotateBitmap(source, 3.14159265f / 4);
  EXPECT_EQ(turned->Width(), 91);
  EXPECT_EQ(turned->Height(), 91);
  // The corner outside the turned square comes from the opposite edge: every pixel is one of
  // the source's (blue 200 marks them all).
  for (int32_t y = 0; y < 91; ++y)
    for (int32_t x = 0; x < 91; ++x) ASSERT_EQ(turned->ScanLine(y)[x * 3 + 2], 200) << x << "," << y;

  // Counter-clockwise in the bottom-up frame: the bottom-right corner of an 8 x 8 picture turned
  // by a quarter (south-east turned to north-east) lands in the top-right part of the result.
  TDibBitmap marked(8, 8);
  for (int32_t y = 6; y < 8; ++y)
    for (int32_t x = 6; x < 8; ++x) marked.ScanLine(y)[x * 3 + 2] = 255;
  auto quarter = RotateBitmap(marked, 3.14159265f / 2);
  int found = 0;
  for (int32_t y = 0; y < quarter->Height(); ++y)
    for (int32_t x = 0; x < quarter->Width(); ++x)
      if (quarter->ScanLine(y)[x * 3 + 2] == 255) {
        ++found;
        EXPECT_LT(y, quarter->Height() / 2);
        EXPECT_GE(x, quarter->Width() / 2);
      }
  EXPECT_GE(found, 1);
}

TEST(BitmapRotation, ThirtyTwoBitSourceAndElongatedPicturesAreFullyWritten) {
  TDibBitmap wide(200, 2, TPixelFormat::pf32Bit);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      uint8_t* p = wide.ScanLine(y) + x * 4;
      p[0] = 1, p[1] = uint8_t(1 + x), p[2] = 9, p[3] = 77;
    }
  auto turned = RotateBitmap(wide, 1.0f);
  EXPECT_EQ(turned->PixelFormat(), TPixelFormat::pf24Bit);
  for (int32_t y = 0; y < turned->Height(); ++y)
    for (int32_t x = 0; x < turned->Width(); ++x) {
      const uint8_t* p = turned->ScanLine(y) + x * 3;
      ASSERT_EQ(p[0], 1) << x << "," << y;
      ASSERT_EQ(p[2], 9) << x << "," << y;
    }
  EXPECT_EQ(Min4(3, -1, 2, 0), -1.0f);
  EXPECT_EQ(Max4(3, -1, 2, 0), 3.0f);
}
