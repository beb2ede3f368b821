#pragma once
// Materials: how a surface is drawn. The lighting colours and polygon mode of the front and back
// faces, the blending, whether fog and lighting apply, one texture, a texture transform, and
// optionally a second ("detail") material of the same list whose texture goes on texture unit 1.
// Materials live in named lists (the world keeps two; meshes resolve their groups' material
// names against them); lists and materials are versioned stream records.
#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Coordinate.h"
#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Matrix.h"

class TMaterial;
class TMaterialList;
class TRendererGL;
class TTexture;
class TOStreamBase;
class TIStreamBase;

using TMaterialColour = std::array<float, 4>;

class TFaceProperties {
public:
  void SetAmbient(float r, float g, float b, float a) { Ambient = {r, g, b, a}; }
  void SetDiffuse(float r, float g, float b, float a) { Diffuse = {r, g, b, a}; }
  void SetSpecular(float r, float g, float b, float a) { Specular = {r, g, b, a}; }
  void SetEmission(float r, float g, float b, float a) { Emission = {r, g, b, a}; }
  void SetShininess(int32_t shininess) { Shininess = shininess; }
  // The alpha field and the fourth value of all four colours.
  void SetAlpha(float alpha);
  // The lighting colours for the face, then its polygon mode (0 fill, 1 line, 2 point).
  void Apply(TRendererGL& renderer, GLenum face) const;

  // int32 0, the four colours (each int32 0 and four floats), int32 polygon mode, int32
  // shininess. The alpha field is not stored; it reads back as 1.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  TMaterialColour Ambient{1, 1, 1, 1};
  TMaterialColour Diffuse{1, 1, 1, 1};
  TMaterialColour Specular{0, 0, 0, 1};
  TMaterialColour Emission{0, 0, 0, 1};
  int8_t PolygonMode = 0;
  int32_t Shininess = 0;
  float Alpha = 1;
};

class TMaterialProps {
public:
  explicit TMaterialProps(TMaterial* owner);
  ~TMaterialProps();
  TMaterialProps(const TMaterialProps&) = delete;
  TMaterialProps& operator=(const TMaterialProps&) = delete;

  // 0 opaque, 1 alpha blend, 2 additive.
  void SetBlendMode(int8_t mode) { BlendMode = mode; }
  void Apply(TRendererGL& renderer);
  // Always true (a mesh repeats its draw until it is).
  bool Unapply(TRendererGL& renderer);
  // Binds the texture (creating and uploading it) when it is enabled.
  void PrepareTexture(TRendererGL& renderer);
  void ReleaseTexture();
  TTexture& GetTexture() const { return *FTexture; }
  TMaterial* GetOwner() const { return FOwner; }

  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  TSimpleString Name;
  TFaceProperties Front;
  TFaceProperties Back;
  int8_t BlendMode = 0;
  bool NoFog = false;
  bool NoLighting = false;

private:
  std::unique_ptr<TTexture> FTexture;
  TMaterial* FOwner;
  // Whether this material's Apply turned fog or lighting off (or nested inside one that did),
  // so that its Unapply gives back exactly what it took.
  bool FFogTaken = false;
  bool FLightingTaken = false;
};

class TMaterial {
public:
  // With a list, the name is "RepoMaterial" made unique in it; the material is not added.
  explicit TMaterial(TMaterialList* list = nullptr);
  ~TMaterial();
  TMaterial(const TMaterial&) = delete;
  TMaterial& operator=(const TMaterial&) = delete;

  const TSimpleString& GetName() const { return FName; }
  // A name another material of the list holds gets the next free number appended.
  void SetName(const TSimpleString& name);
  const TSimpleString& GetSecondMaterialName() const { return FSecondName; }
  void SetSecondMaterialName(const TSimpleString& name) {
    FSecondName = name;
    FSecond = nullptr;
  }
  TMaterialProps& GetProperties() const { return *FProperties; }
  TTexture& GetTexture() const { return FProperties->GetTexture(); }
  TMaterialList* GetList() const { return FList; }
  bool IsInUse() const { return FInUse; }
  void SetInUse(bool inUse) { FInUse = inUse; }
  bool IsIdentityTransform() const { return FIdentityTransform; }
  const TMatrix& GetTextureMatrix() const { return FTextureMatrix; }
  void SetTextureMatrix(const TMatrix& matrix, bool identity) {
    FTextureMatrix = matrix;
    FIdentityTransform = identity;
  }
  // The second material found by the last Apply; none when it was not wanted or not found.
  TMaterial* GetSecondMaterial() const { return FSecond; }

  void Apply(TRendererGL& renderer);
  bool Unapply(TRendererGL& renderer);
  void PrepareTexture(TRendererGL& renderer) { FProperties->PrepareTexture(renderer); }
  // This material's texture, then those along the chain of second materials (each once).
  void ReleaseTextures();

  // int32 0, name, second material name, properties, texture offset, texture scale, int32
  // identity transform, in-use byte.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  TCoordinate TextureOffset{TVector4d(0, 0, 0, 0)};
  TCoordinate TextureScale{TVector4d(1, 1, 1, 0)};

private:
  TSimpleString FSecondName;
  TSimpleString FName;
  std::unique_ptr<TMaterialProps> FProperties;
  bool FIdentityTransform = true;
  TMatrix FTextureMatrix;
  TMaterial* FSecond = nullptr;
  bool FInUse = false;
  TMaterialList* FList;
};

class TMaterialList : public TTemplateList<TMaterial> {
public:
  // Filters of Count and Write.
  static constexpr int32_t AllMaterials = 0;
  static constexpr int32_t UnusedMaterials = 1;
  static constexpr int32_t UsedMaterials = 2;

  TMaterialList() = default;

  using TSimpleList::Count;
  // The first material of exactly that name (case-sensitive), or none.
  TMaterial* Find(const TSimpleString& name) const;
  // The name, or the name followed by 1, 2, ... (no separator) while it is taken.
  TSimpleString MakeUniqueName(const TSimpleString& name) const;
  // Materials passing the filter; any other filter value counts none.
  int32_t Count(int32_t filter) const;
  // int32 0, int32 count, the materials passing the filter in list order.
  void Write(TOStreamBase& s, int32_t filter) const;
  // Appends the stored materials with their stored names (not made unique).
  void Read(TIStreamBase& s);
  void ReleaseTextures();
};
