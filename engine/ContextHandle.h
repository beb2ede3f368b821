#pragma once
// Owners of one OpenGL resource (a texture name, a display list) together with the renderer
// whose context it lives in. A released texture name goes back to that renderer, which deletes it
// at its next frame's start; so handles may be released at any time, also while no context is
// current. A handle whose renderer is gone releases nothing: the name went with the context.
#include <cstdint>
#include <memory>

class TRendererGL;
struct TRendererLink;

class TContextHandle {
public:
  TContextHandle() = default;
  TContextHandle(const TContextHandle&) = delete;
  TContextHandle& operator=(const TContextHandle&) = delete;
  virtual ~TContextHandle() = default;

  // Takes a new resource in the renderer's context (which must be current).
  void Create(TRendererGL& context);
  // Gives the resource back (when there is one); id 0 and no renderer afterwards.
  void Release();

  uint32_t GetId() const { return FId; }
  // The renderer of the resource; none without a resource or once that renderer is gone.
  TRendererGL* GetContext() const;
  // Whether the handle holds a resource of a renderer that still exists.
  bool IsLive() const { return FId != 0 && GetContext() != nullptr; }

protected:
  virtual uint32_t CreateId() { return 0xFFFFFFFFu; }
  virtual void ReleaseId() {}

  uint32_t FId = 0;
  std::weak_ptr<TRendererLink> FContext;
};

class TTextureHandle : public TContextHandle {
public:
  // Does not release: the owning texture releases first.
  ~TTextureHandle() override = default;

protected:
  uint32_t CreateId() override;
  // Queues the name with the renderer for deletion at its next frame.
  void ReleaseId() override;
};

class TDisplayListHandle : public TContextHandle {
public:
  ~TDisplayListHandle() override { Release(); }

protected:
  uint32_t CreateId() override;
  // Deletes the list at once while its context is current, else at the renderer's next frame.
  void ReleaseId() override;
};

// A buffer object (vertex or index data).
class TBufferHandle : public TContextHandle {
public:
  ~TBufferHandle() override { Release(); }

protected:
  uint32_t CreateId() override;
  // Deletes the buffer at once while its context is current, else at the renderer's next frame.
  void ReleaseId() override;
};
