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
  // Storage mapped once and written while drawn from (OpenGL 4.4, GL_ARB_buffer_storage), with the
  // fences that tell when the draws before one are done (OpenGL 3.2, GL_ARB_sync). Null where the
  // driver lacks either, or MapBufferRange.
  PFNGLBUFFERSTORAGEPROC BufferStorage = nullptr;
  PFNGLFENCESYNCPROC FenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
  PFNGLDELETESYNCPROC DeleteSync = nullptr;
  bool Usable() const { return GenBuffers && DeleteBuffers && BindBuffer && BufferData && BufferSubData; }
};

// The entry points of the current context's driver; none of them when it has no buffer objects
// or no context is current. Looked up once: every context of the program has the same driver.
const TGLBufferFunctions& GLBuffers();

// What a TScopedNoBufferMapping takes away: persistent mapping (as on a driver older than OpenGL
// 4.4), also mapping by name (older than 4.5), or every mapping.
enum class TBufferMappingLimit { NotPersistent, BoundOnly, NoMapping };

// While one lives, GLBuffers() offers less buffer mapping than the driver has, as `limit` says
// (for the tests of the paths that serve older drivers; made while a context is current).
class TScopedNoBufferMapping {
public:
  explicit TScopedNoBufferMapping(TBufferMappingLimit limit = TBufferMappingLimit::NoMapping);
  ~TScopedNoBufferMapping();
  TScopedNoBufferMapping(const TScopedNoBufferMapping&) = delete;
  TScopedNoBufferMapping& operator=(const TScopedNoBufferMapping&) = delete;

private:
  PFNGLMAPBUFFERRANGEPROC FMapBufferRange;
  PFNGLMAPNAMEDBUFFERRANGEPROC FMapNamedBufferRange;
  PFNGLBUFFERSTORAGEPROC FBufferStorage;
};
