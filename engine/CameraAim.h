#pragma once
// Keeping a camera on the terrain it is to show: whether it still sees that ground from above, and
// a framing of the whole terrain for a view that opens on one. The editor's 3D view re-aims with
// these after the map changes its size or scale; the preview windows when they open.
#include "foundation/geometry/Vector.h"

class TCamera;
class TTerrainBase;

// The height in the scene that a camera must stay above at a point: the drawn ground there (taken
// a hair inside the terrain at its edges), or the water's surface over it when the water is shown.
float DrawnGroundUnder(const TTerrainBase& terrain, const TVector3d& point);

// Whether the camera stands over the terrain (or no farther beyond its edges than the share
// `beyond` of its size), above its ground and water there and a step around, and sees some point
// of its surface beyond a hair's breadth.
bool CameraSeesTerrain(TCamera& camera, const TTerrainBase& terrain, float beyond = 0.001f);

// Moves the far plane out to the terrain's farthest corner when it falls short of it, so that a
// long terrain is drawn to its end.
void KeepTerrainInView(TCamera& camera, const TTerrainBase& terrain);

// Places and turns the camera to see the whole terrain, its hills and water included, from above
// its first corner looking down across it, at any size.
void FrameTerrain(TCamera& camera, const TTerrainBase& terrain);
