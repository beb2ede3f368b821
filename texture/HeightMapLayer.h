#pragma once
// One region of the terrain texture: a mask heightmap that says where and how high the layer is,
// the texture layers that turn its altitude, slope and aspect into colour, how its generated
// texture is combined with the layers before it, the lighting and shadow settings (read from the
// first layer of a project only), the texture last generated for it and its hand-painted colours.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/AreaRect.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Vector.h"
#include "texture/TextureLayerList.h"

class TBitmap32;
class TDibBitmap;
class TIStreamBase;
class TNormalMap;
class TOStreamBase;
class TProgress;
class TTerrainHeightMap;
class TTileHeightMap;
class TTextureLayer;

enum TCombineMode : uint8_t { cmReplace = 0, cmAdd = 1, cmAverage = 2, cmIgnore = 3, cmBlend = 4 };
extern const char* const CombineModeCaptions[5];

// Hand paint resampled to out's size with its colours weighted by their alpha, so that the
// unpainted pixels beside a stroke (black, alpha 0) do not darken its edge.
void ResamplePaint(const TBitmap32& paint, TBitmap32& out);

// Colours of the builds: red in the low byte, then green, blue, alpha.
inline uint32_t MakeColour(int32_t red, int32_t green, int32_t blue) {
  return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | 0xFF000000u;
}
inline int32_t RedOf(uint32_t c) { return int32_t(c & 0xFF); }
inline int32_t GreenOf(uint32_t c) { return int32_t(c >> 8 & 0xFF); }
inline int32_t BlueOf(uint32_t c) { return int32_t(c >> 16 & 0xFF); }
inline int32_t AlphaOf(uint32_t c) { return int32_t(c >> 24); }

// Where a bitmap being combined lies in the texture: its pixel (0, 0) is the texture's (Left, Top),
// of a texture Width x Height. A build works on the whole texture; a repair of an area on that
// area alone, reading the layers' textures, masks and painting at the same texture pixels.
struct TTexturePlace {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Whole(const TDibBitmap& bitmap) const;
};

// Each channel min(a + b, 255).
uint32_t AddColours(uint32_t a, uint32_t b);
// Each channel (a + b) / 2.
uint32_t AverageColours(uint32_t a, uint32_t b);
// Each channel min(trunc(a x weightA + b x weightB), 255).
uint32_t BlendColours(uint32_t a, uint32_t b, float weightA, float weightB);

// The direction a surface faces in degrees (north 360, east 90, south 180, west 270), or -1 for
// a flat point.
float GetAspectAngle(const TVector3d& normal);

// The main window's windowed-editing state of a layer; copied with the layer, not stored.
struct TLayerEditWindow {
  bool Windowed = false;
  TAreaRect Rect;
  bool Active = false;
  int32_t Size = 128;
};

class THeightMapLayer {
public:
  static constexpr int32_t RecordVersion = 6;
  // The picture and raw mask files hold squares of this many cells.
  static constexpr int32_t RawMaskSize = 512;
  // Texture layers in range at one point beyond this count are left out of the mix.
  static constexpr int32_t MaxMixLayers = 64;

  THeightMapLayer();
  ~THeightMapLayer();
  THeightMapLayer(const THeightMapLayer&) = delete;
  THeightMapLayer& operator=(const THeightMapLayer&) = delete;

  // The progress steps with the copy of the mask, the largest part of a layer.
  void Assign(const THeightMapLayer& other, TProgress* progress = nullptr);
  // The texture layers (a deep copy) and the lighting and shadow settings of the other layer.
  void CopyTextureSettings(const THeightMapLayer& other);
  // Throws EStreamVersionError for a newer record and EStreamFormatError for one that cannot be
  // right; the layer is then partly read, so loaders read into a fresh layer.
  void Read(TIStreamBase& s);
  void Write(TOStreamBase& s) const;

