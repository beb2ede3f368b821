// Thermal and fluvial erosion. Both run passes over the whole map; during a pass the material
// moved is booked in two zeroed working maps, E (eroded) and D (deposited), and a cell's
// effective height is cell - E + D. Only a pass that completes is committed: the working maps
// (smoothed on request) are added to the caller's erosion and deposit maps and D - E to the map.
#include "foundation/erosion/Erosion.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/brush/Filter.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"

bool RandomChance(float p) { return static_cast<float>(Rand()) * (1.0f / 32767.0f) < p; }

namespace {

// Direction 1..8 of the neighbour table as indices 0..7; the even indices here (odd directions)
// are the diagonals.
constexpr int32_t DirX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int32_t DirY[8] = {1, 1, 1, 0, -1, -1, -1, 0};
constexpr bool Diagonal[8] = {true, false, true, false, true, false, true, false};
constexpr float DiagonalDistance = 1.414f;

// State of one erosion call: the working maps E and D and, beside them, the effective heights
// cell - E + D kept up to date as E and D change, so a cell's neighbourhood is one array read.
class TErosionRun {
public:
  TErosionRun(TTerrainHeightMap& map, TTileHeightMap& erosionMap, TTileHeightMap& depositMap,
              const TSelectionMask* mask, int32_t passes, float probability, float factor, bool smooth,
              float smoothStrength, TProgress* progress)
      : FMap(map),
        FErosionMap(erosionMap),
        FDepositMap(depositMap),
        FMask(mask),
        FPasses(passes),
        FProbability(probability),
        FFactor(factor),
        FSmooth(smooth),
        FProgress(progress),
        FWidth(map.GetWidth()),
        FHeight(map.GetHeight()),
        FStride(FWidth + 2),
        E(FWidth, FHeight),
        D(FWidth, FHeight),
        FFilter(1, 1.0f) {
    if (map.ElementType() != etInt16)
      throw std::invalid_argument("erosion needs a 16-bit heightmap");
    if (erosionMap.GetWidth() != FWidth || erosionMap.GetHeight() != FHeight || depositMap.GetWidth() != FWidth ||
        depositMap.GetHeight() != FHeight)
      throw std::invalid_argument("erosion and deposit maps must have the map's size");
    FFilter.SetStrength(smoothStrength);
    FEffective.assign(static_cast<size_t>(FStride) * (FHeight + 2), 0);
    FHorizontal[0] = map.SpacingX * DiagonalDistance;
    FHorizontal[1] = map.SpacingX;
  }

  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  bool Randomise() const { return FProbability < 1.0f; }
  bool Selected(int32_t x, int32_t y) const { return !FMask || FMask->IsSelected(x, y); }

  int32_t& Eff(int32_t x, int32_t y) { return FEffective[static_cast<size_t>(y + 1) * FStride + x + 1]; }
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < FWidth && y < FHeight; }

  // The step's slope between two cells drop apart, over the horizontal distance of direction k.
  float Slope(int32_t drop, int32_t k) const {
    return static_cast<float>(drop) * FMap.HeightScale / FHorizontal[Diagonal[k] ? 0 : 1];
  }

  // Adds to a working-map cell as the map's SetValue stores it, keeping the effective height in
  // step; returns the stored value.
  void BookDeposit(int32_t x, int32_t y, float value) {
    int32_t old = D.Int16Row(y)[x];
    int32_t stored = std::clamp(static_cast<int32_t>(value), -32767, 32767);
    D.Int16Row(y)[x] = static_cast<int16_t>(stored);
    Eff(x, y) += stored - old;
  }
  void BookErosion(int32_t x, int32_t y, float value) {
    int32_t old = E.Int16Row(y)[x];
    int32_t stored = std::clamp(static_cast<int32_t>(value), -32767, 32767);
    E.Int16Row(y)[x] = static_cast<int16_t>(stored);
    Eff(x, y) -= stored - old;
  }

  void StartPass() {
    E.Fill(0);
    D.Fill(0);
    for (int32_t y = 0; y < FHeight; ++y) {
      const int16_t* cells = FMap.Int16Row(y);
      int32_t* eff = &Eff(0, y);
      for (int32_t x = 0; x < FWidth; ++x) eff[x] = cells[x];
    }
  }

  // Reports the row; false once cancelled.
  bool RowDone(int32_t pass, int32_t y) {
    if (!FProgress) return true;
    return FProgress->Step(int64_t(pass) * FHeight + y + 1, int64_t(FPasses) * FHeight);
  }

  void CommitPass() {
    if (FSmooth) {
      D.ApplyFilter(FFilter, FMask);
      E.ApplyFilter(FFilter, FMask);
    }
    for (int32_t y = 0; y < FHeight; ++y) {
      for (int32_t x = 0; x < FWidth; ++x) {
        int32_t d = D.Int16Row(y)[x];
        int32_t e = E.Int16Row(y)[x];
        FDepositMap.SetValue(x, y, FDepositMap.GetValue(x, y) + d);
        FErosionMap.SetValue(x, y, FErosionMap.GetValue(x, y) + e);
        FMap.SetValue(x, y, FMap.GetValue(x, y) + d - e);
      }
    }
  }

