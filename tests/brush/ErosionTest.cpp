#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/brush/Filter.h"
#include "foundation/erosion/Erosion.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "tests/heightmap/HeightMapTestSupport.h"

namespace {

// A mask of width x height with all but about one cell in `oneIn` selected, drawn from `seed`.
TSelectionMask ScatteredMask(int width, int height, uint32_t seed, int oneIn) {
  TSelectionMask mask(width, height);
  TRandom pick(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pick.Next() % oneIn != 0) mask.SelectCell(x, y);
  return mask;
}

void Load(TTileHeightMap& map, const TRows& rows) {
  map.SetSize(int(rows[0].size()), int(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) map.Int16Row(int(y))[x] = int16_t(rows[y][x]);
  map.FillBorder();
  map.RecalcMinMax();
}

// Cancels at the given step; counts the steps it saw.
class TStopAt : public TProgress {
public:
  explicit TStopAt(int64_t stop) : FStop(stop) {}
  bool Step(int64_t count, int64_t maximum) override {
    Last = count;
    Maximum = maximum;
    ++Calls;
    return count < FStop;
  }
  int64_t Last = 0, Maximum = 0, Calls = 0;

private:
  int64_t FStop;
};

const TRows Hill = {{0, 0, 0, 0, 0, 0},     {0, 100, 200, 150, 0, 0}, {0, 300, 900, 400, 50, 0},
                    {0, 120, 500, 250, 0, 0}, {0, 0, 80, 0, 0, 0},      {0, 0, 0, 0, 0, 10}};

struct TMaps {
  TTerrainHeightMap Map, Erosion, Deposit;
  explicit TMaps(const TRows& rows) {
    Load(Map, rows);
    Erosion.SetSize(Map.GetWidth(), Map.GetHeight());
    Deposit.SetSize(Map.GetWidth(), Map.GetHeight());
  }
};

TEST(Erosion, ThermalSpikeBooksItsOwnStep) {
  TRows spike(5, std::vector<int>(5, 0));
  spike[2][2] = 1000;
  TMaps maps(spike);
  // Only the spike may step, so the maps show its own step: 150 eroded and
  // trunc(1000 / 8000 x 150) = 18 on each of the eight neighbours, diagonal and straight alike.
  TSelectionMask mask(5, 5);
  mask.SelectCell(2, 2);
  EXPECT_FALSE(maps.Map.ErodeThermal(maps.Erosion, maps.Deposit, &mask, 1, 1.0f, 0.3f, 45.0f, false, 0.1f, nullptr));
  EXPECT_EQ(Grid(maps.Erosion)[2][2], 150);
  EXPECT_EQ(Grid(maps.Deposit), (TRows{{0, 0, 0, 0, 0},
                                       {0, 18, 18, 18, 0},
                                       {0, 18, 0, 18, 0},
                                       {0, 18, 18, 18, 0},
                                       {0, 0, 0, 0, 0}}));
  EXPECT_EQ(Grid(maps.Map)[2], (std::vector<int>{0, 18, 850, 18, 0}));
}

struct TGoldenCase {
  const char* Name;
  bool Thermal;
  int Passes;
  float Probability, Factor, Angle;
  uint32_t Seed;
  TRows Map, Erosion, Deposit;  // Erosion and Deposit empty: not compared
};

TEST(Erosion, GoldenHill) {
  const TGoldenCase cases[] = {
      {"thermal_passes2_p1_f0.3_talus45",
       true, 2, 1.0f, 0.3f, 45.0f, 1,
       {{7, 19, 28, 21, 10, 0}, {22, 121, 191, 155, 31, 4}, {30, 254, 679, 315, 71, 5},
        {22, 139, 378, 219, 35, 5}, {10, 33, 88, 39, 16, 2}, {1, 7, 8, 7, 2, 8}},
       {{0, 1, 0, 1, 0, 0}, {1, 31, 58, 44, 3, 0}, {1, 84, 221, 112, 20, 0}, {3, 42, 138, 78, 8, 0},
        {1, 7, 30, 9, 3, 0}, {0, 0, 0, 0, 0, 2}},
       {{7, 20, 28, 22, 10, 0}, {23, 52, 49, 49, 34, 4}, {31, 38, 0, 27, 41, 5}, {25, 61, 16, 47, 43, 5},
        {11, 40, 38, 48, 19, 2}, {1, 7, 8, 7, 2, 0}}},
      {"thermal_passes1_p0.5_f0.3_talus30_seed7",
       true, 1, 0.5f, 0.3f, 30.0f, 7,
       {{3, 3, 3, 0, 0, 0}, {3, 104, 222, 175, 15, 2}, {7, 320, 778, 355, 60, 2}, {4, 130, 433, 236, 24, 2},
        {4, 19, 85, 26, 8, 0}, {0, 3, 3, 3, 0, 9}},
       {},
       {}},
      {"fluvial_passes2_p1_f0.3_angle45_seed11",
       false, 2, 1.0f, 0.3f, 45.0f, 11,
       {{25, 4, 9, 27, 3, 19}, {115, 56, 156, 117, 2, 16}, {43, 196, 694, 256, 26, 45}, {20, 95, 417, 187, 42, 16},
        {15, 30, 49, 33, 61, 15}, {21, 108, 63, 35, 31, 13}},
       {{4, 0, 0, 0, 0, 0}, {18, 44, 44, 33, 0, 5}, {6, 104, 206, 144, 24, 14}, {2, 25, 83, 63, 7, 1},
        {5, 14, 31, 9, 12, 0}, {0, 6, 8, 0, 3, 0}},
       {{29, 4, 9, 27, 3, 19}, {133, 0, 0, 0, 2, 21}, {49, 0, 0, 0, 0, 59}, {22, 0, 0, 0, 49, 17},
        {20, 44, 0, 42, 73, 15}, {21, 114, 71, 35, 34, 3}}},
      {"fluvial_passes1_p0.25_f0.5_angle30_seed3",
       false, 1, 0.25f, 0.5f, 30.0f, 3,
       {{0, 0, 0, 0, 99, 0}, {0, 100, 200, 113, 0, 0}, {0, 300, 900, 338, 38, 0}, {0, 120, 438, 201, 123, 0},
        {0, 0, 80, 0, 0, 0}, {0, 0, 0, 0, 0, 10}},
       {},
       {}},
  };
  for (const TGoldenCase& c : cases) {
    TMaps maps(Hill);
    SRand(c.Seed);
    bool cancelled =
        c.Thermal ? maps.Map.ErodeThermal(maps.Erosion, maps.Deposit, nullptr, c.Passes, c.Probability, c.Factor,
                                          c.Angle, false, 0.1f, nullptr)
                  : maps.Map.ErodeFluvial(maps.Erosion, maps.Deposit, nullptr, true, c.Passes, c.Probability,
                                          c.Factor, c.Angle, false, 0.1f, nullptr);
    EXPECT_FALSE(cancelled) << c.Name;
    EXPECT_EQ(Grid(maps.Map), c.Map) << c.Name;
    if (!c.Erosion.empty()) {
      EXPECT_EQ(Grid(maps.Erosion), c.Erosion) << c.Name;
      EXPECT_EQ(Grid(maps.Deposit), c.Deposit) << c.Name;
    }
  }
}

TEST(Erosion, FluvialSelectionLimitsStartsOrBooking) {
  const TRows ramp = {{500, 400, 300, 200, 100, 0}};
  TSelectionMask mask(6, 1);
  mask.SelectCell(0, 0);
  const struct {
    const char* Name;
    bool LimitStarts;
    const TSelectionMask* Mask;
    TRows Map, Erosion, Deposit;
  } cases[] = {
      // One drop from the selected cell, booking wherever it runs.
      {"limit_starts_on", true, &mask, {{486, 386, 286, 186, 86, 70}}, {{14, 14, 14, 14, 14, 0}}, {{0, 0, 0, 0, 0, 70}}},
      // Drops from every cell, booking only in the selection.
      {"limit_starts_off", false, &mask, {{486, 400, 300, 200, 100, 0}}, {{14, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0}}},
      {"no_selection", true, nullptr, {{486, 372, 258, 152, 118, 114}}, {{14, 28, 42, 48, 16, 0}}, {{0, 0, 0, 0, 34, 114}}},
  };
  for (const auto& c : cases) {
    TMaps maps(ramp);
    SRand(1);
    maps.Map.ErodeFluvial(maps.Erosion, maps.Deposit, c.Mask, c.LimitStarts, 1, 1.0f, 0.3f, 45.0f, false, 0.1f,
                          nullptr);
    EXPECT_EQ(Grid(maps.Map), c.Map) << c.Name;
    EXPECT_EQ(Grid(maps.Erosion), c.Erosion) << c.Name;
    EXPECT_EQ(Grid(maps.Deposit), c.Deposit) << c.Name;
  }
}

TEST(Erosion, NothingMovesOnFlatGroundOrBelowTheTalus) {
  const struct {
    const char* Name;
    bool Thermal;
    TRows Rows;
    float Angle;
  } cases[] = {
      {"thermal_flat", true, TRows(4, std::vector<int>(4, 300)), 45.0f},
      {"fluvial_flat", false, TRows(4, std::vector<int>(4, 300)), 45.0f},
      {"thermal_talus90_hill", true, Hill, 90.0f},
  };
  for (const auto& c : cases) {
    TMaps maps(c.Rows);
    maps.Erosion.Int16Row(0)[0] = 5;  // the operations add to what the maps hold
    maps.Deposit.Int16Row(1)[1] = 6;
    TRows erosion = Grid(maps.Erosion), deposit = Grid(maps.Deposit);
    SRand(5);
    if (c.Thermal)
      maps.Map.ErodeThermal(maps.Erosion, maps.Deposit, nullptr, 3, 1.0f, 2.0f, c.Angle, true, 0.5f, nullptr);
    else
      maps.Map.ErodeFluvial(maps.Erosion, maps.Deposit, nullptr, true, 3, 1.0f, 2.0f, c.Angle, true, 0.5f, nullptr);
    EXPECT_EQ(Grid(maps.Map), c.Rows) << c.Name;
    EXPECT_EQ(Grid(maps.Erosion), erosion) << c.Name;
    EXPECT_EQ(Grid(maps.Deposit), deposit) << c.Name;
  }
}

TEST(Erosion, CancelInTheFirstPassLeavesEverythingAndReportsRows) {
  for (bool thermal : {true, false}) {
    TMaps maps(Hill);
    TStopAt stop(3);
    SRand(9);
    bool cancelled = thermal ? maps.Map.ErodeThermal(maps.Erosion, maps.Deposit, nullptr, 4, 1.0f, 0.3f, 30.0f,
                                                     false, 0.1f, &stop)
                             : maps.Map.ErodeFluvial(maps.Erosion, maps.Deposit, nullptr, true, 4, 1.0f, 0.3f,
                                                     30.0f, false, 0.1f, &stop);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(stop.Calls, 3);  // stops after the row that was cancelled
    EXPECT_EQ(stop.Maximum, 4 * 6);
    EXPECT_EQ(Grid(maps.Map), Hill);
    EXPECT_EQ(Grid(maps.Erosion), TRows(6, std::vector<int>(6, 0)));
    EXPECT_EQ(Grid(maps.Deposit), TRows(6, std::vector<int>(6, 0)));
  }
  // A cancel in the second pass keeps the first pass.
  TMaps maps(Hill);
  TStopAt stop(8);
  EXPECT_TRUE(maps.Map.ErodeThermal(maps.Erosion, maps.Deposit, nullptr, 4, 1.0f, 0.3f, 45.0f, false, 0.1f, &stop));
  TMaps once(Hill);
  once.Map.ErodeThermal(once.Erosion, once.Deposit, nullptr, 1, 1.0f, 0.3f, 45.0f, false, 0.1f, nullptr);
  EXPECT_EQ(Grid(maps.Map), Grid(once.Map));
}

TEST(Erosion, SameSeedSameMapAndStrongFactorsEnd) {
  for (bool thermal : {true, false}) {
    TRows first;
    for (int run = 0; run < 2; ++run) {
      TMaps maps(Hill);
      SRand(2024);
      if (thermal)
        maps.Map.ErodeThermal(maps.Erosion, maps.Deposit, nullptr, 3, 0.4f, 0.6f, 20.0f, true, 0.3f, nullptr);
      else
        maps.Map.ErodeFluvial(maps.Erosion, maps.Deposit, nullptr, true, 3, 0.4f, 0.6f, 20.0f, true, 0.3f, nullptr);
      if (run == 0)
        first = Grid(maps.Map);
      else
        EXPECT_EQ(Grid(maps.Map), first) << (thermal ? "thermal" : "fluvial");
    }
  }
  // A factor far above 2 can send a drop back uphill; every path still ends.
  TMaps maps(Hill);
  SRand(3);
  EXPECT_FALSE(maps.Map.ErodeFluvial(maps.Erosion, maps.Deposit, nullptr, true, 2, 1.0f, 40.0f, 80.0f, false, 0.1f,
                                     nullptr));
}

// A rough map with hills and noise, drawn from the project's generator.
void RoughHills(TTileHeightMap& map, int width, int height, uint32_t seed) {
  TRandom random(seed);
  map.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      map.Int16Row(y)[x] = int16_t(3000 * std::sin(x * 0.11) * std::cos(y * 0.07) + random.Next() % 400);
  map.FillBorder();
  map.RecalcMinMax();
}

TEST(Erosion, ThermalPassOverThreadsGivesTheSingleThreadedMap) {
  const TSelectionMask mask = ScatteredMask(97, 71, 5, 4);
  const struct {
    const char* Name;
    const TSelectionMask* Mask;
    bool Smooth;
    float Factor, Talus;
    int Width, Height;
  } cases[] = {
      {"no_mask_f0.3_talus45", nullptr, false, 0.3f, 45.0f, 97, 71},
      {"mask_smooth_f0.9_talus20", &mask, true, 0.9f, 20.0f, 97, 71},
      {"three_rows_f0.5_talus10", nullptr, false, 0.5f, 10.0f, 40, 3},
  };
  for (const auto& c : cases) {
    std::vector<TRows> results;
    std::vector<int64_t> steps;
    for (int threads : {1, 2, 3, 8}) {
      SetErosionThreadCount(threads);
      TTerrainHeightMap map, erosion, deposit;
      RoughHills(map, c.Width, c.Height, 77);
      map.SetExtents(float(c.Width) * 0.5f, float(c.Height) * 0.5f, 0.01f);
      erosion.SetSize(c.Width, c.Height);
      deposit.SetSize(c.Width, c.Height);
      TStopAt progress(1000000);
      EXPECT_FALSE(map.ErodeThermal(erosion, deposit, c.Mask, 3, 1.0f, c.Factor, c.Talus, c.Smooth, 0.4f, &progress));
      steps.push_back(progress.Calls);
      results.push_back(Grid(map));
      const TRows e = Grid(erosion), d = Grid(deposit);
      results.push_back(e);
      results.push_back(d);
      results.push_back(TRows{{map.Minimum, map.Maximum, erosion.Minimum, erosion.Maximum, deposit.Minimum, deposit.Maximum}});
    }
    SetErosionThreadCount(0);
    for (size_t i = 4; i < results.size(); ++i) EXPECT_EQ(results[i], results[i % 4]) << c.Name << " #" << i;
    for (int64_t n : steps) EXPECT_EQ(n, 3 * c.Height) << c.Name;
    // The erosion did move material.
    TTileHeightMap before;
    RoughHills(before, c.Width, c.Height, 77);
    EXPECT_NE(results[0], Grid(before)) << c.Name;
  }
}

TEST(Erosion, CancelOverThreadsKeepsTheCommittedPasses) {
  for (int threads : {1, 4}) {
    SetErosionThreadCount(threads);
    TTerrainHeightMap map, erosion, deposit;
    RoughHills(map, 64, 48, 3);
    erosion.SetSize(64, 48);
    deposit.SetSize(64, 48);
    TTerrainHeightMap once, onceErosion, onceDeposit;
    once.Assign(map);
    onceErosion.SetSize(64, 48);
    onceDeposit.SetSize(64, 48);
    TStopAt stop(48 + 10);  // in the second pass
    EXPECT_TRUE(map.ErodeThermal(erosion, deposit, nullptr, 3, 1.0f, 0.3f, 30.0f, false, 0.1f, &stop));
    EXPECT_EQ(stop.Calls, 58) << threads;
    EXPECT_FALSE(once.ErodeThermal(onceErosion, onceDeposit, nullptr, 1, 1.0f, 0.3f, 30.0f, false, 0.1f, nullptr));
    EXPECT_EQ(Grid(map), Grid(once)) << threads;
    EXPECT_EQ(Grid(erosion), Grid(onceErosion)) << threads;
    EXPECT_EQ(Grid(deposit), Grid(onceDeposit)) << threads;

    // A progress report that throws ends the operation with its exception and nothing more.
    class TThrowAt : public TProgress {
    public:
      bool Step(int64_t count, int64_t) override {
        if (count == 5) throw std::runtime_error("stop");
        return true;
      }
    } thrower;
    TTerrainHeightMap fresh, freshErosion, freshDeposit;
    RoughHills(fresh, 64, 48, 3);
    freshErosion.SetSize(64, 48);
    freshDeposit.SetSize(64, 48);
    const TRows before = Grid(fresh);
    EXPECT_THROW(fresh.ErodeThermal(freshErosion, freshDeposit, nullptr, 3, 1.0f, 0.3f, 30.0f, false, 0.1f, &thrower),
                 std::runtime_error);
    EXPECT_EQ(Grid(fresh), before) << threads;
  }
  SetErosionThreadCount(0);
}

// With Smooth, each pass's filters of the deposit and erosion maps take a share of the bar after
// the pass's rows, reporting as they go on a large map, and the bar never moves back.
TEST(Erosion, SmoothFiltersReportTheirShareOfThePass) {
  struct TRecorder : TProgress {
    std::vector<double> Seen;
    bool Step(int64_t count, int64_t maximum) override {
      Seen.push_back(double(count) / double(maximum));
      return true;
    }
  };
  for (bool smooth : {false, true}) {
    TTerrainHeightMap map, erosion, deposit;
    RoughHills(map, 1024, 600, 9);  // over the cells between two reports of whole-map work
    map.SetExtents(512, 300, 0.01f);
    erosion.SetSize(1024, 600);
    deposit.SetSize(1024, 600);
    TRecorder progress;
    EXPECT_FALSE(map.ErodeThermal(erosion, deposit, nullptr, 2, 0.5f, 0.3f, 30.0f, smooth, 0.4f, &progress));
    ASSERT_FALSE(progress.Seen.empty());
    int filtering = 0;
    for (size_t i = 0; i < progress.Seen.size(); ++i) {
      if (i > 0) {
        EXPECT_GE(progress.Seen[i], progress.Seen[i - 1] - 1e-9) << smooth << " at " << i;
      }
      // When smoothing, a pass's rows take the first half of its span, its filters the second.
      const double f = progress.Seen[i];
      if ((f > 0.25 + 1e-6 && f < 0.5 - 1e-6) || (f > 0.75 + 1e-6 && f < 1.0 - 1e-6)) ++filtering;
    }
    EXPECT_DOUBLE_EQ(progress.Seen.back(), 1.0) << smooth;
    if (smooth) {
      // Only the filters report there (a few times each in both passes), not the pass's rows.
      EXPECT_GE(filtering, 4);
      EXPECT_LE(filtering, 32);
    }
  }
}

TEST(Erosion, RandomChanceScalesTheFifteenBitDraw) {
  SRand(77);
  TRandom same(77);
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    bool expected = float(same.Next()) * (1.0f / 32767.0f) < 0.25f;
    bool got = RandomChance(0.25f);
    EXPECT_EQ(got, expected);
    hits += got;
  }
  EXPECT_GT(hits, 200);
  EXPECT_LT(hits, 300);
}

}  // namespace

