#include "engine/KorTerrain.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/GLExtensions.h"
#include "engine/KorInsertHooks.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "foundation/AreaRect.h"
#include "foundation/heightmap/CellRect.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/TextureSource.h"

std::unique_ptr<TSphereTree> TKorTerrain::NewInsertSphereTree() {
  constexpr int32_t MaximumNodes = 1000;
  constexpr float RootMaximumRadius = 1000.0f;
  constexpr float LeafMaximumRadius = 500.0f;
  constexpr float Gravy = 10.0f;
  return std::make_unique<TSphereTree>(MaximumNodes, RootMaximumRadius, LeafMaximumRadius, Gravy);
}

TKorTerrain::TKorTerrain(TWorld* world) : TTerrainBase(world, 0, 0), FSphereTree(NewInsertSphereTree()) {}

TKorTerrain::~TKorTerrain() {
  FTerrainMesh.reset();
  for (int32_t i = 0; i < FInserts.Count(); ++i) {
    TInsert* insert = FInserts.GetInsert(i);
    if (insert->GetParent()) continue;
    uint8_t id = insert->GetClassId();
    if (id == ClassIdKorInsert || id == ClassIdKorMeshInsert) insert->RemoveFromSphereTree(*FSphereTree);
  }
  // Whatever else is still in the tree leaves it too, so no insert is deleted while the tree
  // refers to it.
  for (int32_t i = 0; i < FInserts.Count(); ++i)
    if (FInserts.GetInsert(i)->GetSphereNode()) FInserts.GetInsert(i)->RemoveFromSphereTree(*FSphereTree);
  FSphereTree->ProcessPending();
}

// Mesh and textures.

void TKorTerrain::SetHeightMap(TTerrainHeightMap* heightMap, TBitmap32* textureBitmap) {
  FHeightMap = heightMap;
  FMapWidth = heightMap ? heightMap->GetWidth() : 0;
  FMapHeight = heightMap ? heightMap->GetHeight() : 0;
  SetTextureBitmap(textureBitmap);
  if (!FTerrainMesh) {
    FTerrainMesh = std::make_unique<TMesh>(nullptr);
    FTerrainMesh->SetFlag(DrawableOptionDirect, true);
    if (TMaterialProps* props = FTerrainMesh->GetMaterialProps()) {
      for (TFaceProperties* face : {&props->Front, &props->Back}) {
        face->SetAmbient(0.2f, 0.2f, 0.2f, 1);
        face->SetDiffuse(0.7f, 0.7f, 0.7f, 1);
      }
    }
    FSubMesh = new THeightMapSubMesh(&FTerrainMesh->GetSubMeshes());
    FSubMesh->SetHeightMap(heightMap);
    FSubMesh->SetDetailCoordinates(FDetail);
    FSubMesh->SetDetailScale(FDetailRepeat);
  } else {
    FSubMesh->SetHeightMap(heightMap);
  }
}


void TKorTerrain::UpdateTextureRect(const TAreaRect& rect) {
  if (!FTerrainTexture) return;
  if (TBitmap32* bitmap = FTerrainTexture->GetBitmap()) bitmap->SetDirtyRect(rect);
  FTerrainTexture->ImageChanged();
}

void TKorTerrain::UpdateMeshRegion(const TCellRect& rect) {
  if (FSubMesh) FSubMesh->UpdateRegion(rect);
}

void TKorTerrain::SetDrawMode(uint8_t mode) {
  if (FSubMesh) FSubMesh->SetDrawMode(mode);
}

void TKorTerrain::RebuildMesh() {
  if (FSubMesh) FSubMesh->Rebuild();
}

void TKorTerrain::SetTextureWindow(const TVector2d& start, const TVector2d& end) {
  if (FSubMesh) FSubMesh->SetTextureWindow(start, end);
}

void TKorTerrain::SetSampleSteps(uint8_t columnCode, uint8_t rowCode) {
  if (FSubMesh) FSubMesh->SetSampleSteps(columnCode, rowCode);
}

