#include "engine/MeshRenderServices.h"

#include <GL/glext.h>

#include "engine/GLExtensions.h"
#include "engine/Material.h"
#include "engine/RendererBase.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"

bool TDirectMeshRenderServices::IsStateEnabled(GLenum capability) const { return glIsEnabled(capability) == GL_TRUE; }

bool TDirectMeshRenderServices::EnableState(GLenum capability) {
  bool was = IsStateEnabled(capability);
  if (!was) glEnable(capability);
  return was;
}

bool TDirectMeshRenderServices::DisableState(GLenum capability) {
  bool was = IsStateEnabled(capability);
  if (was) glDisable(capability);
  return was;
}

void TDirectMeshRenderServices::ToggleFrontFace() {
  GLint face = GL_CCW;
  glGetIntegerv(GL_FRONT_FACE, &face);
  glFrontFace(face == GL_CCW ? GL_CW : GL_CCW);
}

void TDirectMeshRenderServices::BeginPrimitive(GLenum mode) {
  EndPrimitive();
  glBegin(mode);
  PrimitiveOpen = true;
  ++PrimitivesBegun;
}

void TDirectMeshRenderServices::EndPrimitive() {
  if (PrimitiveOpen) glEnd();
  PrimitiveOpen = false;
}

void TDirectMeshRenderServices::SetDefaultMaterial() {
  const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  const GLfloat black[4] = {0, 0, 0, 1};
  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 0);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
}

void TDirectMeshRenderServices::TexCoord3fv(const GLfloat* v) { glTexCoord3fv(v); }

void TDirectMeshRenderServices::TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  glTexCoordPointer(size, type, stride, pointer);
}

void TDirectMeshRenderServices::EnableTexCoordArray() { glEnableClientState(GL_TEXTURE_COORD_ARRAY); }
void TDirectMeshRenderServices::DisableTexCoordArray() { glDisableClientState(GL_TEXTURE_COORD_ARRAY); }

void TDirectMeshRenderServices::BindTexture(int32_t unit, GLenum target, GLuint id) {
  ActiveTexture(unit);
  glBindTexture(target, id);
  ActiveTexture(0);
}

// The stand-in stays on unit 0: without the renderer's extension table it has no multitexture
// entry points to call.
void TDirectMeshRenderServices::ActiveTexture(int32_t) {}
void TDirectMeshRenderServices::ClientActiveTexture(int32_t) {}

namespace {

// The OpenGL renderer's own caches, switches and texture-unit routing behind the services.
class TRendererGLMeshServices : public TMeshRenderServices {
public:
  TRendererGL* R = nullptr;