namespace {

// Both kinds of erosion written plainly from their per-cell formulas: every height read and
// written through GetValue and SetValue, the effective height cell - E + D worked out afresh at
// each look, the slope's angle from atan each time.
struct TPlainErosion {
  TTerrainHeightMap& Map;
  TTileHeightMap &Erosion, &Deposit;
  const TSelectionMask* Mask;
  float Probability, Factor, Angle;
  TTerrainHeightMap E, D;

  static constexpr int DX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  static constexpr int DY[8] = {1, 1, 1, 0, -1, -1, -1, 0};

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Map.GetWidth() && y < Map.GetHeight(); }
  int Effective(int x, int y) const { return Map.GetValue(x, y) - E.GetValue(x, y) + D.GetValue(x, y); }
  float Slope(int drop, int k) const {
    return float(drop) * Map.HeightScale / (k % 2 == 0 ? Map.SpacingX * 1.414f : Map.SpacingX);
  }
  static bool Chance(float p) { return float(Rand()) * (1.0f / 32767.0f) < p; }
  static void Add(TTileHeightMap& m, int x, int y, float value) { m.SetValue(x, y, ClampToInt16(float(m.GetValue(x, y)) + value)); }

  void Thermal(int x, int y) {
    const int h = Effective(x, y);
    int drops[8] = {}, total = 0, lowest = h;
    for (int k = 0; k < 8; ++k) {
      const int nx = x + DX[k], ny = y + DY[k];
      if (!Inside(nx, ny)) continue;
      const int g = Effective(nx, ny);
      if (g < h && std::atan(Slope(h - g, k)) * 57.29578f > Angle) {
        drops[k] = h - g;
        total += h - g;
        lowest = std::min(lowest, g);
      }
    }
    if (total == 0) return;
    const float share = float(h - lowest) * 0.5f * Factor;
    for (int k = 0; k < 8; ++k)
      if (drops[k] > 0) Add(D, x + DX[k], y + DY[k], float(drops[k]) / float(total) * share);
    Add(E, x, y, share);
  }

