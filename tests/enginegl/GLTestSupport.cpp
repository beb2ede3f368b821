#include "GLTestSupport.h"

#include <QSurfaceFormat>

#include "engine/GLCanvasWidget.h"

TGLTestContext::TGLTestContext(int width, int height) {
  // The same context the 3D views ask for.
  QSurfaceFormat format = TGLCanvasWidget::SurfaceFormat();
  FSurface.setFormat(format);
  FSurface.create();
  FContext.setFormat(format);
  if (!FContext.create() || !FContext.makeCurrent(&FSurface)) return;
  QOpenGLFramebufferObjectFormat fboFormat;
  fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  FFramebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
  FOk = FFramebuffer->isValid() && FFramebuffer->bind();
  glViewport(0, 0, width, height);
}

TGLTestContext::~TGLTestContext() {
  if (FContext.isValid()) FContext.makeCurrent(&FSurface);
  FFramebuffer.reset();
  FContext.doneCurrent();
}

uint32_t TGLTestContext::Pixel(int x, int y) const {
  uint8_t p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

std::vector<uint8_t> TGLTestContext::TextureImage(int level, int& w, int& h) {
  GLint gw = 0, gh = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &gw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &gh);
  w = gw;
  h = gh;
  std::vector<uint8_t> image(static_cast<size_t>(gw) * gh * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!image.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
  return image;
}
