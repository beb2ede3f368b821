#include "engine/TerrainBase.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/GLExtensions.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "foundation/image/TextureSource.h"
#include "engine/World.h"
#include "foundation/FileVersion.h"
#include "foundation/Paths.h"

namespace {
// Texture codes: filters 5 linear-mipmap-linear and 1 linear, environment 1 modulate, format 1 RGB.
constexpr int8_t MinLinearMipmapLinear = 5;
constexpr int8_t FilterLinear = 1;
constexpr int8_t FilterNearest = 0;
constexpr int8_t EnvModulate = 1;
constexpr int8_t FormatRGB = 1;
}  // namespace

TTerrainBase::TTerrainBase(TWorld* world, float size, int32_t mapSize)
    : FWorld(world), FSizeX(size), FSizeZ(size), FMapWidth(mapSize), FMapHeight(mapSize) {}

TTerrainBase::~TTerrainBase() {
  FDetailTexture.reset();
  FWaterTexture.reset();
  FTerrainTexture.reset();
}

void TTerrainBase::SetSize(float x) {
  FSizeX = x;
  // A terrain made before its heightmap has no width yet: the z extent waits for it.
  if (FMapWidth > 0) FSizeZ = static_cast<float>(FMapHeight) * (x / static_cast<float>(FMapWidth));
}

void TTerrainBase::Advance(uint32_t tick) {
  FWaterScrollOffset += static_cast<float>(ElapsedTicks(FLastTick, tick)) * 0.001f * 1.0f;
  if (FWaterScrollOffset > FSizeX) FWaterScrollOffset = 0;
  FLastTick = tick;
}

void TTerrainBase::SetFilter(bool on) {
  FFilter = on;
  if (!FTerrainTexture) return;
  FTerrainTexture->SetMinFilter(FilterLinear);
  FTerrainTexture->SetMagFilter(on ? FilterLinear : FilterNearest);
}

std::unique_ptr<TTexture> TTerrainBase::MakeFileTexture(const TSimpleString& name) const {
  auto texture = std::make_unique<TTexture>();
  texture->SetMinFilter(MinLinearMipmapLinear);
  texture->SetMagFilter(FilterLinear);
  texture->SetEnvMode(EnvModulate);
  texture->SetDisabled(false);
  texture->SetInternalFormat(FormatRGB);
  std::string base = FWorld ? FWorld->GetBasePath().c_str() : "";
  // A file that does not load leaves the texture empty; it then uploads nothing.
  texture->LoadFromFile(JoinPath(base, name.c_str()));
  return texture;
}

void TTerrainBase::LoadDefaultTextures() {
  SetDetailTexture(DefaultDetailTexture);
  SetWaterTexture(DefaultWaterTexture);
  FTerrainTexture = MakeFileTexture(DefaultTerrainTexture);
}

void TTerrainBase::SetDetailTexture(const TSimpleString& name) {
  if (name == FDetailTextureName) return;
  FDetailTextureName = name;
  FDetailTexture.reset();
  FDetailTexture = MakeFileTexture(name);
  DetailTextureChanged();
}

void TTerrainBase::SetWaterTexture(const TSimpleString& name) {
  if (name == FWaterTextureName) return;
  FWaterTextureName = name;
  FWaterTexture.reset();
  FWaterTexture = MakeFileTexture(name);
  WaterTextureChanged();
}

bool TTerrainBase::BindTerrainTextures(TRendererGL& renderer) {
  bool unit1On = false;
  if (GLExt.glActiveTextureARB) GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
  renderer.EnableState(rsTexture2D);
  if (FTerrainTexture) {
    renderer.BindTexture(0, GL_TEXTURE_2D, FTerrainTexture->Bind(renderer));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  if (FDetail && FDetailTexture && GLExt.glActiveTextureARB) {
    GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    renderer.BindTexture(1, GL_TEXTURE_2D, FDetailTexture->Bind(renderer));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
    unit1On = true;
  }
  return unit1On;
}

void TTerrainBase::SetTextureBitmap(TBitmap32* bitmap) {
  if (!FTerrainTexture) {
    FTerrainTexture = std::make_unique<TTexture>();
    FTerrainTexture->SetDisabled(false);
    FTerrainTexture->GetSource().SetBitmap(0, bitmap);
  } else if (FTerrainTexture->GetBitmap() != bitmap) {
    FTerrainTexture->GetSource().SetBitmap(0, bitmap);
  }
  FTerrainTexture->SetMagFilter(FFilter ? 1 : 0);
  FTerrainTexture->ImageChanged();
}

TSimpleString TTerrainBase::UniqueInsertName(const TSimpleString& name, const TInsert* except) {
  TSimpleString candidate = name;
  for (int32_t n = 1; FindInsert(candidate, except); ++n) candidate = name + TSimpleString("_") + TSimpleString(n);
  return candidate;
}
