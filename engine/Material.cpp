#include "engine/Material.h"

#include <set>

#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "foundation/Streams.h"

namespace {

void WriteColour(TOStreamBase& s, const TMaterialColour& c) { s << int32_t(0) << c[0] << c[1] << c[2] << c[3]; }

void ReadColour(TIStreamBase& s, TMaterialColour& c) {
  int32_t version = 0;
  s >> version >> c[0] >> c[1] >> c[2] >> c[3];
}

bool ReadBool(TIStreamBase& s) {
  int32_t value = 0;
  s >> value;
  return value != 0;
}

}  // namespace

// Face properties.

void TFaceProperties::SetAlpha(float alpha) {
  Alpha = alpha;
  Ambient[3] = Diffuse[3] = Specular[3] = Emission[3] = alpha;
}

void TFaceProperties::Apply(TRendererGL& renderer, GLenum face) const {
  renderer.SetMaterial(face, Emission.data(), Ambient.data(), Diffuse.data(), Specular.data(), Shininess);
  switch (PolygonMode) {
    case 0: renderer.SetPolygonMode(face, GL_FILL); break;
    case 1: renderer.SetPolygonMode(face, GL_LINE); break;
    case 2: renderer.SetPolygonMode(face, GL_POINT); break;
    default: break;
  }
}

void TFaceProperties::Write(TOStreamBase& s) const {
  s << int32_t(0);
  WriteColour(s, Ambient);
  WriteColour(s, Diffuse);
  WriteColour(s, Specular);
  WriteColour(s, Emission);
  s << int32_t(PolygonMode) << Shininess;
}

void TFaceProperties::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  ReadColour(s, Ambient);
  ReadColour(s, Diffuse);
  ReadColour(s, Specular);
  ReadColour(s, Emission);
  int32_t mode = 0;
  s >> mode >> Shininess;
  PolygonMode = static_cast<int8_t>(mode);
  Alpha = 1;
}

// Material properties.

TMaterialProps::TMaterialProps(TMaterial* owner) : FTexture(std::make_unique<TTexture>()), FOwner(owner) {}

TMaterialProps::~TMaterialProps() = default;

void TMaterialProps::Apply(TRendererGL& renderer) {
  if (renderer.IsStateEnabled(rsLighting)) {
    Front.Apply(renderer, GL_FRONT);
    if (!renderer.IsStateEnabled(rsCullFace)) Back.Apply(renderer, GL_BACK);
  }
  switch (BlendMode) {
    case 0: renderer.DisableState(rsBlend); break;
    case 1:
      renderer.EnableState(rsBlend);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case 2:
      renderer.EnableState(rsBlend);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    default: break;
  }
  // Materials without fog or lighting may nest; the state comes back when the outermost one
  // that took it away is unapplied.
  if (NoFog && !FFogTaken && (renderer.IsStateEnabled(rsFog) || renderer.FogSuppression > 0)) {
    renderer.DisableState(rsFog);
    ++renderer.FogSuppression;
    FFogTaken = true;
  }
  if (NoLighting && !FLightingTaken && (renderer.IsStateEnabled(rsLighting) || renderer.LightingSuppression > 0)) {
    renderer.DisableState(rsLighting);
    ++renderer.LightingSuppression;
    FLightingTaken = true;
  }
  FTexture->Apply(renderer);
}

bool TMaterialProps::Unapply(TRendererGL& renderer) {
  if (FLightingTaken) {
    FLightingTaken = false;
    if (renderer.LightingSuppression > 0 && --renderer.LightingSuppression == 0) renderer.EnableState(rsLighting);
  }
  if (FFogTaken) {
    FFogTaken = false;
    if (renderer.FogSuppression > 0 && --renderer.FogSuppression == 0) renderer.EnableState(rsFog);
  }
  renderer.DisableState(rsBlend);
  if (!FTexture->IsDisabled()) FTexture->Unapply(renderer);
  return true;
}

void TMaterialProps::PrepareTexture(TRendererGL& renderer) {
  if (!FTexture->IsDisabled()) FTexture->Bind(renderer);
}

void TMaterialProps::ReleaseTexture() { FTexture->Release(); }

void TMaterialProps::Write(TOStreamBase& s) const {
  s << int32_t(0) << Name;
  Front.Write(s);
  Back.Write(s);
  s << int32_t(BlendMode);
  FTexture->Write(s);
  s << int32_t(NoFog ? 1 : 0) << int32_t(NoLighting ? 1 : 0);
}

void TMaterialProps::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> Name;
  Front.Read(s);
  Back.Read(s);
  int32_t blend = 0;
  s >> blend;
  BlendMode = static_cast<int8_t>(blend);
  FTexture->Read(s);
  NoFog = ReadBool(s);
  NoLighting = ReadBool(s);
}

// Material.

