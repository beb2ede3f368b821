#include "texture/HeightMapLayerList.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/PaintGround.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "texture/RowWorkers.h"

namespace {

// A part of a layer's texture put in place of the output's pixels, as the whole texture is when
// it is the first one drawn.
void CopyTexturePart(const TBitmap32& texture, const TTexturePlace& place, TDibBitmap& output) {
  const int32_t step = output.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  const int32_t w = std::min(output.Width(), texture.Width() - place.Left);
  const int32_t h = std::min(output.Height(), texture.Height() - place.Top);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = texture.GetPixel(0, y + place.Top) + size_t(std::max(place.Left, 0)) * 4;
    uint8_t* d = output.ScanLine(y);
    for (int32_t x = 0; x < w; ++x, s += 4, d += step) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
}

// The smallest heightmap layer record: a version, two modes, empty strings, no mask, an empty
// texture layer list and the settings of version 0.
constexpr int64_t SmallestLayerBytes = 4 + 4 + 2 + 2 + 4 + 1 + 1 + 8 + 4 + 1 + 12 + 4 + 1 + 4 + 4 + 4;

// Keeps a stop once asked for: every later report answers false, so each step after it ends at
// once, and the build can tell a stop from a step that had nothing to make.
class TStopLatch : public TProgress {
public:
  explicit TStopLatch(TProgress* whole) : FWhole(whole) {}
  bool Step(int64_t count, int64_t maximum) override {
    const bool go = FWhole->Step(count, maximum);
    FStopped = FStopped || !go;
    return !FStopped;
  }
  bool Stopped() const { return FStopped; }

private:
  TProgress* FWhole;
  bool FStopped = false;
};

}  // namespace

THeightMapLayerList::THeightMapLayerList(const THeightMapLayerList& other) { Assign(other); }

THeightMapLayerList::~THeightMapLayerList() = default;

void THeightMapLayerList::Clear() { FItems.Clear(); }

void THeightMapLayerList::Assign(const THeightMapLayerList& other) { Assign(other, nullptr); }

bool THeightMapLayerList::Assign(const THeightMapLayerList& other, TProgress* progress) {
  if (&other == this) return true;
  Clear();
  const int32_t count = other.Count();
  for (int32_t i = 0; i < count; ++i) {
    TProgressPart part(progress, double(i) / count, double(i + 1) / count);
    auto copy = std::make_unique<THeightMapLayer>();
    copy->Assign(*other.GetLayer(i), &part);
    Add(copy.release());
    if (!part.Step(1, 1)) {
      Clear();
      return false;
    }
  }
  return true;
}

void THeightMapLayerList::UpdateFrom(const THeightMapLayerList& other) {
  if (&other == this) return;
  while (Count() > other.Count()) Remove(GetLayer(Count() - 1), true);
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->Assign(*other.GetLayer(i));
  for (int32_t i = Count(); i < other.Count(); ++i) {
    auto copy = std::make_unique<THeightMapLayer>();
    copy->Assign(*other.GetLayer(i));
    Add(copy.release());
  }
}

void THeightMapLayerList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  const int32_t count = ReadCount(s, SmallestLayerBytes);
  std::vector<std::unique_ptr<THeightMapLayer>> layers;
  layers.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    layers.push_back(std::make_unique<THeightMapLayer>());
    layers.back()->Read(s);
  }
  Clear();
  for (auto& layer : layers) FItems.Add(layer.release());
}

void THeightMapLayerList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->Write(s);
}

THeightMapLayer* THeightMapLayerList::FindByName(const TSimpleString& name, const THeightMapLayer* except) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetLayer(i) != except && GetLayer(i)->Name == name) return GetLayer(i);
  return nullptr;
}

void THeightMapLayerList::MakeUniqueName(THeightMapLayer* layer) const {
  const TSimpleString base = layer->Name;
  for (int32_t counter = 1; FindByName(layer->Name, layer); ++counter)
    layer->Name = base + TSimpleString("_") + TSimpleString(counter);
}

