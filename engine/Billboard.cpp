#include "engine/Billboard.h"

#include <cmath>
#include <cstdint>

#include "engine/MeshRenderServices.h"
#include "engine/RendererGL.h"
#include "engine/World.h"
#include "foundation/Streams.h"

namespace {

TMaterial* FindWorldMaterial(TWorld* world, const TSimpleString& name) {
  auto& hooks = TMeshMaterialHooks::Get();
  if (!world || name.IsEmpty() || !hooks.WorldMaterials || !hooks.Find) return nullptr;
  return hooks.Find(hooks.WorldMaterials(*world, 0), name);
}

// Truncated toward zero; a value beyond the int32 range (or no number) stops at its bound, where
// a plain conversion would be undefined.
int32_t TruncatedSize(float value) {
  if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// Texture coordinates go through the OpenGL renderer's routing to the units its material chose.
void SendTexCoord2(TRendererBase& renderer, const float* uv) {
  if (auto* gl = dynamic_cast<TRendererGL*>(&renderer))
    gl->TexCoord2fv(uv);
  else
    glTexCoord2fv(uv);
}

}  // namespace

TBillboard::TBillboard(TWorld* world) : TMesh(world) {}

TMaterial* TBillboard::GetMaterial() const { return FindWorldMaterial(GetWorld(), MaterialName); }

void TBillboard::SetMaterial(const TMaterial* material) {
  auto& hooks = TMeshMaterialHooks::Get();
  MaterialName = material && hooks.Name ? hooks.Name(material) : TSimpleString("");
}

void TBillboard::Draw(TRendererBase& renderer) {
  TMeshRenderServices& rs = GetMeshRenderServices(renderer);
  rs.EndPrimitive();
  bool lighting = rs.DisableState(GL_LIGHTING);
  GLint alphaFunc = GL_ALWAYS;
  GLfloat alphaRef = 0;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // The view's turn about the vertical axis, undone: the shape's front faces the viewer.
  float angle = std::atan2(m[8], m[10]) * -180.0f / 3.14159265358979f;
  glRotatef(angle, 0, 1, 0);

  glColor4f(1, 1, 1, 1);
  auto& hooks = TMeshMaterialHooks::Get();
  TMaterial* material = rs.GetMaterialSwitch() && UseMaterials ? GetMaterial() : nullptr;
  if (material && hooks.Apply) hooks.Apply(material, renderer);
  glAlphaFunc(GL_GREATER, 0.1f);
  bool alpha = rs.EnableState(GL_ALPHA_TEST);

  const TSubMeshList& subMeshes = GetSubMeshes();
  for (int32_t i = 0; i < subMeshes.Count(); ++i) {
    const TSubMesh* sub = subMeshes.GetSubMesh(i);
    rs.BeginPrimitive(GL_POLYGON);
    bool withUv = sub->TexCoords.Count() >= sub->Vertices.Count();
    for (int32_t k = 0; k < sub->Vertices.Count(); ++k) {
      if (withUv) {
        const float uv[2] = {sub->TexCoords[k].x, sub->TexCoords[k].y};
        SendTexCoord2(renderer, uv);
      }
      glVertex3fv(&sub->Vertices[k].x);
    }
    rs.EndPrimitive();
  }

  if (material && hooks.Unapply) hooks.Unapply(material, renderer);
  if (!alpha) rs.DisableState(GL_ALPHA_TEST);
  glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
  glPopMatrix();
  if (lighting) rs.EnableState(GL_LIGHTING);
}

void TBillboard::SetMaterialsInUse(bool value) {
  if (value == GetMaterialsInUse()) return;
  TMesh::SetMaterialsInUse(value);
  TMaterial* material = GetMaterial();
  auto& hooks = TMeshMaterialHooks::Get();
  if (!material || !hooks.SetInUse) return;
  if (value)
    hooks.SetInUse(material, true);
  else if (!GetWorld() || !GetWorld()->IsMaterialUsedByOtherMesh(this, material, true))
    hooks.SetInUse(material, false);
}

bool TBillboard::UsesMaterial(const TMaterial* material) {
  auto& hooks = TMeshMaterialHooks::Get();
  return material && hooks.Name && !MaterialName.IsEmpty() && hooks.Name(material) == MaterialName;
}

void TBillboard::Scale(float factor) {
  Width = TruncatedSize(static_cast<float>(Width) * factor);
  Height = TruncatedSize(static_cast<float>(Height) * factor);
  TMesh::Scale(factor);
}

void TBillboard::Write(TOStreamBase& s) const {
  TMesh::Write(s);
  s << int32_t(0) << Height << Width << MaterialName;
}

void TBillboard::Read(TIStreamBase& s) {
  TMesh::Read(s);
  ReadVersion(s, 0);
  int32_t height = 0, width = 0;
  TSimpleString name;
  s >> height >> width >> name;
  if (s.ShortRead()) throw EStreamFormatError("billboard record cut short");
  Height = height;
  Width = width;
  MaterialName = name;
}
