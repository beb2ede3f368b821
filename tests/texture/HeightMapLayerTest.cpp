#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Progress.h"
#include "support/Records.h"
#include "support/TestSupport.h"
#include "foundation/Random.h"
#include "foundation/Streams.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"

namespace {

std::unique_ptr<TTileHeightMap> Map(int32_t w, int32_t h, const std::function<int32_t(int32_t, int32_t)>& height) {
  auto m = std::make_unique<TTileHeightMap>(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) m->SetValue(x, y, height(x, y));
  m->FillBorder();
  m->RecalcMinMax();
  return m;
}

TTextureLayer* Solid(const char* name, uint32_t colour, float altMin = -1, float altMax = 1) {
  auto* l = new TTextureLayer;
  l->Name = name;
  l->AltitudeMin = altMin;
  l->AltitudeMax = altMax;
  TBitmap32 p;
  p.SetSize(1, 1);
  p.Fill(colour);
  l->SetTexture(p);
  return l;
}

uint32_t Rgb(int r, int g, int b) { return MakeColour(r, g, b); }

// Records every report; answers false from the given call on (0: never).
class TRecordingProgress : public TProgress {
public:
  explicit TRecordingProgress(int stopAt = 0) : FStopAt(stopAt) {}
  bool Step(int64_t count, int64_t maximum) override {
    Calls.push_back(count);
    Maximum = maximum;
    return FStopAt == 0 || int(Calls.size()) < FStopAt;
  }
  std::vector<int64_t> Calls;
  int64_t Maximum = 0;

private:
  int FStopAt;
};

// Channel value of a 24-bit picture.
int At(const TDibBitmap& b, int32_t x, int32_t y, int channel /* 0 red */) {
  return b.ScanLine(y)[x * 3 + 2 - channel];
}

}  // namespace

TEST(HeightMapLayer, ScalesAndNormalisation) {
  THeightMapLayer layer;
  layer.UpdateScales();
  EXPECT_EQ(layer.Normalisation, 1.0f);
  EXPECT_EQ(layer.MetresPerUnit, 1.0f);
  EXPECT_EQ(layer.AltitudeMinMetres, 0.0f);
  EXPECT_EQ(layer.AltitudeMaxMetres, 0.0f);

  layer.SetMask(*Map(4, 1, [](int32_t x, int32_t) { return x == 0 ? -200 : (x == 3 ? 100 : 0); }));
  EXPECT_FLOAT_EQ(layer.Normalisation, 1.0f / 200);
  EXPECT_FLOAT_EQ(layer.GetMaskValue(0, 0), -1.0f);
  EXPECT_FLOAT_EQ(layer.GetMaskValue(3, 0), 0.5f);
  EXPECT_FLOAT_EQ(layer.AltitudeMinMetres, -8.0f);
  EXPECT_FLOAT_EQ(layer.MetresPerUnit, 0.04f);
  layer.SetNormaliseMode(1);
  layer.NormaliseValue = 0;
  layer.UpdateScales();
  EXPECT_EQ(layer.Normalisation, 1.0f);
  layer.SetNormaliseValue(40);
  EXPECT_FLOAT_EQ(layer.NormaliseValue, 1000.0f);
  EXPECT_FLOAT_EQ(layer.GetNormaliseValue(), 40.0f);
  ASSERT_TRUE(layer.GetMaskPreview());

  // Sampling at u = v = 0 is cell 0, 0; halfway between cells the mean.
  layer.SetNormaliseMode(1);
  layer.SetNormaliseValue(100 * 0.04f);
  EXPECT_FLOAT_EQ(layer.SampleMask(0, 0), -2.0f);
  EXPECT_FLOAT_EQ(layer.SampleMask(0.125f, 0), -1.0f);
  EXPECT_FLOAT_EQ(layer.SampleMask(0.75f, 0), 1.0f);
}

TEST(HeightMapLayer, RecordRoundTripsAndReadsOlderForms) {
  THeightMapLayer layer;
  layer.Name = "Hills";
  layer.Description = "rolling";
  layer.CombineMode = cmAdd;
  layer.Transparent = true;
  layer.TransparentColour[1] = 0.5f;
  layer.SetMask(*Map(5, 3, [](int32_t x, int32_t y) { return x * 10 - y; }));
  layer.TextureLayers.AddSorted(Solid("Sand", Rgb(1, 2, 3)));
  layer.Lighting = layer.Shadows = layer.SoftShadows = true;
  layer.SoftLevel = 3;
  layer.LightDirection = TVector3d(1, 2, 3);
  layer.GetOrCreatePaintBitmap(2, 2)->Fill(0x80402010u);
  const std::vector<uint8_t> bytes = Record(layer);
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  THeightMapLayer read;
  read.Read(in);
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(Record(read), bytes);
  EXPECT_FALSE(read.TextureUpToDate);
  ASSERT_TRUE(read.Mask);
  EXPECT_FLOAT_EQ(read.MetresPerUnit, 0.04f);
  EXPECT_FLOAT_EQ(read.Normalisation, 1.0f / 40);

  // Embedded without a mask: has-mask 0 gives a layer without a mask.
  THeightMapLayer empty;
  const std::vector<uint8_t> noMask = Record(empty);
  TIMemStream in2(noMask.data(), int64_t(noMask.size()));
  read.Read(in2);
  EXPECT_FALSE(read.Mask);

  // Version 4: the mask follows Embed directly, no has-mask flag; no description.
  TSimpleByteArray array;
  TOMemStream s(array);
  s << int32_t(4) << TSimpleString("Old") << int16_t(0x0301) << int16_t(0) << TSimpleString("") << true;
  Map(2, 2, [](int32_t x, int32_t y) { return 7; })->Write(s);
  s << true;
  TTextureLayerList().Write(s);
  s << 0.5f << false << 0.f << 1.f << 0.f << 50.f << false << 0.5f << 100.f << 4000.f;
  s << int16_t(1) << 10.0f << false << int32_t(0) << 0.f << 0.f << 0.f << 1.f << false << int32_t(1) << int32_t(0);
  THeightMapLayer old;
  TIMemStream in3(array.Data, array.Size);
  old.Read(in3);
  EXPECT_EQ(in3.Remaining(), 0);
  ASSERT_TRUE(old.Mask);
  EXPECT_EQ(old.Mask->GetValue(1, 1), 7);
  EXPECT_EQ(old.CombineMode, 1);  // the low byte of the stored mode
  EXPECT_FLOAT_EQ(old.Normalisation, 0.1f);
  EXPECT_TRUE(old.Description.IsEmpty());

  // Truncated prefixes fail cleanly; a newer record is refused.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TIMemStream cut(bytes.data(), int64_t(n));
    THeightMapLayer l;
    EXPECT_THROW(l.Read(cut), EStreamError) << n;
  }
  std::vector<uint8_t> newer = bytes;
  newer[0] = 7;
  TIMemStream in4(newer.data(), int64_t(newer.size()));
  EXPECT_THROW(old.Read(in4), EStreamVersionError);
}