  template <class CellStep>
  bool Run(CellStep&& cellStep) {
    bool cancelled = false;
    if (Empty()) return false;
    for (int32_t pass = 0; pass < FPasses && !cancelled; ++pass) {
      StartPass();
      for (int32_t y = 0; y < FHeight && !cancelled; ++y) {
        for (int32_t x = 0; x < FWidth; ++x) cellStep(x, y);
        cancelled = !RowDone(pass, y);
      }
      if (!cancelled) CommitPass();
    }
    return cancelled;
  }

protected:
  TTerrainHeightMap& FMap;
  TTileHeightMap& FErosionMap;
  TTileHeightMap& FDepositMap;
  const TSelectionMask* FMask;
  int32_t FPasses;
  float FProbability;
  float FFactor;
  bool FSmooth;
  TProgress* FProgress;
  int32_t FWidth;
  int32_t FHeight;
  int32_t FStride;
  TTerrainHeightMap E;
  TTerrainHeightMap D;
  TBoxFilter FFilter;
  std::vector<int32_t> FEffective;
  float FHorizontal[2];
};

class TThermalRun : public TErosionRun {
public:
  TThermalRun(TTerrainHeightMap& map, TTileHeightMap& erosionMap, TTileHeightMap& depositMap,
              const TSelectionMask* mask, int32_t passes, float probability, float factor, float talusAngle,
              bool smooth, float smoothStrength, TProgress* progress)
      : TErosionRun(map, erosionMap, depositMap, mask, passes, probability, factor, smooth, smoothStrength,
                    progress),
        FTalus(talusAngle) {}

  bool Erode() {
    if (Empty()) return false;
    BuildSteepTable();
    const bool randomise = Randomise();
    return Run([&](int32_t x, int32_t y) {
      if (randomise && !RandomChance(FProbability)) return;
      if (!Selected(x, y)) return;
      ErodeCellThermal(x, y);
    });
  }

private:
  // Whether a drop between two cells, straight or diagonal, is steeper than the talus angle.
  // The test is monotone in the drop, so a table of every drop that can occur answers it
  // exactly as the angle would.
  void BuildSteepTable() {
    FMap.RecalcMinMax();
    // Effective heights stay within the cells' range widened by the working maps' range.
    FMaxDrop = (FMap.Maximum - FMap.Minimum) + 2 * 32767 * 2;
    for (int32_t k = 0; k < 2; ++k) {
      FSteep[k].assign(static_cast<size_t>(FMaxDrop) + 1, 0);
      for (int32_t drop = 1; drop <= FMaxDrop; ++drop)
        FSteep[k][drop] = IsSteep(drop, k == 0 ? 0 : 1);
    }
  }
  bool IsSteep(int32_t drop, int32_t k) const {
    return std::atan(Slope(drop, k)) * 57.29578f > FTalus;
  }
  bool Steep(int32_t drop, int32_t k) const {
    if (drop <= FMaxDrop) return FSteep[Diagonal[k] ? 0 : 1][drop] != 0;
    return IsSteep(drop, k);
  }

  void ErodeCellThermal(int32_t x, int32_t y) {
    const int32_t h = Eff(x, y);
    int32_t drops[8];
    int32_t total = 0;
    int32_t lowest = h;
    bool interior = x > 0 && y > 0 && x < FWidth - 1 && y < FHeight - 1;
    // FindSteepNeighbours: the steep lower neighbours and the lowest of them.
    for (int32_t k = 0; k < 8; ++k) {
      drops[k] = 0;
      int32_t nx = x + DirX[k];
      int32_t ny = y + DirY[k];
      if (!interior && !Inside(nx, ny)) continue;
      int32_t g = Eff(nx, ny);
      if (g >= h || !Steep(h - g, k)) continue;
      drops[k] = h - g;
      total += h - g;
      lowest = std::min(lowest, g);
    }
    if (total == 0) return;
    const float share = static_cast<float>(h - lowest) * 0.5f * FFactor;
    for (int32_t k = 0; k < 8; ++k) {
      if (drops[k] == 0) continue;
      int32_t nx = x + DirX[k];
      int32_t ny = y + DirY[k];
      float part = static_cast<float>(drops[k]) / static_cast<float>(total) * share;
      BookDeposit(nx, ny, static_cast<float>(D.Int16Row(ny)[nx]) + part);
    }
    BookErosion(x, y, static_cast<float>(E.Int16Row(y)[x]) + share);
  }

  float FTalus;
  int32_t FMaxDrop = 0;
  std::vector<uint8_t> FSteep[2];
};

