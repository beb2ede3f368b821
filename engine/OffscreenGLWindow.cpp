#include "engine/OffscreenGLWindow.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include "engine/GLCanvasWidget.h"

TOffscreenGLWindow::TOffscreenGLWindow(int32_t width, int32_t height)
    : FWidth(width),
      FHeight(height),
      FSurface(std::make_unique<QOffscreenSurface>()),
      FContext(std::make_unique<QOpenGLContext>()) {
  QSurfaceFormat format = TGLCanvasWidget::SurfaceFormat();
  FSurface->setFormat(format);
  FSurface->create();
  FContext->setFormat(format);
  if (!FContext->create() || !FContext->makeCurrent(FSurface.get())) return;
  QOpenGLFramebufferObjectFormat fboFormat;
  fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  FFramebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
  FOk = FFramebuffer->isValid() && FFramebuffer->bind();
}

TOffscreenGLWindow::~TOffscreenGLWindow() {
  if (FContext->isValid() && FContext->makeCurrent(FSurface.get())) FFramebuffer.reset();
  FContext->doneCurrent();
}

void TOffscreenGLWindow::GetClientSize(int32_t& width, int32_t& height) const {
  width = FWidth;
  height = FHeight;
}

bool TOffscreenGLWindow::MakeCurrent() {
  if (!FOk || !FContext->makeCurrent(FSurface.get())) return false;
  return FFramebuffer->bind();
}

bool TOffscreenGLWindow::IsCurrent() const { return FOk && QOpenGLContext::currentContext() == FContext.get(); }

void TOffscreenGLWindow::SwapBuffers() {
  if (IsCurrent()) glFinish();
  ++FSwaps;
}

uint32_t TOffscreenGLWindow::Pixel(int32_t x, int32_t y) {
  if (!MakeCurrent() || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  uint8_t p[4] = {0, 0, 0, 0};
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, FHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

std::vector<uint32_t> TOffscreenGLWindow::ReadFrame() {
  std::vector<uint32_t> frame(static_cast<size_t>(FWidth) * FHeight, 0);
  if (!MakeCurrent()) return frame;
  std::vector<uint32_t> rows(frame.size());
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  for (int32_t y = 0; y < FHeight; ++y)
    std::copy_n(rows.begin() + static_cast<ptrdiff_t>(FHeight - 1 - y) * FWidth, FWidth,
                frame.begin() + static_cast<ptrdiff_t>(y) * FWidth);
  return frame;
}
