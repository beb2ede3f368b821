#pragma once
// A world object (kind 1) that can draw itself: it carries material properties and caches its
// geometry in an OpenGL display list behind a dirty bit.
#include <GL/gl.h>

#include <cstdint>
#include <memory>

#include "engine/Bitset.h"
#include "engine/ContextHandle.h"
#include "engine/WorldObject.h"

class TMaterialProps;
class TRendererBase;

enum TDrawableOption : int32_t {
  // Draw the geometry directly every time, without a display list.
  DrawableOptionDirect = 0,
};

enum TDrawableDirtyBit : int32_t {
  // The display list must be recompiled.
  DrawableDirtyDisplayList = 3,
};

// Mesh types of the world's object factory.
enum TMeshType : int32_t {
  MeshTypeDrawable = 0,
  MeshTypeMesh = 1,
  MeshTypeAnimated = 2,
};

class TDrawableObject : public TWorldObject {
public:
  explicit TDrawableObject(TWorld* world);
  // Deletes the material properties and the display list.
  ~TDrawableObject() override;

  void Write(TOStreamBase& s) const override;
  // Fails for a version above 0, and for stored material properties while no material module
  // can read them.
  void Read(TIStreamBase& s) override;
  virtual int32_t GetMeshType() const { return MeshTypeDrawable; }
  virtual void Draw(TRendererBase& renderer);
  virtual void DrawGeometry(TRendererBase& renderer) {}
  virtual void Advance(uint32_t now) {}
  virtual void ResetClock(uint32_t now) {}
  virtual void InvalidateBounds() {}

  void SetFlag(int32_t bit, bool on) { Options.Set(bit, on); }
  // Compiles DrawGeometry into the display list when it is dirty or has no name yet; returns the
  // list's name.
  GLuint CompileDisplayList(TRendererBase& renderer);
  GLuint GetDisplayList() const { return FListHandle.GetId() != 0 ? FListHandle.GetId() : FDisplayList; }
  // How often the display list was compiled.
  int32_t GetCompileCount() const { return FCompileCount; }
  TMaterialProps* GetMaterialProps() const { return FProps.get(); }

  TBitset Options{1, false};
  TBitset Dirty{1, true};

protected:
  void ApplyProps(TRendererBase& renderer);
  // True when the last pass was drawn (always, without properties).
  bool UnapplyProps(TRendererBase& renderer);

private:
  std::unique_ptr<TMaterialProps, void (*)(TMaterialProps*)> FProps;
  // The list of the OpenGL renderer's context, released through that renderer; or, drawn by
  // another renderer, a list of the current context.
  TDisplayListHandle FListHandle;
  GLuint FDisplayList = 0;
  int32_t FCompileCount = 0;
};