  // Mask.
  void SetMask(const TTileHeightMap& mask) { SetMask(mask, nullptr); }
  // The same copy, stepping the progress (may be null) as it goes.
  void SetMask(const TTileHeightMap& mask, TProgress* progress);
  void ClearMask();
  void LoadMaskFile();
  // The preview follows the mask: it is drawn when first asked for after the mask changed, so
  // loading or editing big layers pays nothing for a picture nobody looks at.
  void UpdateMaskPreview();
  const TDibBitmap* GetMaskPreview();
  // Rebuilt only when the mask or the scales changed since; the progress (may be null) is stepped
  // while it is built.
  void BuildNormalMap(TProgress* progress = nullptr);
  // Takes normals made elsewhere for the mask as it is at the present scales (a brought-down
  // map's, sampled from the whole one); BuildNormalMap keeps them until the mask or scales change.
  void SetNormalMap(std::unique_ptr<TNormalMap> normals);
  void SetTileSize(float metres);
  void SetHeightScale(float metresPerUnit);
  void SetWaterHeight(float height);
  void SetNormaliseMode(uint8_t mode);
  float GetNormaliseValue() const;
  void SetNormaliseValue(float metres);
  void UpdateScales();
  void UpdateNormalisation();

  // A mask with cells to build from; a mask file that could not be read leaves one of none,
  // which the builds treat as no mask.
  bool HasMaskCells() const;
  // The whole mask as ground to draw: its cells over the layer's tile at its height scale, or
  // null without mask cells. A texture made for the layer lies on this ground.
  std::unique_ptr<TTerrainHeightMap> MakeGroundMap() const;

  // Sampling; u and v run 0..1 across the output.
  float GetMaskValue(int32_t x, int32_t y) const;
  float SampleMask(float u, float v) const;
  // Bilinear slope angle in degrees; writes the blended (not renormalised) normal when asked.
  // Needs the normal map (BuildNormalMap).
  float SampleNormal(float u, float v, TVector3d* normal);

  // Texture and paint.
  void SetGeneratedTexture(const TBitmap32& texture);
  TBitmap32* GetPaintBitmap() const { return Paint.get(); }
  TBitmap32* GetOrCreatePaintBitmap(int32_t width, int32_t height);
  void FitPaintBitmap();
  // The paint brought to width x height (nothing when it has that size already).
  void FitPaintBitmapTo(int32_t width, int32_t height);
  void GetTextureWithPaint(TBitmap32& out);
  // Lays the paint over `out` by its alpha, where the texture is drawn; without a texture over
  // the whole of `out` (the stand-in the layer is shown and painted on), at its size.
  void ApplyPaint(TBitmap32& out);
  void DrawPaintOver(TDibBitmap& bitmap, bool isBase);
  void DrawPaintOver(TDibBitmap& bitmap, const TTexturePlace& place, bool isBase);

  void SetJPEG(bool jpeg);
  void SetEmbedBitmaps(bool embed);

  // The texture build. Progress is reported after every tenth row (rows done of the total) and
  // the build stops once the progress answers false. While previewSwitch is set each finished
  // row is copied into the preview (when it has the output's size). A layer without a mask
  // builds nothing and answers false.
  bool GenerateTexture(TBitmap32& output, TDibBitmap* preview = nullptr, const bool& previewSwitch = NoPreview,
                       TProgress* progress = nullptr);
  bool BlendChildLayers(TTextureLayer& layer, uint32_t& colour, float u, float v, float altitude, float slope,
                        float aspect) const;
  // Draws the given texture layers (owned by the caller) into the bitmap over this layer's mask,
  // reporting after every row.
  bool GeneratePreview(TDibBitmap& bitmap, TTextureLayer* const* layers, int32_t count,
                       TProgress* progress = nullptr);

  // Light and shadow maps, from this layer's mask and settings; the caller sizes both maps.
  bool GenerateLightMap(TBitmap32& lightMap, TBitmap32& shadowMap, TDibBitmap* preview = nullptr,
                        const bool& previewSwitch = NoPreview, TProgress* progress = nullptr);
  TRay LightRay() const;
  // Brightness 0..1 at a point (x and z as 0..1 fractions of the mask, y in metres) for the
  // normal last sampled; sets the shadow factor.
  float GetLightIntensity(const TVector3d& point, const TRay& ray, float& shadow) const;
  // The march from a point (x and z in cells, y in metres) towards the light.
  bool IsInShadow(const TVector3d& point, const TRay& ray) const;
  bool SoftenShadows(TBitmap32& raw, TBitmap32& shadowMap, TDibBitmap* preview = nullptr,
                     const bool& previewSwitch = NoPreview, TProgress* progress = nullptr);

