#pragma once
// What meshes, sub-meshes and primitive groups need of the renderer that draws them beyond the
// abstract drawing interface: the capability cache, primitive bracketing, the material switch,
// the current material lists, the front-face winding and the routing of texture coordinates to
// the texture units. A renderer offers these by deriving from TMeshRenderServices as well; a
// renderer that does not gets the OpenGL renderer's caches and routing when it is a TRendererGL,
// else a stand-in that issues the plain OpenGL calls on unit 0.
//
// Meshes know materials only by pointer and reach them through TMeshMaterialHooks, which holds
// the material module's operations (filled in on first use; a hook left empty acts as if no
// material exists).
#include <GL/gl.h>

#include <cstdint>
#include <functional>

#include "foundation/SimpleString.h"

class TMaterial;
class TMaterialList;
class TMaterialProps;
class TRendererBase;
class TWorld;
class TOStreamBase;
class TIStreamBase;

class TMeshRenderServices {
public:
  virtual ~TMeshRenderServices() = default;

  // Meshes apply their materials only while the switch is on.
  virtual bool GetMaterialSwitch() const = 0;
  virtual bool IsStateEnabled(GLenum capability) const = 0;
  // Both return whether the capability was on before.
  virtual bool EnableState(GLenum capability) = 0;
  virtual bool DisableState(GLenum capability) = 0;
  virtual void ToggleFrontFace() = 0;
  // Closes an open primitive first.
  virtual void BeginPrimitive(GLenum mode) = 0;
  virtual void EndPrimitive() = 0;
  virtual void SetDefaultMaterial() = 0;
  // Texture coordinates and their client array, sent to the units the renderer currently selects.
  virtual void TexCoord3fv(const GLfloat* v) = 0;
  virtual void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) = 0;
  virtual void EnableTexCoordArray() = 0;
  virtual void DisableTexCoordArray() = 0;
  virtual void EnableMultitexture() = 0;
  virtual void DisableMultitexture() = 0;
  // Unit 0 or 1; through the renderer's binding cache.
  virtual void BindTexture(int32_t unit, GLenum target, GLuint id) = 0;
  virtual void ActiveTexture(int32_t unit) = 0;
  virtual void ClientActiveTexture(int32_t unit) = 0;

  // Set by a mesh around its draw for its sub-meshes; none outside.
  virtual TMaterialList* GetCurrentMaterials() const = 0;
  virtual TMaterialList* GetCurrentDetailMaterials() const = 0;
  virtual void SetCurrentMaterials(TMaterialList* list) = 0;
  virtual void SetCurrentDetailMaterials(TMaterialList* list) = 0;
};

// The stand-in: plain OpenGL on texture unit 0, the capability state read from OpenGL itself.
// It counts the primitives it opens, which the drawing tests read.
class TDirectMeshRenderServices : public TMeshRenderServices {
public:
  bool GetMaterialSwitch() const override { return MaterialSwitch; }
  bool IsStateEnabled(GLenum capability) const override;
  bool EnableState(GLenum capability) override;
  bool DisableState(GLenum capability) override;
  void ToggleFrontFace() override;
  void BeginPrimitive(GLenum mode) override;
  void EndPrimitive() override;
  void SetDefaultMaterial() override;
  void TexCoord3fv(const GLfloat* v) override;
  void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override;
  void EnableTexCoordArray() override;
  void DisableTexCoordArray() override;
  void EnableMultitexture() override { Multitexture = true; }
  void DisableMultitexture() override { Multitexture = false; }
  void BindTexture(int32_t unit, GLenum target, GLuint id) override;
  void ActiveTexture(int32_t unit) override;
  void ClientActiveTexture(int32_t unit) override;
  TMaterialList* GetCurrentMaterials() const override { return CurrentMaterials; }
  TMaterialList* GetCurrentDetailMaterials() const override { return CurrentDetailMaterials; }
  void SetCurrentMaterials(TMaterialList* list) override { CurrentMaterials = list; }
  void SetCurrentDetailMaterials(TMaterialList* list) override { CurrentDetailMaterials = list; }

  TMaterialList* CurrentMaterials = nullptr;
  TMaterialList* CurrentDetailMaterials = nullptr;
  bool MaterialSwitch = true;
  bool Multitexture = true;
  bool PrimitiveOpen = false;
  int32_t PrimitivesBegun = 0;
};

// The services of the renderer: its own when it offers them, else a stand-in for this thread.
TMeshRenderServices& GetMeshRenderServices(TRendererBase& renderer);

struct TMeshMaterialHooks {
  // The material of that name in the list; none for an unknown name or no list.
  std::function<TMaterial*(TMaterialList*, const TSimpleString&)> Find;
  std::function<TSimpleString(const TMaterial*)> Name;
  std::function<void(TMaterial*, bool)> SetInUse;
  // Every material of the list releases its prepared texture resources.
  std::function<void(TMaterialList*)> Release;
  std::function<void(TMaterial*, TRendererBase&)> Prepare;
  std::function<void(TMaterial*, TRendererBase&)> Apply;
  // True when the last pass was drawn.
  std::function<bool(TMaterial*, TRendererBase&)> Unapply;
  // Binds the material's texture and returns its name (0 without one).
  std::function<GLuint(TMaterial*, TRendererBase&)> BindTexture;
  // The world's materials (0) or second materials (1); none while the world has none.
  std::function<TMaterialList*(TWorld&, int32_t)> WorldMaterials;

  // Material properties of drawable objects: made, deleted, applied around a draw (Unapply
  // true when the last pass was drawn), and their stream record.
  std::function<TMaterialProps*()> NewProps;
  std::function<void(TMaterialProps*)> DeleteProps;
  std::function<void(TMaterialProps*, TRendererBase&)> ApplyProps;
  std::function<bool(TMaterialProps*, TRendererBase&)> UnapplyProps;
  std::function<void(const TMaterialProps*, TOStreamBase&)> WriteProps;
  std::function<void(TMaterialProps*, TIStreamBase&)> ReadProps;

  static TMeshMaterialHooks& Get();
};
