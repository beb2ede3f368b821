#include "engine/GLCanvasWidget.h"

#include <GL/gl.h>
#include <GL/glext.h>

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
  QOpenGLContext* own = context();
  if (!own || !own->isValid()) return false;
  if (FSurface && QOpenGLContext::currentContext() == own && own->surface() == FSurface && FramebufferBound()) return true;
  makeCurrent();
  if (!IsCurrent()) return false;
  FSurface = own->surface();
  return true;
}

bool TGLCanvasWidget::FramebufferBound() const {
  // A driver that does not know the queries leaves the values, which match no framebuffer.
  GLint draw = -1, read = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  const GLint own = GLint(defaultFramebufferObject());
  return draw == own && read == own;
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
  FSurface = nullptr;
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    FSurface = nullptr;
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
