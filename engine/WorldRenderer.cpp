#include "engine/WorldRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/Camera.h"
#include "engine/GLExtensions.h"
#include "engine/LightSource.h"
#include "engine/Mesh.h"
#include "engine/Skydome.h"
#include "engine/TerrainBase.h"
#include "engine/World.h"

TWorldRenderer::TWorldRenderer(TGLWindow* window) : TRendererGL(window), FMarkerMesh(std::make_unique<TMesh>(nullptr)) {
  FMarkerMesh->AddCylinder(TVector3d(0, 0, 0), 10, 2, 1);
}

TWorldRenderer::~TWorldRenderer() {
  FSelection.reset();
  FMarkerMesh.reset();
}

void TWorldRenderer::ApplyFog(bool underWater) {
  if (!FogOn) {
    DisableState(rsFog);
    return;
  }
  EnableState(rsFog);
  if (underWater) {
    FFogColour[0] = 0;
    FFogColour[1] = 0;
    FFogColour[2] = 1;
    FFogStart = ViewDistance * 0.2f;
    FFogEnd = ViewDistance * 0.3f;
  }
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogfv(GL_FOG_COLOR, FFogColour.data());
  glFogf(GL_FOG_DENSITY, 0.29f);
  glHint(GL_FOG_HINT, GL_DONT_CARE);
  glFogf(GL_FOG_START, FFogStart);
  glFogf(GL_FOG_END, FFogEnd);
}

float TWorldRenderer::NearPlaneFor(const TWorld& world, const TCamera& camera) {
  constexpr float Nearest = 0.1f;
  TBoundingBox box;
  const TTerrainBase* terrain = world.GetTerrain();
  if (!terrain || !terrain->GetDrawnBox(box)) return Nearest;
  const TVector3d& eye = camera.GetPosition();
  auto outside = [](float v, float low, float high) { return v < low ? low - v : v > high ? v - high : 0.0f; };
  const float dx = outside(eye.x, box.Min.x, box.Max.x), dy = outside(eye.y, box.Min.y, box.Max.y),
              dz = outside(eye.z, box.Min.z, box.Max.z);
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!std::isfinite(distance)) return Nearest;
  // The projection's depth range ends about twice the near distance short of the far plane: a
  // hundredth of the far plane keeps the sky dome (at nine tenths of it) and the far ground in.
  return std::max(Nearest, std::min(distance * 0.25f, camera.GetFarPlane() * 0.01f));
}

bool TWorldRenderer::DrawWorld(TWorld& world, const TPixelRect& clientRect, TCamera& camera, int32_t flag) {
  Camera = &camera;
  camera.SetNearPlane(NearPlaneFor(world, camera));
  glViewport(static_cast<GLint>(FViewportX), static_cast<GLint>(FViewportY), static_cast<GLsizei>(FViewportWidth),
             static_cast<GLsizei>(FViewportHeight));
  camera.SetViewSize(static_cast<float>(FClientWidth), static_cast<float>(FClientHeight));
  SetProjection(camera.GetProjectionMatrix());
  SetNearPlane(camera.GetNearPlane());
  SetFarPlane(camera.GetFarPlane());

  bool underWater = world.IsUnderWater(camera.GetPosition());
  if (!underWater) {
    TColour4 clear = world.GetClearColour();
    FFogColour = {clear[0], clear[1], clear[2], FFogColour[3]};
    FFogStart = ViewDistance - ViewDistance * 0.5f;
    FFogEnd = ViewDistance;
  }
  ApplyFog(underWater);

  const TColour4& ambient = world.GetAmbient();
  const float modelAmbient[4] = {ambient[0], ambient[1], ambient[2], 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);

  EnableState(rsLighting);
  EnableState(rsCullFace);
  SetFrontFaceCW();

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  ViewMatrix = camera.GetViewMatrix().GetMatrix();
  glLoadMatrixf(ViewMatrix.m);
  // One OpenGL light per world light as far as the driver has lights; the rest are switched off
  // so that a light removed since the last frame no longer shines.
  GLint maximum = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &maximum);
  int32_t count = std::min<int32_t>(world.GetLightCount(), maximum);
  for (int32_t i = 0; i < count; ++i) {
    auto* light = static_cast<TLightSource*>(world.GetLight(i));
    GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
    const TColour4& a = light->GetAmbient();
    const TColour4& d = light->GetDiffuse();
    const TColour4& s = light->GetSpecular();
    const float av[4] = {a[0], a[1], a[2], 1}, dv[4] = {d[0], d[1], d[2], 1}, sv[4] = {s[0], s[1], s[2], 1};
    const TVector3d& p = light->GetPosition();
    const float pv[4] = {p.x, p.y, p.z, 0};
    glLightfv(id, GL_AMBIENT, av);
    glLightfv(id, GL_DIFFUSE, dv);
    glLightfv(id, GL_SPECULAR, sv);
    glLightfv(id, GL_POSITION, pv);
    glEnable(id);
  }
  for (int32_t i = count; i < maximum; ++i) glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
  LightsEnabled = count;
  glPopMatrix();

  const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, specular[4] = {0, 0, 0, 1};
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glMaterialfv(face, GL_SPECULAR, specular);
    glMateriali(face, GL_SHININESS, 50);
  }
  ResetTextureBindings();
  EnableState(rsPolygonOffsetFill);

  DrawScene(world, camera);
  if (AxisHandle) AxisHandle->Draw(*this);
  Camera = nullptr;
  return false;
}

