#include "engine/ContextHandle.h"

#include <GL/gl.h>

#include "engine/GLBufferObjects.h"
#include "engine/RendererGL.h"

void TContextHandle::Create(TRendererGL& context) {
  FContext = context.GetLink();
  FId = CreateId();
}

void TContextHandle::Release() {
  if (FId != 0) ReleaseId();
  FId = 0;
  FContext.reset();
}

TRendererGL* TContextHandle::GetContext() const {
  std::shared_ptr<TRendererLink> link = FContext.lock();
  return link ? link->Renderer : nullptr;
}

uint32_t TTextureHandle::CreateId() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return name;
}

void TTextureHandle::ReleaseId() {
  if (TRendererGL* renderer = GetContext()) renderer->QueueTextureDelete(FId);
}

uint32_t TDisplayListHandle::CreateId() { return glGenLists(1); }

void TDisplayListHandle::ReleaseId() {
  if (TRendererGL* renderer = GetContext()) renderer->DeleteDisplayList(FId);
}

uint32_t TBufferHandle::CreateId() {
  GLuint name = 0;
  if (GLBuffers().Usable()) GLBuffers().GenBuffers(1, &name);
  return name;
}

void TBufferHandle::ReleaseId() {
  if (TRendererGL* renderer = GetContext()) renderer->DeleteBuffer(FId);
}
