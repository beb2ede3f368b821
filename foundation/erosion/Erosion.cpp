// Thermal and fluvial erosion. Both run passes over the whole map; during a pass the material
// moved is booked in two zeroed working maps, E (eroded) and D (deposited), and a cell's
// effective height is cell - E + D. Only a pass that completes is committed: the working maps
// (smoothed on request) are added to the caller's erosion and deposit maps and D - E to the map.
#include "foundation/erosion/Erosion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/brush/Filter.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"

bool RandomChance(float p) { return static_cast<float>(Rand()) * (1.0f / 32767.0f) < p; }

namespace {
std::atomic<int32_t> ThreadSetting{0};
}  // namespace

void SetErosionThreadCount(int32_t count) { ThreadSetting.store(std::max(count, 0)); }
int32_t ErosionThreadCount() { return ThreadSetting.load(); }

namespace {

// Direction 1..8 of the neighbour table as indices 0..7; the even indices here (odd directions)
// are the diagonals.
constexpr int32_t DirX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int32_t DirY[8] = {1, 1, 1, 0, -1, -1, -1, 0};
constexpr bool Diagonal[8] = {true, false, true, false, true, false, true, false};
constexpr float DiagonalDistance = 1.414f;

// Keeps the processor's spin-wait polite.
inline void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// State of one erosion call: the working maps E and D and, beside them, the effective heights
// cell - E + D kept up to date as E and D change. All three share the heightmap's layout with
// its border, so one index addresses a cell in each.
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
        FFilter(1, 1.0f) {
    if (map.ElementType() != etInt16) throw std::invalid_argument("erosion needs a 16-bit heightmap");
    if (erosionMap.GetWidth() != FWidth || erosionMap.GetHeight() != FHeight || depositMap.GetWidth() != FWidth ||
        depositMap.GetHeight() != FHeight)
      throw std::invalid_argument("erosion and deposit maps must have the map's size");
    FFilter.SetStrength(smoothStrength);
    // The working blocks are first written, border and all, by the first pass's set-up, which
    // steps the progress as it goes: on a large map their first touch takes seconds.
    E.SetSizeForOverwrite(FWidth, FHeight);
    D.SetSizeForOverwrite(FWidth, FHeight);
    FEffective = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(FStride) * (FHeight + 2));
    FEff = FEffective.get();
    FWaitRows = std::max(1, kWaitCells / std::max(FWidth, 1));
    FD = reinterpret_cast<int16_t*>(D.Data());
    FE = reinterpret_cast<int16_t*>(E.Data());
    FHorizontal[0] = map.SpacingX * DiagonalDistance;
    FHorizontal[1] = map.SpacingX;
    for (int32_t k = 0; k < 8; ++k) FOffset[k] = DirY[k] * FStride + DirX[k];
  }

  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  bool Randomise() const { return FProbability < 1.0f; }
  bool Selected(int32_t x, int32_t y) const { return !FMask || FMask->IsSelected(x, y); }
  int32_t Index(int32_t x, int32_t y) const { return (y + 1) * FStride + x + 1; }
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < FWidth && y < FHeight; }
  bool Interior(int32_t x, int32_t y) const { return x > 0 && y > 0 && x < FWidth - 1 && y < FHeight - 1; }

  // The slope between two cells `drop` apart, over the horizontal distance of direction k.
  float Slope(int32_t drop, int32_t k) const {
    return static_cast<float>(drop) * FMap.HeightScale / FHorizontal[Diagonal[k] ? 0 : 1];
  }

  // A working-map cell := trunc(value), stored as the map's SetValue stores it (clamped to the
  // 16-bit range), with the effective height kept in step.
  void BookDeposit(int32_t i, float value) {
    const int32_t old = FD[i];
    const int32_t stored = ClampToInt16(value);
    FD[i] = static_cast<int16_t>(stored);
    FEff[i] += stored - old;
  }
  void BookErosion(int32_t i, float value) {
    const int32_t old = FE[i];
    const int32_t stored = ClampToInt16(value);
    FE[i] = static_cast<int16_t>(stored);
    FEff[i] -= stored - old;
  }

  // Runs rows(y0, y1) over bands of rows, on `threads` threads when more than one; the bands
  // touch disjoint rows, so the result does not depend on the count.
  template <class Rows>
  void ForRowBands(int32_t threads, Rows&& rows) {
    if (threads <= 1 || FHeight < 2 * threads) {
      rows(0, FHeight, 0);
      return;
    }
    std::vector<std::thread> pool;
    const int32_t band = (FHeight + threads - 1) / threads;
    int32_t begun = 0;
    try {
      for (int32_t t = 1; t < threads; ++t, ++begun)
        pool.emplace_back(rows, std::min(t * band, FHeight), std::min((t + 1) * band, FHeight), t);
    } catch (const std::system_error&) {
      rows(std::min((begun + 1) * band, FHeight), FHeight, 0);
    }
    rows(0, std::min(band, FHeight), 0);
    for (std::thread& t : pool) t.join();
  }

  // The pass's count on the bar while whole-map work between its rows goes on: the bar stands,
  // the window goes on repainting. Only the calling thread (slot 0) reports.
  void Wait(int32_t slot, int64_t count) {
    if (FProgress && slot == 0) FProgress->Step(count, Total());
  }

  // A pass's span on the bar: its rows, then (with Smooth) the filters of D and E, half as many
  // again each, as a filter costs about what a pass's rows cost.
  int64_t PassSpan() const { return FSmooth ? 2 * int64_t(FHeight) : int64_t(FHeight); }
  int64_t Total() const { return int64_t(FPasses) * PassSpan(); }
  int64_t PassStart(int32_t pass) const { return int64_t(pass) * PassSpan(); }
  int64_t PassEnd(int32_t pass) const { return PassStart(pass + 1); }

  void StartPass(int32_t pass, int32_t threads = 1) {
    ForRowBands(threads, [this, pass](int32_t y0, int32_t y1, int32_t slot) {
      for (int32_t b0 = y0; b0 < y1; b0 += FWaitRows) {
        if (b0 > y0) Wait(slot, PassStart(pass));
        const int32_t b1 = std::min(b0 + FWaitRows, y1);
        // E and D with their borders, the rows' share of the blocks; the effective heights with
        // a zero border.
        const size_t first = b0 == 0 ? 0 : static_cast<size_t>(b0 + 1) * FStride;
        const size_t end = b1 == FHeight ? static_cast<size_t>(FHeight + 2) * FStride : static_cast<size_t>(b1 + 1) * FStride;
        std::fill(FD + first, FD + end, int16_t(0));
        std::fill(FE + first, FE + end, int16_t(0));
        if (b0 == 0) std::fill(FEff, FEff + FStride, 0);
        if (b1 == FHeight)
          std::fill(FEff + static_cast<size_t>(FHeight + 1) * FStride, FEff + static_cast<size_t>(FHeight + 2) * FStride, 0);
        for (int32_t y = b0; y < b1; ++y) {
          const int16_t* cells = FMap.Int16Row(y);
          int32_t* eff = FEff + Index(0, y);
          eff[-1] = 0;
          eff[FWidth] = 0;
          for (int32_t x = 0; x < FWidth; ++x) eff[x] = cells[x];
        }
      }
    });
  }

  // Reports the row; false once cancelled.
  bool RowDone(int32_t pass, int32_t y) {
    if (!FProgress) return true;
    return FProgress->Step(PassStart(pass) + y + 1, Total());
  }

  void CommitPass(int32_t pass, int32_t threads = 1) {
    if (FSmooth) {
      // Each filter takes its half of the pass's second span; it runs to its end (a cancel
      // is seen at the next pass's rows).
      const double total = double(Total()), rows = double(PassStart(pass) + FHeight), half = double(FHeight) / 2;
      TProgressPart deposit(FProgress, rows / total, (rows + half) / total);
      TProgressPart erosion(FProgress, (rows + half) / total, (rows + 2 * half) / total);
      D.ApplyFilter(FFilter, FMask, &deposit);
      E.ApplyFilter(FFilter, FMask, &erosion);
    }
    if (FDepositMap.ElementType() != etInt16 || FErosionMap.ElementType() != etInt16) {
      for (int32_t y = 0; y < FHeight; ++y) {
        if (y > 0 && y % FWaitRows == 0) Wait(0, PassEnd(pass));
        for (int32_t x = 0; x < FWidth; ++x) {
          const int32_t d = D.Int16Row(y)[x];
          const int32_t e = E.Int16Row(y)[x];
          FDepositMap.SetValue(x, y, FDepositMap.GetValue(x, y) + d);
          FErosionMap.SetValue(x, y, FErosionMap.GetValue(x, y) + e);
          FMap.SetValue(x, y, FMap.GetValue(x, y) + d - e);
        }
      }
      return;
    }
    // 16-bit maps, as the editor's always are: the same sums, clamps and widened extremes as
    // through SetValue, row by row.
    struct TExtremes {
      int32_t Lo = INT32_MAX, Hi = INT32_MIN;
      void Add(int32_t v) {
        Lo = std::min(Lo, v);
        Hi = std::max(Hi, v);
      }
      void Widen(TTileHeightMap& m) const {
        if (Lo > Hi) return;
        m.Minimum = std::min(m.Minimum, Lo);
        m.Maximum = std::max(m.Maximum, Hi);
      }
    };
    struct TBand {
      TExtremes Deposit, Erosion, Terrain;
    };
    std::vector<TBand> bands(static_cast<size_t>(std::max(threads, 1)));
    ForRowBands(threads, [&](int32_t y0, int32_t y1, int32_t slot) {
      auto clamp = [](int32_t v) { return v < -32767 ? -32767 : (v > 32767 ? 32767 : v); };
      TBand& band = bands[static_cast<size_t>(slot)];
      for (int32_t y = y0; y < y1; ++y) {
        if (y > y0 && (y - y0) % FWaitRows == 0) Wait(slot, PassEnd(pass));
        const int16_t* d = D.Int16Row(y);
        const int16_t* e = E.Int16Row(y);
        int16_t* dep = FDepositMap.Int16Row(y);
        int16_t* ero = FErosionMap.Int16Row(y);
        int16_t* cells = FMap.Int16Row(y);
        for (int32_t x = 0; x < FWidth; ++x) {
          const int32_t a = clamp(dep[x] + d[x]);
          const int32_t b = clamp(ero[x] + e[x]);
          const int32_t c = clamp(cells[x] + d[x] - e[x]);
          dep[x] = static_cast<int16_t>(a);
          ero[x] = static_cast<int16_t>(b);
          cells[x] = static_cast<int16_t>(c);
          band.Deposit.Add(a);
          band.Erosion.Add(b);
          band.Terrain.Add(c);
        }
      }
    });
    for (const TBand& band : bands) {
      band.Deposit.Widen(FDepositMap);
      band.Erosion.Widen(FErosionMap);
      band.Terrain.Widen(FMap);
    }
  }

  // One pass on the calling thread, row by row; true when cancelled.
  template <class CellStep>
  bool SequentialPass(int32_t pass, CellStep&& cellStep) {
    for (int32_t y = 0; y < FHeight; ++y) {
      for (int32_t x = 0; x < FWidth; ++x) cellStep(x, y);
      if (!RowDone(pass, y)) return true;
    }
    return false;
  }

  // Runs the passes; passStep(pass) runs one and tells whether it was cancelled. The set-up and
  // commit of each pass use `threads` threads.
  template <class PassStep>
  bool Run(PassStep&& passStep, int32_t threads = 1) {
    if (Empty()) return false;
    for (int32_t pass = 0; pass < FPasses; ++pass) {
      StartPass(pass, threads);
      if (passStep(pass)) return true;
      CommitPass(pass, threads);
    }
    return false;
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
  std::unique_ptr<int32_t[]> FEffective;
  // Cells of whole-map set-up or commit work between two reports, and the rows that make them (a
  // map of fewer cells is set up and committed between the reports of its rows).
  static constexpr int32_t kWaitCells = 256 * 1024;
  int32_t FWaitRows = 1;
  int32_t* FEff = nullptr;
  int16_t* FD = nullptr;
  int16_t* FE = nullptr;
  float FHorizontal[2];
  int32_t FOffset[8];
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
    BuildSteepTest();
    const bool randomise = Randomise();
    const int32_t threads = randomise ? 1 : ThreadsFor();
    return Run(
        [&](int32_t pass) {
          if (threads > 1) return WavefrontPass(pass, threads);
          return SequentialPass(pass, [&](int32_t x, int32_t y) {
            if (randomise && !RandomChance(FProbability)) return;
            if (!Selected(x, y)) return;
            Step(x, y);
          });
        },
        threads);
  }