int32_t TKorTerrain::GetMeshVertexCount() const { return FSubMesh ? FSubMesh->Vertices.Count() : 0; }

void TKorTerrain::SetDetail(bool on) {
  FDetail = on;
  if (FSubMesh) FSubMesh->SetDetailCoordinates(on);
}

void TKorTerrain::SetDetailScale(float repeat) {
  if (repeat > 0) FDetailRepeat = repeat;
  if (FSubMesh) FSubMesh->SetDetailScale(FDetailRepeat);
}

// Queries.

TBoundingBox TKorTerrain::GetBounds() const {
  TVector3d maximum(FSizeX, 0, FSizeZ);
  if (DisplayTransformed) maximum = maximum * DisplayScale;
  return TBoundingBox(TVector3d(0, 0, 0), maximum);
}

// Map space: the ground and the water over it.
bool TKorTerrain::GetMapGroundBox(TBoundingBox& box) const {
  float lowest = 0, highest = 0;
  if (!FSubMesh || !FSubMesh->GetHeightRange(lowest, highest)) return false;
  if (IsWaterVisible()) {
    lowest = std::min(lowest, FWaterHeight);
    highest = std::max(highest, FWaterHeight);
  }
  // The mesh ends at its last row and column of cells, a cell short of the terrain's extent (taken
  // from the extent, which a change of scale sets before the mesh is built again).
  const float x = FMapWidth > 1 ? FSizeX * float(FMapWidth - 1) / float(FMapWidth) : FSizeX;
  const float z = FMapHeight > 1 ? FSizeZ * float(FMapHeight - 1) / float(FMapHeight) : FSizeZ;
  box = TBoundingBox(TVector3d(0, lowest, 0), TVector3d(x, highest, z));
  return true;
}

bool TKorTerrain::GetGroundBox(TBoundingBox& box) const {
  if (!GetMapGroundBox(box)) return false;
  if (DisplayTransformed) box = TBoundingBox(box.Min * DisplayScale, box.Max * DisplayScale);
  return true;
}

bool TKorTerrain::GetDrawnBox(TBoundingBox& box) const {
  if (!GetMapGroundBox(box)) return false;
  // Every insert the tree holds lies inside one of the leaf tree's top spheres (insert space).
  if (const TSphereNode* root = FSphereTree->GetLeafTreeRoot()) {
    for (const TSphereNode* node = root->FirstChild; node; node = node->NextSibling) {
      const TVector3d c = ToMap(node->Sphere.Centre);
      const float r = node->Sphere.Radius;
      box.Extend(c - TVector3d(r, r, r));
      box.Extend(c + TVector3d(r, r, r));
    }
  }
  if (DisplayTransformed) box = TBoundingBox(box.Min * DisplayScale, box.Max * DisplayScale);
  return true;
}

bool TKorTerrain::MapCell(const TVector3d& p, float& cx, float& cz) const {
  if (!FHeightMap || FMapWidth <= 0 || FMapHeight <= 0 || FHeightMap->DrawnWidth() == 0) return false;
  // Square cells, as the mesh is drawn: a point is on the terrain inside its drawn width and depth.
  float w = FHeightMap->DrawnWidth();
  cx = static_cast<float>(FMapWidth) * p.x / w;
  cz = static_cast<float>(FMapWidth) * p.z / w;
  return !(cx < 0 || cx >= FMapWidth || cz < 0 || cz >= FMapHeight);
}

float TKorTerrain::GetHeightMapHeight(const TVector3d& point) const {
  float cx = 0, cz = 0;
  if (!MapCell(point, cx, cz)) return 0;
  // The ground as the mesh draws it: cell (i, j) stands at (i, j) x the cell size, so the height
  // is the bilinear one at the cell position itself (beyond the last sample, the edge's height).
  return FHeightMap->HeightAtCell(cx, cz);
}

