#include "engine/views/WorldCanvasComponent.h"

#include <QResizeEvent>

TWorldCanvasComponent::TWorldCanvasComponent(QWidget* parent)
    : TGLCanvasWidget(parent), FCanvas(std::make_unique<TWorldCanvas>(this)) {
  resize(320, 200);
  setMouseTracking(true);
  SetCanvas(FCanvas.get());
}

TWorldCanvasComponent::~TWorldCanvasComponent() {
  // The owner's goodbye to the context runs while the canvas it may touch still exists.
  if (context() && OnContextLost) {
    makeCurrent();
    OnContextLost();
    doneCurrent();
  }
  OnContextLost = nullptr;
  SetCanvas(nullptr);
}

void TWorldCanvasComponent::resizeEvent(QResizeEvent* event) {
  TGLCanvasWidget::resizeEvent(event);
  update();
}

void TWorldCanvasComponent::mousePressEvent(QMouseEvent* event) {
  TGLCanvasWidget::mousePressEvent(event);
  if (OnMouseDown) OnMouseDown(*event);
}

void TWorldCanvasComponent::mouseReleaseEvent(QMouseEvent* event) {
  TGLCanvasWidget::mouseReleaseEvent(event);
  if (OnMouseUp) OnMouseUp(*event);
}

void TWorldCanvasComponent::mouseMoveEvent(QMouseEvent* event) {
  TGLCanvasWidget::mouseMoveEvent(event);
  if (OnMouseMove) OnMouseMove(*event);
}

void TWorldCanvasComponent::wheelEvent(QWheelEvent* event) {
  if (!OnWheel) {
    TGLCanvasWidget::wheelEvent(event);
    return;
  }
  OnWheel(*event);
  event->accept();
}
