#pragma once
// The selection shown in the 3D view: the outline of the selected cells lifted onto the terrain
// surface, drawn as opaque lines in the selection colour with a half-transparent wall of the same
// colour standing on them, so that the selection stays visible on steep and flat ground alike.
// The editor builds a new one whenever the selection changes and hands it to the world renderer,
// which owns it and draws it after the terrain.
#include "engine/RendererBase.h"
#include "engine/TemplateArray.h"
#include "engine/VertexArray.h"
#include "engine/WorldRenderer.h"

class TSelectionMask;
class TWorld;

class TSelectionMask3d : public TSelectionDisplay3d {
public:
  // cellSpacing: world units per heightmap cell (the terrain's world width over the heightmap's
  // width). displayScale: the terrain's display scale (1 when the terrain is not transformed);
  // the outline is built in display space, where the camera and the terrain's picture are.
  // halfHeight: the wall reaches that far above and below the outline. The colour's alpha is not
  // used. Without a mask, or for a mask with no selected cell, there is nothing to draw; without a
  // world terrain the outline lies at height 0.
  TSelectionMask3d(TWorld* world, const TSelectionMask* mask, float cellSpacing, float displayScale,
                   const TRenderColour& colour, float halfHeight);
  ~TSelectionMask3d() override;

  // Each outline loop as line segments (alpha 1) and its wall as two triangles per segment
  // (alpha 0.5), blended. Culling is off and blending on while it draws, and both are given back
  // as they were; polygon offset fill stays enabled. Nothing happens, and no state changes,
  // without loops.
  void Draw(TRendererGL& renderer) override;

  // The lifted corners of all loops, loop after loop, and the number of corners of each loop.
  const TVertexArray& GetVertices() const { return FVertices; }
  const TTemplateArray<int>& GetLoopSizes() const { return FLoopSizes; }
  float GetHalfHeight() const { return FHalfHeight; }
  const TRenderColour& GetColour() const { return FColour; }

private:
  TVertexArray FVertices;
  TTemplateArray<int> FLoopSizes;
  float FHalfHeight;
  TRenderColour FColour;
};