  bool GetMaterialSwitch() const override { return R->MaterialSwitch; }
  bool IsStateEnabled(GLenum capability) const override {
    int32_t id = StateId(capability);
    return id >= 0 ? R->IsStateEnabled(id) : glIsEnabled(capability) == GL_TRUE;
  }
  bool EnableState(GLenum capability) override {
    int32_t id = StateId(capability);
    if (id >= 0) return R->EnableState(id);
    bool was = glIsEnabled(capability) == GL_TRUE;
    glEnable(capability);
    return was;
  }
  bool DisableState(GLenum capability) override {
    int32_t id = StateId(capability);
    if (id >= 0) return R->DisableState(id);
    bool was = glIsEnabled(capability) == GL_TRUE;
    glDisable(capability);
    return was;
  }
  void ToggleFrontFace() override { R->ToggleFrontFace(); }
  void BeginPrimitive(GLenum mode) override { R->BeginPrimitive(mode); }
  void EndPrimitive() override { R->EndPrimitive(); }
  void SetDefaultMaterial() override { R->SetDefaultMaterial(); }
  void TexCoord3fv(const GLfloat* v) override { R->TexCoord3fv(v); }
  void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override {
    R->TexCoordPointer(size, type, stride, pointer);
  }
  void EnableTexCoordArray() override { R->EnableClientState(GL_TEXTURE_COORD_ARRAY); }
  void DisableTexCoordArray() override { R->DisableClientState(GL_TEXTURE_COORD_ARRAY); }
  void EnableMultitexture() override { R->EnableMultitexture(); }
  void DisableMultitexture() override { R->DisableMultitexture(); }
  void BindTexture(int32_t unit, GLenum target, GLuint id) override { R->BindTexture(unit, target, id); }
  // A driver without the multitexture entry points stays on unit 0.
  void ActiveTexture(int32_t unit) override {
    if (GLExt.glActiveTextureARB) GLExt.glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
  }
  void ClientActiveTexture(int32_t unit) override {
    if (GLExt.glClientActiveTextureARB) GLExt.glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
  }
  TMaterialList* GetCurrentMaterials() const override { return R->CurrentMaterials; }
  TMaterialList* GetCurrentDetailMaterials() const override { return R->CurrentDetailMaterials; }
  void SetCurrentMaterials(TMaterialList* list) override { R->CurrentMaterials = list; }
  void SetCurrentDetailMaterials(TMaterialList* list) override { R->CurrentDetailMaterials = list; }

private:
  // The state-cache id of a capability; -1 for one the cache does not hold.
  static int32_t StateId(GLenum capability) {
    for (int32_t id = 0; id < RenderStateCount; ++id)
      if (TRendererGL::GetStateCap(id) == capability) return id;
    return -1;
  }
};

TRendererGL* AsGL(TRendererBase& renderer) { return dynamic_cast<TRendererGL*>(&renderer); }

// The material module's operations; materials act only through the OpenGL renderer.
void InstallMaterialHooks(TMeshMaterialHooks& h) {
  h.Find = [](TMaterialList* list, const TSimpleString& name) { return list ? list->Find(name) : nullptr; };
  h.Name = [](const TMaterial* m) { return m->GetName(); };
  h.SetInUse = [](TMaterial* m, bool on) { m->SetInUse(on); };
  h.Release = [](TMaterialList* list) { list->ReleaseTextures(); };
  h.Prepare = [](TMaterial* m, TRendererBase& r) {
    if (TRendererGL* gl = AsGL(r)) m->PrepareTexture(*gl);
  };
  h.Apply = [](TMaterial* m, TRendererBase& r) {
    if (TRendererGL* gl = AsGL(r)) m->Apply(*gl);
  };
  h.Unapply = [](TMaterial* m, TRendererBase& r) {
    TRendererGL* gl = AsGL(r);
    return !gl || m->Unapply(*gl);
  };
  h.BindTexture = [](TMaterial* m, TRendererBase& r) -> GLuint {
    TRendererGL* gl = AsGL(r);
    return gl ? m->GetTexture().Bind(*gl) : 0;
  };
  h.NewProps = [] { return new TMaterialProps(nullptr); };  // owned by the drawable object
  h.DeleteProps = [](TMaterialProps* p) { delete p; };
  h.ApplyProps = [](TMaterialProps* p, TRendererBase& r) {
    if (TRendererGL* gl = AsGL(r)) p->Apply(*gl);
  };
  h.UnapplyProps = [](TMaterialProps* p, TRendererBase& r) {
    TRendererGL* gl = AsGL(r);
    return !gl || p->Unapply(*gl);
  };
  h.WriteProps = [](const TMaterialProps* p, TOStreamBase& s) { p->Write(s); };
  h.ReadProps = [](TMaterialProps* p, TIStreamBase& s) { p->Read(s); };
}

}  // namespace

TMeshRenderServices& GetMeshRenderServices(TRendererBase& renderer) {
  if (auto* own = dynamic_cast<TMeshRenderServices*>(&renderer)) return *own;
  if (TRendererGL* gl = AsGL(renderer)) {
    static thread_local TRendererGLMeshServices services;
    services.R = gl;
    return services;
  }
  static thread_local TDirectMeshRenderServices standIn;
  return standIn;
}

TMeshMaterialHooks& TMeshMaterialHooks::Get() {
  static TMeshMaterialHooks hooks = [] {
    TMeshMaterialHooks h;
    InstallMaterialHooks(h);
    return h;
  }();
  return hooks;
}