TEST(HeightMapLayer, MaskFilesRawAndPicture) {
  TTempDir dir;
  // A raw mask: 512 x 512 int16 cells, the cell (3, 2) at 1234.
  std::vector<unsigned char> raw(512 * 512 * 2, 0);
  raw[(2 * 512 + 3) * 2] = 1234 & 0xFF;
  raw[(2 * 512 + 3) * 2 + 1] = 1234 >> 8;
  WriteFileBytes(dir.File("mask.raw"), raw);
  THeightMapLayer layer;
  layer.Embed = false;
  layer.MaskFile = dir.File("mask.raw").c_str();
  const std::vector<uint8_t> bytes = Record(layer);
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  THeightMapLayer read;
  read.Read(in);
  ASSERT_TRUE(read.HasMaskCells());
  EXPECT_EQ(read.Mask->GetWidth(), 512);
  EXPECT_EQ(read.Mask->GetValue(3, 2), 1234);
  EXPECT_FLOAT_EQ(read.Normalisation, 1.0f / 1234);
  ASSERT_TRUE(read.GetMaskPreview());
  EXPECT_EQ(read.GetMaskPreview()->Width(), 512);
  EXPECT_EQ(read.GetMaskPreview()->ScanLine(2)[3 * 4 + 1], 255);  // the highest cell drawn white

  // A picture: its red channel, as the heightmap's picture conversion reads it.
  TBitmap32 picture;
  picture.SetSize(4, 3);
  picture.Fill(Rgb(2, 0, 0));
  ASSERT_TRUE(picture.SaveBMP(dir.File("mask.bmp")));
  read.MaskFileRaw = false;
  read.MaskFile = dir.File("mask.bmp").c_str();
  read.LoadMaskFile();
  ASSERT_TRUE(read.HasMaskCells());
  EXPECT_EQ(read.Mask->GetWidth(), 4);
  EXPECT_EQ(read.Mask->GetValue(1, 1), 2 * 32767 / 255);

  // An unreadable file leaves a mask of no cells, which nothing builds from.
  read.MaskFile = dir.File("missing.raw").c_str();
  read.MaskFileRaw = true;
  read.LoadMaskFile();
  ASSERT_TRUE(read.Mask);
  EXPECT_FALSE(read.HasMaskCells());
}

// The mask preview is a thumbnail: a mask larger than it is brought down to 512 pixels on its
// longer side, its greys those of the whole mask (0 black, the mask's highest white); a smaller
// one is drawn cell by cell (above, 512 x 512).
TEST(HeightMapLayer, ALargeMasksPreviewIsBroughtDownKeepingItsGreys) {
  THeightMapLayer layer;
  layer.SetMask(*Map(2049, 1025, [](int32_t x, int32_t) { return x * 10; }));
  const TDibBitmap* preview = layer.GetMaskPreview();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->Width(), 512);
  EXPECT_EQ(preview->Height(), 256);
  const uint8_t* row = preview->ScanLine(128);
  EXPECT_LE(row[1], 3);                    // the west edge, height 0
  EXPECT_GE(row[511 * 4 + 1], 250);        // the east edge, the highest
  EXPECT_NEAR(row[256 * 4 + 1], 128, 4);   // halfway across, half the highest
}

TEST(HeightMapLayer, CopiesAndPaint) {
  THeightMapLayer a, b;
  a.TextureLayers.AddSorted(Solid("Grass", Rgb(0, 200, 0)));
  a.Lighting = true, a.SoftLevel = 4, a.ShadowDarkness = 0.2f;
  b.Name = "Keep";
  b.CombineMode = cmReplace;
  b.SetMask(*Map(2, 2, [](int32_t, int32_t) { return 1; }));
  b.CopyTextureSettings(a);
  EXPECT_EQ(b.Name, "Keep");
  EXPECT_EQ(b.CombineMode, cmReplace);
  EXPECT_TRUE(b.Mask);
  EXPECT_TRUE(b.Lighting);
  EXPECT_EQ(b.SoftLevel, 4);
  ASSERT_EQ(b.TextureLayers.Count(), 1);
  EXPECT_NE(b.TextureLayers.GetLayer(0), a.TextureLayers.GetLayer(0));

  THeightMapLayer c;
  c.Assign(b);
  EXPECT_EQ(Record(c), Record(b));

  // Paint over a later layer shows only where the layer's texture covers the pixel.
  TBitmap32 texture;
  texture.SetSize(2, 1);
  texture.SetPixelWord(0, 0, 0);
  texture.SetPixelWord(1, 0, Rgb(5, 5, 5));
  c.SetGeneratedTexture(texture);
  c.GetOrCreatePaintBitmap(2, 1)->Fill(0xFF0000FFu);
  TDibBitmap out(2, 1);
  c.DrawPaintOver(out, false);
  EXPECT_EQ(At(out, 0, 0, 0), 0);
  EXPECT_EQ(At(out, 1, 0, 0), 255);
  c.DrawPaintOver(out, true);
  EXPECT_EQ(At(out, 0, 0, 0), 255);
  TBitmap32 withPaint;
  c.GetTextureWithPaint(withPaint);
  EXPECT_EQ(withPaint.PixelWord(0, 0), 0u);
  EXPECT_EQ(withPaint.PixelWord(1, 0), 0xFF0000FFu);

  // The paint follows the texture's size; an empty texture leaves it as it is.
  THeightMapLayer f;
  f.GetOrCreatePaintBitmap(2, 2)->Fill(0xFF0000FFu);
  f.SetGeneratedTexture(TBitmap32());
  f.FitPaintBitmap();
  EXPECT_EQ(f.Paint->Width(), 2);
  TBitmap32 big;
  big.SetSize(4, 4);
  big.Fill(Rgb(1, 1, 1));
  f.SetGeneratedTexture(big);
  f.FitPaintBitmap();
  ASSERT_EQ(f.Paint->Width(), 4);
  EXPECT_EQ(f.Paint->PixelWord(3, 3), 0xFF0000FFu);
}