  void Fluvial(int x, int y, bool limitStarts) {
    auto books = [&](int cx, int cy) { return !Mask || limitStarts || Mask->IsSelected(cx, cy); };
    int sediment = 0;
    for (int64_t step = 0; step < int64_t(Map.GetWidth()) * Map.GetHeight(); ++step) {
      int lower[8], count = 0;
      for (int k = 0; k < 8; ++k)
        if (Inside(x + DX[k], y + DY[k]) && Effective(x + DX[k], y + DY[k]) < Effective(x, y)) lower[count++] = k;
      if (count == 0) {
        if (books(x, y)) Add(D, x, y, float(sediment));
        return;
      }
      int choice = 0;
      if (count > 1) choice = std::min(int(float(count) * (float(Rand()) * (1.0f / 32767.0f))), count - 1);
      const int k = lower[choice], nx = x + DX[k], ny = y + DY[k];
      if (!Inside(nx, ny)) return;
      const int drop = Effective(x, y) - Effective(nx, ny);
      const float angle = std::atan(Slope(drop, k));
      const float steepness = angle * 2.0f / 3.14159265f;
      if (angle < Angle * 0.0174532924f) {
        const int d = int(float(sediment) * (1.0f - steepness) * Factor);
        if (books(x, y)) Add(D, x, y, float(d));
        sediment -= d;
      }
      const int e = int(float(drop) * 0.5f * steepness * Factor);
      if (books(x, y)) Add(E, x, y, float(e));
      sediment += e;
      x = nx;
      y = ny;
    }
  }