class TFluvialRun : public TErosionRun {
public:
  TFluvialRun(TTerrainHeightMap& map, TTileHeightMap& erosionMap, TTileHeightMap& depositMap,
              const TSelectionMask* mask, bool limitStarts, int32_t passes, float probability, float factor,
              float depositAngle, bool smooth, float smoothStrength, TProgress* progress)
      : TErosionRun(map, erosionMap, depositMap, mask, passes, probability, factor, smooth, smoothStrength,
                    progress),
        FLimitStarts(limitStarts),
        FDepositAngle(depositAngle * 0.0174532924f) {}

  bool Erode() {
    if (Empty()) return false;
    const bool randomise = Randomise();
    FMaxSteps = int64_t(FWidth) * FHeight;
    return Run([&](int32_t x, int32_t y) {
      if (FMask && FLimitStarts && !FMask->IsSelected(x, y)) return;
      if (randomise && !RandomChance(FProbability)) return;
      TraceWaterPath(x, y);
    });
  }

  int64_t Steps() const { return FSteps; }

private:
  bool Books(int32_t x, int32_t y) const { return !FMask || FLimitStarts || FMask->IsSelected(x, y); }

  // The directions, in table order, of the neighbours inside the map that lie lower.
  int32_t FindLowerNeighbours(int32_t x, int32_t y, int32_t* lower) {
    const int32_t h = Eff(x, y);
    const bool interior = x > 0 && y > 0 && x < FWidth - 1 && y < FHeight - 1;
    int32_t count = 0;
    for (int32_t k = 0; k < 8; ++k) {
      int32_t nx = x + DirX[k];
      int32_t ny = y + DirY[k];
      if (!interior && !Inside(nx, ny)) continue;
      if (Eff(nx, ny) < h) lower[count++] = k;
    }
    return count;
  }

  // Runs one drop downhill from (x, y) until it finds no lower neighbour or has taken as many
  // steps as the map has cells (a strong factor could otherwise bring it back to a cell it
  // lowered, for ever).
  void TraceWaterPath(int32_t x, int32_t y) {
    int32_t sediment = 0;
    int32_t lower[8];
    for (int64_t step = 0; step < FMaxSteps; ++step) {
      int32_t count = FindLowerNeighbours(x, y, lower);
      if (count == 0) {
        if (Books(x, y)) BookDeposit(x, y, static_cast<float>(D.Int16Row(y)[x]) + static_cast<float>(sediment));
        return;
      }
      int32_t choice = 0;
      if (count > 1) {
        choice = static_cast<int32_t>(static_cast<float>(count) * (static_cast<float>(Rand()) * (1.0f / 32767.0f)));
        if (choice >= count) choice = count - 1;
      }
      const int32_t k = lower[choice];
      const int32_t nx = x + DirX[k];
      const int32_t ny = y + DirY[k];
      if (!Inside(nx, ny)) return;
      ++FSteps;
      const int32_t drop = Eff(x, y) - Eff(nx, ny);
      const float angle = std::atan(Slope(drop, k));
      const float steepness = angle * 2.0f / 3.14159265f;
      const bool books = Books(x, y);
      if (angle < FDepositAngle) {
        int32_t d = static_cast<int32_t>(static_cast<float>(sediment) * (1.0f - steepness) * FFactor);
        if (books) BookDeposit(x, y, static_cast<float>(D.Int16Row(y)[x]) + static_cast<float>(d));
        sediment -= d;
      }
      int32_t e = static_cast<int32_t>(static_cast<float>(drop) * 0.5f * steepness * FFactor);
      if (books) BookErosion(x, y, static_cast<float>(E.Int16Row(y)[x]) + static_cast<float>(e));
      if (e != 0) sediment += e;
      x = nx;
      y = ny;
    }
  }

  bool FLimitStarts;
  float FDepositAngle;
  int64_t FMaxSteps = 0;
  int64_t FSteps = 0;
};

}  // namespace

bool TTerrainHeightMap::ErodeThermal(TTileHeightMap& erosionMap, TTileHeightMap& depositMap,
                                     const TSelectionMask* mask, int32_t passes, float probability, float factor,
                                     float talusAngle, bool smooth, float smoothStrength, TProgress* progress) {
  TThermalRun run(*this, erosionMap, depositMap, mask, passes, probability, factor, talusAngle, smooth,
                  smoothStrength, progress);
  return run.Erode();
}

bool TTerrainHeightMap::ErodeFluvial(TTileHeightMap& erosionMap, TTileHeightMap& depositMap,
                                     const TSelectionMask* mask, bool limitStarts, int32_t passes, float probability,
                                     float factor, float depositAngle, bool smooth, float smoothStrength,
                                     TProgress* progress) {
  TFluvialRun run(*this, erosionMap, depositMap, mask, limitStarts, passes, probability, factor, depositAngle,
                  smooth, smoothStrength, progress);
  return run.Erode();
}