// Hand paint carries the share of the pixel the brush covered as its alpha: it lies over whatever
// the layer is built with by that share, so a soft edge never keeps the colour it was painted on.
// A layer without a texture is shown on a stand-in, under the whole of its paint.
TEST(HeightMapLayer, PaintLiesOverByItsCoverage) {
  THeightMapLayer layer;
  TBitmap32 grey;
  grey.SetSize(2, 1);
  grey.Fill(Rgb(100, 100, 100));
  layer.SetGeneratedTexture(grey);
  TBitmap32* paint = layer.GetOrCreatePaintBitmap(2, 1);
  paint->SetPixelWord(0, 0, 0x800000C8u);  // red 200, covered by half (128)
  TBitmap32 shown;
  layer.GetTextureWithPaint(shown);
  // (200 x 128 + 100 x 127) / 255 and (100 x 127) / 255, rounded; the untouched pixel stays.
  EXPECT_EQ(shown.PixelWord(0, 0), Rgb(150, 50, 50));
  EXPECT_EQ(shown.PixelWord(1, 0), Rgb(100, 100, 100));
  TDibBitmap out(2, 1);
  for (int32_t x = 0; x < 2; ++x)
    for (int c = 0; c < 3; ++c) out.ScanLine(0)[x * 3 + c] = 100;
  layer.DrawPaintOver(out, true);
  EXPECT_EQ(At(out, 0, 0, 0), 150);
  EXPECT_EQ(At(out, 0, 0, 1), 50);
  EXPECT_EQ(At(out, 1, 0, 0), 100);

  // No texture: the paint lies over the stand-in, brought to its size.
  THeightMapLayer bare;
  bare.GetOrCreatePaintBitmap(2, 2)->Fill(0xFF0000FFu);
  bare.Paint->SetPixelWord(1, 1, 0);
  TBitmap32 standIn;
  standIn.SetSize(2, 2);
  standIn.Fill(0xFFFFFFFFu);
  bare.ApplyPaint(standIn);
  EXPECT_EQ(standIn.PixelWord(0, 0), 0xFF0000FFu);
  EXPECT_EQ(standIn.PixelWord(1, 1), 0xFFFFFFFFu);
  TBitmap32 larger;
  larger.SetSize(8, 8);
  larger.Fill(0xFFFFFFFFu);
  bare.Paint->Fill(0xFF0000FFu);
  bare.ApplyPaint(larger);
  EXPECT_EQ(larger.PixelWord(7, 7), 0xFF0000FFu);
  EXPECT_EQ(bare.Paint->Width(), 2);  // the layer's own paint is not resampled

  // Brought to another size, a stroke's edge keeps its colour and thins out; the unpainted pixels
  // beside it (black, alpha 0) do not darken it.
  bare.Paint->Clear();
  bare.Paint->SetPixelWord(0, 0, 0xFF0000C8u);
  bare.Paint->SetPixelWord(0, 1, 0xFF0000C8u);
  bare.FitPaintBitmapTo(8, 2);
  bool edge = false;
  for (int32_t x = 0; x < 8; ++x) {
    const uint8_t* p = bare.Paint->GetPixel(x, 0);
    if (p[3] == 0) continue;
    EXPECT_NEAR(p[0], 200, 3) << x;
    edge = edge || p[3] < 255;
  }
  EXPECT_TRUE(edge);
}

// Barely covered paint resamples to the colours painted, weighted by their coverage: 8-bit
// pre-multiplying rounded green 25 at coverage 3 to nothing.
TEST(HeightMapLayer, ResampledPaintKeepsItsColoursAtLowCoverage) {
  TBitmap32 paint;
  paint.SetSize(2, 1);
  paint.SetPixelWord(0, 0, 0x03C81900u);  // red 0, green 25, blue 200, coverage 3
  paint.SetPixelWord(1, 0, 0x01001928u);  // red 40, green 25, blue 0, coverage 1
  TBitmap32 out;
  out.SetSize(3, 1);
  ResamplePaint(paint, out);
  // Between them: coverage (3 + 1) / 2; red 40 x 1 / 4, blue 200 x 3 / 4, green 25 throughout.
  for (auto [x, word] : {std::pair{0, 0x03C81900u}, std::pair{1, 0x0296190Au}, std::pair{2, 0x01001928u}})
    EXPECT_EQ(out.PixelWord(x, 0), word) << x;
}

// The 16 x 16 ramp of the build tests: heights 0, 100, ..., 1500 across, normalised by the
// highest, so column x has the altitude x / 15 and every point the same gentle slope.
std::unique_ptr<THeightMapLayer> RampLayer() {
  auto layer = std::make_unique<THeightMapLayer>();
  layer->SetMask(*Map(16, 16, [](int32_t x, int32_t) { return x * 100; }));
  return layer;
}

TEST(TextureBuild, TwoLayersOnARamp) {
  auto layer = RampLayer();
  layer->TextureLayers.AddSorted(Solid("Low", Rgb(200, 100, 50), 0, 0.5f));
  TTextureLayer* high = layer->TextureLayers.AddSorted(Solid("High", Rgb(10, 20, 250), 0.35f, 1));
  high->AltitudeCurve = bcGradientUp;
  TBitmap32 out;
  out.SetSize(16, 16);
  ASSERT_TRUE(layer->GenerateTexture(out));
  EXPECT_TRUE(layer->TextureUpToDate);
  ASSERT_TRUE(layer->Texture);
  // Low alone up to column 5; both at 6 and 7, their weights 1 and t scaled by 1 + t; High
  // alone from 8 with weight t = (x / 15 - 0.35) / 0.65.
  const uint32_t expected[16] = {
      Rgb(200, 100, 50), Rgb(200, 100, 50), Rgb(200, 100, 50), Rgb(200, 100, 50), Rgb(200, 100, 50),
      Rgb(200, 100, 50), Rgb(185, 93, 63),  Rgb(170, 87, 80),  Rgb(2, 5, 70),     Rgb(3, 7, 96),
      Rgb(4, 9, 121),    Rgb(5, 11, 147),   Rgb(6, 13, 173),   Rgb(7, 15, 198),   Rgb(8, 17, 224),
      Rgb(10, 20, 250)};
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(out.PixelWord(x, y), expected[x]) << x << "," << y;
  EXPECT_EQ(layer->Texture->PixelWord(7, 7), Rgb(170, 87, 80));
}

