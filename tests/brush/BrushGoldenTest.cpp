#include <gtest/gtest.h>

#include <vector>

#include "foundation/Random.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"

// Every brush operation with every brush shape of diameter 5, centred at (4, 2) on a 6 x 5 map so
// that its last column falls off the map, with the exact cells that result. The map rises by 10
// a column and 100 a row, has a spike of 900 at (2, 2) and a sunken last row.
namespace {

using TRows = std::vector<std::vector<int>>;

const TRows Base = {{0, 10, 20, 30, 40, 50},
                    {100, 110, 120, 130, 140, 150},
                    {200, 210, 900, 230, 240, 250},
                    {300, 310, 320, 330, 340, 350},
                    {-400, -410, -420, -430, -440, -450}};

enum TOperation { opAdd, opLevel, opBuild150, opNoiseSeed7, opSmooth, opSharpen };

void Load(TTileHeightMap& map) {
  map.SetSize(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) map.Int16Row(y)[x] = int16_t(Base[y][x]);
  map.FillBorder();
  map.RecalcMinMax();
}

TRows Grid(const TTileHeightMap& map) {
  TRows rows(map.GetHeight());
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) rows[y].push_back(map.GetValue(x, y));
  return rows;
}

// Strength 100 for the four drawn shapes; the custom brush from a 5 x 6 grey ramp (grey 40 a
// column and 20 a row) at strength 255, so its weights are the greys.
void MakeBrush(TBrushBitmap& brush, TBrushShape shape) {
  switch (shape) {
    case bsRound: brush.MakeRoundBrush(100); break;
    case bsPoint: brush.MakePointBrush(100); break;
    case bsFlat: brush.MakeFlatBrush(100); break;
    case bsDisc: brush.MakeDisc(100); break;
    case bsCustom: {
      TBitmap32 image;
      image.SetSize(5, 6);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x) {
          const uint32_t g = uint32_t(40 * x + 20 * y);
          image.SetPixelWord(x, y, 0xFF000000u | (g << 16) | (g << 8) | g);
        }
      brush.MakeCustomBrush(image, 255);
      break;
    }
  }
}

void Apply(TTileHeightMap& map, TOperation op, const TBrushBitmap& brush, const TSelectionMask* mask) {
  TBoxFilter filter(1, 1.0f);
  switch (op) {
    case opAdd: map.AddBrush(brush, mask, 4, 2); break;
    case opLevel: map.SetToBrush(brush, mask, 4, 2); break;
    case opBuild150: map.BuildToHeight(brush, mask, 150.0f, 4, 2); break;
    case opNoiseSeed7:
      SRand(7);
      map.AddNoise(brush, mask, 4, 2);
      break;
    case opSmooth: map.SmoothBrush(brush, filter, mask, 4, 2); break;
    case opSharpen: map.SharpenBrush(brush, filter, mask, 4, 2); break;
  }
}

struct TGolden {
  const char* Name;
  TBrushShape Shape;
  TOperation Operation;
  TRows Expected;
};

