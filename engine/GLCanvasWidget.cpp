#include "engine/GLCanvasWidget.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "engine/RendererBase.h"

namespace {

// Keeps a control with a native window of its own (the 3D view, and the panels holding it, which
// are given native windows with it) where the program placed it, and has its parent repaint what
// it uncovers.
//
// The window system reports each move of a native window a while after it was asked for. On a
// loaded machine a report may come after a later move (the layout placing the view again once the
// tool bar above it has its buttons), and Qt then puts the control back at the reported, stale
// place until the next report. And the strip of the parent a native window leaves is repainted
// only on the window system's expose, which never comes when the window system never had the
// window at the stale place: the strip would keep the view's old pixels over the tool bar.
class TNativePlaceKeeper : public QObject {
public:
  explicit TNativePlaceKeeper(QWidget* watched) : QObject(watched), FWatched(watched) {
    FPlace = FShown = watched->geometry();
    watched->installEventFilter(this);
  }

  static void Keep(QWidget* widget) {
    for (QObject* child : widget->children())
      if (dynamic_cast<TNativePlaceKeeper*>(child)) return;
    new TNativePlaceKeeper(widget);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == FWatched && (type == QEvent::Move || type == QEvent::Resize)) Moved(event->spontaneous());
    return false;
  }

private:
  void Moved(bool reported) {
    QWidget* w = FWatched;
    const QRect now = w->geometry();
    // What the control covered and covers no more: its parent paints it anew.
    if (QWidget* parent = w->parentWidget(); parent && !w->isWindow()) {
      const QRegion uncovered = QRegion(FShown) - QRegion(now);
      if (!uncovered.isEmpty()) parent->update(uncovered);
    }
    FShown = now;
    // A place the program gave; a child window is moved by nobody else, so a reported place that
    // differs from it is an old one. (A top-level window is the window manager's to move.)
    if (!reported || w->isWindow()) {
      FPlace = now;
      return;
    }
    if (now == FPlace || FRestoring) return;
    FRestoring = true;
    QTimer::singleShot(0, this, [this] {
      FRestoring = false;
      // Placed again: the window system is asked once more for the program's place.
      if (FWatched->isVisible() && FWatched->geometry() != FPlace) FWatched->setGeometry(FPlace);
    });
  }

  QWidget* FWatched;
  // The place the program last gave the control, and the one it had at its last move.
  QRect FPlace;
  QRect FShown;
  bool FRestoring = false;
};

}  // namespace

TGLCanvasWidget::TGLCanvasWidget(QWidget* parent) : QWidget(parent) {
  // A native window of its own, painted only through OpenGL: the rest of the top-level window
  // keeps its plain, partial updates. Its siblings stay plain controls (by default they would be
  // given native windows too).
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  TNativePlaceKeeper::Keep(this);
}

TGLCanvasWidget::~TGLCanvasWidget() {
  if (!FContext) return;
  if (OnContextLost) {
    makeCurrent();
    OnContextLost();
  }
  makeCurrent();
  FFramebuffer.reset();
  FContext->doneCurrent();
}

QSurfaceFormat TGLCanvasWidget::SurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  return format;
}

bool TGLCanvasWidget::EnsureContext() {
  if (FContext) return true;
  auto surface = std::make_unique<QOffscreenSurface>();
  surface->setFormat(SurfaceFormat());
  surface->create();
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(SurfaceFormat());
  if (!surface->isValid() || !context->create() || !context->makeCurrent(surface.get())) return false;
  FSurface = std::move(surface);
  FContext = std::move(context);
  Forget();
  EnsureFramebuffer();
  MakeCurrent();
  if (OnContextReady) OnContextReady();
  return true;
}

void TGLCanvasWidget::EnsureFramebuffer() {
  int32_t width = 0, height = 0;
  GetClientSize(width, height);
  const QSize size(std::max(width, 1), std::max(height, 1));
  if (FFramebuffer && FFramebuffer->size() == size) return;
  if (!FContext || !FContext->makeCurrent(FSurface.get())) return;
  FFramebuffer.reset();
  FFramebuffer = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil,
                                                            GL_TEXTURE_2D, GL_RGBA8);
  Forget();
}

