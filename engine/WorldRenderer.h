#pragma once
// The OpenGL renderer that knows how to draw a world: per-frame fog, the lights, a default
// material, the terrain with its inserts, the brush marker with its width circle, the 3D
// selection outline, the sky dome and the three-axis handle of the selected objects.
#include <memory>

#include "engine/RendererGL.h"
#include "foundation/geometry/Vector.h"

class TMesh;
class TWorld;

// Something the world renderer draws after the scene without owning it (the three-axis handle
// of the selected objects).
class TSceneHandle {
public:
  virtual ~TSceneHandle() = default;
  virtual void Draw(TRendererGL& renderer) = 0;
};

// The 3D outline of the selection, drawn on the terrain; the renderer owns it.
class TSelectionDisplay3d {
public:
  virtual ~TSelectionDisplay3d() = default;
  virtual void Draw(TRendererGL& renderer) = 0;
};

class TWorldRenderer : public TRendererGL {
public:
  explicit TWorldRenderer(TGLWindow* window);
  ~TWorldRenderer() override;

  uint8_t GetType() const override { return 2; }
  // Always false; the rectangle and flag are not consulted.
  bool DrawWorld(TWorld& world, const TPixelRect& clientRect, TCamera& camera, int32_t flag) override;
  void DrawScene(TWorld& world, TCamera& camera);
  // The near plane for a frame: a quarter of the way from the eye to the box that holds what the
  // terrain draws, at least 0.1 (the eye in or beside the scene) and at most a hundredth of the far
  // plane; 0.1 when the terrain cannot tell its box. From high above, the water plane and the land
  // just above it then stay apart in the depth buffer on every map size.
  static float NearPlaneFor(const TWorld& world, const TCamera& camera);
  // 32 segments around the centre at terrain height + 5; needs the world's terrain object.
  void DrawMarkerCircle(TWorld& world, const TVector3d& centre, float radius);

  void SetMarkerPosition(const TVector3d& position) { MarkerPosition = position; }
  void SetMarkerHeight(float height) { MarkerHeight = height; }
  // Deletes the previous outline and takes this one (none allowed).
  void SetSelectionMask3d(std::unique_ptr<TSelectionDisplay3d> outline) { FSelection = std::move(outline); }
  TSelectionDisplay3d* GetSelectionMask3d() const { return FSelection.get(); }
  TMesh* GetMarkerMesh() const { return FMarkerMesh.get(); }

  // Written directly by the main window and the mesh tools.
  bool MarkerShown = false;
  TVector3d MarkerPosition;
  TRenderColour MarkerColour{1, 1, 1, 1};
  float MarkerHeight = 10;
  bool WidthCircleShown = true;
  float CircleRadius = 1;
  TSceneHandle* AxisHandle = nullptr;
  // The OpenGL lights the last frame switched on.
  int32_t LightsEnabled = 0;

private:
  void ApplyFog(bool underWater);

  std::unique_ptr<TMesh> FMarkerMesh;
  std::unique_ptr<TSelectionDisplay3d> FSelection;
  float FFogStart = 0;
  float FFogEnd = 0;
  TRenderColour FFogColour{0, 0, 0, 1};
};