const TGolden Goldens[] = {
  {"add_round_d5_at4_2",
   bsRound,
   opAdd,
   {{0, 10, 20, 85, 115, 105},
    {100, 110, 175, 233, 254, 253},
    {200, 210, 975, 344, 365, 364},
    {300, 310, 375, 433, 454, 453},
    {-400, -410, -420, -375, -365, -395}}},
  {"level_round_d5_at4_2",
   bsRound,
   opLevel,
   {{0, 10, 20, 55, 75, 55},
    {100, 110, 55, 103, 114, 103},
    {200, 210, 75, 114, 125, 114},
    {300, 310, 55, 103, 114, 103},
    {-400, -410, -420, 55, 75, 55}}},
  {"build150_round_d5_at4_2",
   bsRound,
   opBuild150,
   {{0, 10, 20, 205, 225, 205},
    {100, 110, 205, 253, 264, 253},
    {200, 210, 900, 264, 275, 264},
    {300, 310, 320, 330, 340, 350},
    {-400, -410, -420, 205, 225, 205}}},
  {"noise_seed7_round_d5_at4_2",
   bsRound,
   opNoiseSeed7,
   {{0, 10, 20, -9, -38, -35},
    {100, 110, 60, 151, 156, 202},
    {200, 210, 994, 257, 284, 168},
    {300, 310, 229, 272, 241, 292},
    {-400, -410, -420, -515, -477, -361}}},
  {"smooth_box1_round_d5_at4_2",
   bsRound,
   opSmooth,
   {{0, 10, 20, 80, 90, 95},
    {100, 110, 195, 205, 140, 145},
    {200, 210, 295, 305, 240, 245},
    {300, 310, 115, 118, 46, 48},
    {-400, -410, -420, -50, -50, -50}}},
  {"sharpen_box1_round_d5_at4_2",
   bsRound,
   opSharpen,
   {{0, 10, 20, 25, 35, 45},
    {100, 110, 112, 122, 140, 150},
    {200, 210, 960, 222, 240, 250},
    {300, 310, 340, 351, 369, 380},
    {-400, -410, -420, -468, -479, -490}}},
  {"add_point_d5_at4_2",
   bsPoint,
   opAdd,
   {{0, 10, 20, 43, 65, 63},
    {100, 110, 133, 184, 215, 204},
    {200, 210, 925, 305, 365, 325},
    {300, 310, 333, 384, 415, 404},
    {-400, -410, -420, -417, -415, -437}}},
  {"level_point_d5_at4_2",
   bsPoint,
   opLevel,
   {{0, 10, 20, 13, 25, 13},
    {100, 110, 13, 54, 75, 54},
    {200, 210, 25, 75, 125, 75},
    {300, 310, 13, 54, 75, 54},
    {-400, -410, -420, 13, 25, 13}}},
  {"build150_point_d5_at4_2",
   bsPoint,
   opBuild150,
   {{0, 10, 20, 163, 175, 163},
    {100, 110, 163, 204, 225, 204},
    {200, 210, 900, 230, 275, 250},
    {300, 310, 320, 330, 340, 350},
    {-400, -410, -420, 163, 175, 163}}},
  {"noise_seed7_point_d5_at4_2",
   bsPoint,
   opNoiseSeed7,
   {{0, 10, 20, -9, -38, -35},
    {100, 110, 60, 151, 156, 202},
    {200, 210, 994, 257, 284, 168},
    {300, 310, 229, 272, 241, 292},
    {-400, -410, -420, -515, -477, -361}}},
  {"smooth_box1_point_d5_at4_2",
   bsPoint,
   opSmooth,
   {{0, 10, 20, 80, 90, 95},
    {100, 110, 195, 205, 140, 145},
    {200, 210, 295, 305, 240, 245},
    {300, 310, 115, 118, 46, 48},
    {-400, -410, -420, -50, -50, -50}}},
  {"sharpen_box1_point_d5_at4_2",
   bsPoint,
   opSharpen,
   {{0, 10, 20, 25, 35, 45},
    {100, 110, 112, 122, 140, 150},
    {200, 210, 960, 222, 240, 250},
    {300, 310, 340, 351, 369, 380},
    {-400, -410, -420, -468, -479, -490}}},
  {"add_flat_d5_at4_2",
   bsFlat,
   opAdd,
   {{0, 10, 20, 130, 140, 150},
    {100, 110, 220, 230, 240, 250},
    {200, 210, 1000, 330, 340, 350},
    {300, 310, 420, 430, 440, 450},
    {-400, -410, -420, -330, -340, -350}}},
  {"level_flat_d5_at4_2",
   bsFlat,
   opLevel,
   {{0, 10, 20, 100, 100, 100},
    {100, 110, 100, 100, 100, 100},
    {200, 210, 100, 100, 100, 100},
    {300, 310, 100, 100, 100, 100},
    {-400, -410, -420, 100, 100, 100}}},
  {"build150_flat_d5_at4_2",
   bsFlat,
   opBuild150,
   {{0, 10, 20, 250, 250, 250},
    {100, 110, 250, 250, 250, 250},
    {200, 210, 900, 250, 250, 250},
    {300, 310, 320, 330, 340, 350},
    {-400, -410, -420, 250, 250, 250}}},
  {"noise_seed7_flat_d5_at4_2",
   bsFlat,
   opNoiseSeed7,
   {{0, 10, 20, -9, -38, -35},
    {100, 110, 60, 151, 156, 202},
    {200, 210, 994, 257, 284, 168},
    {300, 310, 229, 272, 241, 292},
    {-400, -410, -420, -515, -477, -361}}},
  {"smooth_box1_flat_d5_at4_2",
   bsFlat,
   opSmooth,
   {{0, 10, 20, 80, 90, 95},
    {100, 110, 195, 205, 140, 145},
    {200, 210, 295, 305, 240, 245},
    {300, 310, 115, 118, 46, 48},
    {-400, -410, -420, -50, -50, -50}}},
  {"sharpen_box1_flat_d5_at4_2",
   bsFlat,
   opSharpen,
   {{0, 10, 20, 25, 35, 45},
    {100, 110, 112, 122, 140, 150},
    {200, 210, 960, 222, 240, 250},
    {300, 310, 340, 351, 369, 380},
    {-400, -410, -420, -468, -479, -490}}},
  {"add_disc_d5_at4_2",
   bsDisc,
   opAdd,
   {{0, 10, 20, 130, 140, 150},
    {100, 110, 220, 230, 240, 250},
    {200, 210, 1000, 330, 340, 350},
    {300, 310, 420, 430, 440, 450},
    {-400, -410, -420, -330, -340, -350}}},
  {"level_disc_d5_at4_2",
   bsDisc,
   opLevel,
   {{0, 10, 20, 100, 100, 100},
    {100, 110, 100, 100, 100, 100},
    {200, 210, 100, 100, 100, 100},
    {300, 310, 100, 100, 100, 100},
    {-400, -410, -420, 100, 100, 100}}},
  {"build150_disc_d5_at4_2",
   bsDisc,
   opBuild150,
   {{0, 10, 20, 250, 250, 250},
    {100, 110, 250, 250, 250, 250},
    {200, 210, 900, 250, 250, 250},
    {300, 310, 320, 330, 340, 350},
    {-400, -410, -420, 250, 250, 250}}},
  {"noise_seed7_disc_d5_at4_2",
   bsDisc,
   opNoiseSeed7,
   {{0, 10, 20, -9, -38, -35},
    {100, 110, 60, 151, 156, 202},
    {200, 210, 994, 257, 284, 168},
    {300, 310, 229, 272, 241, 292},
    {-400, -410, -420, -515, -477, -361}}},
  {"smooth_box1_disc_d5_at4_2",
   bsDisc,
   opSmooth,
   {{0, 10, 20, 80, 90, 95},
    {100, 110, 195, 205, 140, 145},
    {200, 210, 295, 305, 240, 245},
    {300, 310, 115, 118, 46, 48},
    {-400, -410, -420, -50, -50, -50}}},
  {"sharpen_box1_disc_d5_at4_2",
   bsDisc,
   opSharpen,
   {{0, 10, 20, 25, 35, 45},
    {100, 110, 112, 122, 140, 150},
    {200, 210, 960, 222, 240, 250},
    {300, 310, 340, 351, 369, 380},
    {-400, -410, -420, -468, -479, -490}}},
  {"add_custom_d5_at4_2",
   bsCustom,
   opAdd,
   {{0, 10, 20, 70, 120, 170},
    {100, 110, 140, 190, 240, 290},
    {200, 210, 940, 310, 360, 410},
    {300, 310, 380, 430, 480, 530},
    {-400, -410, -340, -310, -280, -250}}},
  {"level_custom_d5_at4_2",
   bsCustom,
   opLevel,
   {{0, 10, 20, 40, 80, 120},
    {100, 110, 20, 60, 100, 140},
    {200, 210, 40, 80, 120, 160},
    {300, 310, 60, 100, 140, 180},
    {-400, -410, -420, 120, 160, 200}}},
  {"build150_custom_d5_at4_2",
   bsCustom,
   opBuild150,
   {{0, 10, 20, 190, 230, 270},
    {100, 110, 170, 210, 250, 290},
    {200, 210, 900, 230, 270, 310},
    {300, 310, 320, 330, 340, 350},
    {-400, -410, -420, 270, 310, 350}}},
  {"noise_seed7_custom_d5_at4_2",
   bsCustom,
   opNoiseSeed7,
   {{0, 10, 20, -164, -133, 220},
    {100, 110, 275, 96, 281, -43},
    {200, 210, 709, 162, 439, 223},
    {300, 310, 424, 127, 546, 407},
    {-400, -410, -580, -622, -476, -703}}},
  {"smooth_box1_custom_d5_at4_2",
   bsCustom,
   opSmooth,
   {{0, 10, 20, 80, 90, 95},
    {100, 110, 195, 205, 140, 145},
    {200, 210, 295, 305, 240, 245},
    {300, 310, 115, 118, 46, 48},
    {-400, -410, -50, -50, -50, -50}}},
  {"sharpen_box1_custom_d5_at4_2",
   bsCustom,
   opSharpen,
   {{0, 10, 20, 25, 35, 45},
    {100, 110, 112, 122, 140, 150},
    {200, 210, 960, 222, 240, 250},
    {300, 310, 340, 351, 369, 380},
    {-400, -410, -457, -468, -479, -490}}},
};