TEST(TextureBuild, MixingEdgeCases) {
  struct Case {
    const char* what;
    std::function<void(TTextureLayerList&)> setUp;
    uint32_t expected;
  } cases[] = {
      {"nothing in range", [](TTextureLayerList&) {}, 0u},
      {"one layer at weight 0.5",
       [](TTextureLayerList& l) { l.Add(Solid("a", Rgb(201, 99, 3)))->Weight = 0.5f; }, Rgb(100, 49, 1)},
      {"two at 1 and 1 are halved",
       [](TTextureLayerList& l) {
         l.Add(Solid("a", Rgb(201, 99, 0)));
         l.Add(Solid("b", Rgb(99, 201, 0)));
       },
       Rgb(149, 149, 0)},
      {"0.3 and 0.2 are not scaled",
       [](TTextureLayerList& l) {
         l.Add(Solid("a", Rgb(200, 100, 0)))->Weight = 0.3f;
         l.Add(Solid("b", Rgb(100, 200, 0)))->Weight = 0.2f;
       },
       Rgb(80, 70, 0)},
      {"a child at weight 1 shows alone",
       [](TTextureLayerList& l) { l.Add(Solid("p", Rgb(200, 100, 50)))->AddChild(Solid("c", Rgb(10, 20, 30))); },
       Rgb(10, 20, 30)},
      {"a child at weight 0.5",
       [](TTextureLayerList& l) {
         TTextureLayer* child = Solid("c", Rgb(100, 50, 20));
         child->Weight = 0.5f;
         l.Add(Solid("p", Rgb(201, 100, 51)))->AddChild(child);
       },
       // trunc(trunc(P x 0.5) + C x 0.5) with C = trunc(child x 0.5)
       Rgb(125, 62, 30)},
      {"a flat point passes any aspect range",
       [](TTextureLayerList& l) {
         TTextureLayer* a = l.Add(Solid("a", Rgb(9, 9, 9)));
         a->AspectOn = true, a->AspectMin = 10, a->AspectMax = 20;
       },
       Rgb(9, 9, 9)},
      {"disabled layers never show",
       [](TTextureLayerList& l) { l.Add(Solid("a", Rgb(9, 9, 9)))->Enabled = false; }, 0u},
  };
  for (const Case& c : cases) {
    THeightMapLayer layer;
    layer.SetMask(*Map(4, 4, [](int32_t, int32_t) { return 50; }));
    c.setUp(layer.TextureLayers);
    TBitmap32 out;
    out.SetSize(4, 4);
    ASSERT_TRUE(layer.GenerateTexture(out)) << c.what;
    EXPECT_EQ(out.PixelWord(1, 2), c.expected) << c.what;
  }

  // More layers in range than the mix holds: the first 64 take part, nothing is overrun.
  THeightMapLayer many;
  many.SetMask(*Map(2, 2, [](int32_t, int32_t) { return 1; }));
  for (int i = 0; i < 70; ++i) many.TextureLayers.Add(Solid("m", Rgb(128, 64, 255)));
  TTextureLayer* deep = many.TextureLayers.GetLayer(0);
  for (int i = 0; i < 70; ++i) deep->AddChild(Solid("k", Rgb(128, 64, 255)));
  TBitmap32 out;
  out.SetSize(2, 2);
  ASSERT_TRUE(many.GenerateTexture(out));
  EXPECT_EQ(out.PixelWord(0, 0), Rgb(128, 64, 192));  // 64 x trunc(c / 64)
}

TEST(TextureBuild, AspectAngles) {
  struct Case {
    TVector3d n;
    float aspect;
  } cases[] = {{{0, 1, 0}, -1},       {{0.1f, 0.995f, 0}, -1}, {{0, 0.5f, 0}, -1},
               {{0, 0.5f, -0.5f}, 360}, {{0.5f, 0.5f, 0}, 90},  {{0, 0.5f, 0.5f}, 180},
               {{-0.5f, 0.5f, 0}, 270}};
  for (const Case& c : cases) EXPECT_NEAR(GetAspectAngle(c.n), c.aspect, 1e-4f) << c.n.x << "," << c.n.z;
}

TEST(TextureBuild, StoppedBuildKeepsItsFlagHonestAndThePreviousPicture) {
  THeightMapLayer layer;
  layer.SetMask(*Map(8, 8, [](int32_t x, int32_t y) { return x + y; }));
  // Wide enough for the heights extrapolated beyond the mask's last row.
  layer.TextureLayers.Add(Solid("a", Rgb(1, 2, 3), -10, 10));
  TBitmap32 out;
  out.SetSize(5, 32);
  out.Fill(0xDEADBEEFu);
  TRecordingProgress stop(1);
  EXPECT_FALSE(layer.GenerateTexture(out, nullptr, THeightMapLayer::NoPreview, &stop));
  EXPECT_EQ(stop.Calls, std::vector<int64_t>{10});
  EXPECT_EQ(stop.Maximum, 32);
  EXPECT_FALSE(layer.TextureUpToDate);
  for (int32_t y = 0; y < 32; ++y)
    EXPECT_EQ(out.PixelWord(2, y), y < 10 ? Rgb(1, 2, 3) : 0xDEADBEEFu) << y;
  // The half-built picture is not the layer's: it had none and still has none.
  EXPECT_FALSE(layer.Texture);

  // Finished, with the live preview on: reports after rows 10, 20 and 30 only.
  TRecordingProgress go;
  TDibBitmap preview(5, 32);
  const bool show = true;
  EXPECT_TRUE(layer.GenerateTexture(out, &preview, show, &go));
  EXPECT_EQ(go.Calls, (std::vector<int64_t>{10, 20, 30}));
  EXPECT_TRUE(layer.TextureUpToDate);
  EXPECT_EQ(At(preview, 4, 31, 2), 3);

  // A stopped rebuild leaves the finished picture whole and the layer out of date.
  out.Fill(0xDEADBEEFu);
  TRecordingProgress stopAgain(1);
  EXPECT_FALSE(layer.GenerateTexture(out, nullptr, THeightMapLayer::NoPreview, &stopAgain));
  EXPECT_FALSE(layer.TextureUpToDate);
  ASSERT_TRUE(layer.Texture);
  EXPECT_EQ(layer.Texture->PixelWord(2, 20), Rgb(1, 2, 3));

  // Without a mask nothing is built and nothing claims to be.
  THeightMapLayer bare;
  bare.TextureLayers.Add(Solid("a", Rgb(1, 2, 3)));
  EXPECT_FALSE(bare.GenerateTexture(out));
  EXPECT_FALSE(bare.TextureUpToDate);
  // Nor with a mask of no cells (a mask file that could not be read).
  bare.SetMask(TTileHeightMap());
  EXPECT_FALSE(bare.GenerateTexture(out));
  TBitmap32 light, shadow;
  light.SetSize(4, 4);
  bare.Shadows = true;
  EXPECT_FALSE(bare.GenerateLightMap(light, shadow));
  EXPECT_EQ(bare.SampleMask(0.5f, 0.5f), 0.0f);
}

