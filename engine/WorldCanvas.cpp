#include "engine/WorldCanvas.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/WorldRenderer.h"
#include "foundation/Paths.h"
#include "foundation/geometry/ProjMatrix.h"

TWorldCanvas::TWorldCanvas(TRenderWindow* window) : TOGLCanvas(window) {}

TWorldCanvas::~TWorldCanvas() = default;

uint8_t TWorldCanvas::SetRendererChecked(TRendererGL* renderer) {
  uint8_t type = renderer ? renderer->GetType() : 0;
  FRenderer = type == 2 ? renderer : nullptr;
  return type;
}

TWorldRenderer* TWorldCanvas::WorldRenderer() const { return static_cast<TWorldRenderer*>(FRenderer); }

void TWorldCanvas::SetShowCompass(bool show) {
  FShowCompass = show;
  if (!show) FCompass.reset();
}

void TWorldCanvas::Draw(int32_t argument) {
  FLastDrawArgument = argument;
  if (!FWorld || !FRenderer) return;
  TWorldRenderer& renderer = *WorldRenderer();
  renderer.BeginFrame();
  TColour4 clear = FWorld->GetClearColour();
  renderer.Clear(clear[0], clear[1], clear[2]);
  if (BackgroundOnly) {
    renderer.EndFrame();
    ++FramesDrawn;
    return;
  }
  TPixelRect r;
  int32_t width = 0, height = 0;
  if (FWindow) FWindow->GetClientSize(width, height);
  r.Right = width;
  r.Bottom = height;
  if (TCamera* camera = FWorld->GetCamera()) renderer.DrawWorld(*FWorld, r, *camera, 0);
  renderer.BeginOverlay();
  DrawCompass(r);
  renderer.EndOverlay();
  renderer.EndFrame();
  UpdateViewport(renderer);
  ++FramesDrawn;
}

void TWorldCanvas::UpdateViewport(TRendererBase& renderer) {
  if (!FWorld || !FWorld->GetCamera()) return;
  int32_t width = 0, height = 0;
  if (renderer.GetWindow()) renderer.GetWindow()->GetClientSize(width, height);
  // A panel too small for the 2-pixel inset keeps a view of one pixel.
  int32_t w = std::max(width - 4, 1), h = std::max(height - 4, 1);
  TCamera& camera = *FWorld->GetCamera();
  camera.SetViewSize(static_cast<float>(w), static_cast<float>(h));
  renderer.SetProjection(camera.GetProjectionMatrix());
  renderer.SetNearPlane(camera.GetNearPlane());
  renderer.SetFarPlane(camera.GetFarPlane());
  renderer.SetViewport(2, 2, w, h);
}

float TWorldCanvas::CompassHeading(const TVector3d& d) {
  float h = std::atan2(d.z, d.x) * 57.29578f - 90;
  if (h < 0) h += 360;
  if (h > 360) h -= 360;
  return h;
}

void TWorldCanvas::DrawCompass(const TPixelRect& r) {
  TWorldRenderer& renderer = *WorldRenderer();
  renderer.DisableState(rsLighting);
  renderer.DisableState(rsDepthTest);
  renderer.SetProjection(TOrthoMatrix());
  renderer.BeginOverlay();
  if (FShowCompass) {
    if (!FCompass) {
      FCompass = std::make_unique<TMaterial>();
      FCompass->SetName("compass");
      TTexture& texture = FCompass->GetTexture();
      texture.SetMinFilter(5);
      texture.SetMagFilter(1);
      texture.SetEnvMode(1);
      texture.SetAlphaMode(6);
      texture.LoadFromFile(JoinPath(FWorld->GetBasePath().c_str(), CompassTexture));
      texture.SetDisabled(false);
      FCompass->GetProperties().SetBlendMode(1);
    }
    // The camera looks against its view direction (which points back to the eye).
    TVector3d look = -FWorld->GetCamera()->GetViewDirection();
    look.y = 0;
    float theta = CompassHeading(look) * 0.017453292f;
    const float S = 100, half = S / 2;
    const TVector2d e(std::cos(theta), -std::sin(theta)), f(-std::sin(theta), -std::cos(theta));
    const TVector2d c(static_cast<float>(r.Right) - 60, 60);
    glColor4f(1, 1, 1, 1);
    FCompass->Apply(renderer);
    renderer.BeginPrimitive(GL_QUADS);
    TVector2d c0 = c - e * half - f * half;
    TVector2d c1 = c0 + e * S;
    TVector2d c2 = c1 + f * S;
    TVector2d c3 = c2 - e * S;
    const TVector2d corners[4] = {c0, c1, c2, c3};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      TVector2d m = renderer.PixelToMap(corners[i].x, corners[i].y);
      glTexCoord2f(uv[i][0], uv[i][1]);
      glVertex3f(m.x, m.y, 0);
    }
    renderer.EndPrimitive();
    FCompass->Unapply(renderer);
  }
  renderer.EndOverlay();
}