float TKorTerrain::GetHeightAt(const TVector3d& point) const {
  TVector3d p = point;
  bool scaled = DisplayTransformed && DisplayScale != 0;
  if (scaled) p = p * (1.0f / DisplayScale);
  float height = GetHeightMapHeight(p);
  return scaled ? height * DisplayScale : height;
}

// Drawing.

void TKorTerrain::Draw(TRendererGL& renderer) {
  bool lightingWas = renderer.IsStateEnabled(rsLighting);
  if (!lightingWas && LightingStyle == LightingShaded) renderer.EnableState(rsLighting);
  // What this draw switches, given back at its end.
  bool blendWas = renderer.IsStateEnabled(rsBlend);
  bool textureWas = renderer.IsStateEnabled(rsTexture2D);
  bool unit1On = false;

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (DisplayTransformed) glScalef(DisplayScale, DisplayScale, DisplayScale);

  if (FTerrainMesh) {
    bool materialSwitch = renderer.MaterialSwitch;
    if (LightingStyle == LightingTextured) {
      glColor4f(1, 1, 1, 1);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      renderer.EnableState(rsBlend);
      unit1On = BindTerrainTextures(renderer);
      renderer.MaterialSwitch = false;
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      renderer.EnableState(rsBlend);
    }
    FTerrainMesh->Draw(renderer);
    if (materialSwitch) renderer.MaterialSwitch = true;
    if (unit1On) {
      GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
      GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
  }

  if (FWaterVisible) DrawWaterPlane(renderer);
  if (textureWas)
    renderer.EnableState(rsTexture2D);
  else
    renderer.DisableState(rsTexture2D);
  if (blendWas)
    renderer.EnableState(rsBlend);
  else
    renderer.DisableState(rsBlend);

  if (!lightingWas && LightingStyle == LightingShaded) renderer.DisableState(rsLighting);
  bool insertLightingWas = renderer.IsStateEnabled(rsLighting);
  if (!insertLightingWas) renderer.EnableState(rsLighting);

  if (TCamera* camera = FWorld ? FWorld->GetCamera() : nullptr) {
    TVector3d eye = camera->GetPosition();
    float inverse = DisplayScale != 0 ? 1.0f / DisplayScale : 1.0f;
    auto toInsert = [&](const TVector3d& p) { return DisplayTransformed ? p * inverse - DisplayOffset : p; };
    if (DisplayTransformed) glTranslatef(DisplayOffset.x, DisplayOffset.y, DisplayOffset.z);
    eye = toInsert(eye);
    int32_t W = static_cast<int32_t>(camera->GetViewWidth()), H = static_cast<int32_t>(camera->GetViewHeight());
    const TVector2d pixels[4] = {TVector2d(0, 0), TVector2d(0, static_cast<float>(H)),
                                 TVector2d(static_cast<float>(W), static_cast<float>(H)),
                                 TVector2d(static_cast<float>(W), 0)};
    TVector3d corners[4];
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
      ok = renderer.UnprojectPixel(*camera, pixels[i], corners[i]);
      corners[i] = toInsert(corners[i]);
    }
    if (ok) {
      TFrustum frustum;
      frustum.SetFromCorners(eye, corners[0], corners[1], corners[2], corners[3], camera->GetFarPlane());
      FCurrentRenderer = &renderer;
      FEye = eye;
      const float halfAngle = camera->GetFieldOfView() * 0.5f;
      FFocalPixels = std::tan(halfAngle) > 0 ? 0.5f * static_cast<float>(H) / std::tan(halfAngle) : 1.0f;
      FInView.clear();
      FSphereTree->ResetVisibility();
      FSphereTree->VisitFrustum(frustum, this);
      DrawGatheredInserts(frustum);
      FCurrentRenderer = nullptr;
    }
  }

  glPopMatrix();
  if (!insertLightingWas) renderer.DisableState(rsLighting);
}