TEST(TextureBuild, RowsOnManyThreadsMatchTheSequentialPreview) {
  THeightMapLayer layer;
  TRandom random(5);
  layer.SetMask(*Map(64, 64, [&](int32_t x, int32_t y) { return int32_t(std::sin(x * 0.2) * 900 + y * 20 + random.Next() % 40); }));
  TTextureLayer* low = layer.TextureLayers.AddSorted(Solid("low", Rgb(200, 180, 20), -1, 0.6f));
  low->AltitudeCurve = bcHump, low->AltitudeParam = 0.5f;
  TTextureLayer* steep = layer.TextureLayers.AddSorted(Solid("steep", Rgb(90, 90, 90), -1, 1));
  steep->SlopeMin = 2, steep->SlopeCurve = bcCurveUp;
  TTextureLayer* south = layer.TextureLayers.AddSorted(Solid("south", Rgb(10, 240, 10), 0.2f, 1));
  south->AspectOn = true, south->AspectCurve = bcLineHump, south->AspectParam = 0.6f;
  TTextureLayer* child = Solid("child", Rgb(255, 0, 255), 0.3f, 0.5f);
  child->Weight = 0.7f;
  low->AddChild(child);
  TBitmap32 out;
  out.SetSize(1024, 23);
  ASSERT_TRUE(layer.GenerateTexture(out));
  TDibBitmap preview(1024, 23);
  TTextureLayer* layers[] = {layer.TextureLayers.GetLayer(0), layer.TextureLayers.GetLayer(1),
                             layer.TextureLayers.GetLayer(2)};
  ASSERT_TRUE(layer.GeneratePreview(preview, layers, 3));
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 1024; ++x) {
      const uint32_t c = out.PixelWord(x, y);
      ASSERT_EQ(RedOf(c), At(preview, x, y, 0)) << x << "," << y;
      ASSERT_EQ(GreenOf(c), At(preview, x, y, 1)) << x << "," << y;
      ASSERT_EQ(BlueOf(c), At(preview, x, y, 2)) << x << "," << y;
    }
}

// A build makes the layers' textures and combines them; one stopped in a layer's step combines
// nothing (not even the texture the layer keeps from before), unlit and with the progress
// answering true again after its one stop.
TEST(TextureBuild, AStoppedBuildCombinesNothing) {
  class TStopOnce : public TProgress {
  public:
    bool Step(int64_t, int64_t) override { return ++Calls != 1; }
    int Calls = 0;
  };
  THeightMapLayerList list;
  THeightMapLayer* layer = list.Add(RampLayer().release());
  layer->TextureLayers.AddSorted(Solid("Low", Rgb(200, 100, 50)));
  TDibBitmap out(16, 16);
  EXPECT_TRUE(list.BuildTexture(out, nullptr, THeightMapLayer::NoPreview));
  EXPECT_EQ(out.PixelFormat(), TPixelFormat::pf24Bit);
  EXPECT_EQ(At(out, 15, 15, 0), 200);
  ASSERT_NE(layer->Texture, nullptr);
  for (int32_t y = 0; y < 16; ++y) std::fill_n(out.ScanLine(y), 16 * 3, uint8_t(77));
  TStopOnce stop;
  EXPECT_FALSE(list.BuildTexture(out, &stop, THeightMapLayer::NoPreview));
  EXPECT_GT(stop.Calls, 0);
  EXPECT_EQ(At(out, 15, 15, 0), 77);
}

// The hand-paint lies under the light: a lit build of a painted pixel equals the lit build of a
// texture holding that colour there.
TEST(TextureBuild, PaintIsLitAsTheTextureUnderIt) {
  THeightMapLayerList list;
  THeightMapLayer* layer = list.Add(RampLayer().release());
  layer->TextureLayers.AddSorted(Solid("Low", Rgb(200, 100, 50)));
  layer->Lighting = true;
  layer->LightDirection = TVector3d(1, 0.5f, 0.3f);
  TDibBitmap plain(16, 16);
  ASSERT_TRUE(list.BuildTexture(plain, nullptr, THeightMapLayer::NoPreview));
  THeightMapLayer* painted = list.GetLayer(0);
  painted->GetOrCreatePaintBitmap(16, 16)->SetPixelWord(9, 4, Rgb(30, 240, 120));
  TDibBitmap withPaint(16, 16);
  ASSERT_TRUE(list.LightAndCombine(withPaint, nullptr, THeightMapLayer::NoPreview));
  painted->Paint.reset();
  painted->Texture->SetPixelWord(9, 4, Rgb(30, 240, 120));
  TDibBitmap recoloured(16, 16);
  ASSERT_TRUE(list.LightAndCombine(recoloured, nullptr, THeightMapLayer::NoPreview));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(At(withPaint, 9, 4, c), At(recoloured, 9, 4, c)) << "channel " << c;
  EXPECT_NE(At(withPaint, 9, 4, 1), 240) << "the light changes the painted pixel";
  EXPECT_EQ(At(withPaint, 3, 3, 0), At(plain, 3, 3, 0));
}

TEST(LightMap, KnownSunOnTheRamp) {
  auto layer = RampLayer();
  layer->Lighting = true;
  layer->LightDirection = TVector3d(1, 1, 0);
  TBitmap32 light, shadow;
  light.SetSize(16, 16);
  ASSERT_TRUE(layer->GenerateLightMap(light, shadow));
  // Normal (-8 x 250, 250 x 250, 0) normalised, light (1, 1, 0) / sqrt 2:
  // I = (n . d + 1) x 0.5 + 0.01 = 0.85206; L = trunc(127.5 + I x 127.5) = 236.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(light.PixelWord(x, y), Rgb(236, 236, 236)) << x << "," << y;
  // The mask edited in place: the next build sees its new normals (flat: I = 0.86355, L = 237).
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) layer->Mask->SetValue(x, y, 500);
  layer->Mask->FillBorder();
  ASSERT_TRUE(layer->GenerateLightMap(light, shadow));
  EXPECT_EQ(light.PixelWord(3, 3), Rgb(237, 237, 237));

  // Default light straight above a flat mask: 255 whatever the influence.
  THeightMapLayer flat;
  flat.SetMask(*Map(4, 4, [](int32_t, int32_t) { return 0; }));
  for (float influence : {0.0f, 50.0f, 100.0f}) {
    flat.LightInfluence = influence;
    ASSERT_TRUE(flat.GenerateLightMap(light, shadow));
    EXPECT_EQ(light.PixelWord(2, 2), Rgb(255, 255, 255));
  }
  // A point facing away from the light at influence 50: I = 0.01, L = 128.
  float s;
  flat.LightInfluence = 50;
  flat.SampleNormal(0.5f, 0.5f, nullptr);
  TRay below;
  below.Direction = TVector3d(0, -1, 0);
  EXPECT_FLOAT_EQ(flat.GetLightIntensity(TVector3d(0.5f, 0, 0.5f), below, s), 0.01f);
}

