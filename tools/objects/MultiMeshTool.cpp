#include "tools/objects/MultiMeshTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/KorTerrain.h"
#include "engine/PlaceableObject.h"
#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "objects/KorInsert.h"
#include "objects/KorvalenWorld.h"
#include "services/EditorServices.h"
#include "tools/undo/ObjectUndo.h"

namespace {
constexpr float kRadToDeg = 57.29578f;
}

TMultiMeshTool::TMultiMeshTool(TEditorServices* editor) : FEditor(editor) {
  Data.World = editor ? editor->GetWorld() : nullptr;
}

const TTerrainHeightMap* TMultiMeshTool::Ground() const {
  if (!FEditor) return nullptr;
  // The grid covers the whole main map the inserts stand on, whichever layer is edited and whatever
  // window of it: a mask layer (flat, or of another size) or a window would lay it over the wrong
  // ground.
  if (const TKorTerrain* terrain = FEditor->GetTerrain()) return terrain->GetInsertGroundMap();
  return nullptr;
}

int64_t TMultiMeshTool::Columns() const {
  const TTerrainHeightMap* map = Ground();
  if (!map || !(Data.SpacingX > 0)) return 0;
  const double n = std::trunc(double(map->DrawnWidth()) / double(Data.SpacingX));
  return n > 0 ? static_cast<int64_t>(std::min(n, 9.0e15)) : 0;
}

int64_t TMultiMeshTool::Rows() const {
  const TTerrainHeightMap* map = Ground();
  if (!map || !(Data.SpacingZ > 0)) return 0;
  const double n = std::trunc(double(map->DrawnDepth()) / double(Data.SpacingZ));
  return n > 0 ? static_cast<int64_t>(std::min(n, 9.0e15)) : 0;
}

float TMultiMeshTool::ComputeAltitudeFactor() const {
  const TTerrainHeightMap* map = Ground();
  if (!map) return 1;
  float m = std::max(std::fabs(float(map->Minimum)), std::fabs(float(map->Maximum)));
  const TKorTerrain* terrain = FEditor->GetTerrain();
  const TTerrainHeightMap* window = FEditor->GetHeightMap();
  if (terrain->HasInsertGround() && FEditor->GetEditedLayerIndex() == 0 && window && window != map) {
    // Windowed editing of the main map: the copy holds the window's cells as they were cut, and the
    // window as edited since holds them now. The extremes are read from both.
    const TAreaRect r = FEditor->GetEditWindowRect();
    m = 0;
    for (int32_t y = 0; y < map->GetHeight(); ++y)
      for (int32_t x = 0; x < map->GetWidth(); ++x)
        if (x < r.Left || x >= r.Left + window->GetWidth() || y < r.Top || y >= r.Top + window->GetHeight())
          m = std::max(m, std::fabs(float(map->GetValue(x, y))));
    for (int32_t y = 0; y < window->GetHeight(); ++y)
      for (int32_t x = 0; x < window->GetWidth(); ++x) m = std::max(m, std::fabs(float(window->GetValue(x, y))));
  }
  return m == 0 ? 1.0f : 1.0f / m;
}

bool TMultiMeshTool::PassesConstraints(float u, float v, float h, const TVector3d& n) const {
  if (FMask) {
    const auto cx = static_cast<int32_t>(std::floor(float(FMask->GetWidth()) * u));
    const auto cy = static_cast<int32_t>(std::floor(float(FMask->GetHeight()) * v));
    if (!FMask->IsSelected(cx, cy)) return false;
  }
  if (Data.AltitudeConstraint) {
    const float scale = FMap && FMap->HeightScale != 0 ? FMap->HeightScale : 1.0f;
    const float a = FAltitudeFactor * (h / scale);
    if (!(Data.AltitudeMin <= a && a <= Data.AltitudeMax)) return false;
  }
  if (Data.SlopeConstraint) {
    const float s = std::acos(std::clamp(n.y, -1.0f, 1.0f)) * kRadToDeg;
    if (!(Data.SlopeMin <= s && s <= Data.SlopeMax)) return false;
  }
  if (Data.AspectConstraint && n.y < 0.99f) {
    float d = std::atan2(-n.x, n.z) * kRadToDeg;
    if (d < 0) d += 360.0f;
    if (d > 360.0f) d -= 360.0f;
    d += 180.0f;
    if (d < 0) d += 360.0f;
    if (d > 360.0f) d -= 360.0f;
    if (Data.AspectMin < Data.AspectMax) {
      if (!(Data.AspectMin <= d && d <= Data.AspectMax)) return false;
    } else if (!(d >= Data.AspectMin || d <= Data.AspectMax)) {
      return false;
    }
  }
  return true;
}