GLuint TGLCanvasWidget::defaultFramebufferObject() const { return FFramebuffer ? FFramebuffer->handle() : 0; }

void TGLCanvasWidget::makeCurrent() { MakeCurrent(); }

void TGLCanvasWidget::doneCurrent() {
  if (FContext && QOpenGLContext::currentContext() == FContext.get()) FContext->doneCurrent();
  Forget();
}

void TGLCanvasWidget::GetClientSize(int32_t& width, int32_t& height) const {
  qreal ratio = devicePixelRatioF();
  width = static_cast<int32_t>(this->width() * ratio);
  height = static_cast<int32_t>(this->height() * ratio);
}

bool TGLCanvasWidget::MakeCurrent() {
  // Already current: checked against what is current now without asking the driver for more
  // than the bound framebuffer (a current context is valid).
  if (FCurrentKnown && QOpenGLContext::currentContext() == FContext.get() &&
      FContext->surface() == FSurface.get() && FramebufferBound(FFramebuffer->handle()))
    return true;
  if (!FContext || !FFramebuffer || !FContext->makeCurrent(FSurface.get())) return false;
  FContext->functions()->glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer->handle());
  FCurrentKnown = true;
  return true;
}

bool TGLCanvasWidget::FramebufferBound(GLuint framebuffer) {
  // A driver that does not know the queries leaves the values, which match no framebuffer.
  GLint draw = -1, read = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  return draw == GLint(framebuffer) && read == GLint(framebuffer);
}

bool TGLCanvasWidget::IsCurrent() const { return FContext && QOpenGLContext::currentContext() == FContext.get(); }

void TGLCanvasWidget::SwapBuffers() {
  if (!FPainting) update();
}

void TGLCanvasWidget::Render() {
  if (!MakeCurrent()) return;
  if (OnBeforeFrame) OnBeforeFrame();
  FPainting = true;
  if (FCanvas)
    FCanvas->Draw(0);
  else if (OnPaint)
    OnPaint();
  FPainting = false;
  if (OnFrameDone) OnFrameDone();
}

void TGLCanvasWidget::Present() {
  QWindow* window = windowHandle();
  if (!window || !window->handle() || !window->isExposed() || !FFramebuffer) return;
  // The native window is made for plain painting; drawing into it through OpenGL asks only that
  // it say so.
  if (window->surfaceType() != QSurface::OpenGLSurface) window->setSurfaceType(QSurface::OpenGLSurface);
  if (!FContext->makeCurrent(window)) return;
  Forget();
  QOpenGLExtraFunctions* gl = FContext->extraFunctions();
  // A blit honours the scissor test, which the renderer may have left on.
  const bool scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
  if (scissor) gl->glDisable(GL_SCISSOR_TEST);
  const QSize size = FFramebuffer->size();
  gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, FFramebuffer->handle());
  gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FContext->defaultFramebufferObject());
  gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
  if (scissor) gl->glEnable(GL_SCISSOR_TEST);
  FContext->swapBuffers(window);
}

QImage TGLCanvasWidget::grabFramebuffer() {
  if (!EnsureContext()) return {};
  EnsureFramebuffer();
  Render();
  if (!MakeCurrent()) return {};
  const QSize size = FFramebuffer->size();
  // Read as opaque whatever alpha the frame left, as the window shows it.
  QImage frame(size, QImage::Format_RGBX8888);
  FContext->functions()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  FContext->functions()->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
  return frame.mirrored().convertToFormat(QImage::Format_RGB32);
}

void TGLCanvasWidget::paintEvent(QPaintEvent*) {
  if (!EnsureContext()) return;
  EnsureFramebuffer();
  Render();
  Present();
}

void TGLCanvasWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FContext) EnsureFramebuffer();
}

void TGLCanvasWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The panels holding the view have native windows of their own too: each is kept in place.
  for (QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (w->internalWinId()) TNativePlaceKeeper::Keep(w);
  EnsureContext();
}