TEST(LightMap, ShadowBehindASingleSpike) {
  THeightMapLayer layer;
  layer.SetMask(*Map(16, 16, [](int32_t x, int32_t y) { return x == 8 && y == 8 ? 1000 : 0; }));
  layer.Lighting = layer.Shadows = true;
  layer.LightDirection = TVector3d(1, 0.05f, 0);  // a low sun in the east
  TBitmap32 light, shadow;
  light.SetSize(16, 16);
  ASSERT_TRUE(layer.GenerateLightMap(light, shadow));
  ASSERT_EQ(shadow.Width(), 16);
  // The ray from (x, 8) climbs about 12 m per cell towards the sun; the 40 m spike hides the sun
  // from the three cells west of it.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const bool shaded = y == 8 && x >= 5 && x <= 7;
      ASSERT_EQ(shadow.PixelWord(x, y), shaded ? 0x007F7F7Fu : 0x00FFFFFFu) << x << "," << y;
    }
}

TEST(LightMap, MarchAlwaysEnds) {
  THeightMapLayer layer;
  layer.SetMask(*Map(8, 8, [](int32_t x, int32_t) { return x * 10; }));
  layer.Shadows = true;
  struct Case {
    TVector3d direction;
    TVector3d point;
    bool shaded;
  } cases[] = {
      {{0, 0, 0}, {3, 0, 3}, false},     // no light direction: no shadow, no endless march
      {{0, 0, 0}, {3, 5, 3}, false},
      {{0, 1, 0}, {3, 0, 3}, false},     // overhead: the step is 0, the ray rises past the top
      {{0, 1, 0}, {4, 0, 4}, false},     // the centre of the area: never in shadow
      {{0, -1, 0}, {3, 0, 3}, true},     // a light below the ground shades everything
      {{-1, 0.01f, 0}, {7, 0, 4}, false},  // leaves the mask
  };
  for (const Case& c : cases) {
    layer.LightDirection = c.direction;
    EXPECT_EQ(layer.IsInShadow(c.point, layer.LightRay()), c.shaded) << c.direction.x << "," << c.direction.y;
  }
  THeightMapLayer flat;
  flat.SetMask(*Map(8, 8, [](int32_t, int32_t) { return 0; }));
  flat.Lighting = flat.Shadows = true;
  flat.LightDirection = TVector3d(0, 0, 0);
  TBitmap32 light, shadow;
  light.SetSize(8, 8);
  ASSERT_TRUE(flat.GenerateLightMap(light, shadow));
  EXPECT_EQ(shadow.PixelWord(3, 3), 0x00FFFFFFu);
}

// A light map wide enough to be spread over the cores gives, pixel for pixel, what the light and
// shadow of each point give one by one (where the map's own march skips the cells its ray passes
// high above, the point's march samples every cell): on hills, on ground mostly below 0 and
// beside a single spike, under low suns from several sides.
TEST(LightMap, RowsOnManyThreadsMatchPointByPoint) {
  struct Case {
    const char* what;
    std::function<int32_t(int32_t, int32_t)> height;
    TVector3d light;
  } cases[] = {
      {"hills", [](int32_t x, int32_t y) { return int32_t(std::sin(x * 0.3) * 800 + std::cos(y * 0.2) * 500); },
       {-0.7f, 0.02f, 0.4f}},
      {"below 0", [](int32_t x, int32_t y) { return int32_t(std::sin(x * 0.2 + y * 0.1) * 900 - 2000); },
       {0.5f, 0.01f, -0.6f}},
      // A spike on the corner of a block of the march's skipping, passed closely by rays from the
      // blocks around it.
      {"spike", [](int32_t x, int32_t y) { return x == 24 && y == 8 ? 20000 : (x * 7 + y * 3) % 50; },
       {-1, 0.004f, 0.15f}},
      {"spike", [](int32_t x, int32_t y) { return x == 24 && y == 8 ? 20000 : (x * 7 + y * 3) % 50; },
       {1, 0.004f, -0.2f}},
  };
  for (const Case& c : cases) {
    THeightMapLayer layer;
    layer.SetMask(*Map(64, 64, c.height));
    layer.Lighting = layer.Shadows = true;
    layer.LightDirection = c.light;
    layer.LightInfluence = 70;
    layer.ShadowDarkness = 0.3f;
    TBitmap32 light, shadow;
    light.SetSize(1024, 13);
    ASSERT_TRUE(layer.GenerateLightMap(light, shadow));
    const TRay ray = layer.LightRay();
    const float hf = layer.MetresPerUnit / layer.Normalisation;
    int shaded = 0;
    for (int32_t y = 0; y < 13; ++y)
      for (int32_t x = 0; x < 1024; ++x) {
        const float u = float(x) / 1024, v = float(y) / 13;
        layer.SampleNormal(u, v, nullptr);
        float s = 1;
        const float i = layer.GetLightIntensity(TVector3d(u, hf * layer.SampleMask(u, v), v), ray, s);
        const int l = std::clamp(int(255 * (1 - 0.7f) + i * 255 * 0.7f), 0, 255);
        const uint32_t sh = uint32_t(s * 255);
        ASSERT_EQ(light.PixelWord(x, y), Rgb(l, l, l)) << c.what << " " << x << "," << y;
        ASSERT_EQ(shadow.PixelWord(x, y), sh | sh << 8 | sh << 16) << c.what << " " << x << "," << y;
        shaded += s < 1;
      }
    EXPECT_GT(shaded, 100) << c.what;
    EXPECT_LT(shaded, 1024 * 13 - 100) << c.what;
  }
}

