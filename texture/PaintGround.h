#pragma once
// What lies under the main layer's hand painting in the project's texture, kept as the texture was
// made: the layers combined without that painting, before the light, and the light and shadow the
// build laid over them. Clearing the painting, or taking a stroke back after a build, shows these
// pixels again instead of building anew from heights and settings that may have changed since, and
// costs only the area it changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/AreaRect.h"
#include "foundation/image/Bitmap32.h"

class TDibBitmap;
class THeightMapLayer;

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
  // A build's: `unlit` is the layers combined without the main layer's painting, `light` and
  // `shadow` the base layer's maps at the texture's size (null, or empty, when it is unlit).
  void TakeBuild(const TDibBitmap& unlit, const TBitmap32* light, const TBitmap32* shadow,
                 const THeightMapLayer& base);
  // A texture no build made (a plug-in's, a picture, one read with its project): itself, unlit.
  void TakeTexture(const TBitmap32& texture);
  void Reset();

  bool IsEmpty() const { return FUnlit.IsEmpty(); }
  int32_t Width() const { return FUnlit.Width(); }
  int32_t Height() const { return FUnlit.Height(); }
  bool Lit() const { return FLit; }
  // Made by a build, which lays the painting under its light: a stroke's area can be laid again as
  // the build laid it. Another texture tells nothing of where the painting lies in it.
  bool Built() const { return FBuilt; }

  // The area's pixels as the texture was made, with `paint` (the main layer's hand paint at the
  // texture's size, or null for none) laid before the light, as a build lays it; written into the
  // same area of `target`, which has the ground's size. The area is clipped to the ground.
  void PaintArea(TBitmap32& target, TAreaRect area, const TBitmap32* paint) const;
  // The whole texture as it was made without the painting.
  std::unique_ptr<TBitmap32> Unpainted() const;

private:
  TBitmap32 FUnlit;
  std::vector<uint8_t> FLight, FShadow;  // one byte a pixel of the maps
  int32_t FLightWidth = 0;
  int32_t FLightHeight = 0;
  float FInfluence = 0;
  float FDarkness = 0;
  bool FLit = false;
  bool FShadows = false;
  bool FBuilt = false;
};