  // Combining this layer's texture over the output, where its mask is above 0.
  bool CombineReplace(TDibBitmap& output, TProgress* progress = nullptr) const;
  bool CombineAdd(TDibBitmap& output, TProgress* progress = nullptr) const;
  bool CombineAverage(TDibBitmap& output, TProgress* progress = nullptr) const;
  bool CombineBlend(TDibBitmap& output, TProgress* progress = nullptr) const;
  // The same, by the layer's combine mode, over the part of the output at `place`.
  bool CombineByMode(TDibBitmap& output, const TTexturePlace& place, TProgress* progress = nullptr) const;

  static const bool NoPreview;

  TSimpleString Name{"HeightMap Layer1"};
  TSimpleString Description;
  uint8_t CombineMode = cmBlend;
  bool Transparent = false;
  float TransparentColour[4] = {0, 0, 0, 1};
  uint8_t HeightMode = 0;
  TSimpleString MaskFile;
  bool MaskFileRaw = true;
  TTextureLayerList TextureLayers;
  float AltitudeMinMetres = 0;
  float AltitudeMaxMetres = 0;
  std::unique_ptr<TDibBitmap> MaskPreview;  // drawn on demand through GetMaskPreview
  std::unique_ptr<TBitmap32> Texture;
  bool TextureUpToDate = false;
  bool Lighting = false;
  TVector3d LightDirection{0, 1, 0};
  float LightInfluence = 50;
  bool Shadows = false;
  float ShadowDarkness = 0.5f;
  bool SoftShadows = false;
  int32_t SoftLevel = 1;
  std::unique_ptr<TTileHeightMap> Mask;
  std::unique_ptr<TNormalMap> NormalMap;
  bool Embed = true;
  float TileSize = 4000;
  float HeightScale = 0.04f;
  float WaterHeight = 100;
  float Normalisation = 1;
  float MetresPerUnit = 1;
  uint8_t NormaliseMode = 0;
  float NormaliseValue = 4000;
  TLayerEditWindow EditWindow;
  std::unique_ptr<TBitmap32> Paint;

private:
  enum TCombineOp { coReplace, coAdd, coAverage, coBlend };
  bool Combine(TDibBitmap& output, const TTexturePlace& place, TCombineOp op, TProgress* progress) const;
  float SampleNormalAt(float u, float v, TVector3d* normal) const;
  // The highest ground of each block of mask cells (with the cells around it), in metres; the
  // shadow march skips sampling where its ray is above it.
  struct TGroundBlocks {
    static constexpr int32_t Shift = 3;  // blocks of 8 x 8 cells
    int32_t Across = 0, Down = 0;
    std::vector<float> Highest;
  };
  void BuildGroundBlocks(TGroundBlocks& blocks) const;
  bool MarchToLight(const TVector3d& point, const TRay& ray, const TGroundBlocks* blocks) const;
  float LightIntensityAt(const TVector3d& point, const TVector3d& normal, const TRay& ray, float& shadow,
                         const TGroundBlocks* blocks = nullptr) const;
  // Mixes a set of texture layers at one point into the three channel sums; false when none is
  // in range. Sets the weight sum (after scaling) for the children's blend.
  bool MixLayers(const TTextureLayerList& layers, float u, float v, float altitude, float slope, float aspect,
                 int32_t rgb[3], float& weightSum) const;
  bool MixLayers(const TTextureLayer* const* layers, int32_t count, float u, float v, float altitude, float slope,
                 float aspect, int32_t rgb[3], float& weightSum) const;

  TVector3d FLastNormal{0, 1, 0};
  // The mask cells and scales the normal map was built from: a build whose mask and scales are
  // unchanged keeps the map instead of computing it again.
  std::vector<uint8_t> FNormalSource;
  int32_t FNormalSourceWidth = 0;
  int32_t FNormalSourceHeight = 0;
  float FNormalScale = 0;
  float FNormalExtent = 0;
};
