#include "engine/GLCanvasWidget.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QOpenGLContext>

#include "engine/RendererBase.h"

TGLCanvasWidget::TGLCanvasWidget(QWidget* parent) : QOpenGLWidget(parent) {
  setFormat(SurfaceFormat());
  // The framebuffer is made anew (a new size or pixel ratio): the one remembered may be gone.
  connect(this, &QOpenGLWidget::resized, this, [this] { Forget(); });
}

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
  // Already current: the context, surface and framebuffer this call last made current, checked
  // against what is current now without asking the widget again (a current context is valid).
  if (FSurface && QOpenGLContext::currentContext() == FContext && FContext->surface() == FSurface &&
      FramebufferBound(FFramebuffer))
    return true;
  QOpenGLContext* own = context();
  if (!own || !own->isValid()) return false;
  makeCurrent();
  if (!IsCurrent()) return false;
  FContext = own;
  FSurface = own->surface();
  FFramebuffer = defaultFramebufferObject();
  return true;
}

bool TGLCanvasWidget::FramebufferBound(GLuint framebuffer) {
  // A driver that does not know the queries leaves the values, which match no framebuffer.
  GLint draw = -1, read = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  return draw == GLint(framebuffer) && read == GLint(framebuffer);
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
  Forget();
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    Forget();
    if (OnContextLost) {
      makeCurrent();
      OnContextLost();
      doneCurrent();
    }
  });
  if (OnContextReady) OnContextReady();
}

void TGLCanvasWidget::Forget() {
  FContext = nullptr;
  FSurface = nullptr;
  FFramebuffer = 0;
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