private:
  // Whether a drop between two cells, straight or diagonal, is steeper than the talus angle,
  // answered by a table of every drop that can occur during the run. The angle grows with the
  // drop, so each direction has a smallest steep drop; when the table bears that out, the test
  // is one comparison with it.
  void BuildSteepTest() {
    int32_t lo = 0, hi = 0;
    for (int32_t y = 0; y < FHeight; ++y) {
      const int16_t* row = FMap.Int16Row(y);
      for (int32_t x = 0; x < FWidth; ++x) {
        lo = std::min<int32_t>(lo, row[x]);
        hi = std::max<int32_t>(hi, row[x]);
      }
    }
    // Cells stay within -32767..32767 after each pass and the working maps within the same
    // range, so effective heights never drop further apart than this.
    FMaxDrop = std::max(hi - lo, 2 * 32767) + 4 * 32767;
    FThresholdsHold = true;
    for (int32_t k = 0; k < 2; ++k) {
      FSteep[k].assign(static_cast<size_t>(FMaxDrop) + 1, 0);
      int32_t first = 0;
      for (int32_t drop = 1; drop <= FMaxDrop; ++drop) {
        const bool steep = std::atan(Slope(drop, k == 0 ? 0 : 1)) * 57.29578f > FTalus;
        FSteep[k][static_cast<size_t>(drop)] = steep;
        if (steep && first == 0) first = drop;
        if (!steep && first != 0) FThresholdsHold = false;
      }
      FThreshold[k] = first != 0 ? first : FMaxDrop + 1;
    }
  }

  void Step(int32_t x, int32_t y) {
#if defined(__SSE2__)
    if (FThresholdsHold && Interior(x, y)) {
      ErodeInteriorCell(Index(x, y));
      return;
    }
#endif
    if (FThresholdsHold) {
      if (Interior(x, y))
        ErodeCellThermal<true, true>(x, y);
      else
        ErodeCellThermal<false, true>(x, y);
    } else {
      if (Interior(x, y))
        ErodeCellThermal<true, false>(x, y);
      else
        ErodeCellThermal<false, false>(x, y);
    }
  }

  // FindSteepNeighbours, then the share of the cell's step: E at the cell, D at each steep
  // neighbour in proportion to its drop.
  template <bool IsInterior, bool ByThreshold>
  void ErodeCellThermal(int32_t x, int32_t y) {
    const int32_t i = Index(x, y);
    const int32_t h = FEff[i];
    alignas(16) int32_t drops[8];
    int32_t total = 0;
    int32_t largest = 0;
    for (int32_t k = 0; k < 8; ++k) {
      if (!IsInterior && !Inside(x + DirX[k], y + DirY[k])) {
        drops[k] = 0;
        continue;
      }
      const int32_t drop = h - FEff[i + FOffset[k]];
      bool steep;
      if (ByThreshold)
        steep = drop >= FThreshold[k & 1];
      else
        steep = drop > 0 && FSteep[k & 1][static_cast<size_t>(drop)] != 0;
      drops[k] = steep ? drop : 0;
      total += drops[k];
      largest = std::max(largest, drops[k]);
    }
    if (total == 0) return;
    // The lowest steep neighbour lies `largest` below the cell.
    const float share = static_cast<float>(largest) * 0.5f * FFactor;
    alignas(16) float parts[8];
#if defined(__SSE2__)
    const __m128 t = _mm_set1_ps(static_cast<float>(total));
    const __m128 s = _mm_set1_ps(share);
    _mm_store_ps(parts, _mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(drops))), t), s));
    _mm_store_ps(parts + 4,
                 _mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(drops + 4))), t), s));
