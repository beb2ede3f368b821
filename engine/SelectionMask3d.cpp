#include "engine/SelectionMask3d.h"

#include <algorithm>

#include <GL/gl.h>

#include "engine/TerrainBase.h"
#include "engine/World.h"
#include "foundation/heightmap/BitmapBoundary.h"
#include "foundation/heightmap/SelectionMask.h"

TSelectionMask3d::TSelectionMask3d(TWorld* world, const TSelectionMask* mask, float cellSpacing, float displayScale,
                                   const TRenderColour& colour, float halfHeight)
    : FHalfHeight(halfHeight), FColour(colour) {
  if (!mask) return;
  TBitmapBoundaryList outline;
  mask->TraceOutline(outline);
  const TTerrainBase* terrain = world ? world->GetTerrain() : nullptr;
  for (int32_t i = 0; i < outline.Count(); ++i) {
    const TBitmapBoundaryPath& path = *outline.Paths(i);
    FLoopSizes.Add(path.Count());
    for (int32_t k = 0; k < path.Count(); ++k) {
      const TBitmapBoundaryEdge& edge = *path.Edges(k);
      // The corner in display space. The terrain answers heights for display-space points in
      // display units, so the height is asked there and taken as it comes: asking at the map
      // point and scaling the answer would sample the wrong place and scale the height twice
      // whenever the terrain is shown scaled.
      const float x = displayScale * (cellSpacing * float(edge.x2));
      const float z = displayScale * (cellSpacing * float(edge.y2));
      const float height = terrain ? terrain->GetHeightAt(TVector3d(x, 0, z)) : 0.0f;
      FVertices.Add(TVector3d(x, height, z));
    }
  }
}

TSelectionMask3d::~TSelectionMask3d() = default;

void TSelectionMask3d::Draw(TRendererGL& renderer) {
  if (FLoopSizes.Count() == 0) return;
  const bool culling = renderer.DisableState(rsCullFace);
  const bool blending = renderer.EnableState(rsBlend);
  // Lines and wall take the selection colour, not a texture's.
  const bool texturing = renderer.DisableState(rsTexture2D);
  GLint blendSource = GL_ONE, blendDestination = GL_ZERO;
  glGetIntegerv(GL_BLEND_SRC, &blendSource);
  glGetIntegerv(GL_BLEND_DST, &blendDestination);
  // The wall's alpha of one half must let the ground behind it show through.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Pushes the wall behind the lines on the same place. Switched before the primitive opens: a
  // switch between glBegin and glEnd is refused by OpenGL and would leave the renderer's cache
  // believing it on.
  renderer.EnableState(rsPolygonOffsetFill);

  const TVector3d up(0, FHalfHeight, 0);
  const int32_t total = FVertices.Count();
  int32_t first = 0;
  for (int32_t loop = 0; loop < FLoopSizes.Count(); ++loop) {
    const int32_t n = FLoopSizes[loop];
    if (n <= 0 || first + n > total) break;
    // The last corner is followed by the first.
    auto corner = [&](int32_t i) -> const TVector3d& { return FVertices[first + i % n]; };

    // The outline lies on the terrain's surface, which the depth test would let hide it wherever
    // the two coincide (all along it on flat ground). The lines go a few hundred depth steps
    // nearer: enough to win against the surface they lie on, far too little to show through a
    // hill in front of them. Depth steps per metre grow with the near plane, which moves out as
    // the eye rises: the pull grows with it, so that it stays the same distance in the world.
    GLdouble range[2] = {0, 1};
    glGetDoublev(GL_DEPTH_RANGE, range);
    const double pull = std::min(1.0 / 256.0, std::max(1.0, renderer.GetNearPlane() / 0.1) / 262144.0);
    glDepthRange(range[0], range[1] - (range[1] - range[0]) * pull);
    renderer.BeginPrimitive(GL_LINES);
    glColor4f(FColour[0], FColour[1], FColour[2], 1.0f);
    for (int32_t i = 0; i < n; ++i) {
      const TVector3d& p = corner(i);
      const TVector3d& q = corner(i + 1);
      glVertex3f(p.x, p.y, p.z);
      glVertex3f(q.x, q.y, q.z);
    }
    renderer.EndPrimitive();
    glDepthRange(range[0], range[1]);

    renderer.BeginPrimitive(GL_TRIANGLES);
    glColor4f(FColour[0], FColour[1], FColour[2], 0.5f);
    for (int32_t i = 0; i < n; ++i) {
      const TVector3d& p = corner(i);
      const TVector3d& q = corner(i + 1);
      const TVector3d pTop = p + up, pBottom = p - up, qTop = q + up, qBottom = q - up;
      glVertex3f(pTop.x, pTop.y, pTop.z);
      glVertex3f(qBottom.x, qBottom.y, qBottom.z);
      glVertex3f(pBottom.x, pBottom.y, pBottom.z);
      glVertex3f(pTop.x, pTop.y, pTop.z);
      glVertex3f(qTop.x, qTop.y, qTop.z);
      glVertex3f(qBottom.x, qBottom.y, qBottom.z);
    }
    renderer.EndPrimitive();
    first += n;
  }

  glBlendFunc(GLenum(blendSource), GLenum(blendDestination));
  if (texturing) renderer.EnableState(rsTexture2D);
  if (!blending) renderer.DisableState(rsBlend);
  if (culling) renderer.EnableState(rsCullFace);
}
