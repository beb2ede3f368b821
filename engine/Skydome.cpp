#include "engine/Skydome.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/Material.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "foundation/Paths.h"
#include "foundation/image/Bitmap32.h"

namespace {
constexpr float Pi = 3.141592654f;

void SetUpPictureMaterial(TMaterial& material, const char* name, const TWorld* world, const char* file) {
  material.SetName(name);
  TTexture& texture = material.GetTexture();
  texture.SetMinFilter(5);
  texture.SetMagFilter(1);
  texture.SetEnvMode(1);
  std::string base = world ? world->GetBasePath().c_str() : "";
  texture.LoadFromFile(JoinPath(base, file));
  texture.SetDisabled(false);
  material.GetProperties().SetBlendMode(2);
}
}  // namespace

TSkydomePatch::~TSkydomePatch() {
  for (int32_t i = 0; i < Count(); ++i) delete Get(i);
  TSimpleList::Clear();
}

void TSkydomePatch::Draw(TRendererGL& renderer, const TSkyColour& lower, const TSkyColour& upper) const {
  auto colour = [](const TSkyColour& c) { glColor4f(c[0], c[1], c[2], 1); };
  auto vertex = [this](int32_t k) {
    const TVector3d& p = Get(k)->Position;
    glVertex3f(p.x, p.y, p.z);
  };
  if (Count() == 3) {
    renderer.BeginPrimitive(GL_TRIANGLES);
    colour(lower);
    vertex(0);
    vertex(1);
    colour(upper);
    vertex(2);
    renderer.EndPrimitive();
  } else if (Count() == 4) {
    renderer.BeginPrimitive(GL_QUADS);
    for (int32_t k = 0; k < 4; ++k) {
      if (Colour)
        colour(Ring != 0 && k > 1 ? upper : *Colour);
      else
        colour(k > 1 ? upper : lower);
      vertex(k);
    }
    renderer.EndPrimitive();
  }
}

TSkydome::TSkydome(TWorld* world, float radius, int32_t segments, int32_t rings)
    : FWorld(world), FRadius(radius), FSegments(segments), FRings(rings), FSky(std::make_unique<TMaterial>()),
      FSun(std::make_unique<TMaterial>()) {
  for (int32_t i = 0; i < rings; ++i)
    for (int32_t j = 0; j < segments; ++j) {
      float a1 = static_cast<float>(j) * 2 * Pi / static_cast<float>(segments);
      float a2 = static_cast<float>((j + 1) % segments) * 2 * Pi / static_cast<float>(segments);
      float e1 = static_cast<float>(i) * Pi * 0.5f / static_cast<float>(rings);
      float e2 = static_cast<float>(i + 1) * Pi * 0.5f / static_cast<float>(rings);
      AddPatch(a1, a2, e1, e2, i < 2 ? &FHorizon : nullptr, i);
    }
  SetUpPictureMaterial(*FSky, "sky", world, GradientTexture);
  SetUpPictureMaterial(*FSun, "sun", world, SunTexture);
  TFaceProperties& front = FSun->GetProperties().Front;
  front.SetAmbient(0, 0, 0, 1);
  front.SetSpecular(0, 0, 0, 1);
  front.SetEmission(0, 0, 0, 1);
  front.SetShininess(0);
  front.SetDiffuse(1, 1, 1, 1);
  if (TBitmap32* image = FSun->GetTexture().GetBitmap()) image->AlphaFromGrey();
}

TSkydome::~TSkydome() {
  for (int32_t i = 0; i < FPatches.Count(); ++i) delete GetPatch(i);
  FPatches.Clear();
  FSun.reset();
  FSky.reset();
}

void TSkydome::AddPatch(float a1, float a2, float e1, float e2, const TSkyColour* colour, int32_t ring) {
  auto make = [this](float a, float e) {
    auto* v = new TSkydomeVertex;
    v->Position = TVector3d(std::sin(a) * std::cos(e) * FRadius, std::sin(e) * FRadius, std::cos(a) * std::cos(e) * FRadius);
    v->Elevation = e * 0.6366197722844560545f;
    return v;
  };
  auto* patch = new TSkydomePatch;
  patch->Add(make(a1, e1));
  patch->Add(make(a2, e1));
  patch->Add(make(a2, e2));
  if (std::fabs(e2 - 1.570796327f) >= 0.00001f) patch->Add(make(a1, e2));
  patch->Colour = colour;
  patch->Ring = ring;
  patch->LowerElevation = e1 * 0.6366197722844560545f;
  patch->UpperElevation = e2 * 0.6366197722844560545f;
  FPatches.Add(patch);
}

