#include "texture/TextureLayer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Random.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/BitmapRotation.h"
#include "texture/TextureLayerList.h"
#include "texture/TextureStreamer.h"

const char* const BlendCurveCaptions[BlendCurveCount] = {
    "Flat", "Gradient up", "Gradient down", "Hump", "Trough", "Curve up", "Curve down", "Line Hump", "Line Trough",
    "Random Edge"};

namespace {

constexpr float Pi = 3.14159265358979f;

std::unique_ptr<TBitmap32> CopyOf(const TBitmap32* picture) {
  if (!picture) return nullptr;
  auto copy = std::make_unique<TBitmap32>();
  copy->Assign(*picture);
  return copy;
}

// Curve numbers live in a byte and travel as int16; the low byte counts.
int8_t ReadCurve(TIStreamBase& s) {
  int16_t value = 0;
  s >> value;
  return static_cast<int8_t>(value & 0xFF);
}

// s to the power p; a power of 1 (every curve's default) needs no call.
inline float Power(float s, float p) { return p == 1 ? s : std::pow(s, p); }

float HumpValue(float t, float p) {
  const float s = std::sin(Pi * t);
  if (p > 0) return s > 1e-8f ? Power(s, p) : 0.0f;
  return s;
}

// fmod(x, size) for a positive size, exactly as std::fmod gives it but without the library call
// in the common case. The quotient comes from a division, or from a product with the size's
// reciprocal (given as 0 when not at hand), which may be one off either way near a whole number.
// With a quotient below 2^29 the product and the difference are exact in double precision, and
// the remainder is moved back into the size's range afterwards.
inline float WrapCoordinate(float x, float size, double inverse) {
  const double quotient = inverse != 0 ? double(x) * inverse : double(x) / double(size);
  if (!(std::fabs(quotient) < 536870912.0)) return std::fmod(x, size);
  const double q = double(int32_t(quotient));  // toward zero
  double r = double(x) - q * double(size);
  if (x >= 0) {
    if (r < 0)
      r += size;
    else if (r >= size)
      r -= size;
  } else if (r > 0) {
    r -= size;
  } else if (r <= -double(size)) {
    r += size;
  }
  return float(r);
}

float LineHumpValue(float t, float p) {
  const float h = p / 2;
  if (t < h) return t / h;
  if (t > 1 - h) return 1 - (t - (1 - h)) / h;
  return 1;
}

}  // namespace

TTextureLayer::TTextureLayer() = default;
TTextureLayer::~TTextureLayer() = default;

void TTextureLayer::Assign(const TTextureLayer& other) {
  if (&other == this) return;
  Name = other.Name;
  TextureFile = other.TextureFile;
  Embedded = other.Embedded;
  Enabled = other.Enabled;
  SolidColour = other.SolidColour;
  Colour = other.Colour;
  AltitudeOn = other.AltitudeOn;
  AltitudeMin = other.AltitudeMin;
  AltitudeMax = other.AltitudeMax;
  AltitudeCurve = other.AltitudeCurve;
  AltitudeParam = other.AltitudeParam;
  SlopeOn = other.SlopeOn;
  SlopeMin = other.SlopeMin;
  SlopeMax = other.SlopeMax;
  SlopeCurve = other.SlopeCurve;
  SlopeParam = other.SlopeParam;
  AspectOn = other.AspectOn;
  AspectMin = other.AspectMin;
  AspectMax = other.AspectMax;
  AspectCurve = other.AspectCurve;
  AspectParam = other.AspectParam;
  RoughnessOn = other.RoughnessOn;
  RoughScale = other.RoughScale;
  RoughBlend = other.RoughBlend;
  RoughFractal = other.RoughFractal;
  RoughMimic = other.RoughMimic;
  RoughSeed = other.RoughSeed;
  FractalOn = other.FractalOn;
  FractalCoverage = other.FractalCoverage;
  FractalStrength = other.FractalStrength;
  FractalSeed = other.FractalSeed;
  FractalSeamless = other.FractalSeamless;
  FractalReversePhase = other.FractalReversePhase;
  FractalConstraintOnly = other.FractalConstraintOnly;
  Expanded = other.Expanded;
  AutoScaleOn = other.AutoScaleOn;
  Scale = other.Scale;
  Weight = other.Weight;
  Angle = other.Angle;
  StoreAsJPEG = other.StoreAsJPEG;
  Texture = CopyOf(other.Texture.get());
  Unrotated = CopyOf(other.Unrotated.get());
  if (other.Children) {
    auto children = std::make_unique<TTextureLayerList>();
    children->Assign(*other.Children);
    children->SetParent(this);
    Children = std::move(children);
  } else {
    Children.reset();
  }
}

void TTextureLayer::NewTexture() { Texture = std::make_unique<TBitmap32>(); }

void TTextureLayer::SetTexture(const TBitmap32& picture) { Texture = CopyOf(&picture); }

