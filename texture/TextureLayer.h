#pragma once
// One rule of the texture build: a picture and the altitude, slope and aspect ranges of a
// heightmap layer's mask where it shows, each range shaping the weight by a blend curve. A layer
// may hold child layers that are blended over its own picture by the same rules.
#include <cstdint>
#include <memory>

#include "foundation/SimpleString.h"

class TBitmap32;
class TIStreamBase;
class TOStreamBase;
class TTextureLayerList;

// Blend curves over a range; the captions are the texts the layer dialog lists, in this order.
enum TBlendCurve : int8_t {
  bcFlat = 0,
  bcGradientUp = 1,
  bcGradientDown = 2,
  bcHump = 3,
  bcTrough = 4,
  bcCurveUp = 5,
  bcCurveDown = 6,
  bcLineHump = 7,
  bcLineTrough = 8,
  bcRandomEdge = 9,
};
constexpr int BlendCurveCount = 10;
extern const char* const BlendCurveCaptions[BlendCurveCount];

class TTextureLayer {
public:
  static constexpr int32_t RecordVersion = 7;
  // Child lists nest inside records; deeper nesting than this is not a file we wrote.
  static constexpr int32_t MaxNesting = 32;

  TTextureLayer();
  ~TTextureLayer();
  TTextureLayer(const TTextureLayer&) = delete;
  TTextureLayer& operator=(const TTextureLayer&) = delete;

  // Deep copy of everything but Parent; the copied children get this layer as their parent.
  void Assign(const TTextureLayer& other);

  // Throws EStreamVersionError for a newer record and EStreamFormatError for sizes that cannot be
  // right; the layer is then partly read, so loaders read into a fresh layer.
  void Read(TIStreamBase& s);
  void Write(TOStreamBase& s) const;

  void NewTexture();
  void SetTexture(const TBitmap32& picture);
  // A copy as the unrotated picture, or none.
  void SetUnrotatedTexture(const TBitmap32* picture);
  // Reloads the picture from TextureFile, rotated by Angle; an unreadable file gives an empty one.
  void LoadTextureFile();

  bool IsInRange(float altitude, float slope, float aspect) const;
  // The curves' product for a point in range (Weight is not part of it).
  float GetWeight(float altitude, float slope, float aspect) const;
  static float GetBlendValue(float value, float min, float max, int8_t curve, float param);
  // Scale so that one picture pixel falls on one output pixel, for this layer (when AutoScaleOn)
  // and all its descendants.
  void AutoScale(int32_t outputWidth);
  // The Scale AutoScale gives this layer, without changing it.
  float ScaleFor(int32_t outputWidth) const;
  // The picture's pixel at output coordinates u, v in 0..1, the picture tiling Scale times.
  uint32_t SampleTexture(float u, float v) const;
  // Takes ownership and inserts the child in altitude order with a unique name.
  void AddChild(TTextureLayer* child);

  // True when any enabled range of this layer or its descendants uses the curve.
  bool UsesCurve(int8_t curve) const;
  bool UsesAspect() const;

  TSimpleString Name{"Layer"};
  TSimpleString TextureFile{"none"};
  bool Embedded = true;
  bool Enabled = true;
  bool SolidColour = false;
  int32_t Colour = 0;
  bool AltitudeOn = true;
  float AltitudeMin = 0.0f;
  float AltitudeMax = 1.0f;
  int8_t AltitudeCurve = bcFlat;
  float AltitudeParam = 1.0f;
  bool SlopeOn = true;
  float SlopeMin = 0.0f;
  float SlopeMax = 90.0f;
  int8_t SlopeCurve = bcFlat;
  float SlopeParam = 1.0f;
  bool AspectOn = false;
  float AspectMin = 135.0f;
  float AspectMax = 225.0f;
  int8_t AspectCurve = bcFlat;
  float AspectParam = 1.0f;
  bool RoughnessOn = false;
  float RoughScale = 0.5f;
  float RoughBlend = 0.5f;
  float RoughFractal = 100.0f;
  float RoughMimic = 0.5f;
  int32_t RoughSeed = 0;
  bool FractalOn = false;
  float FractalCoverage = 0.5f;
  float FractalStrength = 0.5f;
  int32_t FractalSeed = 0;
  bool FractalSeamless = false;
  bool FractalReversePhase = false;
  bool FractalConstraintOnly = true;
  std::unique_ptr<TTextureLayerList> Children;
  TTextureLayer* Parent = nullptr;
  bool Expanded = false;
  bool AutoScaleOn = true;
  float Scale = 1.0f;
  float Weight = 1.0f;
  float Angle = 0.0f;
  bool StoreAsJPEG = false;
  std::unique_ptr<TBitmap32> Texture;
  std::unique_ptr<TBitmap32> Unrotated;

private:
  friend class TTextureLayerList;
  void ReadNested(TIStreamBase& s, int32_t depth);
  void ReadPicture(TIStreamBase& s, int32_t version);

  // The reciprocals of the picture's sizes, noted by AutoScale for the builds' sampling; used
  // only while the picture still has the sizes they were noted for.
  struct TSampling {
    int32_t Width = 0, Height = 0;
    double InverseWidth = 0, InverseHeight = 0;
  };
  TSampling FSampling;
};

// In the innermost loop of every build, so defined here.
inline bool TTextureLayer::IsInRange(float altitude, float slope, float aspect) const {
  if (!Enabled) return false;
  if (AltitudeOn && (altitude < AltitudeMin || altitude > AltitudeMax)) return false;
  if (SlopeOn && (slope < SlopeMin || slope > SlopeMax)) return false;
  if (AspectOn && aspect != -1.0f && (aspect < AspectMin || aspect > AspectMax)) return false;
  return true;
}

inline float TTextureLayer::GetWeight(float altitude, float slope, float aspect) const {
  // The flat curve weighs 1, and w x 1 is w: no call for it.
  float w = 1;
  if (AltitudeOn && AltitudeCurve != bcFlat)
    w *= GetBlendValue(altitude, AltitudeMin, AltitudeMax, AltitudeCurve, AltitudeParam);
  if (SlopeOn && SlopeCurve != bcFlat) w *= GetBlendValue(slope, SlopeMin, SlopeMax, SlopeCurve, SlopeParam);
  if (AspectOn && AspectCurve != bcFlat) {
    if (aspect == -1.0f) aspect = (AspectMin + AspectMax) / 2;
    w *= GetBlendValue(aspect, AspectMin, AspectMax, AspectCurve, AspectParam);
  }
  return w;
}
