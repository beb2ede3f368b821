#include "engine/GLBufferObjects.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace {
TGLBufferFunctions Lookup() {
  TGLBufferFunctions f;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return f;
  const QSurfaceFormat format = context->format();
  const bool core15 = format.majorVersion() > 1 || (format.majorVersion() == 1 && format.minorVersion() >= 5);
  const bool arb = context->hasExtension("GL_ARB_vertex_buffer_object");
  if (!core15 && !arb) return f;
  auto get = [&](const char* core, const char* ext) {
    QFunctionPointer p = core15 ? context->getProcAddress(core) : nullptr;
    return p ? p : context->getProcAddress(ext);
  };
  f.GenBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(get("glGenBuffers", "glGenBuffersARB"));
  f.DeleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(get("glDeleteBuffers", "glDeleteBuffersARB"));
  f.BindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(get("glBindBuffer", "glBindBufferARB"));
  f.BufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(get("glBufferData", "glBufferDataARB"));
  f.BufferSubData = reinterpret_cast<PFNGLBUFFERSUBDATAPROC>(get("glBufferSubData", "glBufferSubDataARB"));
  if (!f.Usable()) return {};
  if (format.majorVersion() >= 3 || context->hasExtension("GL_ARB_map_buffer_range")) {
    f.MapBufferRange = reinterpret_cast<PFNGLMAPBUFFERRANGEPROC>(context->getProcAddress("glMapBufferRange"));
    f.UnmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFERPROC>(get("glUnmapBuffer", "glUnmapBufferARB"));
    if (!f.MapBufferRange || !f.UnmapBuffer) f.MapBufferRange = nullptr;
  }
  const bool core45 = format.majorVersion() > 4 || (format.majorVersion() == 4 && format.minorVersion() >= 5);
  if (f.MapBufferRange && (core45 || context->hasExtension("GL_ARB_direct_state_access"))) {
    f.MapNamedBufferRange = reinterpret_cast<PFNGLMAPNAMEDBUFFERRANGEPROC>(context->getProcAddress("glMapNamedBufferRange"));
    f.UnmapNamedBuffer = reinterpret_cast<PFNGLUNMAPNAMEDBUFFERPROC>(context->getProcAddress("glUnmapNamedBuffer"));
    if (!f.MapNamedBufferRange || !f.UnmapNamedBuffer) f.MapNamedBufferRange = nullptr;
  }
  const bool core44 = format.majorVersion() > 4 || (format.majorVersion() == 4 && format.minorVersion() >= 4);
  const bool core32 = format.majorVersion() > 3 || (format.majorVersion() == 3 && format.minorVersion() >= 2);
  if (f.MapBufferRange && (core44 || context->hasExtension("GL_ARB_buffer_storage")) &&
      (core32 || context->hasExtension("GL_ARB_sync"))) {
    f.BufferStorage = reinterpret_cast<PFNGLBUFFERSTORAGEPROC>(context->getProcAddress("glBufferStorage"));
    f.FenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(context->getProcAddress("glFenceSync"));
    f.ClientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(context->getProcAddress("glClientWaitSync"));
    f.DeleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(context->getProcAddress("glDeleteSync"));
    if (!f.FenceSync || !f.ClientWaitSync || !f.DeleteSync) f.BufferStorage = nullptr;
  }
  return f;
}
}  // namespace

namespace {
TGLBufferFunctions& Functions() {
  static bool looked = false;
  static TGLBufferFunctions functions;
  // Asked before any context was current, the lookup is tried again later.
  if (!looked && QOpenGLContext::currentContext()) {
    functions = Lookup();
    looked = true;
  }
  return functions;
}
}  // namespace

const TGLBufferFunctions& GLBuffers() { return Functions(); }

TScopedNoBufferMapping::TScopedNoBufferMapping(TBufferMappingLimit limit)
    : FMapBufferRange(Functions().MapBufferRange),
      FMapNamedBufferRange(Functions().MapNamedBufferRange),
      FBufferStorage(Functions().BufferStorage) {
  Functions().BufferStorage = nullptr;
  if (limit != TBufferMappingLimit::NotPersistent) Functions().MapNamedBufferRange = nullptr;
  if (limit == TBufferMappingLimit::NoMapping) Functions().MapBufferRange = nullptr;
}

TScopedNoBufferMapping::~TScopedNoBufferMapping() {
  Functions().MapBufferRange = FMapBufferRange;
  Functions().MapNamedBufferRange = FMapNamedBufferRange;
  Functions().BufferStorage = FBufferStorage;
}