int32_t THeightMapLayerList::MakeNamesUnique(std::vector<TNameChange>* changes) {
  std::vector<TSimpleString*> names;
  for (int32_t i = 0; i < Count(); ++i) names.push_back(&GetLayer(i)->Name);
  int32_t renamed = ::MakeNamesUnique(names, TSimpleString("HeightMap Layer"), changes);
  for (int32_t i = 0; i < Count(); ++i) renamed += GetLayer(i)->TextureLayers.MakeNamesUnique();
  return renamed;
}

THeightMapLayer* THeightMapLayerList::Add(THeightMapLayer* layer) {
  MakeUniqueName(layer);
  FItems.Add(layer);
  return layer;
}

THeightMapLayer* THeightMapLayerList::Insert(int32_t index, THeightMapLayer* layer) {
  MakeUniqueName(layer);
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  FItems.Insert(index, layer);
  return layer;
}

void THeightMapLayerList::Remove(THeightMapLayer* layer, bool deleteIt) {
  if (IndexOf(layer) < 0) return;
  FItems.Remove(layer);
  if (deleteIt) delete layer;
}

void THeightMapLayerList::SetJPEG(bool jpeg) {
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->SetJPEG(jpeg);
}

void THeightMapLayerList::SetEmbedBitmaps(bool embed) {
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->SetEmbedBitmaps(embed);
}

void THeightMapLayerList::FitPaintBitmaps() {
  for (int32_t i = 0; i < Count(); ++i) GetLayer(i)->FitPaintBitmap();
}

int32_t THeightMapLayerList::CountProgressSteps(bool resetAll) {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    if (resetAll) GetLayer(i)->TextureUpToDate = false;
    if (!GetLayer(i)->TextureUpToDate) ++n;
  }
  if (Count() > 0 && GetLayer(0)->Lighting) {
    const THeightMapLayer* base = GetLayer(0);
    if (!base->Shadows)
      n += 2;
    else if (base->SoftShadows)
      n += base->SoftLevel + 2;
    else
      n += 3;
  }
  for (int32_t i = 1; i < Count(); ++i)
    if (GetLayer(i)->CombineMode != cmIgnore) ++n;
  return n;
}

bool THeightMapLayerList::CombineTextures(TDibBitmap& output, const TBitmap32* lightMap, const TBitmap32* shadowMap,
                                          TProgress* progress, TPaintGround* ground) {
  bool drawn = false;
  bool result = CombineLayers(output, TTexturePlace{0, 0, output.Width(), output.Height()}, 0, Count(), drawn,
                              progress, ground);
  if (result && lightMap) result = ApplyLighting(output, *lightMap, shadowMap, progress);
  return result;
}

bool THeightMapLayerList::CombineLayers(TDibBitmap& output, const TTexturePlace& place, int32_t from, int32_t to,
                                        bool& drawn, TProgress* progress, TPaintGround* ground, bool mainPaint) {
  bool result = true;
  // The whole output takes the size of the first texture drawn into it, and the place with it.
  const bool whole = place.Whole(output);
  TTexturePlace at = place;
  for (int32_t i = std::max(from, 0); i < std::min(to, Count()); ++i) {
    THeightMapLayer* layer = GetLayer(i);
    const uint8_t mode = layer->CombineMode;
    if (layer->TextureLayers.Count() > 0 && layer->Texture &&
        (mode == cmReplace || mode == cmAdd || mode == cmAverage || mode == cmBlend)) {
      if (!drawn) {
        if (whole) {
          layer->Texture->AssignToBitmap(output);
          at = TTexturePlace{0, 0, output.Width(), output.Height()};
        } else {
          CopyTexturePart(*layer->Texture, at, output);
        }
        drawn = true;
      } else {
        // The later layers are still laid over, but a stopped step keeps the whole combine
        // stopped: a layer that finishes after it cannot make a half-combined texture look done.
        result = layer->CombineByMode(output, at, progress) && result;
      }
    }
    if (i == 0 && ground) ground->TakeMain(output, drawn);
    if (layer->Paint && (i != 0 || mainPaint)) layer->DrawPaintOver(output, at, i == 0);
  }
  return result;
}