  void Run(bool thermal, bool limitStarts, int passes) {
    const int w = Map.GetWidth(), h = Map.GetHeight();
    for (int pass = 0; pass < passes; ++pass) {
      E.SetSize(w, h);
      D.SetSize(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (thermal) {
            if (Probability < 1.0f && !Chance(Probability)) continue;
            if (!Mask || Mask->IsSelected(x, y)) Thermal(x, y);
          } else {
            if (Mask && limitStarts && !Mask->IsSelected(x, y)) continue;
            if (Probability < 1.0f && !Chance(Probability)) continue;
            Fluvial(x, y, limitStarts);
          }
        }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          Deposit.SetValue(x, y, Deposit.GetValue(x, y) + D.GetValue(x, y));
          Erosion.SetValue(x, y, Erosion.GetValue(x, y) + E.GetValue(x, y));
          Map.SetValue(x, y, Map.GetValue(x, y) + D.GetValue(x, y) - E.GetValue(x, y));
        }
    }
  }
};

}  // namespace

TEST(Erosion, CellsMatchThePlainPerCellFormulas) {
  const TSelectionMask mask = ScatteredMask(61, 43, 9, 3);
  const struct {
    const char* Name;
    bool Thermal;
    const TSelectionMask* Mask;
    bool LimitStarts;
    float Probability, Factor, Angle, HeightScale;
  } cases[] = {
      {"thermal_no_mask_p1", true, nullptr, true, 1.0f, 0.3f, 45.0f, 1.0f},
      {"thermal_mask_p0.5", true, &mask, true, 0.5f, 0.7f, 20.0f, 0.05f},
      {"fluvial_no_mask_p1", false, nullptr, true, 1.0f, 0.3f, 45.0f, 1.0f},
      {"fluvial_mask_limit_starts_p0.25", false, &mask, true, 0.25f, 0.3f, 45.0f, 0.05f},
      {"fluvial_mask_books_inside_p0.6", false, &mask, false, 0.6f, 0.8f, 30.0f, 0.2f},
      {"fluvial_no_mask_p0.25_strong", false, nullptr, true, 0.25f, 1.9f, 60.0f, 3.0f},
  };
  for (const auto& c : cases) {
    TTerrainHeightMap map, erosion, deposit, plainMap, plainErosion, plainDeposit;
    for (TTerrainHeightMap* m : {&map, &plainMap}) {
      RoughHills(*m, 61, 43, 21);
      m->SetExtents(61 * 2.0f, 43 * 2.0f, c.HeightScale);
    }
    for (TTerrainHeightMap* m : {&erosion, &deposit, &plainErosion, &plainDeposit}) m->SetSize(61, 43);
    SRand(13);
    if (c.Thermal)
      map.ErodeThermal(erosion, deposit, c.Mask, 3, c.Probability, c.Factor, c.Angle, false, 0.1f, nullptr);
    else
      map.ErodeFluvial(erosion, deposit, c.Mask, c.LimitStarts, 3, c.Probability, c.Factor, c.Angle, false, 0.1f,
                       nullptr);
    SRand(13);
    TPlainErosion plain{plainMap, plainErosion, plainDeposit, c.Mask, c.Probability, c.Factor, c.Angle, {}, {}};
    plain.Run(c.Thermal, c.LimitStarts, 3);
    EXPECT_EQ(Grid(map), Grid(plainMap)) << c.Name;
    EXPECT_EQ(Grid(erosion), Grid(plainErosion)) << c.Name;
    EXPECT_EQ(Grid(deposit), Grid(plainDeposit)) << c.Name;
    EXPECT_NE(Grid(erosion), Grid(TTerrainHeightMap(61, 43))) << c.Name;  // material did move
  }
}
