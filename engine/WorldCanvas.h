#pragma once
// One frame of a 3D view: begin, clear with the world's clear colour, draw the world, draw the
// compass overlay, swap; then the viewport and projection that picking reads between frames.
#include <memory>

#include "engine/RendererBase.h"

class TMaterial;
class TWorld;
class TWorldRenderer;

class TWorldCanvas : public TOGLCanvas {
public:
  static constexpr const char* CompassTexture = "textures\\compass.bmp";

  explicit TWorldCanvas(TRenderWindow* window);
  ~TWorldCanvas() override;

  // The renderer's type; only a world renderer (type 2) is taken.
  uint8_t SetRendererChecked(TRendererGL* renderer);
  void SetRenderer(TRendererGL* renderer) override { SetRendererChecked(renderer); }
  void SetWorld(TWorld* world) { FWorld = world; }
  TWorld* GetWorld() const { return FWorld; }
  // Hiding deletes the compass material, so showing it again reloads the picture.
  void SetShowCompass(bool show);
  bool GetShowCompass() const { return FShowCompass; }
  TMaterial* GetCompassMaterial() const { return FCompass.get(); }

  void Draw(int32_t argument) override;
  void UpdateViewport(TRendererBase& renderer) override;
  void DrawCompass(const TPixelRect& rect);

  // Degrees clockwise from +z of the camera's looking direction on the horizontal plane.
  static float CompassHeading(const TVector3d& lookDirection);
  // Frames drawn.
  int32_t FramesDrawn = 0;
  // While set, a frame is the clear colour only: a window shows its view at once and draws the
  // scene (whose first drawing builds the terrain mesh and uploads the textures) on the next one.
  bool BackgroundOnly = false;

private:
  TWorldRenderer* WorldRenderer() const;

  TWorld* FWorld = nullptr;
  bool FShowCompass = true;
  std::unique_ptr<TMaterial> FCompass;
};