bool THeightMapLayerList::ApplyLighting(TDibBitmap& output, const TBitmap32& lightMap, const TBitmap32* shadowMap,
                                        TProgress* progress) {
  if (Count() == 0 || lightMap.IsEmpty()) return true;
  const THeightMapLayer* base = GetLayer(0);
  const float f = base->LightInfluence * 0.01f;
  const bool shadows = base->Shadows && shadowMap && shadowMap->Width() == lightMap.Width() &&
                       shadowMap->Height() == lightMap.Height();
  const float g = 1 - base->ShadowDarkness;
  const int32_t w = output.Width(), h = output.Height();
  const int32_t lw = lightMap.Width(), lh = lightMap.Height();
  const float sx = float(lw) / float(w), sy = float(lh) / float(h);
  const int32_t step = output.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  const TRowFunction lightRow = [&](int32_t y) {
    const int32_t ly = std::min(int32_t(float(y) * sy), lh - 1);
    const uint8_t* light = lightMap.GetRow(ly);
    const uint8_t* shade = shadows ? shadowMap->GetRow(ly) : nullptr;
    uint8_t* out = output.ScanLine(y);
    for (int32_t x = 0; x < w; ++x, out += step) {
      const int32_t lx = std::min(int32_t(float(x) * sx), lw - 1);
      const float l = float(light[lx * 4]) / 255;
      const float s = shadows ? float(shade[lx * 4]) / 255 : 1;
      for (int c = 0; c < 3; ++c) out[c] = LitChannel(out[c], l, s, f, g, shadows);
    }
  };
  int32_t sinceReport = 0;
  int64_t done = 0;
  return RunReportedRows(0, h, lightRow, nullptr, WorthSpreading(int64_t(w) * 10), progress, sinceReport, done, h);
}

bool THeightMapLayerList::BuildTexture(TDibBitmap& output, TProgress* progress, const bool& previewSwitch,
                                       TPaintGround* ground) {
  TStopLatch latch(progress);
  TProgress* steps = progress ? &latch : nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    TBitmap32 buffer;
    buffer.SetSize(output.Width(), output.Height());
    GetLayer(i)->GenerateTexture(buffer, &output, previewSwitch, steps);
  }
  if (latch.Stopped()) {
    output.SetPixelFormat(TPixelFormat::pf24Bit);
    return false;
  }
  return LightAndCombine(output, steps, previewSwitch, ground);
}

bool THeightMapLayerList::LightAndCombine(TDibBitmap& output, TProgress* progress, const bool& previewSwitch,
                                          TPaintGround* ground) {
  if (Count() == 0) return true;
  TStopLatch latch(progress);
  TProgress* steps = progress ? &latch : nullptr;
  THeightMapLayer& base = *GetLayer(0);
  std::unique_ptr<TBitmap32> light, shadow;
  if (base.Lighting) {
    light = std::make_unique<TBitmap32>();
    shadow = std::make_unique<TBitmap32>();
    light->SetSize(output.Width(), output.Height());
    shadow->SetSize(output.Width(), output.Height());
    base.GenerateLightMap(*light, *shadow, &output, previewSwitch, steps);
  }
  if (!latch.Stopped()) {
    // The ground takes the main layer's own texture on the way through the one combine: nothing
    // is combined twice and no copy of the whole output is made.
    const bool combined = CombineTextures(output, light.get(), shadow.get(), steps, ground);
    if (ground) {
      if (combined && !latch.Stopped())
        ground->TakeBuild(light.get(), shadow.get(), *this);
      else
        ground->Reset();
    }
  }
  output.SetPixelFormat(TPixelFormat::pf24Bit);
  return !latch.Stopped();
}

void THeightMapLayerList::MakePaintGround(TDibBitmap start, const TBitmap32* lightMap, const TBitmap32* shadowMap,
                                          TPaintGround& ground) {
  if (Count() == 0) {
    ground.Reset();
    return;
  }
  bool drawn = false;
  CombineLayers(start, TTexturePlace{0, 0, start.Width(), start.Height()}, 0, 1, drawn, nullptr, &ground, false);
  ground.TakeBuild(lightMap, shadowMap, *this);
}