float TSkydome::SunAngle(float time) {
  return ((time > 0.95f ? time - 0.95f : time + 0.05f) * 1.6666666666666667f * 190) - 5;
}

TSkyColour TSkydome::SkyColour(float time, float fraction) const {
  TSkyColour black{0, 0, 0, 1};
  const TBitmap32* image = FSky->GetTexture().GetBitmap();
  if (!image || image->IsEmpty() || !(time >= 0 && time < 1)) return black;
  int32_t W = image->Width(), H = image->Height();
  float f = static_cast<float>(W) * time;
  int32_t g = static_cast<int32_t>(f);
  float r = f - static_cast<float>(g);
  if (g >= W) g = W - 1;
  int32_t row = static_cast<int32_t>(static_cast<float>(H) * fraction);
  if (row >= H) row = H - 1;
  if (row < 0) row = 0;
  int32_t h;
  float w;
  if (r >= 0.5f) {
    h = g + 1 >= W ? 0 : g + 1;
    w = 1.5f - r;
  } else {
    h = g - 1 < 0 ? W - 1 : g - 1;
    w = r + 0.5f;
  }
  const uint8_t* a = image->GetPixel(g, row);
  const uint8_t* b = image->GetPixel(h, row);
  TSkyColour out{0, 0, 0, 1};
  // The image buffer keeps red in the first byte of a pixel.
  for (int c = 0; c < 3; ++c) out[c] = (w * a[c] + (1 - w) * b[c]) / 255.0f;
  return out;
}

void TSkydome::Draw(TRendererGL& renderer, float time) {
  glColor4f(1, 1, 1, 1);
  renderer.FinishPrimitive();
  FSunDrawn = false;
  if (FPatches.Count() > 0) {
    if (FWorld) FHorizon = FWorld->GetClearColour();
    TSkyColour lower{0, 0, 0, 1}, upper{0, 0, 0, 1};
    int32_t ring = -1;
    for (int32_t i = 0; i < FPatches.Count(); ++i) {
      TSkydomePatch* patch = GetPatch(i);
      if (patch->Ring != ring) {
        lower = upper;
        ring = patch->Ring;
        upper = SkyColour(time, patch->UpperElevation);
      }
      patch->Draw(renderer, lower, upper);
    }
  }
  if (IsSunUp(time)) {
    float theta = SunAngle(time);
    glRotatef(45, 1, 0, 0);
    glRotatef(theta, 0, 0, 1);
    bool depthEnabled = false;
    if (!renderer.IsStateEnabled(rsDepthTest)) {
      renderer.EnableState(rsDepthTest);
      depthEnabled = true;
    }
    FSun->Apply(renderer);
    glPushMatrix();
    glColor4f(1, 0.5f, 0, 1);
    float x = FRadius - 250, d = FRadius * 0.1f;
    renderer.BeginPrimitive(GL_QUADS);
    glTexCoord2f(1, 1);
    glVertex3f(x, d, d);
    glTexCoord2f(0, 1);
    glVertex3f(x, -d, d);
    glTexCoord2f(0, 0);
    glVertex3f(x, -d, -d);
    glTexCoord2f(1, 0);
    glVertex3f(x, d, -d);
    renderer.EndPrimitive();
    glPopMatrix();
    FSun->Unapply(renderer);
    renderer.DisableState(rsBlend);
    if (depthEnabled) renderer.DisableState(rsDepthTest);
    glColor4f(1, 1, 1, 1);
    FSunDrawn = true;
  }
  renderer.EnableState(rsTexture2D);
  renderer.DisableState(rsTexture2D);
}

void InstallSkydomeType() {
  TWorld::Types().Skydome = [](TWorld& world, float radius, int32_t segments, int32_t rings) {
    return TSkydomeOwner(new TSkydome(&world, radius, segments, rings), [](TSkydome* sky) { delete sky; });
  };
}
