#pragma once
// The control every 3D view places on a panel: an OpenGL widget that owns a world canvas and
// draws it at each paint, repaints when resized, and reports presses, releases and moves (moves
// also without a button held) to its owner. While a button is held the widget keeps receiving the
// moves, also outside itself.
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "engine/GLCanvasWidget.h"
#include "engine/WorldCanvas.h"

class TWorldCanvasComponent : public TGLCanvasWidget {
public:
  explicit TWorldCanvasComponent(QWidget* parent = nullptr);
  ~TWorldCanvasComponent() override;

  TWorldCanvas& GetCanvas() const { return *FCanvas; }

  // The owner's mouse events: the event itself (button, modifiers, position in this widget).
  std::function<void(QMouseEvent&)> OnMouseDown;
  std::function<void(QMouseEvent&)> OnMouseUp;
  std::function<void(QMouseEvent&)> OnMouseMove;
  // The wheel goes to the owner (the window that moves the camera with it).
  std::function<void(QWheelEvent&)> OnWheel;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  std::unique_ptr<TWorldCanvas> FCanvas;
};