#else
    for (int32_t k = 0; k < 8; ++k) parts[k] = static_cast<float>(drops[k]) / static_cast<float>(total) * share;
#endif
    // A neighbour that is not steep has the part 0, and booking it leaves its cell as it is, so
    // inside the map all eight are booked without a test.
    for (int32_t k = 0; k < 8; ++k) {
      if (!IsInterior && drops[k] == 0) continue;
      const int32_t n = i + FOffset[k];
      BookDeposit(n, static_cast<float>(FD[n]) + parts[k]);
    }
    BookErosion(i, static_cast<float>(FE[i]) + share);
  }

#if defined(__SSE2__)
  // ErodeCellThermal of a cell inside the map's edge with the threshold test, the eight
  // neighbours in two vectors: (-1, +1), (0, +1), (+1, +1), (+1, 0) and (+1, -1), (0, -1),
  // (-1, -1), (-1, 0), diagonal and straight in turn. Every lane computes what the scalar step
  // computes for its neighbour, with the same single-precision operations.
  void ErodeInteriorCell(int32_t i) {
    const int32_t s = FStride;
    int32_t* eff = FEff;
    int16_t* dep = FD;
    const int32_t h = eff[i];
    const __m128i gA = _mm_set_epi32(eff[i + 1], eff[i + s + 1], eff[i + s], eff[i + s - 1]);
    const __m128i gB = _mm_set_epi32(eff[i - 1], eff[i - s - 1], eff[i - s], eff[i - s + 1]);
    const __m128i hv = _mm_set1_epi32(h);
    const __m128i below = _mm_set_epi32(FThreshold[1] - 1, FThreshold[0] - 1, FThreshold[1] - 1, FThreshold[0] - 1);
    __m128i dA = _mm_sub_epi32(hv, gA);
    __m128i dB = _mm_sub_epi32(hv, gB);
    dA = _mm_and_si128(dA, _mm_cmpgt_epi32(dA, below));
    dB = _mm_and_si128(dB, _mm_cmpgt_epi32(dB, below));
    __m128i sum = _mm_add_epi32(dA, dB);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    const int32_t total = _mm_cvtsi128_si32(sum);
    if (total == 0) return;
    auto maxOf = [](__m128i a, __m128i b) {
      const __m128i greater = _mm_cmpgt_epi32(a, b);
      return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
    };
    __m128i top = maxOf(dA, dB);
    top = maxOf(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(1, 0, 3, 2)));
    top = maxOf(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(2, 3, 0, 1)));
    const int32_t largest = _mm_cvtsi128_si32(top);
    const float share = static_cast<float>(largest) * 0.5f * FFactor;
    const __m128 t = _mm_set1_ps(static_cast<float>(total));
    const __m128 sh = _mm_set1_ps(share);
    const __m128 pA = _mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(dA), t), sh);
    const __m128 pB = _mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(dB), t), sh);
    // Every neighbour is booked: one that is not steep has the part 0 and keeps its cell.
    const __m128i oA = _mm_set_epi32(dep[i + 1], dep[i + s + 1], dep[i + s], dep[i + s - 1]);
    const __m128i oB = _mm_set_epi32(dep[i - 1], dep[i - s - 1], dep[i - s], dep[i - s + 1]);
    const __m128 lo = _mm_set1_ps(-32767.0f), hi = _mm_set1_ps(32767.0f);
    const __m128i nA = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_cvtepi32_ps(oA), pA), lo), hi));
    const __m128i nB = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_cvtepi32_ps(oB), pB), lo), hi));
    alignas(16) int32_t depA[4], depB[4], effA[4], effB[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(depA), nA);
    _mm_store_si128(reinterpret_cast<__m128i*>(depB), nB);
    _mm_store_si128(reinterpret_cast<__m128i*>(effA), _mm_add_epi32(gA, _mm_sub_epi32(nA, oA)));
    _mm_store_si128(reinterpret_cast<__m128i*>(effB), _mm_add_epi32(gB, _mm_sub_epi32(nB, oB)));
    dep[i + s - 1] = static_cast<int16_t>(depA[0]);
    dep[i + s] = static_cast<int16_t>(depA[1]);
    dep[i + s + 1] = static_cast<int16_t>(depA[2]);
    dep[i + 1] = static_cast<int16_t>(depA[3]);
    dep[i - s + 1] = static_cast<int16_t>(depB[0]);
    dep[i - s] = static_cast<int16_t>(depB[1]);
    dep[i - s - 1] = static_cast<int16_t>(depB[2]);
    dep[i - 1] = static_cast<int16_t>(depB[3]);
    eff[i + s - 1] = effA[0];
    eff[i + s] = effA[1];
    eff[i + s + 1] = effA[2];
    eff[i + 1] = effA[3];
    eff[i - s + 1] = effB[0];
    eff[i - s] = effB[1];
    eff[i - s - 1] = effB[2];
    eff[i - 1] = effB[3];
    BookErosion(i, static_cast<float>(FE[i]) + share);
  }