void TMultiMeshTool::AlignToNormal(TMatrix& m, const TVector3d& n) {
  TVector3d axis(n.z, 0, -n.x);
  const float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
  if (length <= 0.00001f) return;
  axis = TVector3d(axis.x / length, 0, axis.z / length);
  m.Rotate(axis, std::acos(std::clamp(n.y, -1.0f, 1.0f)));
}

bool TMultiMeshTool::CollidesWithInserts(const TBoundingSphere& sphere) {
  if (!sphere.Valid) return false;
  if (FTerrain && FTerrain->HasInsertsInSphere(sphere.Centre, sphere.Radius)) return true;
  const float reach = sphere.Radius + FLargestRadius;
  const auto x0 = static_cast<int64_t>(std::floor((sphere.Centre.x - reach) / FCell));
  const auto x1 = static_cast<int64_t>(std::floor((sphere.Centre.x + reach) / FCell));
  const auto z0 = static_cast<int64_t>(std::floor((sphere.Centre.z - reach) / FCell));
  const auto z1 = static_cast<int64_t>(std::floor((sphere.Centre.z + reach) / FCell));
  for (int64_t cz = z0; cz <= z1; ++cz)
    for (int64_t cx = x0; cx <= x1; ++cx) {
      const auto found = FGrid.find(CellKey(cx, cz));
      if (found == FGrid.end()) continue;
      for (uint32_t index : found->second) {
        const TBoundingSphere& other = FKept[index];
        const TVector3d d = other.Centre - sphere.Centre;
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= sphere.Radius + other.Radius) return true;
      }
    }
  return false;
}

void TMultiMeshTool::Keep(const TBoundingSphere& sphere) {
  if (!sphere.Valid) return;
  FLargestRadius = std::max(FLargestRadius, sphere.Radius);
  const auto cx = static_cast<int64_t>(std::floor(sphere.Centre.x / FCell));
  const auto cz = static_cast<int64_t>(std::floor(sphere.Centre.z / FCell));
  FGrid[CellKey(cx, cz)].push_back(static_cast<uint32_t>(FKept.size()));
  FKept.push_back(sphere);
}

