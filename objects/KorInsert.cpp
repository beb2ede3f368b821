#include "objects/KorInsert.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/KorInsertHooks.h"
#include "engine/PlaceableObject.h"
#include "engine/RendererGL.h"
#include "foundation/Streams.h"

namespace {

bool HasBounds(const TBoundingBox& box) {
  // The zero box of an insert without an object, or a box never extended.
  if (box.Min.x > box.Max.x || box.Min.y > box.Max.y || box.Min.z > box.Max.z) return false;
  return box.SizeX() != 0 || box.SizeY() != 0 || box.SizeZ() != 0;
}

// Switches lighting off through the renderer's cache when it has one; returns whether it was on.
bool LightingOff(TRendererBase& renderer) {
  if (auto* gl = dynamic_cast<TRendererGL*>(&renderer)) return gl->DisableState(rsLighting);
  bool was = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  return was;
}

void LightingBack(TRendererBase& renderer, bool wasOn) {
  if (!wasOn) return;
  if (auto* gl = dynamic_cast<TRendererGL*>(&renderer))
    gl->EnableState(rsLighting);
  else
    glEnable(GL_LIGHTING);
}

}  // namespace

void InstallKorInsertHooks() {
  static const bool installed = [] {
    auto& h = TKorInsertHooks::Get();
    h.IsShown = [](TInsert* insert) {
      auto* k = dynamic_cast<TKorInsert*>(insert);
      return !k || k->IsShown();
    };
    h.SetVisible = [](TInsert* insert, bool visible) {
      if (auto* k = dynamic_cast<TKorInsert*>(insert)) k->Visible = visible;
    };
    h.IsFixedToTerrain = [](TInsert* insert) {
      auto* k = dynamic_cast<TKorInsert*>(insert);
      return k && k->FixToTerrain;
    };
    h.GetTerrainOffset = [](TInsert* insert) {
      auto* k = dynamic_cast<TKorInsert*>(insert);
      return k ? k->TerrainOffset : 0.0f;
    };
    h.GetMeshObject = [](TInsert* insert) -> TWorldObject* {
      auto* k = dynamic_cast<TKorInsert*>(insert);
      return k ? k->GetMeshObject() : insert->GetObject();
    };
    h.SetMeshObject = [](TInsert* insert, TWorldObject* object) {
      if (auto* k = dynamic_cast<TKorMeshInsert*>(insert))
        k->SetMeshObject(object);
      else
        insert->SetObject(object);
    };
    return true;
  }();
  (void)installed;
}

TKorInsert::TKorInsert(TWorld* world, TWorldObject* object) : TInsert(world, object) { InstallKorInsertHooks(); }

TKorInsert::TKorInsert(TWorld* world, const TKorInsert& source)
    : TInsert(world, source),
      UserData(source.UserData),
      FixToTerrain(source.FixToTerrain),
      TerrainOffset(source.TerrainOffset),
      CastsShadows(source.CastsShadows),
      TextLabel(source.TextLabel) {}

TKorInsert::~TKorInsert() = default;

TObjectTextSettings& TKorInsert::ObjectText() {
  static TObjectTextSettings settings;
  return settings;
}

void TKorInsert::Write(TOStreamBase& s) const {
  TInsert::Write(s);
  s << int32_t(1);
  UserData.Write(s);
  s << FixToTerrain << TerrainOffset << CastsShadows << TextLabel;
}

void TKorInsert::Read(TIStreamBase& s) {
  TInsert::Read(s);
  int32_t version = ReadVersion(s, 1);
  UserData.Read(s);
  s >> FixToTerrain >> TerrainOffset >> CastsShadows;
  if (version >= 1) s >> TextLabel;
}

std::unique_ptr<TInsert> TKorInsert::Clone() const { return std::make_unique<TKorInsert>(GetWorld(), *this); }