void TKorTerrain::DrawWaterPlane(TRendererGL& renderer) {
  bool culling = renderer.DisableState(rsCullFace);
  // Without a water texture the plane is plain half-transparent white, not whatever is bound.
  if (FWaterTexture)
    renderer.EnableState(rsTexture2D);
  else
    renderer.DisableState(rsTexture2D);
  renderer.EnableState(rsBlend);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (FWaterTexture) {
    renderer.BindTexture(0, GL_TEXTURE_2D, FWaterTexture->Bind(renderer));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  glColor4f(1, 1, 1, 0.5f);
  float X = FSizeX, Z = FSizeZ, h = FWaterHeight, R = WaterRepeat, d = FWaterScrollOffset;
  float a = X != 0 ? R * d / X : 0, b = X != 0 ? R * (X + d) / X : R;
  // The water ends where the drawn terrain ends (its last row and column of vertices, short of the
  // size on a map drawn at every few cells), its texture keeping the scale of the whole size.
  float XE = X, ZE = Z;
  if (FSubMesh && FSubMesh->GetDrawnExtent(XE, ZE)) {
    XE = std::min(XE, X);
    ZE = std::min(ZE, Z);
  }
  const float bE = Z != 0 ? a + (b - a) * ZE / Z : b, RE = X != 0 ? R * XE / X : R;
  renderer.BeginPrimitive(GL_QUADS);
  glTexCoord2f(a, 0);
  glVertex3f(0, h, 0);
  glTexCoord2f(bE, 0);
  glVertex3f(0, h, ZE);
  glTexCoord2f(bE, RE);
  glVertex3f(XE, h, ZE);
  glTexCoord2f(a, RE);
  glVertex3f(XE, h, 0);
  renderer.EndPrimitive();
  glColor4f(1, 1, 1, 1);
  renderer.DisableState(rsTexture2D);
  if (culling) renderer.EnableState(rsCullFace);
}

void TKorTerrain::VisibilityCallback(const TFrustum&, TSphereNode* node, int state) {
  if (state == SphereOutside || !node || !node->UserObject) return;
  const float d = (node->Sphere.Centre - FEye).Length();
  const float pixels = d > 0 ? node->Sphere.Radius * FFocalPixels / d : 1.0e30f;
  FInView.push_back(TInView{node, state, pixels});
}

void TKorTerrain::DrawGatheredInserts(const TFrustum& frustum) {
  TRendererGL& renderer = *FCurrentRenderer;
  const size_t budget = static_cast<size_t>(std::max(FullDrawBudget, 0));
  if (FInView.size() > budget) {
    // The largest on screen first; only they get the full draw.
    std::nth_element(FInView.begin(), FInView.begin() + static_cast<std::ptrdiff_t>(budget), FInView.end(),
                     [](const TInView& a, const TInView& b) { return a.Pixels > b.Pixels; });
  }
  const size_t full = std::min(budget, FInView.size());
  for (size_t i = 0; i < full; ++i) DrawVisibleInsert(frustum, FInView[i].Node, FInView[i].State);
  if (full == FInView.size()) return;

  FFarLines.clear();
  FFarPoints.clear();
  for (size_t i = full; i < FInView.size(); ++i) {
    TInsert* insert = FInView[i].Node->UserObject;
    if (!KorInsertIsShown(insert)) continue;
    const TBoundingSphere& sphere = FInView[i].Node->Sphere;
    if (LimitViewDistance && (sphere.Centre - FEye).Length() > renderer.ViewDistance) continue;
    if (InsertClipArea.Set) {
      TBoundingBox box = insert->GetWorldBoundingBox();
      if (box.Max.x < InsertClipArea.MinX || box.Min.x > InsertClipArea.MaxX || box.Max.z < InsertClipArea.MinZ ||
          box.Min.z > InsertClipArea.MaxZ)
        continue;
    }
    if (FInView[i].Pixels < 1.0f) {
      FFarPoints.insert(FFarPoints.end(), {sphere.Centre.x, sphere.Centre.y, sphere.Centre.z});
    } else {
      // The twelve edges of the object's box carried into the world.
      const TBoundingBox local = insert->GetBoundingBox();
      const TMatrix& m = insert->GetWorldTransform().GetMatrix();
      TVector3d c[8];
      for (int k = 0; k < 8; ++k)
        m.TransformPoint(TVector3d(k & 1 ? local.Max.x : local.Min.x, k & 2 ? local.Max.y : local.Min.y,
                                   k & 4 ? local.Max.z : local.Min.z),
                         c[k]);
      static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                            {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
      for (const auto& e : kEdges)
        FFarLines.insert(FFarLines.end(), {c[e[0]].x, c[e[0]].y, c[e[0]].z, c[e[1]].x, c[e[1]].y, c[e[1]].z});
    }
    ++InsertsDrawn;
    ++InsertsBatched;
  }
  DrawBatches(renderer);
}

void TKorTerrain::DrawBatches(TRendererGL& renderer) {
  renderer.FinishPrimitive();
  const bool lit = renderer.DisableState(rsLighting);
  const bool textured = renderer.DisableState(rsTexture2D);
  glColor4f(0.85f, 0.85f, 0.8f, 1);
  glPointSize(2);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (!FFarLines.empty()) {
    glVertexPointer(3, GL_FLOAT, 0, FFarLines.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(FFarLines.size() / 3));
  }
  if (!FFarPoints.empty()) {
    glVertexPointer(3, GL_FLOAT, 0, FFarPoints.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(FFarPoints.size() / 3));
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glPointSize(1);
  glColor4f(1, 1, 1, 1);
  if (textured) renderer.EnableState(rsTexture2D);
  if (lit) renderer.EnableState(rsLighting);
}

void TKorTerrain::DrawVisibleInsert(const TFrustum& frustum, TSphereNode* node, int state) {
  if (state == SphereOutside || !node || !node->UserObject || !FCurrentRenderer) return;
  TInsert* insert = node->UserObject;
  if (!KorInsertIsShown(insert)) return;
  TRendererGL& renderer = *FCurrentRenderer;
  TWorldObject* object = insert->GetObject();
  if (InsertClipArea.Set && object) {
    TBoundingBox box = insert->GetWorldBoundingBox();
    if (box.Max.x < InsertClipArea.MinX || box.Min.x > InsertClipArea.MaxX || box.Max.z < InsertClipArea.MinZ ||
        box.Min.z > InsertClipArea.MaxZ)
      return;
  }
  bool fading = false;
  float alpha = 1;
  TMaterialProps* props = nullptr;
  TFaceProperties savedFront;
  int8_t savedBlend = 0;
  if (LimitViewDistance) {
    float d = (insert->GetWorldBoundingBox().Centre() - FEye).Length();
    if (d > renderer.ViewDistance) return;
    if (object) {
      float f = renderer.ViewDistance > 0 ? d / renderer.ViewDistance : 0;
      if (f > 0.9f) {
        alpha = (1 - f) * 10;
        fading = true;
      }
      if (auto* drawable = dynamic_cast<TDrawableObject*>(object)) props = drawable->GetMaterialProps();
      // The properties belong to the placed object, which every insert of it shares: they are
      // given back after this draw, so a mesh last drawn faded does not stay translucent.
      if (props) {
        savedFront = props->Front;
        savedBlend = props->BlendMode;
        props->SetBlendMode(1);
        props->Front.SetAlpha(alpha);
      }
      glColor4f(1, 1, 1, alpha);
    }
  }
  bool unlit = fading && renderer.IsStateEnabled(rsLighting);
  if (unlit) renderer.DisableState(rsLighting);
  insert->Draw(renderer, false);
  if (unlit) renderer.EnableState(rsLighting);
  if (props) {
    props->Front = savedFront;
    props->BlendMode = savedBlend;
  }
  if (LimitViewDistance && object) glColor4f(1, 1, 1, 1);
  LastDrawnAlpha = alpha;
  ++InsertsDrawn;
}
