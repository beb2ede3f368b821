#include "engine/GLCanvasWidget.h"

#include <QOpenGLContext>

#include "engine/RendererBase.h"

TGLCanvasWidget::TGLCanvasWidget(QWidget* parent) : QOpenGLWidget(parent) { setFormat(SurfaceFormat()); }

TGLCanvasWidget::~TGLCanvasWidget() {
  // The base destructor destroys the context after this part is gone: say goodbye now.
  if (!context()) return;
  disconnect(context(), nullptr, this, nullptr);
  if (OnContextLost) {
    makeCurrent();
    OnContextLost();
    doneCurrent();
  }
}

QSurfaceFormat TGLCanvasWidget::SurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  return format;
}

void TGLCanvasWidget::GetClientSize(int32_t& width, int32_t& height) const {
  qreal ratio = devicePixelRatioF();
  width = static_cast<int32_t>(this->width() * ratio);
  height = static_cast<int32_t>(this->height() * ratio);
}

bool TGLCanvasWidget::MakeCurrent() {
  if (!context() || !context()->isValid()) return false;
  makeCurrent();
  return IsCurrent();
}

bool TGLCanvasWidget::IsCurrent() const {
  return context() && QOpenGLContext::currentContext() == context();
}

void TGLCanvasWidget::SwapBuffers() {
  if (!FPainting) update();
}

void TGLCanvasWidget::initializeGL() {
  // The context is replaced when the widget moves to another top-level window: whatever was made
  // in the old one goes with it.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    if (OnContextLost) {
      makeCurrent();
      OnContextLost();
      doneCurrent();
    }
  });
  if (OnContextReady) OnContextReady();
}

void TGLCanvasWidget::paintGL() {
  if (OnBeforeFrame) OnBeforeFrame();
  FPainting = true;
  if (FCanvas)
    FCanvas->Draw(0);
  else if (OnPaint)
    OnPaint();
  FPainting = false;
  if (OnFrameDone) OnFrameDone();
}
