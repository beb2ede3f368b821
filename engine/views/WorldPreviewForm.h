#pragma once
// Modal windows that show a world in a 3D view of their own: the mouse drags, the wheel and the
// arrow keys move the camera. The terrain texture preview adds buttons for the water plane,
// texture filtering and the detail texture, a choice between free-look and fixed-rotate camera
// remembered in the settings store, and a view from above.
#include <QPoint>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "engine/WorldRenderer.h"
#include "foundation/geometry/Vector.h"
#include "platform/Dialogs.h"
#include "ui/BasicForm.h"

class TWorld;
class TWorldCanvasComponent;
class QHBoxLayout;
class QVBoxLayout;

class TWorldPreviewForm : public TTextureBasicForm {
public:
  TWorldPreviewForm(QWidget* owner, TWorld* world, const QString& name = "WorldPreviewForm");
  ~TWorldPreviewForm() override;

  void SetShowCompass(bool show);
  // The camera moves of the arrow keys (modifiers: Ctrl makes the step a tenth).
  void HandleKey(int key, Qt::KeyboardModifiers modifiers);
  // Acts only while the mouse cursor is over the 3D panel.
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void FormMouseWheel(Qt::KeyboardModifiers modifiers, int wheelDelta);
  bool CursorInWorldPanel() const;

  TWorldCanvasComponent* GetComponent() const { return FComponent; }
  TWorldRenderer* GetRenderer() const { return FRenderer.get(); }
  QWidget* SpeedButtonPanel = nullptr;
  QWidget* BottomPanel = nullptr;
  QWidget* WorldPanel = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // Settings of the camera moves.
  bool FreeLook = false;
  TVector3d Centre;
  bool InvertMouse = true;
  float RotateSensitivity = 50;
  float ZoomSensitivity = 50;
  float PanSensitivity = 50;
  bool InvertWheel = false;
  // Where the mouse cursor is, in screen pixels (the cursor's position unless a test says).
  static std::function<QPoint()> CursorPosition;
  // Repaints asked for so far.
  int Refreshes = 0;

protected:
  void WorldPanelMouseDown(QMouseEvent& event);
  void WorldPanelMouseUp(QMouseEvent& event);
  void WorldPanelMouseMove(QMouseEvent& event);
  void Refresh();
  void BottomPanelResize();
  // Carries v through the camera's orientation and moves the camera by it.
  void MoveCamera(const TVector3d& v);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  QVBoxLayout* FTopLayout = nullptr;
  QHBoxLayout* FMiddleLayout = nullptr;
  TWorld* FWorld;

private:
  TWorldCanvasComponent* FComponent = nullptr;
  std::unique_ptr<TWorldRenderer> FRenderer;
  int FDragMode = 0;
  int FLastX = 0;
  int FLastY = 0;
  bool FHookInstalled = false;
};

// The editor settings the texture preview takes its camera moves from.
struct TPreviewCameraSettings {
  bool MouseInvert = true;
  float RotateSensitivity = 50;
  float ZoomSensitivity = 50;
  float PanSensitivity = 50;
  bool MouseWheelInvert = false;
};

class TTerrainTexture3dPreviewForm : public TWorldPreviewForm {
public:
  TTerrainTexture3dPreviewForm(QWidget* owner, float terrainDepth, float terrainWidth,
                               const TPreviewCameraSettings& settings, TWorld* world);

  // The buttons show the terrain's switches, then the window runs modally.
  TModalResult ShowModal();
  void SyncButtons();

  void WaterButtonClick();
  void FilterButtonClick();
  void DetailButtonClick();
  void CameraFreeLookClick();
  void OkButtonClick();
  void AboveActionExecute();

  QToolButton* WaterButton = nullptr;
  QToolButton* FilterButton = nullptr;
  QToolButton* DetailButton = nullptr;
  QToolButton* CameraFreeLook = nullptr;
  QToolButton* CameraFixedRotate = nullptr;
  QToolButton* SpeedButton1 = nullptr;
};
