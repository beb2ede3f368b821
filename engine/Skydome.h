#pragma once
// The sky of a world: a hemisphere of coloured patches whose colours come from a gradient picture
// (columns: time of day, rows: height above the horizon), blended into the world's fog colour at
// the horizon, and a textured sun quad that crosses the sky with the time of day.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/SimpleList.h"
#include "foundation/geometry/Vector.h"

class TWorld;
class TMaterial;
class TRendererGL;

using TSkyColour = std::array<float, 4>;

struct TSkydomeVertex {
  TVector3d Position;
  float Unused = 0;
  float Elevation = 0;
};

// Three or four vertices (a triangle at the zenith, a quad elsewhere).
class TSkydomePatch : public TSimpleList {
public:
  ~TSkydomePatch() override;
  void Add(TSkydomeVertex* vertex) { TSimpleList::Add(vertex); }
  TSkydomeVertex* Get(int32_t index) const { return static_cast<TSkydomeVertex*>((*this)[index]); }
  void Draw(TRendererGL& renderer, const TSkyColour& lower, const TSkyColour& upper) const;

  // The dome's horizon colour for the two lowest rings, none above.
  const TSkyColour* Colour = nullptr;
  int32_t Ring = 0;
  float LowerElevation = 0;
  float UpperElevation = 0;
};

class TSkydome {
public:
  static constexpr const char* GradientTexture = "textures\\sky_tones_map2.tga";
  static constexpr const char* SunTexture = "textures\\nebula.bmp";

  TSkydome(TWorld* world, float radius, int32_t segments, int32_t rings);
  TSkydome(const TSkydome&) = delete;
  TSkydome& operator=(const TSkydome&) = delete;
  ~TSkydome();

  // In the current modelview matrix; time of day 0 up to 1 (the caller restores the matrix).
  void Draw(TRendererGL& renderer, float time);
  // The gradient's colour at the time of day and elevation fraction; black for an empty picture
  // or a time outside 0 .. 1.
  TSkyColour SkyColour(float time, float fraction) const;
  // Degrees: -5 at sunrise (time 0.95) to 185 at sunset (time 0.55).
  static float SunAngle(float time);
  static bool IsSunUp(float time) { return time > 0.95f || time < 0.55f; }

  int32_t GetPatchCount() const { return FPatches.Count(); }
  TSkydomePatch* GetPatch(int32_t index) const { return static_cast<TSkydomePatch*>(FPatches[index]); }
  TMaterial& GetSkyMaterial() const { return *FSky; }
  TMaterial& GetSunMaterial() const { return *FSun; }
  float GetRadius() const { return FRadius; }
  // Whether the last Draw drew the sun.
  bool SunDrawn() const { return FSunDrawn; }

private:
  void AddPatch(float a1, float a2, float e1, float e2, const TSkyColour* colour, int32_t ring);

  TWorld* FWorld;
  TSimpleList FPatches;
  float FRadius;
  int32_t FSegments;
  int32_t FRings;
  std::unique_ptr<TMaterial> FSky;
  std::unique_ptr<TMaterial> FSun;
  TSkyColour FHorizon{0, 0, 0, 1};
  bool FSunDrawn = false;
};

// Makes every world built from now on create its sky dome (the world's sky factory).
void InstallSkydomeType();