TEST(LightMap, SofteningPassesAndReports) {
  THeightMapLayer layer;
  layer.Shadows = layer.SoftShadows = true;
  TBitmap32 r;
  auto raw = [&r]() -> TBitmap32& {
    r.SetSize(3, 3);
    r.Clear();
    r.SetPixelWord(1, 1, 90);
    return r;
  };
  TBitmap32 once;
  raw();
  layer.SoftLevel = 1;
  ASSERT_TRUE(layer.SoftenShadows(r, once));
  EXPECT_EQ(once.PixelWord(0, 0), 22u);  // corner: mean of four
  EXPECT_EQ(once.PixelWord(1, 0), 15u);  // edge: mean of six
  EXPECT_EQ(once.PixelWord(1, 1), 10u);  // inside: mean of nine
  TBitmap32 zero;
  raw();
  layer.SoftLevel = 0;
  ASSERT_TRUE(layer.SoftenShadows(r, zero));
  EXPECT_EQ(zero.PixelWord(0, 0), 22u);
  // Level 3 is three passes of level 1.
  TBitmap32 three;
  raw();
  layer.SoftLevel = 3;
  ASSERT_TRUE(layer.SoftenShadows(r, three));
  layer.SoftLevel = 1;
  TBitmap32 a, b;
  ASSERT_TRUE(layer.SoftenShadows(once, a));
  ASSERT_TRUE(layer.SoftenShadows(a, b));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(three.PixelWord(x, y), b.PixelWord(x, y));
  // Off: the raw shadows unchanged.
  layer.SoftShadows = false;
  TBitmap32 plain;
  raw();
  ASSERT_TRUE(layer.SoftenShadows(r, plain));
  EXPECT_EQ(plain.PixelWord(1, 1), 90u);

  // Without shadows, 25 rows report after rows 10 and 20 and once more at the end.
  THeightMapLayer lit;
  lit.SetMask(*Map(4, 4, [](int32_t, int32_t) { return 0; }));
  lit.Lighting = true;
  TBitmap32 light, shadow;
  light.SetSize(3, 25);
  TRecordingProgress progress;
  ASSERT_TRUE(lit.GenerateLightMap(light, shadow, nullptr, THeightMapLayer::NoPreview, &progress));
  EXPECT_EQ(progress.Calls, (std::vector<int64_t>{10, 20, 25}));
  // A stop during the softening stays a stop, whatever the closing report answers.
  lit.Shadows = lit.SoftShadows = true;
  lit.SoftLevel = 2;
  TRecordingProgress stopSecond(3);
  EXPECT_FALSE(lit.GenerateLightMap(light, shadow, nullptr, THeightMapLayer::NoPreview, &stopSecond));
}

namespace {

// A layer whose mask, normalised by 100, gives the cell values / 100 at the output's columns,
// and whose generated texture is the given row of colours.
THeightMapLayer* Combined(const char* name, uint8_t mode, std::vector<int32_t> mask, std::vector<uint32_t> colours) {
  auto* layer = new THeightMapLayer;
  layer->Name = name;
  layer->CombineMode = mode;
  layer->NormaliseMode = 1;
  layer->NormaliseValue = 100;
  const int32_t w = int32_t(mask.size());
  layer->SetMask(*Map(w, 1, [&](int32_t x, int32_t) { return mask[size_t(x)]; }));
  layer->TextureLayers.Add(new TTextureLayer);
  TBitmap32 texture;
  texture.SetSize(w, 1);
  for (int32_t x = 0; x < w; ++x) texture.SetPixelWord(x, 0, colours[size_t(x)]);
  layer->SetGeneratedTexture(texture);
  return layer;
}

}  // namespace