void TTextureLayer::SetUnrotatedTexture(const TBitmap32* picture) { Unrotated = CopyOf(picture); }

void TTextureLayer::LoadTextureFile() {
  auto loaded = std::make_unique<TBitmap32>();
  if (!loaded->LoadBMP(TextureFile.str())) loaded->SetSize(0, 0);
  if (Angle != 0) {
    Unrotated = CopyOf(loaded.get());
    TDibBitmap work;
    loaded->AssignToBitmap(work);
    std::unique_ptr<TDibBitmap> turned = RotateBitmap(work, Angle);
    auto rotated = std::make_unique<TBitmap32>();
    rotated->AssignFromBitmap(*turned);
    Texture = std::move(rotated);
  } else {
    Texture = std::move(loaded);
    Unrotated.reset();
  }
}

float TTextureLayer::GetBlendValue(float value, float min, float max, int8_t curve, float param) {
  if (curve == bcFlat) return 1;
  // A range of one value has no inside; its only point counts as the middle of the range, so
  // the weight stays a number for every curve.
  const float t = max != min ? (value - min) / (max - min) : 0.5f;
  switch (curve) {
    case bcGradientUp:
      return t;
    case bcGradientDown:
      return 1 - t;
    case bcHump:
      return HumpValue(t, param);
    case bcTrough:
      return 1 - HumpValue(t, param);
    case bcCurveUp: {
      const float c = std::sin(Pi * t / 2);
      return param > 0 ? Power(c, param) : c;
    }
    case bcCurveDown: {
      const float c = std::cos(Pi * t / 2);
      return param > 0 ? Power(c, param) : c;
    }
    case bcLineHump:
      return LineHumpValue(t, param);
    case bcLineTrough:
      return 1 - LineHumpValue(t, param);
    case bcRandomEdge: {
      const float h = param / 2;
      if (t < h || t > 1 - h) return float(Rand()) / float(RandMax);
      return 1;
    }
    default:
      return 0;
  }
}

float TTextureLayer::ScaleFor(int32_t outputWidth) const {
  // An empty picture (a missing file) has no pixel to match; its scale stays.
  return AutoScaleOn && Texture && Texture->Width() > 0 ? float(outputWidth) / float(Texture->Width()) : Scale;
}

void TTextureLayer::AutoScale(int32_t outputWidth) {
  Scale = ScaleFor(outputWidth);
  FSampling = TSampling();
  if (Texture && !Texture->IsEmpty())
    FSampling = {Texture->Width(), Texture->Height(), 1.0 / double(Texture->Width()), 1.0 / double(Texture->Height())};
  if (Children)
    for (int32_t i = 0; i < Children->Count(); ++i) Children->GetLayer(i)->AutoScale(outputWidth);
}

uint32_t TTextureLayer::SampleTexture(float u, float v) const {
  if (!Texture || Texture->IsEmpty()) return 0;
  const int32_t w = Texture->Width(), h = Texture->Height();
  const float fw = float(w), fh = float(h);
  const bool noted = FSampling.Width == w && FSampling.Height == h;
  float x = WrapCoordinate(fw * (u * Scale), fw, noted ? FSampling.InverseWidth : 0);
  float y = WrapCoordinate(fh * (v * Scale), fh, noted ? FSampling.InverseHeight : 0);
  // A negative scale wraps the other way; a scale that is not a number reads the first pixel.
  if (x < 0) x += fw;
  if (y < 0) y += fh;
  int32_t ix = (x >= 0 && x < fw) ? int32_t(x) : 0;
  int32_t iy = (y >= 0 && y < fh) ? int32_t(y) : 0;
  if (ix >= w) ix = w - 1;
  if (iy >= h) iy = h - 1;
  uint32_t colour;
  std::memcpy(&colour, Texture->GetPixel(ix, iy), 4);
  return colour;
}

void TTextureLayer::AddChild(TTextureLayer* child) {
  if (!Children) Children = std::make_unique<TTextureLayerList>();
  child->Parent = this;
  Children->AddSorted(child);
}

bool TTextureLayer::UsesCurve(int8_t curve) const {
  if (Enabled && ((AltitudeOn && AltitudeCurve == curve) || (SlopeOn && SlopeCurve == curve) ||
                  (AspectOn && AspectCurve == curve)))
    return true;
  if (Children)
    for (int32_t i = 0; i < Children->Count(); ++i)
      if (Children->GetLayer(i)->UsesCurve(curve)) return true;
  return false;
}

bool TTextureLayer::UsesAspect() const {
  if (Enabled && AspectOn) return true;
  if (Children)
    for (int32_t i = 0; i < Children->Count(); ++i)
      if (Children->GetLayer(i)->UsesAspect()) return true;
  return false;
}

