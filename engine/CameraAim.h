#pragma once
// Keeping a camera on the terrain it is to show: how much of its view the ground fills, whether it
// still sees that ground from above, and framings of the ground for a view that opens on it. The
// editor's 3D view re-aims with these after the map changes its size or scale; the preview windows
// when they open.
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Vector.h"

class TCamera;
class TTerrainBase;

// A camera sees the map when the drawn ground (with the water over it) fills at least this share
// of its view: a quarter, so a map in view is a map to work on, not a speck or a strip at an edge.
// Inserts never count toward it: an object far off the ground is no reason to keep or move a view.
constexpr float kGroundShareSeen = 0.25f;
// The share a camera must be estimated to see to be kept, and a framing to reach: a margin over
// the share above for what sampling the view misses of the ground as drawn.
constexpr float kGroundShareKept = 0.3f;

// A box framed over the terrain has the ground behind it and around it: sight lines past the box
// meet the ground, but for what the box's own outline leaves at the view's edges.
constexpr float kGroundShareBehindBox = 0.85f;

// The height in the scene that a camera must stay above at a point: the drawn ground there (taken
// a hair inside the terrain at its edges), or the water's surface over it when the water is shown.
float DrawnGroundUnder(const TTerrainBase& terrain, const TVector3d& point);

// The box of the ground as drawn (display space): the terrain's extent across, from its lowest
// ground or water to its highest. Inserts are left out.
TBoundingBox GroundBox(const TTerrainBase& terrain);

// The share (0 to 1) of the camera's view in which the first thing met is the ground or the water
// over it, out to the far plane: sight lines through a grid of the view's pixels followed over the
// ground.
float GroundShareInView(TCamera& camera, const TTerrainBase& terrain);

// Whether the camera stands above the ground and water at its place and a step around (not inside
// a hill as drawn, not with the ground cut open by the near plane) and the ground fills at least
// the share `share` of its view.
bool CameraSeesTerrain(TCamera& camera, const TTerrainBase& terrain, float share = kGroundShareKept);

// Moves the far plane out to the terrain's farthest corner when it falls short of it, so that a
// long terrain is drawn to its end.
void KeepTerrainInView(TCamera& camera, const TTerrainBase& terrain);

// Places the camera looking at the box's middle with the yaw and pitch (radians) given, at the
// nearest distance from which every corner of the box lies inside the view, and moves the far
// plane out past the box.
void FrameBoxFrom(TCamera& camera, const TBoundingBox& box, float yaw, float pitch);

// Looking across the terrain from its first corner (the direction the previews start in), 35
// degrees down.
constexpr float kCornerYaw = 2.3561945f;
constexpr float kFramingPitch = 0.61086524f;

// Places and turns the camera to see the whole ground, its hills and water included, looking down
// across it with the yaw given (35 degrees down, or steeper until the ground fills its share of the
// view), at any size. Inserts do not enlarge the framing.
void FrameTerrain(TCamera& camera, const TTerrainBase& terrain, float yaw = kCornerYaw);

// Places and turns the camera to look at the box with the yaw given and see the terrain
// (CameraSeesTerrain): framed as FrameBoxFrom does from 35 degrees down, or steeper, or with ever
// more ground around the box or ahead of it, the nearest framing with ground behind the whole box
// kept (kGroundShareBehindBox), else the one that sees most ground; the ground under the box is
// always in the framing. A box under or among hills is seen from above them.
// False, the camera left as it was, when no framing of the box sees the terrain.
bool FrameBoxOverTerrain(TCamera& camera, const TTerrainBase& terrain, const TBoundingBox& box, float yaw);