TEST(Combining, ModesMasksAndTransparency) {
  const uint32_t base = Rgb(100, 100, 100), layer = Rgb(200, 50, 0);
  struct Case {
    const char* what;
    uint8_t mode;
    std::vector<int32_t> mask;
    std::vector<int> red;  // per column
  } cases[] = {
      {"replace where the mask is above 0", cmReplace, {0, 10, -5, 100}, {100, 200, 100, 200}},
      {"add", cmAdd, {1, 0, 1, 1}, {255, 100, 255, 255}},
      {"average", cmAverage, {1, 0, 1, 1}, {150, 100, 150, 150}},
      {"blend: 0.25 is half, 0.5 and above the layer", cmBlend, {25, 50, 100, 10}, {150, 200, 200, 120}},
      {"ignore", cmIgnore, {100, 100, 100, 100}, {100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    THeightMapLayerList list;
    list.Add(Combined("base", cmBlend, {100, 100, 100, 100}, {base, base, base, base}));
    list.Add(Combined("top", c.mode, c.mask, {layer, layer, layer, layer}));
    TDibBitmap out;
    ASSERT_TRUE(list.CombineTextures(out, nullptr, nullptr)) << c.what;
    ASSERT_EQ(out.Width(), 4);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(out, x, 0, 0), c.red[size_t(x)]) << c.what << " " << x;
  }

  // Transparent with a black key: the layer's uncovered (0) and black pixels are left out.
  THeightMapLayerList list;
  list.Add(Combined("base", cmBlend, {1, 1, 1}, {base, base, base}));
  THeightMapLayer* top = list.Add(Combined("top", cmReplace, {1, 1, 1}, {0, Rgb(0, 0, 0), layer}));
  top->Transparent = true;
  TDibBitmap out;
  ASSERT_TRUE(list.CombineTextures(out, nullptr, nullptr));
  EXPECT_EQ(At(out, 0, 0, 0), 100);
  EXPECT_EQ(At(out, 1, 0, 0), 100);
  EXPECT_EQ(At(out, 2, 0, 0), 200);
}

TEST(Combining, FirstDrawnLayerPaintAndLighting) {
  // A first layer without texture layers, or set to Ignore, is skipped; the next eligible one is
  // copied whole whatever its mode.
  THeightMapLayerList list;
  THeightMapLayer* first = list.Add(Combined("Main Heightmap", cmBlend, {1, 1}, {Rgb(1, 1, 1), Rgb(1, 1, 1)}));
  first->TextureLayers.Clear();
  list.Add(Combined("Main Heightmap", cmIgnore, {1, 1}, {Rgb(2, 2, 2), Rgb(2, 2, 2)}));
  list.Add(Combined("Main Heightmap", cmAdd, {0, 0}, {Rgb(3, 3, 3), Rgb(4, 4, 4)}));
  EXPECT_EQ(list.GetLayer(1)->Name, "Main Heightmap_1");
  EXPECT_EQ(list.GetLayer(2)->Name, "Main Heightmap_2");
  TDibBitmap out;
  ASSERT_TRUE(list.CombineTextures(out, nullptr, nullptr));
  EXPECT_EQ(At(out, 0, 0, 0), 3);
  EXPECT_EQ(At(out, 1, 0, 0), 4);

  // Hand-paint on the base layer shows wherever painted; on a later layer only where that
  // layer's texture covers the pixel.
  THeightMapLayerList painted;
  THeightMapLayer* bottom = painted.Add(Combined("base", cmBlend, {1, 1}, {0, 0}));
  bottom->GetOrCreatePaintBitmap(2, 1)->SetPixelWord(1, 0, 0xFF0000C8u);
  THeightMapLayer* over = painted.Add(Combined("over", cmBlend, {0, 0}, {0, Rgb(7, 7, 7)}));
  over->GetOrCreatePaintBitmap(2, 1)->Fill(0xFF000064u);
  ASSERT_TRUE(painted.CombineTextures(out, nullptr, nullptr));
  EXPECT_EQ(At(out, 0, 0, 0), 0);
  EXPECT_EQ(At(out, 1, 0, 0), 100);
  over->Paint->SetPixelWord(1, 0, 0);
  ASSERT_TRUE(painted.CombineTextures(out, nullptr, nullptr));
  EXPECT_EQ(At(out, 1, 0, 0), 200);

  // Lighting: influence 50, light 128, darkness 0.5 with a shadow of 127.
  first->Lighting = true;
  first->LightInfluence = 50;
  first->Shadows = true;
  first->ShadowDarkness = 0.5f;
  TBitmap32 light, shadow;
  light.SetSize(1, 1);
  light.Fill(Rgb(128, 128, 128));
  shadow.SetSize(1, 1);
  shadow.Fill(0x007F7F7Fu);
  TDibBitmap lit(1, 1);
  lit.ScanLine(0)[0] = lit.ScanLine(0)[1] = lit.ScanLine(0)[2] = 200;
  ASSERT_TRUE(list.ApplyLighting(lit, light, &shadow));
  // c1 = 0.5 (0.50196 x 200) + 100 = 150.196; c2 = 0.5 (0.49804 x c1) + 0.5 c1 = 112.5
  EXPECT_EQ(At(lit, 0, 0, 0), 112);
  first->Shadows = false;
  lit.ScanLine(0)[2] = 200;
  ASSERT_TRUE(list.ApplyLighting(lit, light, &shadow));
  EXPECT_EQ(At(lit, 0, 0, 0), 150);
}

// A stop in one layer's combine keeps the whole combine stopped, even when the progress answers
// true again for the layers after it; the lighting of a stopped combine is not applied.
TEST(Combining, StoppedCombineStaysStopped) {
  class TStopOnce : public TProgress {
  public:
    bool Step(int64_t, int64_t) override { return ++Calls != 1; }
    int Calls = 0;
  };
  auto twelveRows = [](const char* name, uint8_t mode, uint32_t colour) {
    auto* layer = new THeightMapLayer;
    layer->Name = name;
    layer->CombineMode = mode;
    layer->SetMask(*Map(2, 12, [](int32_t, int32_t) { return 100; }));
    layer->TextureLayers.Add(new TTextureLayer);
    TBitmap32 texture;
    texture.SetSize(2, 12);
    texture.Fill(colour);
    layer->SetGeneratedTexture(texture);
    return layer;
  };
  THeightMapLayerList list;
  THeightMapLayer* base = list.Add(twelveRows("base", cmBlend, Rgb(10, 10, 10)));
  list.Add(twelveRows("stopped", cmReplace, Rgb(20, 20, 20)));
  list.Add(twelveRows("after", cmAdd, Rgb(1, 1, 1)));
  base->Lighting = true;
  base->LightInfluence = 100;
  TBitmap32 light, shadow;
  light.SetSize(2, 12);
  light.Fill(Rgb(0, 0, 0));
  TDibBitmap out;
  TStopOnce progress;
  EXPECT_FALSE(list.CombineTextures(out, &light, &shadow, &progress));
  EXPECT_EQ(progress.Calls, 2);  // the stopped layer once, the next layer once; no lighting
  // The stopped layer reached rows 0..9 only; the next layer added its 1 everywhere; the black
  // light map was not applied.
  EXPECT_EQ(At(out, 1, 9, 0), 21);
  EXPECT_EQ(At(out, 1, 10, 0), 11);
  // Finished, the same list combines and lights the texture.
  EXPECT_TRUE(list.CombineTextures(out, &light, &shadow, nullptr));
  EXPECT_EQ(At(out, 1, 10, 0), 0);
}

TEST(Combining, ProgressStepsAndListRecords) {
  THeightMapLayerList list;
  list.Add(Combined("a", cmBlend, {1}, {0}))->TextureUpToDate = true;
  list.Add(Combined("b", cmIgnore, {1}, {0}));
  list.Add(Combined("c", cmAdd, {1}, {0}));
  THeightMapLayer* base = list.GetLayer(0);
  base->Lighting = base->Shadows = base->SoftShadows = true;
  base->SoftLevel = 2;
  EXPECT_EQ(list.CountProgressSteps(true), 3 + 4 + 1);
  list.GetLayer(1)->TextureUpToDate = true;
  EXPECT_EQ(list.CountProgressSteps(false), 2 + 4 + 1);
  base->SoftShadows = false;
  EXPECT_EQ(list.CountProgressSteps(false), 2 + 3 + 1);

  TSimpleByteArray array;
  TOMemStream s(array);
  list.Write(s);
  THeightMapLayerList read;
  read.Add(new THeightMapLayer);
  TIMemStream in(array.Data, array.Size);
  read.Read(in);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read.GetLayer(2)->Name, "c");
  // A damaged record leaves the list as it was.
  for (int32_t n : {10, array.Size / 2, array.Size - 1}) {
    TIMemStream cut(array.Data, n);
    EXPECT_THROW(read.Read(cut), EStreamError);
    EXPECT_EQ(read.Count(), 3);
  }
  // Updating from a shorter list never reads past it.
  THeightMapLayerList shorter;
  shorter.Add(Combined("only", cmAdd, {1}, {0}));
  read.UpdateFrom(shorter);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.GetLayer(0)->Name, "only");
  read.UpdateFrom(list);
  EXPECT_EQ(read.Count(), 3);
  EXPECT_EQ(read.FindByName(TSimpleString("b")), read.GetLayer(1));
}
