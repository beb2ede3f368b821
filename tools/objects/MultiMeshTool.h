#pragma once
// Scattering copies of one mesh object over the terrain as mesh inserts. One candidate is taken
// per cell of a regular grid, moved by a random offset, kept only where the selection and the
// enabled altitude, slope and aspect bands allow it (and, when asked, where it overlaps no insert
// already standing), and given a random scale and rotation. Every insert of one run forms one
// undo step; a run that is stopped leaves nothing behind.
//
// Random numbers come from the system's 15-bit generator, seeded once per run, so a seed gives the
// same layout on every machine: each grid cell draws two numbers for its offset, and each
// candidate that passes the bands draws one for its scale and three for its rotation (x, y, z),
// whether or not the collision test then drops it.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/BoundingSphere.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Vector.h"
#include "objects/UserData.h"

class TEditorServices;
class TInsert;
class TKorMeshInsert;
class TKorTerrain;
class TMatrix;
class TProgress;
class TSelectionMask;
class TTerrainHeightMap;
class TWorld;
class TWorldObject;

// The settings of one run, as the placement dialog edits them. Angles in radians; the altitude
// band on the scale -1..1 of the map's larger stored extreme; slope and aspect bands in degrees.
struct TMultiMeshData {
  TWorldObject* Object = nullptr;  // not owned
  TWorld* World = nullptr;         // not owned
  TSimpleString BaseName{"Insert"};
  TSimpleString TextLabel;
  int32_t Seed = 0;
  float SpacingX = 40, SpacingZ = 40;
  float SpacingVarianceX = 0, SpacingVarianceZ = 0;
  float RotationY = 0, RotationX = 0, RotationZ = 0;
  float RotationVarianceY = 0, RotationVarianceX = 0, RotationVarianceZ = 0;
  bool AlignToSlope = false;
  bool CastShadows = true;
  float Scale = 1;
  float ScaleVariance = 0;
  bool FixToTerrain = true;
  bool CheckCollisions = false;
  bool AltitudeConstraint = false, SlopeConstraint = false, AspectConstraint = false;
  float AltitudeMin = 0, AltitudeMax = 1;
  float SlopeMin = 0, SlopeMax = 90;
  float AspectMin = 90, AspectMax = 270;
  TUserDataList UserData;
};

// The random factor of a draw: r / 32767 (single precision) mapped onto -1..1.
inline float ScatterFactor(int r) { return (static_cast<float>(r) / 32767.0f - 0.5f) * 2.0f; }

class TMultiMeshTool {
public:
  // The progress window is asked at least this often, so any run can be stopped.
  static constexpr int64_t kPollInterval = 1024;

  // Keeps the window and sets the record's world to the window's.
  explicit TMultiMeshTool(TEditorServices* editor);

  // Scatters under the parent (none: at the top level). Finished: the run's step is pushed (none
  // when it placed nothing) and the inserts' branch rebuilt; true. Stopped through the progress:
  // every insert of the run is taken out again, the history is untouched; false.
  bool Scatter(TInsert* parent, TProgress* progress);

  // The grid of the run: columns and rows (each 0 for a spacing that is not above 0).
  int64_t Columns() const;
  int64_t Rows() const;
  // Of the last run.
  int64_t CandidatesTried() const { return FTried; }
  int32_t Placed() const { return FPlaced; }

  TMultiMeshData Data;

  // The steps of a candidate, public so that they can be checked one by one.
  bool PassesConstraints(float u, float v, float h, const TVector3d& n) const;
  static void AlignToNormal(TMatrix& m, const TVector3d& n);
  // 1 / the largest magnitude of the main ground's stored heights as they stand (in windowed
  // editing, the window's as edited), 1 when all are 0.
  float ComputeAltitudeFactor() const;

private:
  // The run's own inserts are kept in a grid over the ground plane, so that a candidate is checked
  // only against its neighbours; the inserts that stood before the run are asked of the terrain's
  // sphere tree. A sphere that touches another counts as an overlap, as the tree counts it.
  bool CollidesWithInserts(const TBoundingSphere& sphere);
  void Keep(const TBoundingSphere& sphere);
  int64_t CellKey(int64_t cx, int64_t cz) const { return (cx << 32) ^ (cz & 0xFFFFFFFF); }

  TEditorServices* FEditor;
  // The whole main map the inserts stand on, whichever layer is edited and whatever window of it.
  const TTerrainHeightMap* Ground() const;
  const TTerrainHeightMap* FMap = nullptr;
  const TSelectionMask* FMask = nullptr;
  TKorTerrain* FTerrain = nullptr;
  float FAltitudeFactor = 1;
  float FCell = 1;
  float FLargestRadius = 0;
  std::vector<TBoundingSphere> FKept;
  std::unordered_map<int64_t, std::vector<uint32_t>> FGrid;
  int64_t FTried = 0;
  int32_t FPlaced = 0;
};
