#pragma once
// Camera tools: mouse drags in a 3D view turned into camera movement. Ctrl pans, Shift moves
// along the looking direction, a plain drag turns the camera where it stands (first-person
// tool, id 0) or orbits it about the centre of the terrain (centre-rotate tool, id 1).
#include <cstdint>

#include "foundation/geometry/Vector.h"

class TCamera;
class TTerrainBase;

// What the camera tools need of the window that owns them (the editor's main window).
class TCameraToolHost {
public:
  virtual ~TCameraToolHost() = default;
  virtual TCamera& GetToolCamera() = 0;
  // The world's terrain object; none while there is none.
  virtual TTerrainBase* GetToolTerrain() = 0;
  // May move the position (keeps the camera above the ground).
  virtual void ConstrainCameraHeight(TVector3d& position) = 0;
  virtual void ShowCameraIn2DView(const TVector3d& position, const TVector3d& viewDirection) = 0;
  virtual void Repaint3DView() = 0;
  // The settings "RotateSensitivity", "PanSensitivity", "ZoomSensitivity" and "MouseInvert".
  virtual float RotateSensitivity() const = 0;
  virtual float PanSensitivity() const = 0;
  virtual float ZoomSensitivity() const = 0;
  virtual bool MouseInvert() const = 0;
};

// Shift-state bits of the mouse messages.
enum TCameraShift : uint32_t { CameraShiftShift = 1, CameraShiftCtrl = 4 };

class TCameraTool {
public:
  TCameraTool(int32_t toolId, TCameraToolHost* host) : FToolId(toolId), FHost(host) {}
  TCameraTool(const TCameraTool&) = delete;
  TCameraTool& operator=(const TCameraTool&) = delete;
  virtual ~TCameraTool() = default;

  virtual void MouseDown(int32_t x, int32_t y) {}
  virtual void MouseMove(int32_t x, int32_t y, uint32_t shift) {}
  virtual void MouseUp() {}
  virtual void Idle() {}

  void Pan(float dx, float dy);
  void MoveForward(float d);

  int32_t GetToolId() const { return FToolId; }
  bool IsDragging() const { return FDragging; }

protected:
  // The step every derived tool shares: Ctrl pans, Shift moves forward, else the tool's turn.
  void DragStep(int32_t x, int32_t y, uint32_t shift);
  virtual void Turn(float dx, float dy) = 0;
  // A sensitivity of 0 or below would turn by infinite angles: such a setting counts as 1.
  float RotateDivisor() const;
  // Carries v through the camera's orientation and moves the camera by it.
  void MoveBy(const TVector3d& v);
  void Report();

  int32_t FToolId;
  TCameraToolHost* FHost;
  bool FDragging = false;
  int32_t FLastX = 0;
  int32_t FLastY = 0;
};

class TTerrainCameraFirstPersonTool : public TCameraTool {
public:
  explicit TTerrainCameraFirstPersonTool(TCameraToolHost* host) : TCameraTool(0, host) {}
  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, uint32_t shift) override;
  void MouseUp() override { FDragging = false; }

protected:
  void Turn(float dx, float dy) override;
};

class TTerrainCameraCentreRotateTool : public TCameraTool {
public:
  explicit TTerrainCameraCentreRotateTool(TCameraToolHost* host) : TCameraTool(1, host) {}
  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, uint32_t shift) override;
  void MouseUp() override { FDragging = false; }

protected:
  void Turn(float dx, float dy) override;
};

// The camera's orientation (rotation only): the identity rotated by minus the pitch about x,
// then minus the yaw about y, then minus the roll about z.
TVector3d CameraOrientate(const TCamera& camera, const TVector3d& v);
