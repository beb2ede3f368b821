#pragma once
// The buffer-object entry points (OpenGL 1.5, GL_ARB_vertex_buffer_object), looked up in the
// current context when first asked for. Vertex data kept in such buffers is drawn without being
// sent again each frame, and a change of a few vertices is sent alone.
#include <GL/gl.h>
#include <GL/glext.h>

struct TGLBufferFunctions {
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
  // A range of a buffer mapped for writing (OpenGL 3.0, GL_ARB_map_buffer_range): MapBufferRange
  // is null where the driver has none.
  PFNGLMAPBUFFERRANGEPROC MapBufferRange = nullptr;
  PFNGLUNMAPBUFFERPROC UnmapBuffer = nullptr;
  // The same for a buffer named, not bound (OpenGL 4.5, GL_ARB_direct_state_access): no binding
  // to make and undo around a write. Null where the driver has none, or no MapBufferRange.
  PFNGLMAPNAMEDBUFFERRANGEPROC MapNamedBufferRange = nullptr;
  PFNGLUNMAPNAMEDBUFFERPROC UnmapNamedBuffer = nullptr;
  bool Usable() const { return GenBuffers && DeleteBuffers && BindBuffer && BufferData && BufferSubData; }
};

// The entry points of the current context's driver; none of them when it has no buffer objects
// or no context is current. Looked up once: every context of the program has the same driver.
const TGLBufferFunctions& GLBuffers();

// While one lives, GLBuffers() offers no buffer mapping, as on a driver without it, or with
// `boundOnly` no mapping by name, as on a driver older than OpenGL 4.5 (for the tests of the
// paths that serve such drivers; made while a context is current).
class TScopedNoBufferMapping {
public:
  explicit TScopedNoBufferMapping(bool boundOnly = false);
  ~TScopedNoBufferMapping();
  TScopedNoBufferMapping(const TScopedNoBufferMapping&) = delete;
  TScopedNoBufferMapping& operator=(const TScopedNoBufferMapping&) = delete;

private:
  PFNGLMAPBUFFERRANGEPROC FMapBufferRange;
  PFNGLMAPNAMEDBUFFERRANGEPROC FMapNamedBufferRange;
};