TEST(BrushGolden, EveryOperationWithEveryShape) {
  for (const TGolden& g : Goldens) {
    TBrushBitmap brush(5);
    MakeBrush(brush, g.Shape);
    TTileHeightMap map;
    Load(map);
    Apply(map, g.Operation, brush, nullptr);
    EXPECT_EQ(Grid(map), g.Expected) << g.Name;
    // The extremes widen by what was written.
    TTileHeightMap reread;
    reread.Assign(map);
    reread.RecalcMinMax();
    EXPECT_LE(map.Minimum, reread.Minimum) << g.Name;
    EXPECT_GE(map.Maximum, reread.Maximum) << g.Name;
  }
}

// With a checkerboard selection no unselected cell changes; the selected cells of the
// deterministic operations come out as without a selection (the means are taken from the map as
// it was, whatever is selected).
TEST(BrushGolden, SelectionKeepsUnselectedCells) {
  TSelectionMask mask(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      if ((x + y) % 2 == 0) mask.SelectCell(x, y);
  for (const TGolden& g : Goldens) {
    TBrushBitmap brush(5);
    MakeBrush(brush, g.Shape);
    TTileHeightMap map;
    Load(map);
    Apply(map, g.Operation, brush, &mask);
    const TRows got = Grid(map);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        if (!mask.IsSelected(x, y)) {
          EXPECT_EQ(got[y][x], Base[y][x]) << g.Name << " at " << x << "," << y;
        } else if (g.Operation != opNoiseSeed7) {
          EXPECT_EQ(got[y][x], g.Expected[y][x]) << g.Name << " at " << x << "," << y;
        }
      }
  }
}

}  // namespace
