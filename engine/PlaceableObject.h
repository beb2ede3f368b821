#pragma once
// What a mesh insert asks of the object it places: its bounds in its own space and drawing.
// Meshes implement it beside their world-object base.
#include "engine/BoundingSphere.h"
#include "foundation/geometry/BoundingBox.h"

class TRendererBase;

class TPlaceableObject {
public:
  virtual ~TPlaceableObject() = default;
  virtual TBoundingBox GetBoundingBox() = 0;
  virtual TBoundingSphere GetBoundingSphere() = 0;
  virtual void Draw(TRendererBase& renderer) = 0;
};