bool TMultiMeshTool::Scatter(TInsert* parent, TProgress* progress) {
  FTried = 0;
  FPlaced = 0;
  FTerrain = FEditor->GetTerrain();
  FMap = Ground();
  FMask = FEditor->GetSelectionMask();
  // The selection belongs to the layer being edited and spans its drawn extents: in windowed
  // editing the window's, which lies at its own place on the map.
  const TTerrainHeightMap* drawn = FEditor->GetHeightMap();
  if (!FMap || !FTerrain || !Data.World) return false;
  auto step = std::make_unique<TKorMeshCompUndo>(FEditor);
  FAltitudeFactor = ComputeAltitudeFactor();

  FKept.clear();
  FGrid.clear();
  FLargestRadius = 0;
  // Cells about as wide as the largest sphere a candidate can have, and never finer than the grid.
  {
    float radius = 0;
    if (auto* placed = dynamic_cast<TPlaceableObject*>(Data.Object)) {
      const TBoundingSphere local = placed->GetBoundingSphere();
      const TVector3d c = local.Centre;
      radius = local.Radius + std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    }
    const float largestScale = std::max(std::fabs(Data.Scale) + std::fabs(Data.ScaleVariance), 0.0001f);
    FCell = std::max({2.0f * radius * largestScale, Data.SpacingX, Data.SpacingZ, 0.001f});
    if (!std::isfinite(FCell)) FCell = 1.0e30f;
  }
  // The kept inserts join the terrain once the run is over, in the order they were kept; a run that
  // is stopped deletes them without their ever having joined it.
  std::vector<TUndoOp*> added;
  TBoundingSphere localSphere;
  if (auto* placed = dynamic_cast<TPlaceableObject*>(Data.Object)) localSphere = placed->GetBoundingSphere();

  TRandom random(static_cast<uint32_t>(Data.Seed));
  const int64_t columns = Columns();
  const int64_t rows = Rows();
  const int64_t total = columns * rows;  // each below 9e15 and bounded by the float extents
  // The grid lies over the main map in the world, so a scatter under a parent covers the same ground
  // as one at the top level: every candidate is judged where it will stand. The selection's u and v
  // go across the drawn layer's cells, as its mask does. The ground as drawn ends at the last
  // sample, and no insert stands beyond it in the air.
  const float width = drawn ? drawn->DrawnWidth() : 0.0f, depth = drawn ? drawn->DrawnDepth() : 0.0f;
  const TVector3d ground = FTerrain->GetInsertGroundExtent();
  // A parent's frame: the inserts' world matrices are carried into it.
  TMatrix toParent;
  if (parent) toParent = parent->GetWorldTransform().GetInverseMatrix();
  bool aborted = false;
  int32_t counter = 1;

  float z = Data.SpacingZ * 0.5f;
  for (int64_t row = 0; row < rows && !aborted; ++row, z += Data.SpacingZ) {
    float x = Data.SpacingX * 0.5f;
    for (int64_t column = 0; column < columns; ++column, x += Data.SpacingX) {
      // Asked every so many candidates, not only per row: one row of a fine grid can be long.
      if (progress && FTried > 0 && FTried % kPollInterval == 0 && !progress->Step(FTried, total)) {
        aborted = true;
        break;
      }
      ++FTried;
      const int r1 = random.Next();
      const int r2 = random.Next();
      const float xj = x + Data.SpacingVarianceX * ScatterFactor(r1);
      const float zj = z + Data.SpacingVarianceZ * ScatterFactor(r2);
      if (!(xj >= 0 && xj <= ground.x && zj >= 0 && zj <= ground.z)) continue;
      const TVector3d at(xj, 0, zj);
      const TVector3d onDrawn = FTerrain->ToMap(at);
      const float u = width != 0 ? onDrawn.x / width : 0.0f;
      const float v = depth != 0 ? onDrawn.z / depth : 0.0f;
      const float h = FTerrain->GetInsertGroundHeight(at);
      const TVector3d n = FTerrain->GetInsertGroundNormal(at);
      if (!PassesConstraints(u, v, h, n)) continue;

      TMatrix m;
      const int rs = random.Next();
      float s = Data.Scale + Data.ScaleVariance * ScatterFactor(rs);
      if (!(s >= 0.0001f)) s = 0.0001f;
      m.Scale(s, s, s);
      const int rx = random.Next();
      const int ry = random.Next();
      const int rz = random.Next();
      m.RotateZ(Data.RotationZ + Data.RotationVarianceZ * ScatterFactor(rz));
      m.RotateY(Data.RotationY + Data.RotationVarianceY * ScatterFactor(ry));
      m.RotateX(Data.RotationX + Data.RotationVarianceX * ScatterFactor(rx));
      if (Data.AlignToSlope) AlignToNormal(m, n);
      m.Translate(xj, h, zj);
      // The candidate's sphere in world space, where the inserts it is compared with are too. A
      // dropped candidate needs no insert.
      if (Data.CheckCollisions && localSphere.Valid) {
        TVector3d centre;
        m.TransformPoint(localSphere.Centre, centre);
        if (CollidesWithInserts(TBoundingSphere(centre, localSphere.Radius * m.UniformScale()))) continue;
      }
      if (parent) m.Multiply(toParent);

      auto insert = std::make_unique<TKorMeshInsert>(Data.World, Data.Object);
      insert->SetLocalMatrix(m);
      insert->SetName(TSimpleString((Data.BaseName.str() + std::to_string(counter)).c_str()));
      insert->TextLabel = Data.TextLabel;
      insert->UserData.Assign(Data.UserData);
      if (parent) insert->SetParent(parent);
      insert->FixToTerrain = Data.FixToTerrain;
      insert->TerrainOffset = FTerrain->StandInsertOnGround(insert.get());
      insert->CastsShadows = Data.CastShadows;
      if (Data.CheckCollisions && localSphere.Valid) {
        const TMatrix& world = insert->GetWorldTransform().GetMatrix();
        TVector3d centre;
        world.TransformPoint(localSphere.Centre, centre);
        Keep(TBoundingSphere(centre, localSphere.Radius * world.UniformScale()));
      }
      auto* op = new TKorInsertAddUndoOp(FEditor, insert.release(), false);
      step->Add(op);
      added.push_back(op);
      ++counter;
      ++FPlaced;
    }
    if (!aborted && progress && !progress->Step(FTried, total)) aborted = true;
  }

  FKept.clear();
  FGrid.clear();
  if (aborted) {
    // Never redone, the additions still own their inserts, which leave their parents as they go.
    step.reset();
    FPlaced = 0;
    return false;
  }
  // A run that placed nothing leaves no step behind: undo would seem to do nothing.
  if (added.empty()) return true;
  for (TUndoOp* op : added) op->Redo();
  FEditor->PushUndo(step.release());
  FEditor->RebuildInsertTreeNodes();
  return true;
}
