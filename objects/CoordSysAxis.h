#pragma once
// The three-axis handle the mesh tools show at the centre of the selected inserts: an X, a Y and a
// Z arm with cone tips and a small centre box, about the same size on screen at any distance. It
// finds the arm tip or the centre under the mouse and turns mouse motion, given as pick rays, into
// move, rotate and scale amounts. Each mesh tool owns two: the visible one, which sits in the
// world renderer's handle slot and is drawn after the world, and a working copy that holds the
// drag state and is never drawn.
//
// Mouse coordinates are window pixels of the 3D view, x to the right and y downwards.
#include <cstdint>
#include <memory>

#include "engine/Plane.h"
#include "engine/Transform.h"
#include "engine/WorldRenderer.h"
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Vector.h"

class TCamera;
class TMesh;
class TWorld;

// Which part of the handle constrains an edit.
enum TAxisMode : uint8_t { amX = 0, amY = 1, amZ = 2, amPlane = 3, amNone = 4 };
// The pair of axes the plane mode works in.
enum TAxisPlane : uint8_t { apXY = 0, apXZ = 1, apYZ = 2 };
// Which frame the handle's axes follow.
enum TCoordSystem : uint8_t { csWorld = 0, csLocal = 1, csParent = 2 };

class TCoordSysAxis : public TSceneHandle {
public:
  // Half the side of the square around a stored screen point that counts as "on" it.
  static constexpr int32_t HitRadius = 8;
  // The on-screen arm length the handle aims at, in pixels.
  static constexpr float ArmPixels = 100;

  // The world's camera projects the handle for hit-testing when no frame camera is at hand.
  explicit TCoordSysAxis(TWorld* world);
  TCoordSysAxis(const TCoordSysAxis&) = delete;
  TCoordSysAxis& operator=(const TCoordSysAxis&) = delete;
  ~TCoordSysAxis() override;

  // Copies every field but the two meshes, which stay this handle's own.
  void Assign(const TCoordSysAxis& other);

  // Both re-run SetMode and SetPlane so that the drag plane passes through the new centre and
  // follows the new axes.
  void SetPosition(const TVector3d& point);
  void SetOrientation(const TObjectRotation& rotation);
  // Sets the drag plane through the position for the mode (mode 4 leaves it as it is).
  void SetMode(TAxisMode mode);
  // Stores the plane; in plane mode the drag plane follows it.
  void SetPlane(TAxisPlane plane);

  TAxisMode GetMode() const { return FMode; }
  TAxisPlane GetPlane() const { return FPlane; }
  const TVector3d& GetPosition() const { return FPosition; }
  const TObjectRotation& GetOrientation() const { return FOrientation; }
  // 0 X, 1 Y, 2 Z; (0, 0, 0) for any other index.
  TVector3d GetAxis(int32_t index) const;
  const TPlane& GetDragPlane() const { return FDragPlane; }
  int32_t GetDragPlaneAxis() const { return FDragPlaneAxis; }
  bool GetFlip() const { return FFlip; }
  const TVector3d& GetDragStart() const { return FDragStart; }
  // Whether the arm (0 X, 1 Y, 2 Z) or, for 3, the centre box is active in the current mode.
  bool IsPartActive(int32_t part) const;

  // Draws the handle over everything (depth test and fog off) and refreshes the screen positions,
  // seen by the renderer's frame camera (set while the world renderer draws), else by the
  // world's camera; with neither it draws nothing. Every OpenGL state it changes is put back.
  void Draw(TRendererGL& renderer) override;
  // The four screen positions (centre, X tip, Y tip, Z tip) from the renderer's frame camera, or
  // the world's camera when the renderer has none. Draw calls it; HitTest reuses the result.
  void UpdateScreenPositions(TRendererGL& renderer);
  // Part 0 centre, 1 X tip, 2 Y tip, 3 Z tip; a point behind the camera is stored at (0, 0)
  // and marked not visible.
  TVector2d GetScreenPosition(int32_t part) const { return FScreen[part & 3]; }
  bool IsScreenPositionVisible(int32_t part) const { return FScreenVisible[part & 3]; }
  // The world length of the arms: 100 pixels at the handle's centre seen by the camera.
  float GetHandleLength(const TRendererGL& renderer, const TCamera& camera) const;

  // Sets the mode from the part under the mouse (X tip, Y tip, Z tip, centre, in that order);
  // nothing under it gives mode 4 with the drag plane kept. True when the mode changed.
  bool HitTest(int32_t x, int32_t y);

  // At a drag start: picks, of the planes through the centre that contain the active axis, the
  // one facing the ray most, and the sense of rotation.
  void ChooseDragPlane(const TRay& ray);
  // The drag start becomes where the ray meets the drag plane; false (and the centre as drag
  // start) when the ray runs parallel to it.
  bool StartDrag(const TRay& ray);
  // The motion from the drag start: along the active axis, or free in the drag plane (modes 3
  // and 4). (0, 0, 0) when the ray misses the plane.
  TVector3d GetMoveDelta(const TRay& ray) const;
  // The turn from the drag start as a unit axis and an angle in radians. False, with angle 0,
  // when the ray misses the drag plane or no part is active: the caller then turns nothing.
  bool GetRotation(const TRay& ray, TVector3d& axis, float& angle) const;
  // The size factor from the drag start, within 0.01 .. 2; 1 when the ray misses the drag plane.
  float GetScaleFactor(const TRay& ray) const;

  TMesh& GetConeMesh() const { return *FCone; }
  TMesh& GetBoxMesh() const { return *FBox; }

private:
  void SetDragPlaneNormal(const TVector3d& normal);
  void SetHandleColour(const float* rgba) const;
  void DrawArm(TRendererGL& renderer, const TVector3d& axis, const float* colour, float length, bool active);
  void DrawCentre(TRendererGL& renderer, float length);
  bool ProjectToScreen(TRendererGL& renderer, TCamera& camera, const TVector3d& point, TVector2d& pixel) const;
  TCamera* FrameCamera(const TRendererGL& renderer) const;

  TWorld* FWorld;
  TObjectRotation FOrientation;
  TAxisMode FMode = amNone;
  TAxisPlane FPlane = apXY;
  TVector3d FPosition;
  TVector3d FDragStart;
  TPlane FDragPlane;
  int32_t FDragPlaneAxis = 1;
  bool FFlip = false;
  TVector2d FScreen[4];
  bool FScreenVisible[4] = {false, false, false, false};
  std::unique_ptr<TMesh> FCone;
  std::unique_ptr<TMesh> FBox;
};