void TWorldRenderer::DrawScene(TWorld& world, TCamera& camera) {
  SelectUnit0();
  glColor4f(1, 1, 1, 1);
  SetFrontFaceCCW();

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(ViewMatrix.m);
  if (TTerrainBase* terrain = world.GetTerrain()) {
    bool lighting = IsStateEnabled(rsLighting);
    DisableState(rsLighting);
    glColor4f(1, 1, 1, 1);
    terrain->Draw(*this);
    if (lighting) EnableState(rsLighting);
  }
  glPopMatrix();

  if (MarkerShown) {
    glPushMatrix();
    glLoadMatrixf(ViewMatrix.m);
    bool lighting = IsStateEnabled(rsLighting);
    DisableState(rsLighting);
    float s = GetPixelScale(camera, MarkerPosition, 3);
    TMatrix m;
    m.SetIdentity();
    m.Translate(0, 0.5f, 0);
    m.Scale(s, s * MarkerHeight, s);
    m.Translate(MarkerPosition);
    glMultMatrixf(m.m);
    glColor4f(MarkerColour[0], MarkerColour[1], MarkerColour[2], 0.8f);
    FMarkerMesh->Draw(*this);
    if (WidthCircleShown && world.GetTerrain()) {
      glPopMatrix();
      glPushMatrix();
      glLoadMatrixf(ViewMatrix.m);
      glColor4f(MarkerColour[0], MarkerColour[1], MarkerColour[2], 1);
      DrawMarkerCircle(world, MarkerPosition, CircleRadius);
    }
    if (lighting) EnableState(rsLighting);
    glPopMatrix();
  }
  // The selection shows whether or not the brush marker does.
  if (FSelection) {
    glPushMatrix();
    glLoadMatrixf(ViewMatrix.m);
    bool lighting = DisableState(rsLighting);
    FSelection->Draw(*this);
    if (lighting) EnableState(rsLighting);
    glPopMatrix();
  }

  glPushMatrix();
  glLoadMatrixf(ViewMatrix.m);
  if (GLExt.glActiveTextureARB) GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
  bool lighting = IsStateEnabled(rsLighting);
  DisableState(rsLighting);
  DisableState(rsCullFace);
  DisableState(rsFog);
  if (TSkydome* sky = world.GetSkydome()) {
    // The dome goes round the eye, just inside the far plane: drawn last, it then lies behind all
    // terrain in view wherever the camera stands. (Round the world's origin it would stand as a
    // wall between the terrain and a camera outside its radius, at the map's far edges or above.)
    const TVector3d eye = camera.GetPosition();
    glTranslatef(eye.x, eye.y, eye.z);
    if (sky->GetRadius() > 0) {
      const float scale = 0.9f * camera.GetFarPlane() / sky->GetRadius();
      glScalef(scale, scale, scale);
    }
    sky->Draw(*this, world.GetSkyTime());
  }
  EnableState(rsCullFace);
  if (FogOn) {
    EnableState(rsFog);
    glFogf(GL_FOG_START, FFogStart);
    glFogf(GL_FOG_END, FFogEnd);
    glFogfv(GL_FOG_COLOR, FFogColour.data());
  }
  if (lighting) EnableState(rsLighting);
  glPopMatrix();
  if (GLExt.glActiveTextureARB) {
    GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  DisableState(rsTexture2D);
  SetPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  DisableState(rsTexture2D);
  DisableState(rsBlend);
}

void TWorldRenderer::DrawMarkerCircle(TWorld& world, const TVector3d& centre, float radius) {
  TTerrainBase* terrain = world.GetTerrain();
  if (!terrain) return;
  std::vector<TVector3d> points;
  try {
    points.resize(32);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int32_t i = 0; i < 32; ++i) {
    float a = -static_cast<float>(i) * 2 * 3.141592654f / 32;
    float x = centre.x + std::sin(a) * radius, z = centre.z + std::cos(a) * radius;
    points[i] = TVector3d(x, terrain->GetHeightAt(TVector3d(x, centre.y, z)), z);
  }
  BeginPrimitive(GL_LINES);
  for (int32_t i = 0; i < 32; ++i) {
    const TVector3d& p = points[i];
    const TVector3d& q = points[(i + 1) % 32];
    glVertex3f(p.x, p.y + 5.0f, p.z);
    glVertex3f(q.x, q.y + 5.0f, q.z);
  }
  EndPrimitive();
}
