#include "engine/DrawableObject.h"

#include "engine/MeshRenderServices.h"
#include "engine/RendererGL.h"
#include "foundation/Streams.h"

namespace {
void DeleteProps(TMaterialProps* props) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (props && hooks.DeleteProps) hooks.DeleteProps(props);
}
}  // namespace

TDrawableObject::TDrawableObject(TWorld* world) : TWorldObject(world, 1), FProps(nullptr, DeleteProps) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (hooks.NewProps) FProps.reset(hooks.NewProps());
}

TDrawableObject::~TDrawableObject() {
  // A list name only exists once a context compiled it; that context is current while its
  // drawables go away.
  if (FDisplayList != 0) glDeleteLists(FDisplayList, 1);
}

void TDrawableObject::ApplyProps(TRendererBase& renderer) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (FProps && hooks.ApplyProps) hooks.ApplyProps(FProps.get(), renderer);
}

bool TDrawableObject::UnapplyProps(TRendererBase& renderer) {
  auto& hooks = TMeshMaterialHooks::Get();
  return !(FProps && hooks.UnapplyProps) || hooks.UnapplyProps(FProps.get(), renderer);
}

GLuint TDrawableObject::CompileDisplayList(TRendererBase& renderer) {
  GLuint list = GetDisplayList();
  if (Dirty.Get(DrawableDirtyDisplayList) || list == 0) {
    if (list == 0) {
      if (auto* gl = dynamic_cast<TRendererGL*>(&renderer)) {
        FListHandle.Create(*gl);
        list = FListHandle.GetId();
      } else {
        list = FDisplayList = glGenLists(1);
      }
    }
    glNewList(list, GL_COMPILE);
    try {
      DrawGeometry(renderer);
    } catch (...) {
      glEndList();
      throw;
    }
    glEndList();
    ++FCompileCount;
    Dirty.Set(DrawableDirtyDisplayList, false);
  }
  return list;
}

void TDrawableObject::Draw(TRendererBase& renderer) {
  ApplyProps(renderer);
  if (Options.Get(DrawableOptionDirect))
    DrawGeometry(renderer);
  else
    glCallList(CompileDisplayList(renderer));
  UnapplyProps(renderer);
}

void TDrawableObject::Write(TOStreamBase& s) const {
  TWorldObject::Write(s);
  auto& hooks = TMeshMaterialHooks::Get();
  bool has = FProps && hooks.WriteProps;
  s << int32_t(0) << int32_t(has ? 1 : 0);
  if (has) hooks.WriteProps(FProps.get(), s);
}

void TDrawableObject::Read(TIStreamBase& s) {
  TWorldObject::Read(s);
  ReadVersion(s, 0);
  int32_t has = 0;
  s >> has;
  if (has != 0) {
    auto& hooks = TMeshMaterialHooks::Get();
    if (!FProps || !hooks.ReadProps) throw EStreamFormatError("material properties cannot be read here");
    hooks.ReadProps(FProps.get(), s);
  }
}
