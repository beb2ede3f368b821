#include "engine/MeshRenderServices.h"

#include "engine/RendererBase.h"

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

TMeshRenderServices& GetMeshRenderServices(TRendererBase& renderer) {
  if (auto* own = dynamic_cast<TMeshRenderServices*>(&renderer)) return *own;
  static thread_local TDirectMeshRenderServices standIn;
  return standIn;
}

TMeshMaterialHooks& TMeshMaterialHooks::Get() {
  static TMeshMaterialHooks hooks;
  return hooks;
}
