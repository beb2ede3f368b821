#pragma once
// What lies under the main layer's hand painting in the project's texture, kept as the texture was
// made: the main layer's own texture as the build had it just before laying that painting, which
// later layers the build combined over it, and the light and shadow the build laid over them.
// Clearing the painting, or taking a stroke back after a build, shows these pixels again through
// the build's own combining steps instead of building anew from heights and settings that may have
// changed since, and costs only the area it changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/AreaRect.h"
#include "foundation/image/Bitmap32.h"

class TDibBitmap;
class THeightMapLayer;
class THeightMapLayerList;

// One colour channel under the base layer's light (l) and shadow (s), both 0..1, as every build
// lights its texture: f is the light's influence 0..1, g the shadow's darkness weight.
inline uint8_t LitChannel(uint8_t channel, float l, float s, float f, float g, bool shadows) {
  const float value = float(channel);
  float lit = f * (l * value) + value * (1 - f);
  if (shadows) lit = g * (s * lit) + lit * (1 - g);
  if (!(lit > 0)) return 0;
  if (lit >= 255) return 255;
  return uint8_t(int32_t(lit));
}

class TPaintGround {
public:
  // A build's, in two steps: the combine hands over the output as it stands after the main layer's
  // own step (`drawn`: whether that step drew a texture), then the finished build its light and
  // shadow maps at the texture's size (null, or empty, when it is unlit) and its layers.
  void TakeMain(const TDibBitmap& output, bool drawn);
  void TakeBuild(const TBitmap32* light, const TBitmap32* shadow, THeightMapLayerList& layers);
  // A texture no build made (a plug-in's, a picture, one read with its project): itself, unlit,
  // with nothing combined over it.
  void TakeTexture(const TBitmap32& texture);
  void Reset();
  bool IsEmpty() const { return FMain.IsEmpty(); }
  int32_t Width() const { return FMain.Width(); }
  int32_t Height() const { return FMain.Height(); }
  bool Lit() const { return FLit; }
  // Made by a build, which lays the painting under its later layers and its light: a stroke's area
  // can be laid again as the build laid it. Another texture tells nothing of where the painting
  // lies in it.
  bool Built() const { return FBuilt; }
  // The layers are still those the build combined over the main layer: as many, each after the
  // first with the same texture, mask, hand paint and combine settings (told by their contents, so
  // a copy taken back from the Texture window still fits). Otherwise the area cannot be laid as the
  // build laid it.
  bool Fits(const THeightMapLayerList& layers) const;

  // The area's pixels as the build made them, with the main layer's painting laid (when `painted`)
  // and the later layers combined over it by the build's own steps, then the light; written into
  // the same area of `target`, which has the ground's size. The area is clipped to the ground.
  // Where the later layers still fit this is the build's own area byte for byte; where one changed
  // since, the area is the build's combine without the painting, as kept, with the painting laid
  // over it: exact wherever nothing is painted. Works a band of rows at a time, so it never holds
  // more than a band beside the target.
  void PaintArea(TBitmap32& target, TAreaRect area, THeightMapLayerList& layers, bool painted = true) const;
  // The whole texture as it was made without the main layer's painting.
  std::unique_ptr<TBitmap32> Unpainted(THeightMapLayerList& layers) const;

private:
  // What a later layer brings to the combine, as one number.
  static uint64_t Fingerprint(const THeightMapLayer& layer);
  // PaintArea's steps, with the light or without it.
  void Lay(TBitmap32& target, TAreaRect area, THeightMapLayerList& layers, bool painted, bool lit) const;

  TBitmap32 FMain;
  // The build's combine of every layer without the main layer's painting, unlit; kept only where
  // later layers were combined (without them it is FMain).
  TBitmap32 FCombined;
  std::vector<uint8_t> FLight, FShadow;  // one byte a pixel of the maps
  std::vector<uint64_t> FLater;  // the later layers' fingerprints
  int32_t FLightWidth = 0;
  int32_t FLightHeight = 0;
  float FInfluence = 0;
  float FDarkness = 0;
  bool FMainDrawn = false;
  bool FLit = false;
  bool FShadows = false;
  bool FBuilt = false;
};