TMaterial::TMaterial(TMaterialList* list)
    : FName(list ? list->MakeUniqueName("RepoMaterial") : TSimpleString()),
      FProperties(std::make_unique<TMaterialProps>(this)),
      FList(list) {}

TMaterial::~TMaterial() = default;

void TMaterial::SetName(const TSimpleString& name) {
  if (name == FName) return;
  if (FList) {
    TMaterial* holder = FList->Find(name);
    FName = holder && holder != this ? FList->MakeUniqueName(name) : name;
  } else {
    FName = name;
  }
}

void TMaterial::Apply(TRendererGL& renderer) {
  TTexture& own = GetTexture();
  bool wanted = !FSecondName.IsEmpty() && !renderer.MultitextureFlag();
  // Looked up on every use, so a second material deleted from the list is never used.
  FSecond = wanted && FList ? FList->Find(FSecondName) : nullptr;
  bool usable = FSecond && !FSecond->GetTexture().IsDisabled();
  if (!usable) {
    if (!own.IsDisabled() && !FIdentityTransform) renderer.LoadTextureMatrix(FTextureMatrix);
    FProperties->Apply(renderer);
    return;
  }
  if (!FIdentityTransform) renderer.LoadTextureMatrix(FTextureMatrix);
  FProperties->Apply(renderer);
  TTexture& second = FSecond->GetTexture();
  second.ApplyOnUnit1(renderer, *FSecond);
  bool secondPlain = second.GetGenerationMode() == 0;
  if (!own.IsDisabled() && own.GetGenerationMode() == 0) {
    if (secondPlain)
      renderer.SelectBothUnits();
    else
      renderer.SelectUnit0();
  } else {
    if (secondPlain)
      renderer.SelectUnit1();
    else
      renderer.SelectUnit0();
  }
}

bool TMaterial::Unapply(TRendererGL& renderer) {
  if (FSecond && !renderer.MultitextureFlag()) {
    FSecond->GetTexture().UnapplyOnUnit1(*FSecond);
    renderer.SelectUnit0();
  }
  bool result = FProperties->Unapply(renderer);
  if (!GetTexture().IsDisabled() && !FIdentityTransform) renderer.ResetTextureMatrix();
  return result;
}

void TMaterial::ReleaseTextures() {
  std::set<const TMaterial*> visited;
  TMaterial* material = this;
  while (material && visited.insert(material).second) {
    material->FProperties->ReleaseTexture();
    if (material->FSecondName.IsEmpty() || !material->FList) break;
    material = material->FList->Find(material->FSecondName);
  }
}

void TMaterial::Write(TOStreamBase& s) const {
  s << int32_t(0) << FName << FSecondName;
  FProperties->Write(s);
  TextureOffset.Write(s);
  TextureScale.Write(s);
  s << int32_t(FIdentityTransform ? 1 : 0) << uint8_t(FInUse ? 1 : 0);
}

void TMaterial::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> FName >> FSecondName;
  FSecond = nullptr;
  FProperties->Read(s);
  TextureOffset.Read(s);
  TextureScale.Read(s);
  FIdentityTransform = ReadBool(s);
  uint8_t inUse = 0;
  s >> inUse;
  FInUse = inUse != 0;
}

// Material list.

TMaterial* TMaterialList::Find(const TSimpleString& name) const {
  for (int32_t i = 0; i < FCount; ++i) {
    TMaterial* material = (*this)[i];
    if (material->GetName() == name) return material;
  }
  return nullptr;
}

TSimpleString TMaterialList::MakeUniqueName(const TSimpleString& name) const {
  TSimpleString candidate = name;
  for (int32_t n = 1; Find(candidate); ++n) candidate = name + TSimpleString(n);
  return candidate;
}

int32_t TMaterialList::Count(int32_t filter) const {
  if (filter == AllMaterials) return FCount;
  if (filter != UnusedMaterials && filter != UsedMaterials) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < FCount; ++i) n += (*this)[i]->IsInUse() == (filter == UsedMaterials);
  return n;
}

void TMaterialList::Write(TOStreamBase& s, int32_t filter) const {
  s << int32_t(0) << Count(filter);
  if (filter != AllMaterials && filter != UnusedMaterials && filter != UsedMaterials) return;
  for (int32_t i = 0; i < FCount; ++i) {
    TMaterial* material = (*this)[i];
    if (filter == AllMaterials || material->IsInUse() == (filter == UsedMaterials)) material->Write(s);
  }
}

void TMaterialList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  // A material record holds at least its version, two string lengths and the properties.
  int32_t count = ReadCount(s, 16);
  for (int32_t i = 0; i < count; ++i) {
    auto material = std::make_unique<TMaterial>(this);
    material->Read(s);
    Add(material.release());
  }
}

void TMaterialList::ReleaseTextures() {
  for (int32_t i = 0; i < FCount; ++i) (*this)[i]->GetProperties().ReleaseTexture();
}