bool TKorInsert::IsSelectedInTree() const {
  for (const TInsert* p = this; p; p = p->GetParent()) {
    auto* k = dynamic_cast<const TKorInsert*>(p);
    if (k && k->Selected) return true;
  }
  return false;
}

bool TKorInsert::IsShown() const {
  for (const TInsert* p = this; p; p = p->GetParent()) {
    auto* k = dynamic_cast<const TKorInsert*>(p);
    if (k && !k->Visible) return false;
  }
  return true;
}

void TKorInsert::DrawSelectionBox(TRendererBase& renderer, const TBoundingBox& box) {
  if (!IsSelectedInTree() || !HasBounds(box)) return;
  bool lit = LightingOff(renderer);
  renderer.SetColour(0, 1, 0, 1);
  renderer.DrawBox(box.Min, box.Max, TMatrix());
  renderer.FinishPrimitive();
  LightingBack(renderer, lit);
  renderer.SetColour(1, 1, 1, 1);
}

void TKorInsert::Draw(TRendererBase& renderer, bool withChildren) {
  if (!Visible) return;
  renderer.FinishPrimitive();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(GetWorldTransform().GetMatrix().m);
  DrawSelectionBox(renderer, GetBoundingBox());
  glPopMatrix();
  if (withChildren) TInsert::Draw(renderer, true);
}

void TKorMeshInsert::Write(TOStreamBase& s) const {
  TKorInsert::Write(s);
  s << int32_t(0);
}

void TKorMeshInsert::Read(TIStreamBase& s) {
  TKorInsert::Read(s);
  ReadVersion(s, 0);
}

std::unique_ptr<TInsert> TKorMeshInsert::Clone() const {
  return std::make_unique<TKorMeshInsert>(GetWorld(), *this);
}

TBoundingBox TKorMeshInsert::GetBoundingBox() { return PlacedObjectBox(); }

TBoundingSphere TKorMeshInsert::GetBoundingSphere() { return PlacedObjectSphere(); }

void TKorMeshInsert::Draw(TRendererBase& renderer, bool withChildren) {
  if (!Visible) return;
  renderer.FinishPrimitive();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(GetWorldTransform().GetMatrix().m);
  if (auto* placed = dynamic_cast<TPlaceableObject*>(GetObject())) placed->Draw(renderer);
  DrawSelectionBox(renderer, GetBoundingBox());
  glPopMatrix();
  if (ObjectText().Show && !TextLabel.IsEmpty()) DrawLabel(renderer);
  if (withChildren) TInsert::Draw(renderer, true);
}

void TKorMeshInsert::DrawLabel(TRendererBase& renderer) {
  // The label needs the frame's camera to find its place on screen.
  auto* gl = dynamic_cast<TRendererGL*>(&renderer);
  if (!gl || !gl->Camera) return;
  TCamera& camera = *gl->Camera;
  bool lit = gl->DisableState(rsLighting);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const auto& colour = ObjectText().Colour;
  gl->SetColourRGB({colour[0], colour[1], colour[2], 1});
  glLoadMatrixf(camera.GetViewMatrix().GetMatrix().m);

  TBoundingBox box = GetWorldBoundingBox();
  TVector3d anchor = box.Centre();
  anchor.y += 0.6f * box.SizeY();
  float distance = (camera.GetPosition() - anchor).Length();
  TVector3d extent = gl->GetTextExtent(TextLabel);
  TVector3d eye, projected;
  camera.GetViewMatrix().GetMatrix().TransformPoint(anchor, eye);
  camera.GetProjectionMatrix().TransformPoint(eye, projected);
  TVector2d pixel = gl->MapToPixel(projected.x, projected.y);
  pixel.x -= extent.x * 0.5f;
  TVector3d at = gl->PixelToWorld(TVector2d(std::trunc(pixel.x), std::trunc(pixel.y)), distance);
  gl->DrawText(at, TextLabel, true);

  if (lit) gl->EnableState(rsLighting);
  glPopMatrix();
}