void TTextureLayer::ReadPicture(TIStreamBase& s, int32_t version) {
  if (!Texture) Texture = std::make_unique<TBitmap32>();
  if (version >= 3) {
    bool jpeg = false;
    s >> jpeg;
    if (jpeg) {
      int32_t n = 0;
      s >> n;
      if (n < 0) throw EStreamFormatError("negative picture size");
      CheckRemaining(s, n);
      std::vector<uint8_t> bytes(static_cast<size_t>(n));
      if (n > 0) s.ReadData(bytes.data(), n);
      // The decoder gives red, green, blue with alpha 255, as the 24-bit route does.
      TBitmap32 decoded;
      if (!decoded.LoadJPEGFromMemory(bytes.data(), bytes.size())) throw EStreamFormatError("bad JPEG picture");
      Texture->Assign(decoded);
      StoreAsJPEG = false;
      return;
    }
    Texture->Read(s);
  } else if (version == 2) {
    Texture->Read(s);
  } else {
    TTextureStreamer old;
    old.Read(s);
    old.CopyToBitmap32(*Texture);
  }
}

void TTextureLayer::Read(TIStreamBase& s) { ReadNested(s, 0); }

void TTextureLayer::ReadNested(TIStreamBase& s, int32_t depth) {
  if (depth > MaxNesting) throw EStreamFormatError("texture layers nested too deeply");
  const int32_t version = ReadVersion(s, RecordVersion);
  s >> Name >> TextureFile >> Enabled >> Embedded;
  if (Embedded) ReadPicture(s, version);
  s >> AltitudeOn >> AltitudeMin >> AltitudeMax;
  AltitudeCurve = ReadCurve(s);
  s >> AltitudeParam >> SlopeOn >> SlopeMin >> SlopeMax;
  SlopeCurve = ReadCurve(s);
  s >> SlopeParam >> AutoScaleOn >> Scale >> Weight >> Angle;
  if (version < 1) Angle = 0;
  if (version >= 1) {
    bool hasUnrotated = false;
    s >> hasUnrotated;
    if (hasUnrotated) {
      auto unrotated = std::make_unique<TBitmap32>();
      if (version == 1) {
        TTextureStreamer old;
        old.Read(s);
        old.CopyToBitmap32(*unrotated);
      } else {
        unrotated->Read(s);
      }
      Unrotated = std::move(unrotated);
    }
  }
  if (version >= 4) {
    s >> AspectOn >> AspectMin >> AspectMax;
    AspectCurve = ReadCurve(s);
    s >> AspectParam;
  }
  if (version >= 5) {
    s >> RoughnessOn >> RoughScale >> RoughBlend >> RoughFractal >> RoughMimic >> RoughSeed >> FractalOn >>
        FractalCoverage >> FractalStrength >> FractalSeed >> FractalReversePhase >> FractalConstraintOnly;
  }
  if (version >= 6) {
    Children.reset();
    bool hasChildren = false;
    s >> hasChildren;
    if (hasChildren) {
      auto children = std::make_unique<TTextureLayerList>();
      children->ReadNested(s, depth + 1);
      children->SetParent(this);
      Children = std::move(children);
    }
    s >> Expanded >> FractalSeamless;
  }
  if (version >= 7) {
    s >> SolidColour;
    if (SolidColour) s >> Colour;
  }
  if (s.ShortRead()) throw EStreamFormatError("texture layer shorter than its record");
  if (!Embedded) LoadTextureFile();
}

void TTextureLayer::Write(TOStreamBase& s) const {
  s << RecordVersion << Name << TextureFile << Enabled << Embedded;
  if (Embedded) {
    TBitmap32 empty;
    const TBitmap32& picture = Texture ? *Texture : empty;
    std::vector<uint8_t> jpeg;
    // An empty picture has no JPEG form; it goes as a plain record.
    if (StoreAsJPEG && !picture.IsEmpty() && picture.SaveJPEGToMemory(jpeg)) {
      s << true << int32_t(jpeg.size());
      s.WriteData(jpeg.data(), int32_t(jpeg.size()));
    } else {
      s << false;
      picture.Write(s);
    }
  }
  s << AltitudeOn << AltitudeMin << AltitudeMax << int16_t(AltitudeCurve) << AltitudeParam;
  s << SlopeOn << SlopeMin << SlopeMax << int16_t(SlopeCurve) << SlopeParam;
  s << AutoScaleOn << Scale << Weight << Angle;
  const bool hasUnrotated = Unrotated && Embedded;
  s << hasUnrotated;
  if (hasUnrotated) Unrotated->Write(s);
  s << AspectOn << AspectMin << AspectMax << int16_t(AspectCurve) << AspectParam;
  s << RoughnessOn << RoughScale << RoughBlend << RoughFractal << RoughMimic << RoughSeed << FractalOn
    << FractalCoverage << FractalStrength << FractalSeed << FractalReversePhase << FractalConstraintOnly;
  s << bool(Children != nullptr);
  if (Children) Children->Write(s);
  s << Expanded << FractalSeamless;
  s << SolidColour;
  if (SolidColour) s << Colour;
}