#endif

  // Threads for a pass: the setting, or the machine's cores for a map worth spreading.
  int32_t ThreadsFor() const {
    int32_t setting = ErosionThreadCount();
    if (setting == 0) {
      if (int64_t(FWidth) * FHeight < 512 * 512) return 1;
      // Half the cores: a pass waits on its slowest row, and the editor shares the machine.
      setting = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
    }
    return std::clamp(setting, 1, std::max(FHeight, 1));
  }

  // One pass over threads, each taking every n-th row, with the same result as row by row on
  // one thread. A cell's step reads and writes only the 3 x 3 cells around it, so two steps
  // interfere only when they lie within two columns and two rows of each other. A row therefore
  // runs behind the row above it, at each column only once the row above has finished the cells
  // up to two columns further on; every pair of steps that share a cell then happens in the
  // order of the single-threaded pass. The calling thread reports the rows as they complete, in
  // order, and on a cancel the workers stop and the pass is dropped, as it would be on one thread.
  bool WavefrontPass(int32_t pass, int32_t threads) {
    const int32_t chunk = std::clamp(FWidth / 16, 4, 64);
    // Columns finished in each row. Counts only grow: a cancel adds a large amount to every row,
    // which wakes whoever waits and never goes back.
    constexpr int32_t Released = 1 << 30;
    std::vector<std::atomic<int32_t>> done(static_cast<size_t>(FHeight));
    for (auto& d : done) d.store(0, std::memory_order_relaxed);
    std::atomic<bool> stop{false};

    auto worker = [&](int32_t first) {
      for (int32_t y = first; y < FHeight; y += threads) {
        std::atomic<int32_t>& row = done[static_cast<size_t>(y)];
        for (int32_t x0 = 0; x0 < FWidth; x0 += chunk) {
          const int32_t x1 = std::min(x0 + chunk, FWidth);
          if (y > 0) {
            std::atomic<int32_t>& above = done[static_cast<size_t>(y - 1)];
            const int32_t need = std::min(x1 + 2, FWidth);
            int32_t seen = above.load(std::memory_order_acquire);
            for (int32_t spins = 0; seen < need && spins < 2048; ++spins) {
              Pause();
              seen = above.load(std::memory_order_acquire);
            }
            // Then let others run a while before sleeping until the row above moves on.
            for (int32_t yields = 0; seen < need && yields < 64; ++yields) {
              std::this_thread::yield();
              seen = above.load(std::memory_order_acquire);
            }
            while (seen < need) {
              above.wait(seen, std::memory_order_acquire);
              seen = above.load(std::memory_order_acquire);
            }
          }
          if (stop.load(std::memory_order_acquire)) return;
          for (int32_t x = x0; x < x1; ++x)
            if (Selected(x, y)) Step(x, y);
          row.fetch_add(x1 - x0, std::memory_order_release);
          row.notify_all();
        }
      }
    };

    // Stops the workers and waits for them, also when the progress report throws.
    auto release = [&] {
      stop.store(true, std::memory_order_release);
      for (auto& d : done) {
        d.fetch_add(Released, std::memory_order_release);
        d.notify_all();
      }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    struct TJoin {
      std::vector<std::thread>& Pool;
      ~TJoin() {
        for (std::thread& t : Pool)
          if (t.joinable()) t.join();
      }
    } join{pool};
    try {
      for (int32_t t = 0; t < threads; ++t) pool.emplace_back(worker, t);
    } catch (const std::system_error&) {
      // No more threads to be had: drop what was begun and run the pass on this thread.
      release();
      for (std::thread& t : pool) t.join();
      StartPass(pass);
      return SequentialPass(pass, [&](int32_t x, int32_t y) {
        if (Selected(x, y)) Step(x, y);
      });
    }
    bool cancelled = false;
    try {
      for (int32_t y = 0; y < FHeight && !cancelled; ++y) {
        std::atomic<int32_t>& row = done[static_cast<size_t>(y)];
        for (int32_t seen = row.load(std::memory_order_acquire); seen < FWidth;
             seen = row.load(std::memory_order_acquire))
          row.wait(seen, std::memory_order_acquire);
        cancelled = !RowDone(pass, y);
      }
    } catch (...) {
      release();
      throw;
    }
    if (cancelled) release();
    return cancelled;
  }

  float FTalus;
  int32_t FMaxDrop = 0;
  // Index 0 diagonal, 1 straight.
  std::vector<uint8_t> FSteep[2];
  int32_t FThreshold[2] = {0, 0};
  bool FThresholdsHold = false;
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

  // Drops go where the random draws send them, one after another, so the passes stay on the
  // calling thread.
  bool Erode() {
    if (Empty()) return false;
    const bool randomise = Randomise();
    FMaxSteps = int64_t(FWidth) * FHeight;
    // Effective heights lie within three times the 16-bit range (cells, E and D each within it),
    // so no drop is larger than this; the angles of the drops are looked up as the path meets them.
    for (std::vector<float>& angles : FAngles) angles.assign(static_cast<size_t>(6 * 32768) + 1, -1.0f);
    return Run([&](int32_t pass) {
      return SequentialPass(pass, [&](int32_t x, int32_t y) {
        if (FMask && FLimitStarts && !FMask->IsSelected(x, y)) return;
        if (randomise && !RandomChance(FProbability)) return;
        TraceWaterPath(x, y);
      });
    });
  }

  int64_t Steps() const { return FSteps; }

private:
  bool Books(int32_t x, int32_t y) const { return !FMask || FLimitStarts || FMask->IsSelected(x, y); }

  // atan of the slope of a drop in direction k, worked out once per drop and kind of direction
  // (most paths meet the same few drops again and again); the same value that atan gives.
  float Angle(int32_t drop, int32_t k) {
    std::vector<float>& angles = FAngles[Diagonal[k] ? 0 : 1];
    if (static_cast<size_t>(drop) >= angles.size()) return std::atan(Slope(drop, k));
    float& angle = angles[static_cast<size_t>(drop)];
    if (angle < 0.0f) angle = std::atan(Slope(drop, k));
    return angle;
  }

  // The directions, in table order, of the neighbours inside the map that lie lower.
  int32_t FindLowerNeighbours(int32_t x, int32_t y, int32_t* lower) const {
    const int32_t i = Index(x, y);
    const int32_t h = FEff[i];
    const bool interior = Interior(x, y);
    int32_t count = 0;
    if (interior) {
      // Without a branch per neighbour: each direction is written at the next place and kept
      // only when its neighbour lies lower.
      for (int32_t k = 0; k < 8; ++k) {
        lower[count] = k;
        count += FEff[i + FOffset[k]] < h ? 1 : 0;
      }
      return count;
    }
    for (int32_t k = 0; k < 8; ++k) {
      if (!Inside(x + DirX[k], y + DirY[k])) continue;
      if (FEff[i + FOffset[k]] < h) lower[count++] = k;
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
      const int32_t i = Index(x, y);
      const int32_t count = FindLowerNeighbours(x, y, lower);
      if (count == 0) {
        if (Books(x, y)) BookDeposit(i, static_cast<float>(FD[i]) + static_cast<float>(sediment));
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
      const int32_t drop = FEff[i] - FEff[i + FOffset[k]];
      const float angle = Angle(drop, k);
      const float steepness = angle * 2.0f / 3.14159265f;
      const bool books = Books(x, y);
      if (angle < FDepositAngle) {
        const int32_t d = static_cast<int32_t>(static_cast<float>(sediment) * (1.0f - steepness) * FFactor);
        if (books) BookDeposit(i, static_cast<float>(FD[i]) + static_cast<float>(d));
        sediment -= d;
      }
      const int32_t e = static_cast<int32_t>(static_cast<float>(drop) * 0.5f * steepness * FFactor);
      if (books) BookErosion(i, static_cast<float>(FE[i]) + static_cast<float>(e));
      if (e != 0) sediment += e;
      x = nx;
      y = ny;
    }
  }

  bool FLimitStarts;
  float FDepositAngle;
  // The angles of drops met so far (-1 where none yet), diagonal and straight.
  std::vector<float> FAngles[2];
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
                                     TProgress* progress, int64_t* steps) {
  TFluvialRun run(*this, erosionMap, depositMap, mask, limitStarts, passes, probability, factor, depositAngle,
                  smooth, smoothStrength, progress);
  const bool cancelled = run.Erode();
  if (steps) *steps = run.Steps();
  return cancelled;
}
